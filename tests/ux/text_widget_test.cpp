// Labels, value labels, text fields and list boxes.

#include <thread>

#include "ctl/zuxi_label_value.h"
#include "ctl/zuxi_listbox.h"
#include "ctl/zuxi_menupop.h"
#include "ctl/zuxi_textedit.h"
#include "support/gallery.h"
#include "ux/fake_shell.h"

namespace {

// Has a range of -5 to 5 and a default of 1, and shows its value with two decimals, as in "1.50".
constexpr auto kValueLabel = zuxRec(kZuxValueLabel, kZuxNoId, {0, 0, 80, 24}).range(-5, 5, 1).withParam1(2);

class NameList : public zuxi_listbox {
public:
    using zuxi_listbox::zuxi_listbox;
    int getNumRows() override { return names.size(); }
    juce::String getRowText(int row) override { return names[row]; }
    // Rows 2 and 3, the dash and "Locked", are the ones that can't be chosen.
    bool isRowEnabled(int row) override { return row != 2 && row != 3; }

    juce::StringArray names{"Bass", "Lead", "-",   "Locked", "A name that is much too long for its row",
                            "Pad",  "Keys", "Bell"};
};

using TextWidget = UxTest;

TEST_F(TextWidget, LabelShowsTheLatestKeyTranslated) {
    auto& label = add<zuxi_label>(zuxLabel(kZuxNoId, {0, 0, 80, 24}, "first"));
    std::thread([&] {
        label.setText("second");
        label.setText("KEY_UI_Input");
    }).join();
    // The join proves that both calls are over, yet the label still shows its first text. The text
    // changes when the drain runs on this thread, and then the later of the two calls wins.
    EXPECT_EQ(label.getText(), "first");
    app.drain();
    EXPECT_EQ(label.getText(), kivLangTranslate("KEY_UI_Input", kZuxFontText));
}

TEST_F(TextWidget, LabelFollowsScaleAndFamilyUnlessItsColourIsFixed) {
    auto& label = add<zuxi_label>(zuxLabel(kZuxNoId, {0, 0, 80, 24}, "x").font(kZuxFontText, -4));
    app.setScale(2);
    view.applyBounds();
    EXPECT_EQ(label.getFont().getHeight(), 24);
    label.setFlagsA(kZuxFamilyB | kZuxDim);
    EXPECT_EQ(label.findColour(juce::Label::textColourId), kivThemeGetDim(kColourSetB).toJuce());
    // The colour is set while the family and dim flags are on, and clearing them then makes the
    // label restyle itself. A colour set by property has to outlive that.
    label.setProperty(kZuxPropControlColour, juce::Colours::red);
    label.setFlagsA(0);
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colours::red);
}

TEST_F(TextWidget, ValueLabelDragsAndResets) {
    auto& label = add<zuxi_label_value>(kValueLabel.hostParam(1));
    // Fifty pixels up end at 1.50. A thousand pixels down with Shift held take off only 0.01, and
    // both drags belong to the one gesture that the release ends.
    mouse.press(label).dragBy(0, -50);
    EXPECT_EQ(label.getText(), "1.50");
    mouse.holding(juce::ModifierKeys::shiftModifier).dragBy(0, 1000).release();
    EXPECT_EQ(label.getText(), "1.49");
    EXPECT_EQ(view.takeEvents(), (Events{"begin", "changed", "changed", "end"}));

    // An Alt-click restores the default of 1 and reports a lone "end", with neither a "begin" nor
    // a "changed" before it.
    mouse.holding(juce::ModifierKeys::altModifier).click(label);
    EXPECT_EQ(view.takeEvents(), Events{"end"});
    EXPECT_EQ(app.params[1], 1);

    // A value set by code is held to the range, so 9 reaches the parameter as 5, and the target
    // hears nothing of it.
    label.setValue(9);
    EXPECT_EQ(app.params[1], 5);
    EXPECT_EQ(view.takeEvents(), Events{});
}

TEST_F(TextWidget, ValueLabelTakesOnlyFiniteTypedNumbers) {
    auto& label = add<zuxi_label_value>(kValueLabel);
    for (const auto& [typed, shown] : {std::pair{"2.5 bpm", "2.50"},
                                       {"nan", "0.00"},
                                       {"1e300", "5.00"},
                                       {"inf", "0.00"},
                                       {"-6", "1.00"},
                                       {"fast", "0.00"}}) {
        mouse.doubleClick(label);
        // Throws away what the double-click itself reported, so that the check below counts just
        // the "end" of the typing.
        view.takeEvents();
        ASSERT_TRUE(label.isBeingEdited());
        label.getCurrentTextEditor()->setText(typed);
        // False means that the typed text is kept and taken as input; true would discard it.
        label.hideEditor(false);
        EXPECT_EQ(label.getText(), shown) << typed;
        EXPECT_EQ(view.takeEvents(), Events{"end"});
    }
}

TEST_F(TextWidget, TextFieldKeepsTypingOverAChangeOfTheme) {
    auto& field = add<zuxi_textedit>(zuxRec(kZuxTextEdit, kZuxNoId, {0, 0, 80, 24}).withText("KEY_UI_Input"));
    field.moveCaretToEnd();
    field.insertTextAtCaret(zuxUtf8(" \u00e9"));
    // The refresh that follows a change of look must not put the record's text back over what was
    // typed, nor report an edit. The key stays as it is here, since a field shows its text
    // untranslated, unlike a label.
    view.broadcastFlagsChanged();
    EXPECT_EQ(field.getText(), zuxUtf8("KEY_UI_Input \u00e9"));
    EXPECT_EQ(view.takeEvents(), Events{});
}

TEST_F(TextWidget, ListBoxReportsOnlyWhatTheUserDoes) {
    auto& list = view.addAt<NameList>({0, 0, 120, 100});
    list.selectRow(7, false);
    list.names.removeRange(5, 3);  // takes the selected row away
    // Five names are left, so the selection at row 7 has nothing to stand on. Dropping it is no
    // act of the user and stays silent.
    list.refreshRows();
    EXPECT_EQ(view.takeEvents(), Events{});

    list.selectRow(0, false);
    // A height of 33 falls in the second row, so the selection moves from row 0 to row 1 and the
    // click reports "end".
    mouse.click(list, {30, 33});
    EXPECT_EQ(list.getSelectedRow(), 1);
    // Return goes straight to the inner list box, so the test doesn't depend on keyboard focus. It
    // is reported as a "set" with a code of its own.
    list.getListBox().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(view.takeEvents(), (Events{"end", "set " + std::to_string(zuxi_listbox::kReturnKey)}));

    zuxPropValue rowHeight;
    app.setScale(0.5f);
    view.applyBounds();
    list.getProperty(kZuxPropRowHeight, rowHeight);
    EXPECT_EQ(rowHeight.asInt(), 11);
}

TEST_F(TextWidget, Gallery) {
    static constexpr zuxListItemRecord kWaves[] = {zuxItem(1, "Sine"), zuxItem(2, "Saw"), zuxItem(3, "Pulse", 0, 1)};
    constexpr auto label = zuxLabel(kZuxNoId, {}, "Quality gyp").frame(1);
    constexpr auto menu = zuxRec(kZuxMenu, kZuxNoId, {}).items(kWaves, 1).frame(2);
    constexpr auto field = zuxRec(kZuxTextEdit, kZuxNoId, {}).withText("Glass Pad gy").frame(1);
    forEachLook([&](const juce::String& look, float scale) {
        app.setScale(scale);
        // The view is used again for each look, so the last look's widgets go before the new ones
        // are laid out.
        view.removeAllChildren();
        view.setDesignBounds({0, 0, 660, 270});
        // Columns are 130 apart and rows 34 apart; cell(3, 2) is {400, 78, 120, 26}. The third row
        // thus ends at 104, above the button arrays and the list at 120.
        const auto cell = [](int column, int row) { return zuxRect{10 + column * 130, 10 + row * 34, 120, 26}; };
        add(label.at(cell(0, 0)).frame(0));
        add(label.at(cell(1, 0)).withFlagsB(kZuxTextRight).withFlagsA(kZuxDim));
        add(label.at(cell(2, 0)).withFlagsB(kZuxTextCentred)).setPressed(true);
        add(kValueLabel.at(cell(3, 0)).frame(1).withFlagsB(kZuxTextCentred));
        // The editor is opened so that the picture shows the label while it is being typed in.
        add<zuxi_label_value>(kValueLabel.at(cell(4, 0))).showEditor();
        add(field.at(cell(0, 1)));
        add(field.at(cell(1, 1)).withFlagsB(kZuxTextCentred)).setPressed(true);
        add(menu.at(cell(0, 2)));
        add(menu.at(cell(1, 2))).setEnabled(false);
        add(zuxRec(kZuxIconMenu, kZuxNoId, cell(2, 2)).withText("\uf0c9").items(kWaves, 0).frame(2));
        add(zuxRec(kZuxBoxButtonMenu, kZuxNoId, cell(3, 2)).withText("\uf0d7").frame(2)).setText("Reverb");
        add(zuxRec(kZuxButtonArray, kZuxNoId, {150, 120, 200, 60})
                .items(kWaves)
                .withFlagsA(kZuxModeToggle | kZuxStyleFillOn));
        add(zuxRec(kZuxButtonArray, kZuxNoId, {370, 120, 130, 140}).items(kWaves).range(0, 1, 2));
        view.addAt<NameList>({10, 120, 120, 140}).selectRow(1, false);
        saveToGallery(view, "text-widgets-" + look);
    });
}

}  // namespace
