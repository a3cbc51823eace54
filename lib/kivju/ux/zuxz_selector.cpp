/*
 * Draws and drives a preset's name between two arrow buttons, with a drop-down that holds the bank
 * and preset lists. The selector keeps no preset state of its own: updateSelector reads the name
 * and the possible steps from the menu that the popup hosts, after a step, a click on the name or
 * a broadcast. passToMenu hands the broadcasts on to that menu. placeSelector has to run first,
 * since it makes the buttons and the menu that the event handlers rely on.
 */
#include "zuxz_selector.h"

#include "ctl/zuxi_buttonface.h"
#include "kivqir/kivqir_db.h"

namespace {

constexpr float kLeastNameScale = 0.75f;
constexpr float kBankShare = 0.267f;  // of the width of the presets' drop-down

class zuxz_selector_kit_menu : public zuxz_selector_menu {
public:
    using zuxz_selector_menu::zuxz_selector_menu;

    void createWithBounds(zuxRect rect) override {
        zux_view::createWithBounds(rect);
        // With a 400 by 530 popup the banks get int(388 * 0.267) = 103 pixels and the presets
        // start at 113, 280 wide, which leaves 4 between the lists and 7 at the right edge.
        const int bankWidth = int(float(rect.w - 12) * kBankShare);
        // The banks come first, here and in every broadcast: they set the search that the presets show.
        bankList = &addList<zuxi_listbox_bank>(zuxz_selector::kBankListId, {6, 6, bankWidth, rect.h - 12}, kSmallRows);
        presetList = &addList<zuxi_listbox_patch>(
            zuxz_selector::kPresetListId, {bankWidth + 10, 6, rect.w - 17 - bankWidth, rect.h - 12}, kLargeRows);
    }

    zuxi_listbox& getList() override { return *presetList; }

    juce::String getCurrentName() override {
        const kivqir_db* library = getApp().zuxaGetPatchDB();
        return library ? library->getName() : juce::String();
    }

    // Another instance or program may have saved, renamed or deleted presets.
    void onWillShow() override {
        bankList->applyBankFilter();
        presetList->onPresetsChanged();
    }

    void onChildGestureEnd(zux& child, bool committed) override {
        // The presets are searched again before the base class handles the gesture, so whatever
        // that sets off finds the new list.
        if (committed && child.getId() == zuxz_selector::kBankListId) presetList->onPresetsChanged();
        zux_view::onChildGestureEnd(child, committed);
    }

private:
    zuxi_listbox_bank* bankList = nullptr;
    zuxi_listbox_patch* presetList = nullptr;
};

}  // namespace

void zuxz_selector_menu::onChildEvent(zux& child) {
    if (zux* next = getForwardTarget()) next->onChildEvent(child);
}

void zuxz_selector_menu::paint(juce::Graphics& g) {
    g.setColour(getColourControl());
    g.drawRect(getLocalBounds().reduced(2), 2);
}

// An arrow, or the name.
class zuxz_selector::subBtn : public zuxi_button {
public:
    using zuxi_button::zuxi_button;

private:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override {
        const Inks inks = beginPaint(highlighted, down);
        if (getId() != kNameId) return paintArrow(g, inks.ink);
        g.setColour(inks.ink);
        if (inks.pressed || isOn()) g.drawRect(getLocalBounds());
        // Names often differ only at their ends, so a long one gets smaller and narrower before it is cut.
        const auto area = getLocalBounds().reduced(2, 0);
        const juce::Font font = textStyle.languageFont(*this);
        // The lower bound of 1 keeps an empty name from dividing by zero. In an area 170 wide, a
        // name of 200 gets 0.85 and is drawn at 85% of its height; one of 300 gets 0.57, stops at
        // 0.75 (225 wide) and is then squeezed by drawFittedText to about 169.
        const float fit = float(area.getWidth()) / std::max(font.getStringWidthFloat(getText()), 1.0f);
        g.setFont(font.withHeight(font.getHeight() * std::clamp(fit, kLeastNameScale, 1.0f)));
        g.drawFittedText(getText(), area, textStyle.justification, 1, kLeastNameScale);
    }

    void paintArrow(juce::Graphics& g, juce::Colour ink) const {
        const float width = 2 * getUIScale().y;
        const auto area = getLocalBounds().toFloat().reduced(width / 2);
        // Both shapes are right triangles whose long side runs from bottom left to top right,
        // parallel to the slanted ends of the outline. Only the corner with the right angle
        // differs.
        const auto corner = getId() == kPreviousId ? area.getBottomRight() : area.getTopLeft();
        zuxStroke(g, zuxPolygon({area.getBottomLeft(), corner, area.getTopRight()}), ink, width);
    }
};

void zuxz_selector::placeSelector(zuxRect rect, zuxRect popupRect) {
    createWithBounds(rect);
    // For a 255 by 35 selector with a gap of 7, nameX is 40 and arrow is 27: the name spans 40 to
    // 215, the arrows 11 to 38 and 217 to 244.
    const int w = rect.w, h = rect.h, gap = look.buttonGap, nameX = h - 2 + gap, arrow = h - 8;
    addFromLayout<subBtn>(zuxButton(kNameId, {nameX, 2, w - 2 * nameX, h - 4}, "")
                              .font(kFontRoleDisplay2, look.nameAdjust)
                              .withFlagsA(look.nameFamily));
    addFromLayout<subBtn>(zuxButton(kPreviousId, {gap + 4, 4, arrow, arrow}, "").withFlagsA(kZuxModeMomentary));
    addFromLayout<subBtn>(zuxButton(kNextId, {w - arrow - gap - 4, 4, arrow, arrow}, "").withFlagsA(kZuxModeMomentary));
    popup.open(kPopupId, popupRect, this, createMenu());
    updateSelector();
    activate();
}

void zuxz_selector::updateSelector() {
    zuxz_selector_menu* menu = getMenu();
    if (!menu) return;
    const auto steps = menu->getList().canStep();
    findChild(kNameId)->setText(menu->getCurrentName());
    findChild(kPreviousId)->setEnabled(steps.previous);
    findChild(kNextId)->setEnabled(steps.next);
}

void zuxz_selector::setFontAdjust(float adjust) {
    // Added to the look's own adjustment, not to the current one, so repeated calls don't add up:
    // with 8 in the look, 2 passes on 10 and a later 0 passes on 8 again.
    if (zux* name = findChild(kNameId)) name->setFontAdjust(look.nameAdjust + adjust);
}

void zuxz_selector::destroyNode() {
    popup.destroyNode();
    zux_view::destroyNode();
}

void zuxz_selector::onChildGestureEnd(zux& child, bool committed) {
    if (!committed) return;
    if (child.getId() == kPreviousId) getMenu()->getList().selectPrevious();
    if (child.getId() == kNextId) getMenu()->getList().selectNext();
    if (child.getId() == kNameId) isPopupOpen() ? closePopup() : popup.showOverlay();
    updateSelector();
}

void zuxz_selector::onChildEvent(zux& child) {
    // Compared by address: an event of the bank list leaves the drop-down open, one of the stepped
    // list closes it.
    if (&child == &getMenu()->getList()) closePopup();
}

void zuxz_selector::onDialogEvent(zuxdlg&, FourCC event) {
    if (event == kZuxDlgWillShow) getMenu()->onWillShow();
    findChild(kNameId)->setOn(event == kZuxDlgWillShow);
}

void zuxz_selector::passToMenu(void (zux_view::*broadcast)()) {
    if (zux_view* menu = getMenu()) (menu->*broadcast)();
    updateSelector();
    repaint();
}

void zuxz_selector::paint(juce::Graphics& g) {
    // Drawn inside the bounds, so that the slanted sides are no thicker than the level ones.
    const float width = look.outlineWidth / 2 * getUIScale().y;
    const auto area = getLocalBounds().toFloat().reduced(width / 2);
    const float slant = area.getHeight();
    zuxStroke(g,
              zuxPolygon({area.getBottomLeft(), area.getTopLeft().translated(slant, 0), area.getTopRight(),
                          area.getBottomRight().translated(-slant, 0)}),
              getColourControl(), width);
}

std::unique_ptr<zuxz_selector_menu> zuxz_selector_kit::createMenu() {
    return std::make_unique<zuxz_selector_kit_menu>(this);
}
