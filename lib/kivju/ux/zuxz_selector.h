// The selectors for presets and patterns: a name between two arrows, and a drop-down with the lists.
// Message thread only.
//
//     auto& selector = addChild(std::make_unique<zuxz_selector_kit>(this));
//     selector.placeSelector({385, 30, 255, 35}, {315, 67, 400, 530});
#pragma once

#include "ctl/zuxi_button.h"
#include "ctl/zuxi_listbox_library.h"
#include "dlg/zuxdlg_view.h"

// What a drop-down holds.
class zuxz_selector_menu : public zux_view {
public:
    using zux_view::zux_view;

    // The list that the arrows step through.
    virtual zuxi_listbox& getList() = 0;
    virtual juce::String getCurrentName() = 0;
    virtual void onWillShow() {}

    void onChildEvent(zux& child) override;
    void paint(juce::Graphics& g) override;

protected:
    struct RowStyle {
        int font;
        float fontAdjust;
        int height;
    };
    static constexpr RowStyle kSmallRows{kFontDisplayItalic, 3, 17}, kLargeRows{kFontDisplay, 7, 23};

    template <class List>
    List& addList(FourCC listId, zuxRect rect, RowStyle rows) {
        List& list = addFromLayout<List>(zuxRec(kZuxListFrame, listId, rect).font(rows.font, rows.fontAdjust));
        list.setProperty(kZuxPropRowHeight, rows.height);
        return list;
    }
};

class zuxz_selector : public zux_view {
public:
    // clang-format off
    static constexpr FourCC kPreviousId   = ":bs0"_cc, kNextId     = ":bs1"_cc, kNameId        = ":bs2"_cc,
                            kPresetListId = ":Z61"_cc, kBankListId = ":Z62"_cc, kPatternListId = ":Z63"_cc,
                            kPopupId      = ":bt1"_cc;
    // clang-format on

    // `popupRect` is in the main view's design pixels.
    void placeSelector(zuxRect rect, zuxRect popupRect);
    void updateSelector();
    void closePopup() { popup.closeOverlay(); }
    bool isPopupOpen() const { return popup.isOpen(); }
    // Null until the selector is placed.
    zuxz_selector_menu* getMenu() const { return static_cast<zuxz_selector_menu*>(popup.getHosted()); }

    // Adds to the size of the name.
    void setFontAdjust(float adjust) override;

    void destroyNode() override;
    void onChildGestureEnd(zux& child, bool committed) override;
    void onChildEvent(zux& child) override;
    void onDialogEvent(zuxdlg& dialog, FourCC event) override;
    void onPresetsChanged() override { passToMenu(&zux_view::broadcastPresetsChanged); }
    void onLanguageChanged() override { passToMenu(&zux_view::broadcastLanguageChanged); }
    void onFlagsChanged() override { passToMenu(&zux_view::broadcastFlagsChanged); }
    void paint(juce::Graphics& g) override;

protected:
    struct Look {
        float outlineWidth;
        int buttonGap;
        float nameAdjust;
        uint32_t nameFamily;
    };

    zuxz_selector(zuxParent parent, Look selectorLook) : zux_view(parent), look(selectorLook) {}
    virtual std::unique_ptr<zuxz_selector_menu> createMenu() = 0;

private:
    class subBtn;

    void passToMenu(void (zux_view::*broadcast)());

    const Look look;
    zuxdlg_overlay popup{this};
};

class zuxz_selector_kit : public zuxz_selector {
public:
    explicit zuxz_selector_kit(zuxParent parent) : zuxz_selector(parent, {4, 7, 8, kZuxFamilyB}) {}

private:
    std::unique_ptr<zuxz_selector_menu> createMenu() override;
};
