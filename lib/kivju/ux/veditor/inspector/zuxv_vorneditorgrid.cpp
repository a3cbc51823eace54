/*
 * Builds a grid of live controls for the parameters of one engine block and keeps them in step
 * with edits. On creation the parameters are read into rows and sorted, each row is given a cell
 * across or down the grid, and the view grows to fit. Widgets are made once per row; later
 * refreshes only fill them with new engine readings. A moving slider updates its own row and those
 * that depend on others, while a committed edit also rereads names, ranges and states. If the
 * number of parameters has changed by then, the grid reports that it no longer fits its block.
 */
#include "inspector/zuxv_vorneditorgrid.h"

#include "ctl/zuxi_box.h"
#include "ctl/zuxi_button.h"
#include "ctl/zuxi_label.h"
#include "ctl/zuxi_slider.h"
#include "kiv_strings.h"

namespace {

using RowStyle = zuxv_vorneditorgrid::RowStyle;
using enum RowStyle::Order;
using enum RowStyle::Shape;

constexpr int kMargin = 9, kBottomMargin = 12, kInfoHeight = 26, kDividerHeight = 2;
constexpr float kLeastInfoScale = 0.45f;
// The 131072 ids from kFirstSliderId upward count as sliders, so the id of any other child must
// lie outside that range.
constexpr uint32_t kMaxSliders = 0x20000;
constexpr uint32_t kParmFollowsOthers = 4;  // in VornParmInfo::rt: any edit of the block may change it

// clang-format off
constexpr RowStyle kRowStyles[] = {
    // label name           order    shape      cols gap  gap  height text
    {"III", "rows allinf", kAcross, kOneLine,  1,   10,  10,  30,    1, true},
    {"|:|", "rows normal", kAcross, kOneLine,  1,   10,  10,  30,    1},
    {"|.|", "rows medium", kAcross, kOneLine,  1,   10,  10,  25,   -1},
    {"|_|", "rows tight",  kAcross, kOneLine,  1,   10,  10,  20,   -3},
    {"~:~", "rows 2 :m",   kAcross, kOneLine,  2,   12,  10,  30,    1},
    {"~;~", "rows 2 :s",   kAcross, kOneLine,  2,   12,  8,   22,   -1},
    {"~=~", "rows 2 :t",   kAcross, kTwoLines, 2,   20,  10,  60,    1},
    {"~-~", "rows 3 :t",   kAcross, kTwoLines, 3,   20,  10,  50,   -1},
    {"~_~", "rows 4 :t",   kAcross, kTwoLines, 4,   20,  10,  42,   -2},
    {"~,~", "rows 5 :t",   kAcross, kTwoLines, 5,   20,  10,  42,   -2},
    {"~.~", "rows 6 :t",   kAcross, kTwoLines, 6,   20,  10,  42,   -2},
    {"#:#", "cols 2 :m",   kDown,   kOneLine,  2,   12,  10,  30,    1},
    {"#;#", "cols 2 :s",   kDown,   kOneLine,  2,   12,  8,   22,   -1},
    {"#=#", "cols 2 :t",   kDown,   kTwoLines, 2,   20,  10,  60,    1},
    {"#-#", "cols 3 :t",   kDown,   kTwoLines, 3,   20,  10,  50,   -1},
    {"#_#", "cols 4 :t",   kDown,   kTwoLines, 4,   20,  10,  42,   -2},
    {"#,#", "cols 5 :t",   kDown,   kTwoLines, 5,   20,  10,  42,   -2},
    {"#.#", "cols 6 :t",   kDown,   kTwoLines, 6,   20,  10,  42,   -2},
};

struct TextKind {
    // The property is matched against the xflag of a parameter whose rw has kParmText.
    FourCC property, button;
    const char* caption;
    bool isFile;
};

constexpr TextKind kTextKinds[] = {
    {kVornPropID_Name,      zuxv_vorneditorgrid::kEditName,      "NAME", false},
    {kVornPropID_Tag,       zuxv_vorneditorgrid::kEditTag,       "NAME", false},
    {kVornPropID_SoundBank, zuxv_vorneditorgrid::kLoadSoundBank, "LOAD", true},
    {kVornPropID_SoundFile, zuxv_vorneditorgrid::kLoadSoundFile, "LOAD", true},
};
// clang-format on

const TextKind* textKindOf(FourCC property) {
    // Null for a property without a kind; buildRow then gives the row neither text nor button.
    const auto* kind = std::ranges::find(kTextKinds, property, &TextKind::property);
    return kind == std::end(kTextKinds) ? nullptr : kind;
}

struct RowRects {
    zuxRect name, control, value;
};

// On one line, a cell 400 wide gives the name 100, the control 200 and the value 100. On two
// lines, a row height of 60 makes lines of 30: name and value share the upper one and the control
// fills the lower. The cell's own height is not used, because it may include the info line.
RowRects splitCell(zuxRect cell, const RowStyle& style) {
    const auto [x, y, w, h] = cell;
    const int line = style.shape == kOneLine ? style.rowHeight : style.rowHeight / 2;
    if (style.shape == kOneLine)
        return {{x, y, w / 4, line}, {x + w / 4, y, w / 2, line}, {x + 3 * w / 4, y, w / 4, line}};
    return {{x, y, w / 2, line}, {x, y + line, w, line}, {x + w / 2, y, w / 2, line}};
}

juce::String describe(const VornParmInfo& info, float value) {
    char text[256];
    kivStrPrintf(text, "ena:%c cur:%4.3f min:%4.3f max:%4.3f def:%4.3f step:%4.3f vflag:%04X rw:%04X rt:%04X xflag:%s",
                 info.ena > 0 ? 'Y' : 'N', double(value), double(info.min), double(info.max), double(info.def),
                 double(info.step), info.vflag, info.rw, info.rt, fourCCText(info.xflag).c_str());
    return text;
}

}  // namespace

std::span<const RowStyle> zuxv_vorneditorgrid::getRowStyles() { return kRowStyles; }

std::optional<int> zuxv_vorneditorgrid::paramIndexOf(const zux& node) {
    // The subtraction is unsigned, so an id below the first slider wraps to a huge number and the
    // single comparison rejects it as well.
    const uint32_t index = node.getId() - kFirstSliderId;
    return index < kMaxSliders ? std::optional(int(index)) : std::nullopt;
}

void zuxv_vorneditorgrid::createWithBounds(zuxRect rect) {
    zux_view::createWithBounds(rect);
    // The rows must be complete before placing starts: groups are found by comparing neighbours,
    // and each row then keeps pointers to its own widgets.
    readRows();
    style.order == kAcross ? placeAcross() : placeDown();
    growToChildren(false, true, 0, kBottomMargin);
}

void zuxv_vorneditorgrid::readRows() {
    // This counts hidden parameters too, so it can exceed the number of rows. onRowChanged
    // compares it with a fresh count.
    paramCount = countParams();
    for (int index = 0; index < paramCount; ++index) {
        const auto info = engine().paramInfo(block.slot, block.path, index).value_or(VornParmInfo{});
        // A parameter with no rw bits is left out, except in the "rows allinf" style, the only one
        // that sets showsHidden.
        if (info.rw == 0 && !style.showsHidden) continue;
        const auto extra = engine().record<VornParmExtra>(block.slot, block.path, kVornPropID_ParmExtra, index);
        rows.push_back({index, info, extra.value_or(VornParmExtra{})});
    }
    // startsGroup needs the rows of a group side by side. The engine index settles ties: (group 1,
    // order 0, index 2), (0, 5, 7) and (0, 5, 3) are shown as indices 3, 7, 2.
    std::ranges::sort(rows, {},
                      [](const auto& row) { return std::tuple(row.extra.group, row.extra.order, row.index); });
}

// --- Placing. Rows and dividers take the cells of a regular grid.

int zuxv_vorneditorgrid::getColumnWidth() const {
    // A view 620 wide with two columns and a gap of 12 gives (620 - 18 - 12) / 2 = 295. The
    // division rounds down, so a few pixels may stay free at the right.
    return (getDesignBounds().w - 2 * kMargin - style.columnGap * (style.columns - 1)) / style.columns;
}

// The info line is added to every row alike, which keeps the grid regular.
int zuxv_vorneditorgrid::getRowHeight() const { return style.rowHeight + (infoShown ? kInfoHeight : 0); }

zuxRect zuxv_vorneditorgrid::cellAt(int column, int line) const {
    return {kMargin + column * (getColumnWidth() + style.columnGap), kMargin + line * (getRowHeight() + style.rowGap),
            getColumnWidth(), getRowHeight()};
}

// Line by line; a divider takes a whole line.
void zuxv_vorneditorgrid::placeAcross() {
    int place = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        if (startsGroup(row)) {
            const int line = (place + style.columns - 1) / style.columns;
            addDivider({kMargin, cellAt(0, line).y, getDesignBounds().w - 2 * kMargin, getRowHeight()});
            place = (line + 1) * style.columns;
        }
        buildRow(rows[row], cellAt(place % style.columns, place / style.columns));
        ++place;
    }
}

// Column by column; a divider takes one cell, and none is needed at the top of a column.
void zuxv_vorneditorgrid::placeDown() {
    // Each new group counts as two cells, although its divider is dropped at the top of a column.
    // The count is therefore an upper bound, and the rows always fit into the columns.
    int cells = 0;
    for (size_t row = 0; row < rows.size(); ++row) cells += startsGroup(row) ? 2 : 1;
    // Without rows this is 0, but then takeCell is never called and nothing is divided by it.
    const int lines = (cells + style.columns - 1) / style.columns;

    int place = 0;
    const auto takeCell = [&] {
        const auto [column, line] = std::div(place++, lines);
        return cellAt(column, line);
    };
    for (size_t row = 0; row < rows.size(); ++row) {
        if (startsGroup(row) && place % lines != 0) addDivider(takeCell());
        buildRow(rows[row], takeCell());
    }
}

void zuxv_vorneditorgrid::addDivider(zuxRect cell) {
    // The thin box lies at half the height of its cell, which leaves equal room to the rows on
    // both sides.
    addFromLayout<zuxi_box>(zuxRec(kZuxBox, kZuxNoId, {cell.x, cell.y + cell.h / 2, cell.w, kDividerHeight}).frame(1));
}

// --- Rows.

void zuxv_vorneditorgrid::buildRow(PARAMIDXCTRLS& row, zuxRect cell) {
    // The row must be the element inside rows, not a copy, since later refreshes reach the widgets
    // through the pointers stored here.
    const auto [name, control, value] = splitCell(cell, style);
    row.nameLabel = &addLabel(name, style.textAdjust);
    if (!(row.info.rw & kParmText)) {
        addSlider(row, control);
        row.valueLabel = &addLabel(value, style.textAdjust);
    } else if (const TextKind* kind = textKindOf(row.info.xflag)) {
        row.textLabel = &addLabel(control, style.textAdjust, true);
        const auto button = zuxButton(kind->button, {value.x + 8, value.y, value.w - 8, value.h - 4}, kind->caption);
        addFromLayout<zuxi_button>(button.font(kZuxFontText, -1).withFlagsB(kZuxTextCentred));
    }
    if (infoShown) {
        row.infoLabel =
            &addLabel({cell.x, cell.bottom() - kInfoHeight, cell.w, kInfoHeight}, style.textAdjust - 2, true);
        // The line is long: in narrow columns it is squeezed harder than other texts before it loses its end.
        dynamic_cast<juce::Label&>(*row.infoLabel).setMinimumHorizontalScale(kLeastInfoScale);
    }
    // The labels are still empty and the slider has no range yet, so the first refresh has to be a
    // full one.
    refreshRow(row, true, true);
}

// The application carries the slider's value to the engine.
void zuxv_vorneditorgrid::addSlider(PARAMIDXCTRLS& row, zuxRect rect) {
    zux& slider = addAt<zuxi_slider>(rect);
    // The id carries the engine's index, not the position in rows; sorting and hidden parameters
    // make the two differ.
    slider.setId(kFirstSliderId + FourCC(row.index));
    slider.setDefaultValue(row.info.def);
    slider.setLocked(!(row.info.rw & kParmWrite));
    slider.setAssignFlags(kZuxAssignEngine);
    // Object, block, path and index together name the parameter. They must match the address that
    // refreshRow reads, or the slider would change one parameter and show another.
    slider.setEngineObject(getEngineObject());
    slider.setEngineBlockId(block.slot);
    slider.setEngineParamId(int(block.path));
    slider.setAssignIndex(row.index);
    row.slider = &slider;
}

zux& zuxv_vorneditorgrid::addLabel(zuxRect rect, float textAdjust, bool framed) {
    const auto record = zuxLabel(kZuxNoId, rect, {}).font(kZuxFontText, textAdjust).withFlagsB(kZuxTextCentred);
    zux& label = addFromLayout<zuxi_label>(record.frame(framed ? 1.0f : 0.0f));
    if (framed) label.setProperty(kZuxPropFrameColour, juce::Colour::fromFloatRGBA(0, 0.431f, 0.7f, 1));
    return label;
}

// The property must be one of kTextKinds, as its kind is used without a test. On a failure a file
// row shows the placeholder and a text row the engine's error.
juce::String zuxv_vorneditorgrid::getParamText(FourCC property) const {
    constexpr const char* kNoText = " . . .";
    char text[kVornFilePathSize];
    kivStrCopy(text, kNoText);
    const bool isFile = textKindOf(property)->isFile;
    int32_t capacity = kVornTextSize;
    if (const auto result = engine().propGet(block.slot, block.path, property, capacity, text); result < 0)
        return isFile ? kNoText : vedEngine::errorText(result);
    if (!isFile) return zuxUtf8(text);
    const auto path = zuxUtf8(text);
    // Only the file name is shown: "/sounds/kick.wav" becomes "kick.wav". Without a separator the
    // search gives -1, so the cut starts at 0 and the whole text stays.
    return path.isEmpty() ? kNoText : path.substring(path.lastIndexOfAnyOf("/\\") + 1);
}

// The value text is always renewed. A full refresh also rereads the parameter's info, and if that
// does not answer, the name, range and state stay as they were.
void zuxv_vorneditorgrid::refreshRow(PARAMIDXCTRLS& row, bool setSlider, bool full) {
    const auto reading = engine().readParam(block.slot, block.path, row.index);
    if (row.valueLabel) row.valueLabel->setText(reading.text);

    if (const auto info = full ? engine().paramInfo(block.slot, block.path, row.index) : std::nullopt) {
        row.info = *info;
        row.nameLabel->setText(zuxUtf8(row.info.name));
        if (row.infoLabel) row.infoLabel->setText(describe(row.info, reading.value));
        if (row.textLabel) row.textLabel->setText(getParamText(row.info.xflag));
        if (row.slider) {
            row.slider->setRange(row.info.min, row.info.max);
            row.slider->setEnabled(row.info.ena > 0);
        }
    }
    // Set after the range, so that the value meets the new limits and not the old ones.
    if (setSlider && row.slider) row.slider->setValue(reading.value);
}

void zuxv_vorneditorgrid::onChildValueChanged(zux& child) {
    // The gesture is still going on, so this is not a commit; the answer can be ignored because
    // false is returned only for committed edits.
    if (const auto index = paramIndexOf(child)) onRowChanged(*index, false);
}

bool zuxv_vorneditorgrid::onRowChanged(int index, bool committed) {
    const auto edited = std::ranges::find(rows, index, &PARAMIDXCTRLS::index);
    // A parameter without a row, such as a hidden one, changes nothing here, and the grid still
    // counts as valid.
    if (edited == rows.end()) return true;
    // The edited slider is not set back, as it is the source of the value. On a commit this also
    // renews info, so the rt flags tested below are current.
    refreshRow(*edited, false, committed);

    const bool concernsAll = committed && (edited->info.rt & kParmRefreshes);
    // Checked before other rows are read, because their indices may no longer mean the same
    // parameters.
    if (concernsAll && countParams() != paramCount) return false;
    // During a drag only rows with kParmFollowsOthers are read again, values alone. A commit with
    // kParmRefreshes renews all the others in full.
    for (auto& row : rows)
        if (row.index != index && (concernsAll || (row.info.rt & kParmFollowsOthers))) refreshRow(row, true, committed);
    return true;
}
