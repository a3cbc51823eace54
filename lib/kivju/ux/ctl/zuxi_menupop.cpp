/*
 * Opens a pop-up menu from an inner button and turns the chosen entry into the widget's value. A
 * committed click on the button arrives in onChildGestureEnd, which may first ask the target for
 * items and then opens the pop-up; JUCE later calls back with a result, which onMenuResult stores
 * and reports. The JUCE menu is a cache of the item list, rebuilt when needsRebuild is set.
 * popupOpen is true from opening until a result or a dismissal, and late callbacks are ignored by
 * it. The other classes here show an icon in place of the selected text, and pair such a menu with
 * a button.
 */
#include "ctl/zuxi_menupop.h"

#include "kiv_language.h"

// Draws a pop-up in its menu's colours and font. It keeps copies, so it never reaches back to the menu.
class zuxiPopLookAndFeel : public juce::LookAndFeel_V4 {
public:
    void follow(const zuxi_menupop& menu, const juce::Font& menuFont) {
        setColour(juce::PopupMenu::backgroundColourId, menu.getAppBackgroundColour());
        setColour(juce::PopupMenu::textColourId, menu.getColourControl());
        setColour(juce::PopupMenu::highlightedBackgroundColourId, menu.getColourDim());
        setColour(juce::PopupMenu::highlightedTextColourId, menu.getColourControlOn());
        // Dim, not Disabled: a header is read, and it should not look like an entry that cannot be chosen.
        setColour(juce::PopupMenu::headerTextColourId, menu.getColourDim());
        font = menuFont;
        // A flat pop-up is at least as wide as its menu widget. The minimum would hold for the
        // entries of each level, so a menu with sub-menus goes without.
        minimumItemWidth = menu.hasSubItems() ? 0 : menu.getWidth();
    }

    juce::Font getPopupMenuFont() override { return font; }

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override {
        g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
        g.setColour(findColour(juce::PopupMenu::textColourId));
        g.drawRect(0, 0, width, height);
    }

    void drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                    const juce::String& name) override {
        g.setColour(findColour(juce::PopupMenu::backgroundColourId).withMultipliedBrightness(0.9f));
        g.fillRect(area);
        g.setFont(font);
        g.setColour(findColour(juce::PopupMenu::headerTextColourId));
        // The text sits at the bottom of the upper four fifths: in a header 20 high, it ends at
        // 16.
        g.drawFittedText(name, area.withTrimmedLeft(12).withTrimmedRight(4).withHeight(area.proportionOfHeight(0.8f)),
                         juce::Justification::bottomLeft, 1);
    }

    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardHeight, int& width,
                                   int& height) override {
        LookAndFeel_V4::getIdealPopupMenuItemSize(text, isSeparator, standardHeight, width, height);
        if (!isSeparator) width = std::max(width, minimumItemWidth);
    }

private:
    juce::Font font;
    int minimumItemWidth = 0;
};

zuxi_menupop::zuxi_menupop(zuxParent parent, FourCC menuKind) : zuxi_text(parent, menuKind) {
    // Clicks go through to the button, and the widget itself takes none.
    setInterceptsMouseClicks(false, true);
    button.setId(kButtonId);
    // Makes the button's gestures arrive in onChildGestureBegin and onChildGestureEnd.
    button.setTarget(this);
    addAndMakeVisible(button);
}

zuxi_menupop::~zuxi_menupop() {
    cutLinks();
    // The pop-up's windows draw with popupLook, which is about to go with this object.
    dismissPopup();
}

void zuxi_menupop::createFromLayout(const zuxViewLayoutRec& record) {
    zuxi_text::createFromLayout(record);
    button.setProperty(kZuxPropFrameWidth, record.param2);
    // Virtual, so an icon menu puts its own font on the button here.
    applyButtonLayout();
    itemsFromTarget = record.style == kZuxTargetMenu;
    // Such a menu has no items yet: the target supplies them at each opening, and the layout's
    // text is a plain caption.
    if (itemsFromTarget) return button.setText(record.getText());

    loadItemTable(record.itemTable);
    if (isAssigned() && getItemCount() > 0) {  // only now can the parameter's value be found among the items
        getApp().zuxaAssignedParamSetup(*this, false);
        showSelectedText();
    }
}

void zuxi_menupop::createWithBounds(zuxRect rect) {
    zuxi_text::createWithBounds(rect);
    applyButtonLayout();
}

void zuxi_menupop::destroyNode() {
    dismissPopup();
    zuxi_text::destroyNode();
}

void zuxi_menupop::applyBounds() {
    zuxi_text::applyBounds();
    button.setAutoScale(isAutoScaled());
    // The button covers the whole widget, and its bounds are relative to it, hence the origin.
    button.setDesignBounds(getDesignBounds().atOrigin());
    // Font and minimum width depend on the size, so an open pop-up has to take them over again.
    applyMenuLookAndFeel();
}

void zuxi_menupop::applyButtonLayout() {
    button.setFontRole(textStyle.role);
    button.setFontHeight(textStyle.height);
    button.setFontAdjust(textStyle.adjust);
    zuxi_menupop::onFlagsChanged();
}

void zuxi_menupop::applyMenuLookAndFeel() {
    // A closed menu needs nothing, as openPopup copies the colours and font afresh. While
    // popupOpen is true, popupLook exists.
    if (popupOpen) popupLook->follow(*this, textStyle.font(*this));
}

void zuxi_menupop::onFlagsChanged() {
    button.setFlagsB(getFlagsB());
    button.setFlagsA(getFlagsA());
    applyMenuLookAndFeel();
    postRefresh();
}

void zuxi_menupop::onLanguageChanged() {
    button.onLanguageChanged();
    // The entries were translated when the JUCE menu was built.
    needsRebuild = true;
    applyMenuLookAndFeel();
}

KivResultCode zuxi_menupop::getProperty(FourCC property, zuxPropValue& out) {
    // Apart from the menu height, properties belong to the button.
    return property == kZuxPropMenuHeight ? KIV_ERR_NOT_IMPLEMENTED : button.getProperty(property, out);
}

KivResultCode zuxi_menupop::setProperty(FourCC property, zuxPropValue value) {
    return property == kZuxPropMenuHeight ? KIV_ERR_NOT_IMPLEMENTED : button.setProperty(property, value);
}

void zuxi_menupop::setText(const juce::String& key) {
    setSelectedText(key);
    button.setText(key);
}

void zuxi_menupop::setEnabled(bool enabled) {
    button.setEnabled(enabled);
    postRefresh();
}

void zuxi_menupop::setLocked(bool locked) {
    zuxi_text::setLocked(locked);
    button.setLocked(locked);
}

void zuxi_menupop::showSelectedText() {
    if (!hasFlagsB(kZuxFixedCaption)) button.setText(getText());
}

void zuxi_menupop::onListChanged(zuxListChange change, int32_t changedId) {
    // Marks the cache only; the rebuild waits until the menu is next opened, so a long run of
    // changes costs one.
    needsRebuild = true;
    if (change == kZuxListSelected || (change == kZuxListResumed && getText().isNotEmpty())) showSelectedText();

    const bool renamed = change == kZuxListItemReplaced || change == kZuxListItemText;
    if (!renamed || changedId != getItemId() || hasFlagsB(kZuxFixedCaption)) return;
    // The selected item has a new text, so the button must show it too. A change to another item
    // ends above.
    if (const zux_listitem* item = getItemById(changedId)) zuxi_menupop::setText(item->getText());
}

// Results are handed out in flat order: a whole level first, then each of its sub-menus.
juce::PopupMenu zuxi_menupop::buildMenuFromItem(const zux_listitem& item, int& nextResult) const {
    juce::PopupMenu menu;
    // Reserves one number for each child before any sub-menu takes its own. With A, B and C at the
    // top and two entries under B, A to C get 1 to 3 and the entries 4 and 5. Separators and
    // headers use up a number too, so a result less 1 remains the flat index of its item.
    const int firstResult = std::exchange(nextResult, nextResult + item.getChildCount());
    for (int i = 0; i < item.getChildCount(); ++i) {
        const zux_listitem& child = *item.getItemAt(i);
        // The sub-menu entry gets a result of its own, which in JUCE makes it possible to choose
        // the entry itself.
        if (child.getChildCount() > 0)
            menu.addSubMenu(child.getText(), buildMenuFromItem(child, nextResult), child.getFlag(), nullptr, false,
                            firstResult + i);
        else if (child.isSeparator())
            menu.addSeparator();
        else if (child.isHeader())
            menu.addSectionHeader(kivLangTranslate(child.getText(), textStyle.role));
        else
            menu.addItem(firstResult + i, kivLangTranslate(child.getText(), textStyle.role), child.getFlag());
    }
    return menu;
}

const juce::PopupMenu& zuxi_menupop::getPopupMenu() {
    if (std::exchange(needsRebuild, false)) {
        // JUCE reports 0 when a menu is closed without a choice, so the entries start at 1.
        int nextResult = 1;
        popupMenu = buildMenuFromItem(getRootItem(), nextResult);
    }
    return popupMenu;
}

void zuxi_menupop::onChildGestureBegin(zux& child) {
    if (&child == &button) notifyGestureBegin();
}

void zuxi_menupop::onChildGestureEnd(zux& child, bool committed) {
    if (&child != &button || !committed || popupOpen || getMode() == kZuxModeDisplay) return;
    if (itemsFromTarget && getTarget() != nullptr) {
        // The target runs its own code while it fills the menu and may delete this widget.
        const zuxWeak alive(this);
        int32_t unused = 0;
        const KivResultCode answer = getTarget()->onChildQuery(*this, kZuxQueryMenuItems, &unused);
        if (alive == nullptr) return;
        // The target may have changed the items, so the cached menu is not to be used again.
        if (answer >= 0) needsRebuild = true;
    }
    if (getItemCount() > 0) openPopup();
}

void zuxi_menupop::openPopup() {
    if (!popupLook) popupLook = std::make_unique<zuxiPopLookAndFeel>();
    // Must come before applyMenuLookAndFeel, which does nothing while the menu counts as closed.
    popupOpen = true;
    button.setOn(true);
    applyMenuLookAndFeel();

    // JUCE may call this after the widget has gone, or after dismissPopup has closed the menu. The
    // first is caught by the SafePointer, the second by popupOpen.
    const auto finish = [menu = SafePointer(this)](int result) {
        if (menu != nullptr && menu->popupOpen) menu->onMenuResult(result);
    };
    if (getPopupMenu().getNumItems() == 0) return finish(0);  // nothing but separators
    // Set after getPopupMenu, because a rebuild replaces the whole menu and its look-and-feel with
    // it.
    popupMenu.setLookAndFeel(popupLook.get());
    popupMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(button), finish);
}

// Pop-ups are modal, so ours is the only one showing. JUCE also takes the look-and-feel off its windows.
void zuxi_menupop::dismissPopup() {
    // The flag is cleared first, so that the callback caused by the dismissal finds the menu
    // closed and reports nothing.
    if (std::exchange(popupOpen, false)) juce::PopupMenu::dismissAllActiveMenus();
}

void zuxi_menupop::onMenuResult(int result) {
    // The notifications below reach the target, which may delete this widget.
    const zuxWeak alive(this);
    popupOpen = false;
    button.setOn(false);
    // 0 means that nothing was chosen. A result of 3 becomes the value 2, since values count from
    // 0 in the same flat order.
    if (result >= 1 && result <= getTotalItemCount()) {
        setValueSilently(float(result - 1));
        showSelectedText();
        if (notifyGestureEnd()) onItemPicked();
    } else {
        notifyGestureCancel();
    }
    // The target's items last for one opening. They are removed only after the report, so the
    // target can still look up the chosen one.
    if (alive != nullptr && itemsFromTarget) {
        popupMenu.clear();
        removeAllItems();
    }
}

void zuxi_menupop_icon::createFromLayout(const zuxViewLayoutRec& record) {
    // Both must be set before the base call, which runs applyButtonLayout and so reads them.
    iconRole = record.iconRole;
    iconAdjust = record.iconAdjust;
    zuxi_menupop::createFromLayout(record);
    // The base leaves a fixed caption alone when it shows the selected text, so the icon has to be
    // set here.
    button.setText(record.getText());
}

void zuxi_menupop_icon::applyButtonLayout() {
    zuxi_menupop::applyButtonLayout();
    // Keeps the text of a chosen item from replacing the icon.
    addFlagsB(kZuxFixedCaption);
    // The base has just given the button the text font, so the icon's must come after it.
    button.setFontRole(iconRole);
    button.setFontAdjust(textStyle.adjust + iconAdjust);
}

KivResultCode zuxi_menupop_icon::getProperty(FourCC property, zuxPropValue& out) {
    if (property != kZuxPropIconSize) return zuxi_menupop::getProperty(property, out);
    out = button.getFontAdjust();
    return KIV_OK;
}

KivResultCode zuxi_menupop_icon::setProperty(FourCC property, zuxPropValue value) {
    if (property != kZuxPropIconSize) return zuxi_menupop::setProperty(property, value);
    // Stored relative to the text's adjustment, so that applyButtonLayout arrives at the same size
    // again: with a text adjustment of 1, a value of 4 is kept as 3.
    iconAdjust = value.asFloat() - textStyle.adjust;
    button.setFontAdjust(value.asFloat());
    postRefresh();
    return KIV_OK;
}

zuxi_menupop_boxbutton::zuxi_menupop_boxbutton(zuxParent parent) : zux_view(parent, kZuxBoxButtonMenu) {
    setAutoScale(true);  // like any widget
}

void zuxi_menupop_boxbutton::createFromLayout(const zuxViewLayoutRec& record) {
    zux_view::createFromLayout(record);
    const zuxRect box = getDesignBounds();
    // The menu is a square at the right end and the button takes the rest: a box of 120 by 20
    // gives a menu of 20 by 20 at x = 100 and a button 100 wide.
    addFromLayout<zuxi_menupop_icon>(record.at({box.w - box.h, 0, box.h, box.h}));
    addFromLayout<zuxi_button>(record.at({0, 0, box.w - box.h, box.h}));
}

void zuxi_menupop_boxbutton::onChildGestureBegin(zux& child) {
    // A press on the box is passed on as this view's own gesture, and the menu's goes the usual
    // way.
    if (child.getId() == kBoxId)
        notifyGestureBegin();
    else
        zux_view::onChildGestureBegin(child);
}

void zuxi_menupop_boxbutton::onChildGestureEnd(zux& child, bool committed) {
    // The end of the box's gesture stops here, so the target hears only its beginning.
    if (child.getId() != kBoxId) zux_view::onChildGestureEnd(child, committed);
}

void zuxi_menupop_boxbutton::setText(const juce::String& key) {
    // There is no button until the layout has been read, and a text set before that is dropped.
    if (zuxi_button* button = getButton()) button->setText(key);
}

void zuxi_menupop_boxbutton::setEnabled(bool enabled) {
    forEachChild([&](zux& child) { child.setEnabled(enabled); });
}
