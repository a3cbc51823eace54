// Drop-down menus: a button that opens the list's items as a pop-up. Message thread only.
//
// The target hears gesture begin at the press, then gesture end when an item is chosen or a cancel when the pop-up is
// dismissed. The value is the chosen item's flat index; getItemId gives its id.
#pragma once

#include "ctl/zuxi_button.h"
#include "zux_list.h"
#include "zux_view.h"

class zuxiPopLookAndFeel;

class zuxi_menupop : public zuxi_text<juce::Component, zux_list> {
public:
    static constexpr FourCC kButtonId = "mpBC"_cc;

    explicit zuxi_menupop(zuxParent parent, FourCC menuKind = kZuxMenu);
    ~zuxi_menupop() override;

    // With the style kZuxTargetMenu the menu is empty between openings: its target fills it on kZuxQueryMenuItems.
    void createFromLayout(const zuxViewLayoutRec& record) override;
    void createWithBounds(zuxRect rect) override;
    void destroyNode() override;
    void applyBounds() override;
    void onChildGestureBegin(zux& child) override;
    void onChildGestureEnd(zux& child, bool committed) override;
    void onFlagsChanged() override;
    void onLanguageChanged() override;
    void onListChanged(zuxListChange change, int32_t changedId) override;

    // These reach the button.
    KivResultCode getProperty(FourCC property, zuxPropValue& out) override;
    KivResultCode setProperty(FourCC property, zuxPropValue value) override;
    void setText(const juce::String& key) override;
    void setAlignment(int alignment) override { button.setAlignment(alignment); }
    void setEnabled(bool enabled) override;
    void setLocked(bool locked) override;

    zuxi_button& getButton() { return button; }
    bool isOpen() const { return popupOpen; }
    // Brought up to date with the items. An entry's result is its flat index + 1.
    const juce::PopupMenu& getPopupMenu();
    // What the pop-up calls as it closes; 0 when nothing was chosen.
    void onMenuResult(int result);
    // Debug builds only. The sum times the vertical UI scale.
    float scaledSum(float a, float b) const;

protected:
    // Called after the target has heard of a choice, unless it deleted the menu.
    virtual void onItemPicked() {}
    virtual void applyButtonLayout();
    void onTextStyleChanged() override { applyButtonLayout(); }

    zuxi_button button{this};

private:
    void openPopup();
    void dismissPopup();
    juce::PopupMenu buildMenuFromItem(const zux_listitem& item, int& nextResult) const;
    void applyMenuLookAndFeel();
    void showSelectedText();

    std::unique_ptr<zuxiPopLookAndFeel> popupLook;  // made at the first opening: most menus never need one
    juce::PopupMenu popupMenu;
    bool needsRebuild = true, itemsFromTarget = false, popupOpen = false;
};

// Its button keeps showing the record's text, usually an icon glyph.
class zuxi_menupop_icon : public zuxi_menupop {
public:
    explicit zuxi_menupop_icon(zuxParent parent) : zuxi_menupop(parent, kZuxIconMenu) {}

    void createFromLayout(const zuxViewLayoutRec& record) override;
    // kZuxPropIconSize is the button's font adjustment.
    KivResultCode getProperty(FourCC property, zuxPropValue& out) override;
    KivResultCode setProperty(FourCC property, zuxPropValue value) override;

protected:
    void applyButtonLayout() override;

private:
    int iconRole = kZuxFontIcons;
    float iconAdjust = 0;
};

// A plain button with a square icon menu at its right. Both carry the record's id, and the target hears of both.
class zuxi_menupop_boxbutton : public zux_view {
public:
    // Under this id it is the box that reports the press, and no release follows.
    static constexpr FourCC kBoxId = "mpBD"_cc;

    explicit zuxi_menupop_boxbutton(zuxParent parent);

    void createFromLayout(const zuxViewLayoutRec& record) override;
    void onChildGestureBegin(zux& child) override;
    void onChildGestureEnd(zux& child, bool committed) override;
    KivResultCode getProperty(FourCC, zuxPropValue&) override { return KIV_OK; }
    KivResultCode setProperty(FourCC, zuxPropValue) override { return KIV_OK; }
    void setText(const juce::String& key) override;
    void setEnabled(bool enabled) override;

    // Null unless created from a record.
    zuxi_menupop_icon* getMenu() const { return dynamic_cast<zuxi_menupop_icon*>(getChildAt(0)); }
    zuxi_button* getButton() const { return dynamic_cast<zuxi_button*>(getChildAt(1)); }
};
