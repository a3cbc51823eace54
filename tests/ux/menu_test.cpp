// Drop-down menus and button arrays: the widgets that choose one item.

#include "ctl/zuxi_buttonarray.h"
#include "ctl/zuxi_menupop.h"
#include "support/gallery.h"
#include "ux/fake_shell.h"

namespace {

// Only C has a fourth argument. In the button array A and B share the first row, while C lands in
// the third and fills it.
constexpr zuxListItemRecord kItems[] = {zuxItem('a', "A", 10), zuxItem('b', "B", 20), zuxItem('c', "C", 30, 2)};
constexpr auto kMenu = zuxRec(kZuxMenu, kZuxNoId, {0, 0, 160, 26}).items(kItems, 0);

juce::Component* popup() { return juce::Component::getCurrentlyModalComponent(); }

void closePopup(int result) {
    ASSERT_NE(popup(), nullptr);
    // The result is the chosen entry's id in the JUCE menu, that is its flat index plus one, or 0
    // for a dismissal. JUCE delivers it through the message queue, so the menu hears of it only
    // once messages are pumped.
    popup()->exitModalState(result);
    pumpMessages();
}

using Menu = UxTest;

TEST_F(Menu, NumbersItsEntriesByFlatIndex) {
    auto& menu = add<zuxi_menupop>(kMenu);
    zux_listitem& b = *menu.getItemById('b');
    b.addChildRecord(zuxItem(1, "B1")).addChildRecord(zuxItem(2, "B1a"));
    b.addChildRecord(zuxItem(kZuxSeparatorId, "-"));
    b.addChildRecord(zuxItem(3, "B2"));
    menu.getItemById('c')->addChildRecord(zuxItem(4, "C1"));

    int entries = 0;
    for (juce::PopupMenu::MenuItemIterator entry(menu.getPopupMenu(), true); entry.next(); ++entries) {
        // The loop's increment still runs after this, so separators count as entries. They take up
        // a flat index too: with three top-level items and five below them both totals are 8.
        if (entry.getItem().isSeparator) continue;
        EXPECT_EQ(menu.getRootItem().getTextAt(entry.getItem().itemID - 1), entry.getItem().text);
    }
    EXPECT_EQ(entries, menu.getTotalItemCount());
}

TEST_F(Menu, ReportsAChoiceAndADismissal) {
    app.params[1] = 20;
    auto& menu = add<zuxi_menupop>(kMenu.appParam(1));
    EXPECT_EQ(menu.getButton().getText(), "B");

    mouse.click(menu);
    EXPECT_TRUE(menu.getButton().isOn());
    // A click on the open menu begins another gesture but must not stack a second popup, which is
    // why "begin" is heard twice before the one "end".
    mouse.click(menu);
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 1);
    // Entry 3 is flat index 2, item C, whose value 30 reaches the parameter.
    closePopup(3);
    EXPECT_EQ(view.takeEvents(), (Events{"begin", "begin", "end"}));
    EXPECT_EQ(app.params[1], 30);
    EXPECT_FALSE(menu.getButton().isOn());

    mouse.click(menu);
    closePopup(0);
    EXPECT_EQ(view.takeEvents(), (Events{"begin", "cancel"}));
    EXPECT_EQ(menu.getItemId(), 'c');
    menu.getItemById('c')->setText("Renamed");
    EXPECT_EQ(menu.getButton().getText(), "Renamed");
}

TEST_F(Menu, FilledByItsTargetIsEmptyBetweenOpeningsAndKeepsItsIcon) {
    struct Filler : zux {
        using zux::zux;
        KivResultCode onChildQuery(zux& child, FourCC, int32_t*) override {
            dynamic_cast<zux_list&>(child).addItemRecords(kItems);
            return KIV_OK;
        }
        // The id is read while the gesture ends; by the time the click has been dealt with, the
        // list is empty again.
        void onChildGestureEnd(zux& child, bool) override { chosen = child.getItemId(); }
        int32_t chosen = 0;
    } filler(app);
    auto& menu =
        add<zuxi_menupop>(zuxRec(kZuxIconMenu, kZuxNoId, {0, 0, 26, 26}).withText("?").withStyle(kZuxTargetMenu));
    mouse.click(menu);
    EXPECT_FALSE(menu.isOpen()) << "the view has no items to give";

    menu.setTarget(&filler);
    mouse.click(menu);
    closePopup(2);
    EXPECT_EQ(filler.chosen, 'b');
    EXPECT_EQ(menu.getItemCount(), 0);
    // An ordinary menu shows the chosen item's text on its button; this one must go on showing its
    // icon.
    EXPECT_EQ(menu.getButton().getText(), "?");
}

TEST_F(Menu, MayBeDeletedAtAnyMoment) {
    for (const bool chosenAlready : {false, true}) {
        mouse.click(add<zuxi_menupop>(kMenu));
        // Leaves the choice waiting in the message queue. The menu is removed before messages are
        // pumped, so the result arrives when there is no widget to take it, and no "end" may be
        // heard.
        if (chosenAlready) popup()->exitModalState(2);
        view.removeAllChildren(false);
        pumpMessages();
        EXPECT_EQ(popup(), nullptr);
        EXPECT_EQ(view.takeEvents(), Events{"begin"});
    }
    for (const std::string fatal : {"begin", "end"}) {
        view.onHeard = [&](const std::string& event) {
            // Deletes the menu from inside its own notification, so the menu must not touch itself
            // after sending either event.
            if (event == fatal) view.removeAllChildren();
        };
        mouse.click(add<zuxi_menupop>(kMenu));
        // When "begin" was the fatal event, the menu may have gone before it opened anything.
        if (popup()) closePopup(1);
        EXPECT_EQ(view.getChildCount(), 0);
    }
}

TEST_F(Menu, PopupFollowsTheScale) {
    forEachLook([this](const juce::String& look, float scale) {
        app.setScale(scale);
        view.removeAllChildren();
        auto& menu = add<zuxi_menupop>(kMenu);
        menu.addSeparator();
        menu.addHeader("Header");
        menu.addItem('d', 0, false, "Disabled");
        mouse.click(menu);
        ASSERT_NE(popup(), nullptr);
        EXPECT_GE(popup()->getWidth(), menu.getWidth());
        // A row is 1.3 times a 16-unit text high: 20.8 pixels at scale 1 and 31.2 at 1.5. The
        // tolerance allows for whole pixels.
        EXPECT_NEAR(popup()->getChildComponent(0)->getHeight(), 16 * 1.3f * scale, 1);
        popup()->keyPressed(juce::KeyPress(juce::KeyPress::downKey));  // so that B shows the highlight
        popup()->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        saveToGallery(*popup(), "popup-" + look);
        closePopup(0);
    });
}

using ButtonArray = UxTest;

TEST_F(ButtonArray, KeepsExactlyOneButtonOn) {
    for (const uint32_t mode : {kZuxModePush, kZuxModeToggle}) {
        auto& array =
            add<zuxi_buttonarray>(zuxRec(kZuxButtonArray, kZuxNoId, {0, 0, 215, 90}).items(kItems).withFlagsA(mode));
        const auto lit = [&] {
            std::string ids;
            // append(count, char) takes the button's state as the count, so a lit button adds its
            // letter and an unlit one adds nothing.
            array.forEachChild([&](zux& button) { ids.append(button.isOn(), char(button.getId())); });
            return ids;
        };
        // Two columns share 215 less a gap of 15, 100 each, so B starts at 115.
        EXPECT_EQ(array.getChildAt(1)->getDesignBounds(), (zuxRect{115, 0, 100, 25}));
        // Three rows share 90 less two gaps of 7: 25 each, and the last ends at 89.
        EXPECT_EQ(array.getChildAt(2)->getDesignBounds(), (zuxRect{0, 64, 215, 25}));
        EXPECT_EQ(lit(), "a");
        // The second click hits the button that is already lit. It is reported like the first but
        // must not turn the button off, even in toggle mode.
        for (int clicks = 0; clicks < 2; ++clicks) {
            mouse.click(array, {150, 10});
            EXPECT_EQ(view.takeEvents(), (Events{"begin", "end"}));
            EXPECT_EQ(lit(), "b");
            EXPECT_EQ(array.getValue(), 1);
        }
        // The value is the item's index, not its own value: 2 means C, although C carries 30.
        array.setValue(2);
        EXPECT_EQ(lit(), "c");
        EXPECT_EQ(array.getItemId(), 'c');
    }
}

}  // namespace
