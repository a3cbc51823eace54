// The running application with one of its two editors open, worked with the mouse as a user would.
#pragma once

#include "block_editor_rig.h"
#include "ctl/zuxi_buttonarray.h"
#include "dlg/zuxdlg_standard.h"
#include "kiv_log.h"
#include "panels/ux_maintop.h"
#include "source/app_fixture.h"
#include "zux_viewport.h"

class EditorWindowTest : public testing::Test {
protected:
    EditorWindowTest() {
        kivLogInit();
        restart();
    }
    ~EditorWindowTest() override {
        app.reset();
        kivLogExit();
    }

    void restart() {
        app.reset();
        app = std::make_unique<RunningApp>();
        app->zuxaCreateViews();
    }

    // Fails the test by an exception when there is none.
    template <class Node = zux>
    static Node& find(juce::Component& root, std::optional<FourCC> id = {}) {
        if (Node* node = findNode<Node>(root, id)) return *node;
        throw std::runtime_error("no widget " + fourCCText(id.value_or(kFourCCNone)));
    }
    template <class Node = zux>
    Node& find(FourCC id) {
        return find<Node>(*app->topDialog(), id);
    }

    // Scrolls to the widget and presses the window there, so a widget that is hidden or covered gets nothing.
    TestMouse& press(zux& widget) {
        juce::Component& component = *widget.getComponent();
        const auto middle = component.getLocalBounds().getCentre();
        if (auto* viewport = component.findParentComponentOfClass<zux_viewport>())
            if (const int y = viewport->getLocalPoint(&component, middle).y; y < 0 || y >= viewport->getHeight())
                viewport->scrollToY(viewport->getScrollY() + y - viewport->getHeight() / 2);
        return mouse.press(*app, app->getLocalPoint(&component, middle).toFloat());
    }
    void click(zux& widget) {
        press(widget).release();
        drainMessages();
    }
    void click(FourCC id) { click(find(id)); }
    void drag(zux& control, float dx, float dy) {
        press(control).dragBy(dx / 8, dy / 8).dragBy(dx, dy).release();
        drainMessages();
    }

    // It delivers no messages: without a window of ours in front, a pop-up soon closes itself.
    zuxi_menupop& openMenu(zux& widget) {
        auto& menu = dynamic_cast<zuxi_menupop&>(widget);
        press(menu).release();
        if (!menu.isOpen()) throw std::runtime_error("menu " + fourCCText(menu.getId()) + " does not open");
        return menu;
    }
    // Opens the menu and picks the first item that is wanted.
    void choose(zux& widget, const std::function<bool(const zux_listitem&)>& wanted) {
        auto& menu = openMenu(widget);
        juce::PopupMenu::dismissAllActiveMenus();
        int flat = 0;
        while (menu.getItemAt(flat) && !wanted(*menu.getItemAt(flat))) ++flat;
        if (!menu.getItemAt(flat)) throw std::runtime_error("menu " + fourCCText(menu.getId()) + " lacks the item");
        menu.onMenuResult(flat + 1);
        drainMessages();
    }
    void chooseId(zux& menu, FourCC itemId) {
        choose(menu, [=](const zux_listitem& item) { return FourCC(item.getId()) == itemId; });
    }
    void chooseText(zux& menu, const juce::String& text) {
        choose(menu, [&](const zux_listitem& item) { return item.getText() == text; });
    }

    // Fills in the text dialog that is on top, and accepts it.
    void enter(const juce::StringArray& lines) {
        for (int i = 0; i < lines.size(); ++i) find(zuxdlg_getstrings::kFirstFieldId + FourCC(i)).setText(lines[i]);
        click(kZuxDlgOk);
    }

    template <class View>
    View& open(FourCC topBarButton) {
        click(find(*app, topBarButton));
        return find<View>(*app->topDialog());
    }

    vedEngine engine() const { return vedEngine(*app->getPanel(kivapp::kPanelTop)); }
    void addBlock(FourCC slot, VornPath parent, FourCC type) {
        ASSERT_GE(engine().propSet(slot, parent, kVornPropID_GroupAdd, kVornGroupAppend, &type), 0);
    }
    void setType(FourCC slot, FourCC type) {
        ASSERT_GE(engine().propSet(slot, 0, kVornPropID_ObjID, int32_t(type)), 0);
    }

    void loadPreset(const juce::String& name) {
        for (const auto& preset : app->allPresets())
            if (preset.name == name) app->patches().selectPresetByID(preset.presetID);
        drainMessages();
        ASSERT_EQ(app->patches().getName(), name);
    }

    std::unique_ptr<RunningApp> app;
    TestMouse mouse;
};
