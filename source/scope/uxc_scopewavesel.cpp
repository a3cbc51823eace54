/*
 * Lets the user pick a segment's wave from two menus and shows the result in a preview between
 * them. One static table holds a row for each wave, and both menus draw their choices from it.
 * setState brings in a segment, whose type and shape fields are read back to find the row to show.
 * A choice goes the other way: onChildGestureEnd finds the row, writes the two fields, has the
 * engine draw the wave again and then reports the end of the gesture.
 */
#include "scope/uxc_scopewavesel.h"

#include "ctl/zuxi_menupop.h"
#include "kiv_log.h"
#include "params/oscillators.h"
#include "vorn_props.h"

namespace {

using Selector = uxc_scopewavesel;

// The order must match kGroupNames, and a group's number plus kFirstItemId is its item id in the
// type menu.
enum Group { kNone, kSine, kTriangle, kSaw, kSquare, kExp, kLog, kStatic, kNoise, kAudioIn };
constexpr const char* kGroupNames[] = {"NONE", "SINE", "TRI", "SAW", "SQR", "EXP", "LOG", "STAT", "NOISE", "AUDIN"};

// Shapes that follow one another in the engine's numbering. Those of a longer run are numbered from 0.
struct ShapeRun {
    const char* name;
    Group group;
    // A run longer than 1 gets a number after its name: "EXP" with 9 becomes EXP0 to EXP8.
    int count = 1;
};

// clang-format off
constexpr ShapeRun kShapeRuns[] = {
    {"PURE", kSine},       {"INV", kSine},       {"EXP", kSine},        {"LOG", kSine},      {"TRI", kTriangle},
    {"EXP", kExp, 9},      {"LOG", kLog, 9},     {"EXLG", kExp, 9},     {"LGEX", kLog, 9},
    {"UP", kSaw},          {"UPEX", kSaw, 9},    {"UPLG", kSaw, 9},
    {"DOWN", kSaw},        {"DNEX", kSaw, 9},    {"DNLG", kSaw, 9},
    {"RIPUP", kSaw},       {"RIPDN", kSaw},      {"CHOP", kSaw},        {"CHOP", kSine},
    {"SAWUP", kTriangle},  {"SAWDN", kTriangle}, {"SQUAR", kSquare},    {"PULSE", kSquare},
    {"BIP", kStatic, 9},   {"BIP0", kStatic},    {"BIP", kNoise, 10},
    {"NOIS", kStatic, 10}, {"NOIS", kNoise, 10},
};
// clang-format on

constexpr int kNoShape = -1;

struct WaveRow {
    int type, shape;
    Group group;
    std::string name;
};

// Built at the first call and constant from then on, so a row's index can serve as a menu id. Row
// 0 is "NONE", which findRow falls back on.
const std::vector<WaveRow>& waveRows() {
    static const auto table = [] {
        std::vector<WaveRow> rows{{oscmodes::kShape, kNoShape, kNone, "NONE"}};
        // Counts on through all the runs, so inserting or moving a run renumbers the shapes after
        // it. The five single shapes at the start take 0 to 4, EXP0 is 5 and LOG0 is 14.
        int shape = 0;
        for (const auto& [name, group, count] : kShapeRuns)
            for (int i = 0; i < count; ++i)
                rows.push_back({oscmodes::kShape, shape++, group, count > 1 ? name + std::to_string(i) : name});
        // The inputs have no shape and are told apart by their type alone.
        rows.push_back({oscmodes::kInputLeft, kNoShape, kAudioIn, "LEFT"});
        rows.push_back({oscmodes::kInputRight, kNoShape, kAudioIn, "RIGHT"});
        rows.push_back({oscmodes::kInputBoth, kNoShape, kAudioIn, "L+R"});
        return rows;
    }();
    return table;
}

// The first row that matches; failing that, "NONE".
int findRow(auto matches) {
    const auto row = std::ranges::find_if(waveRows(), matches);
    return row == waveRows().end() ? 0 : int(row - waveRows().begin());
}

constexpr zuxViewLayoutRec menu(FourCC id, int x) {
    return zuxRec(kZuxMenu, id, {x, 9, 56, 20}).font(kFontRoleMenu, -1).withFlagsA(kZuxFamilyC);
}

constexpr zuxViewLayoutRec kLayout[] = {menu(Selector::kTypeMenu, 18), menu(Selector::kShapeMenu, 173)};

// The drop moves the preview down without changing its height, which leaves 20 above it and 10
// below.
constexpr int kPreviewMarginX = 92, kPreviewMarginY = 15, kPreviewDrop = 5;
constexpr float kArcMargin = 59, kArcGap = 6, kLeastScaleForArcs = 0.5f;

}  // namespace

void uxc_scopewavesel::createWithBounds(zuxRect rect) {
    boundsAndCreate(rect, kLayout);
    // The view itself lets clicks through, while its menus still take them.
    setInterceptsMouseClicks(false, true);
    for (int group = kNone; group <= kAudioIn; ++group)
        getMenu(kTypeMenu).addItem(kFirstItemId + group, float(group), true, kGroupNames[group]);

    auto& preview = addAt<zuxi_drawvect>(
        {kPreviewMarginX, kPreviewMarginY + kPreviewDrop, rect.w - 2 * kPreviewMarginX, rect.h - 2 * kPreviewMarginY});
    preview.setId(kPreview);
    preview.setProperty(kZuxPropFrameWidth, 0.0);
    preview.setInterceptsMouseClicks(false, false);
    activate();
}

// Call only after createWithBounds has made the menus, as the child is dereferenced unchecked.
zuxi_menupop& uxc_scopewavesel::getMenu(FourCC menuId) const { return *findChild<zuxi_menupop>(menuId); }

// The preview has a sample for each pixel of its width, so a new size needs a new drawing, made
// once the base class has placed the children.
void uxc_scopewavesel::applyBounds() {
    zux_view::applyBounds();
    updateWaveVect();
}

void uxc_scopewavesel::onFlagsChanged() { updateWaveVect(); }

// All three values are stored before the updates, which read them. Without a segment both updates
// return early and leave the menus and the preview as they were.
void uxc_scopewavesel::setState(int newMode, int newSegment, int newKind) {
    mode = newMode;
    segment = newSegment;
    kind = newKind;
    updateWaveMenus();
    updateWaveVect();
}

void uxc_scopewavesel::updateWaveMenus() {
    if (!hasSegment()) return;
    const ScopeOscillator oscillator(*this, mode);
    // These starting values are those of the row "NONE".
    float type = oscmodes::kShape, shape = kNoShape;
    kivLogIfErr("uxc_scopewavesel::updateWaveMenus - WaveType",
                oscillator.getField(segment, shapetresk::kWaveType, type));
    kivLogIfErr("uxc_scopewavesel::updateWaveMenus - WaveSel",
                oscillator.getField(segment, shapetresk::kWaveShape, shape));
    showRow(findRow([=](const WaveRow& row) {
        // The shape counts only for the type kShape; an input matches whatever number the shape
        // field holds.
        return row.type == int(type) && (row.type != oscmodes::kShape || row.shape == int(shape));
    }));
}

// Fills the shape menu with the row's group, and selects both.
void uxc_scopewavesel::showRow(int row) {
    const auto& rows = waveRows();
    const Group group = rows[size_t(row)].group;
    zuxi_menupop& shapes = getMenu(kShapeMenu);
    shapes.removeAllItems();
    // The id comes from the row's place in the whole table, not in this menu: "UP" is shape 41 in
    // row 42, so its id is 1066.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].group == group) shapes.addItem(kFirstItemId + int32_t(i), float(i), true, rows[i].name);
    shapes.setItemId(kFirstItemId + row);
    getMenu(kTypeMenu).setItemId(kFirstItemId + group);
}

void uxc_scopewavesel::onChildGestureEnd(zux& child, bool committed) {
    if (!committed || !hasSegment()) return;
    // From the type menu this is a group, of which the first row is taken, so SAW selects "UP".
    // From the shape menu it is the row itself.
    const int picked = child.getItemId() - kFirstItemId;
    const int row =
        child.getId() == kTypeMenu ? findRow([=](const WaveRow& each) { return each.group == picked; }) : picked;
    if (!juce::isPositiveAndBelow(row, waveRows().size())) return;
    showRow(row);
    // The fields must be written before the preview is updated, since the oscillator draws from
    // them, and before the gesture end is passed on.
    setDSPWaveShape(waveRows()[size_t(row)].shape, waveRows()[size_t(row)].type);
    updateWaveVect();
    notifyGestureEnd();
}

void uxc_scopewavesel::setDSPWaveShape(int shape, int type) {
    const ScopeOscillator oscillator(*this, mode);
    kivLogIfErr("uxc_scopewavesel::setDSPWaveShape - TYPE",
                oscillator.setField(segment, shapetresk::kWaveType, float(type)));
    kivLogIfErr("uxc_scopewavesel::setDSPWaveShape - SHAPE",
                oscillator.setField(segment, shapetresk::kWaveShape, float(shape)));
}

void uxc_scopewavesel::updateWaveVect() {
    auto* preview = findChild<zuxi_drawvect>(kPreview);
    if (!preview || !hasSegment()) return;
    zuxDrawVectRec drawing;
    drawing.mainColour = kivThemeGetScopeColor_Trace();
    drawing.centreLineMode = drawing.levelLineMode = kDrawLineNone;
    drawing.amplitudeRange = 1.05f;

    // One sample more than the width, so 100 pixels ask for 101. The buffer is a member because
    // the record points into it after this call.
    previewSamples.resize(size_t(preview->getWidth() + 1));
    VornDrawRequest request{.count = int32_t(previewSamples.size()), .samples = previewSamples.data()};
    const KivResultCode result = ScopeOscillator(*this, mode).draw(oscmodes::kDrawNoDuty + segment, request);
    // After a failed draw the record is still set, but without samples, so the preview does not
    // keep the last wave.
    if (kivLogIfErr("uxc_scopewavesel::updateWaveVect", result) >= 0) {
        drawing.samples = previewSamples.data();
        drawing.sampleCount = request.count;
        drawing.gridDivisions = request.divisions;
    }
    preview->setRecord(drawing);
    postRefresh();
}

// Two arcs, one inside the other, span the preview from menu to menu.
void uxc_scopewavesel::paint(juce::Graphics& g) {
    const auto [scaleX, scaleY] = getUIScale();
    if (scaleX <= kLeastScaleForArcs) return;
    const auto fillArc = [&g](juce::Rectangle<float> ellipse, float halfAngle, float inner, juce::Colour colour) {
        juce::Path arc;
        // The angles are in radians clockwise from the top, so each arc is centred there and
        // reaches about 82 degrees to either side. The inner proportion of 0.983 leaves only a
        // thin band.
        arc.addPieSegment(ellipse, -halfAngle, halfAngle, inner);
        g.setColour(colour);
        g.fillPath(arc);
    };
    const auto outer = getLocalBounds().toFloat().reduced(kArcMargin * scaleX, 1);
    fillArc(outer, 1.43f, 0.983f, getColourDim2(kColourSetC));
    fillArc(outer.reduced(kArcGap * scaleX, kArcGap * scaleY + 1), 1.45f, 0.98f, getColourControl(kColourSetC));
}
