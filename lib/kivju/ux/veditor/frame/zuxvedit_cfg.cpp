/*
 * Divides the patch editor's window into boxes, draws the lines between them and runs the bar of
 * focus buttons. A button press or a request to focus on a block replaces the current page, which
 * the owner reads through getPage. A press is reported to the owner, whereas the two public focus
 * methods leave that to their caller. The add menus are filled from one command table by the kind
 * of container, and the chosen item is looked up in the same table again.
 */
#include "frame/zuxvedit_cfg.h"

#include "ctl/zuxi_button.h"
#include "kiv_language.h"
#include "kiv_theme.h"
#include "ved_engine.h"
#include "zux_list.h"
#include "zuxvedit.h"

namespace {

constexpr int kMargin = 1;
// Shares of the size inside the margin.
constexpr float kTopHeight = 0.19f, kTopLeftWidth = 0.22f, kTopCentreWidth = 0.56f;
// The right column has no share of its own; it takes what the other two leave.
constexpr float kLeftWidth = 0.25f, kCentreWidth = 0.5f;

// The focus buttons are slanted, so neighbours overlap.
constexpr float kBarMargin = 8, kBarGapX = -5, kBarGapY = 13;

// Bits, because a command can suit several kinds of container: the envelopes go into the modulator
// slots and the amp alike.
enum AddFamily { kModulators = 1, kEnvelopes = 2, kPlainRoutes = 4, kMatrixRoutes = 8 };

// The id is both the menu item's id and the key by which doAddCommand finds the entry, so it must
// be unique.
struct AddCommand {
    int32_t id;
    const char* name;
    FourCC type;
    int families;
};

// clang-format off
constexpr AddCommand kAddCommands[] = {
    {"TC01"_cc, "LFO",                  kVornType_Lfo,        kModulators},
    {"TC02"_cc, "Slope Generator",      kVornType_SlopeGen,   kModulators},
    {"TC03"_cc, "Envelope ASR",         kVornType_EnvAsr,     kModulators | kEnvelopes},
    {"TC04"_cc, "Envelope ADSR",        kVornType_EnvAdsr,    kModulators | kEnvelopes},
    {"TC05"_cc, "Portamento Generator", kVornType_Portamento, kModulators},
    {"TC06"_cc, "Random Generator",     kVornType_Random,     kModulators},
    {"TC07"_cc, "Step Generator",       kVornType_StepGen,    kModulators},
    {"TC08"_cc, "1x1 Route",            kVornType_Route1x1,   kPlainRoutes},
    {"TC09"_cc, "1xN Route",            kVornType_Route1xN,   kPlainRoutes},
    {"TC0:"_cc, "Matrix Route",         kVornType_ModSource,  kMatrixRoutes},
};
// clang-format on

int familyOf(FourCC container, const vedEngine& engine) {
    // Known slots are decided by name. For others the type of the container's own block decides,
    // and 0 means that nothing can be added.
    switch (container) {
        case kFourCCNone: return 0;
        case kVornSlot_Amp: return kEnvelopes;
        case kVornSlot_VoiceMods:
        case kVornSlot_PatchMods:
        case kVornSlot_KitMods: return kModulators;
        default:
            const FourCC type = engine.blockType(container, 0);
            return type == kVornType_Routes ? kPlainRoutes : type == kVornType_RouteMatrix ? kMatrixRoutes : 0;
    }
}

void addLine(juce::Path& path, juce::Point<float> start, std::initializer_list<juce::Point<float>> points) {
    // Starts a separate sub-path, so one line is not joined to the end of the line before.
    path.startNewSubPath(start);
    for (const auto point : points) path.lineTo(point);
}

}  // namespace

// Worked for 1002 by 802: w = 1000, h = 800, top = 152 + 3 = 155, a = 220, b = 560, c = 250 and d
// = 500. The right column starts at 751 and is 249 wide. Taking the remainder there and in
// topRight absorbs what the int casts cut off. paintFrame has its cross line at 1 + 152 = 153, so
// the columns start just below it.
zuxvedit_geometry zuxvedit_cfg_velto::geometryFor(int width, int height) {
    constexpr int m = kMargin;
    const int w = width - 2 * m, h = height - 2 * m;
    const int top = int(float(h) * kTopHeight) + 3;
    const int a = int(float(w) * kTopLeftWidth), b = int(float(w) * kTopCentreWidth);
    const int c = int(float(w) * kLeftWidth), d = int(float(w) * kCentreWidth);
    return {.topLeft = {m, m, a, top - m},
            .topCentre = {m + a, m, b, top - m},
            .topRight = {m + a + b, m, w - a - b - m, top - m},
            .left = {m, top, c, h - top},
            .centre = {m + c, top, d, h - top},
            .right = {m + c + d, top, w - c - d - m, h - top}};
}

void zuxvedit_cfg_velto::createWithBounds(zuxRect rect) {
    zux_view::createWithBounds(rect.atOrigin());
    constexpr float rows = zuxvedit_focusbutton::kRows, columns = zuxvedit_focusbutton::kColumns;
    const float w = float(rect.w - 2 * kMargin), h = float(rect.h - 2 * kMargin);
    // Solves columns * width + (columns - 1) * gap + 2 * margin = width of the box. As kBarGapX is
    // negative, the buttons come out wider and overlap by 5.
    const float width = (w * kTopCentreWidth - 2 * kBarMargin - (columns - 1) * kBarGapX) / columns;
    const float height = (h * kTopHeight - 2 * kBarMargin - (rows - 1) * kBarGapY) / rows;

    for (const auto& button : zuxvedit_FocusButtons()) {
        const float x = kMargin + kBarMargin + w * kTopLeftWidth + float(button.column) * (width + kBarGapX);
        const float y = kMargin + kBarMargin + float(button.row) * (height + kBarGapY);
        // Rounded down only here, from positions computed in float, so the error does not add up
        // along the bar.
        const auto record = zuxButton(button.id, {int(x), int(y), int(width), int(height)}, button.text);
        addFromLayout<zuxi_button>(record.font(kZuxFontText, -2)
                                       .withFlagsA(kZuxTab | kZuxStyleFillOn)
                                       .withFlagsB(kZuxTextCentred | kZuxCutOutText));
    }
    // Needs the buttons in place, since it measures them.
    fitToChildren(false, true, 0, 2);
    activate();
}

void zuxvedit_cfg_velto::paintFrame(juce::Graphics& g, juce::Rectangle<float> bounds) const {
    const auto inner = bounds.reduced(kMargin);
    const float top = inner.getY(), line = top + inner.getHeight() * kTopHeight;
    const float x1 = inner.getX() + inner.getWidth() * kTopLeftWidth, x2 = x1 + inner.getWidth() * kTopCentreWidth;
    const float c1 = inner.getX() + inner.getWidth() * kLeftWidth, c2 = c1 + inner.getWidth() * kCentreWidth;

    juce::Path path;
    path.addRectangle(inner);
    // The upper dividers are at 22% and 78% of the width, the lower ones at 25% and 75%, so each
    // line rises from the bottom, turns outwards at the cross line and ends where the upper one
    // comes down.
    addLine(path, {c1, inner.getBottom()}, {{c1, line}, {x1, line}});
    addLine(path, {c2, inner.getBottom()}, {{c2, line}, {x2, line}});
    // Style 1 uses fixed offsets for its bends; the other branch scales them with the UI.
    if (owner.mxve_GetEditStyle() == 1) {
        addLine(path, {x1 + 15, top}, {{x1 - 12, top + 46}, {x1 - 12, line - 52}, {x1, line - 29}, {x1, line}});
        addLine(path, {x2 + 16, top}, {{x2, top + 23}, {x2, line}});
    } else {
        const auto scale = getUIScale();
        addLine(path, {x1 + 17 * scale.x, top}, {{x1, top + 23 * scale.y}, {x1, line}});
        addLine(path, {x2 + 16 * scale.x, top}, {{x2, top + 23 * scale.y}, {x2, line}});
    }
    g.setColour(kivThemeGetControl(kColourSetB));
    g.strokePath(path, juce::PathStrokeType(2, juce::PathStrokeType::curved));
}

// --- Focus.

void zuxvedit_cfg_velto::onChildGestureEnd(zux& child, bool committed) {
    // Pressing the lit button counts only while a block's page covers the button's own, and then
    // leads back to that page. Otherwise the else branch lights the buttons afresh, whatever
    // values the gesture left.
    if (committed && (focusedOnBlock || child.getId() != focusId)) {
        selectFocus(child.getId());
        owner.mxve_PageChanged();
    } else {
        highlightFocus(focusId);
    }
}

bool zuxvedit_cfg_velto::selectFocus(FourCC buttonId) {
    const auto* button = zuxvedit_FocusButtonById(buttonId);
    if (!button) return false;
    // The row tells a builder shared by several buttons which slot to show.
    page = button->build(button->row);
    focusedOnBlock = false;
    highlightFocus(buttonId);
    return true;
}

void zuxvedit_cfg_velto::focusOnBlock(FourCC block, VornPath sub) {
    page = zuxvedit_PageOfBlock(block, sub);
    focusedOnBlock = true;
    const auto* button = zuxvedit_FocusButtonOfSlot(block);
    highlightFocus(button ? button->id : kVedNoFocus);
}

// Writes the value of every child, so at most one button stays lit and kVedNoFocus can clear the
// bar.
void zuxvedit_cfg_velto::highlightFocus(FourCC buttonId) {
    focusId = buttonId;
    forEachChild([=](zux& button) { button.setValue(button.getId() == buttonId ? 1.0f : 0.0f); });
}

// --- Add menus.

void zuxvedit_cfg_velto::fillAddMenu(zux_list& menu, const zuxvedit_tab& tab) const {
    // For the amp the family is kEnvelopes, so of the ten commands the menu gets ASR with value 0
    // and ADSR with value 1. The count of items so far serves as the value, which keeps the values
    // consecutive when commands are skipped.
    const int family = familyOf(tab.addsTo, vedEngine(owner));
    const auto prefix = kivLangTranslateOr("KEYMNU_Add", 0, "Add") + " : ";
    menu.removeAllItems();
    for (const auto& command : kAddCommands)
        if (command.families & family)
            menu.addItem(command.id, float(menu.getItemCount()), true, prefix + command.name);
    menu.setEnabled(tab.addsTo != kFourCCNone);
}

void zuxvedit_cfg_velto::doAddCommand(int32_t itemId, const zuxvedit_tab& tab, FourCC context) {
    const auto* command = std::ranges::find(kAddCommands, itemId, &AddCommand::id);
    if (command == std::end(kAddCommands)) return;
    // A negative result means that nothing was added, so no column is refilled.
    if (owner.mxveur_AddSubBlock(tab.addsTo, 0, command->type, juce::String("add ") + command->name) < 0) return;
    // Envelopes carry the kModulators bit too, so they also refresh all columns; a route refreshes
    // just the column of its menu.
    if (command->families & kModulators) owner.mxve_NotifyAll(kVedFillKeepScroll);
    owner.mxve_NotifyColumn(context, kVedFillShowEnd);
}
