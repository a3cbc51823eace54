/*
 * Shows a subclass's text rows in a JUCE list box and tells the target when the selection changes.
 * Both ways of creation end in setupListBox, which connects the model and sets colours and row
 * height. Refreshes are posted, and applyValue later has the rows read again. notifySelection is
 * shared by all of this: code that may move the selection as a side effect turns it off for its
 * scope, and selectedRowsChanged reports only while it is on.
 */
#include "ctl/zuxi_listbox.h"

namespace {

constexpr float kFontHeight = 12;
constexpr int kTextMargin = 2;

}  // namespace

zuxi_listbox_list::zuxi_listbox_list(zuxi_listbox& listBox) : zux_list(&listBox), owner(listBox) {}

void zuxi_listbox_list::onListChanged(zuxListChange change, int32_t) {
    if (change != kZuxListSelected && change != kZuxListItemReplaced && change != kZuxListItemText) owner.refreshRows();
}

void zuxiListBoxScrollLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width,
                                                 int height, bool vertical, int thumbStart, int thumbSize,
                                                 bool mouseOver, bool mouseDown) {
    const bool active = mouseOver || mouseDown;
    // Doubling the alpha stops at opaque: 0x60 becomes 0xc0, but 0x90 becomes 0xff.
    const juce::Colour control = owner.getColourControl(), fill = active ? control.withMultipliedAlpha(2) : control;
    setColours(fill.contrasting(active ? 0.2f : 0.1f), owner.getColourControlOn(), fill);
    // Both mouse flags go in as false because the fill colour already carries the highlight.
    zuxiViewScrollLookAndFeel::drawScrollbar(g, bar, x, y, width, height, vertical, thumbStart, thumbSize, false,
                                             false);
    setColours(control, owner.getColourControlOn(), control);  // for the arrows, which are painted next
}

zuxi_listbox::zuxi_listbox(zuxParent parent) : zuxi_text(parent, kZuxListFrame) {
    textStyle = {kZuxFontText, kFontHeight, 0, juce::Justification::centredLeft};
    listBox.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox.getViewport()->setLookAndFeel(&scrollLookAndFeel);  // the scroll bars inherit it
    addAndMakeVisible(listBox);
}

zuxi_listbox::~zuxi_listbox() {
    cutLinks();
    // The viewport does not own its look-and-feel, so it lets go while both still exist.
    listBox.getViewport()->setLookAndFeel(nullptr);
}

void zuxi_listbox::createFromLayout(const zuxViewLayoutRec& record) {
    zuxi_text::createFromLayout(record);
    textStyle.justification = zuxJustificationOfFlags(record.flagsB);
    setupListBox();
}

void zuxi_listbox::createWithBounds(zuxRect rect) {
    zuxi_text::createWithBounds(rect);
    setupListBox();
}

void zuxi_listbox::setupListBox() {
    // JUCE asks a new model for its row count at once. In the constructor that call could not
    // reach a subclass's getNumRows.
    listBox.setModel(this);
    zuxi_listbox::onFlagsChanged();
    applyRowHeight();
}

KivResultCode zuxi_listbox::getProperty(FourCC property, zuxPropValue& out) {
    if (property != kZuxPropRowHeight) return KIV_ERR_NO_HANDLER;
    out = listBox.getRowHeight();
    return KIV_OK;
}

KivResultCode zuxi_listbox::setProperty(FourCC property, zuxPropValue value) {
    if (property != kZuxPropRowHeight) return KIV_ERR_NO_HANDLER;
    designRowHeight = value.asInt();
    applyRowHeight();
    return KIV_OK;
}

void zuxi_listbox::onFlagsChanged() {
    listBox.setColour(juce::ListBox::outlineColourId, getColourControl());
    listBox.setColour(juce::ListBox::textColourId, getColourControl());
    postRefresh();
}

void zuxi_listbox::applyValue(uint32_t updateBits) {
    if (!(updateBits & kZuxUpdateRows)) return;
    // When the list has shrunk, updateContent deselects the rows past its end and calls
    // selectedRowsChanged.
    const juce::ScopedValueSetter quiet(notifySelection, false);
    listBox.updateContent();
    // A row that keeps its number and selection may have a new text, which updateContent alone
    // need not redraw.
    listBox.repaint();
}

void zuxi_listbox::setAlignment(int alignment) {
    zuxi_text::setAlignment(alignment == kZuxAlignRight || alignment == kZuxAlignCentre ? alignment : kZuxAlignLeft);
}

void zuxi_listbox::selectRow(int row, bool report) {
    // JUCE calls selectedRowsChanged before selectRow returns, so the flag still holds there.
    // Selecting the row that is already the only selected one brings no call at all.
    const juce::ScopedValueSetter reporting(notifySelection, report);
    listBox.selectRow(row);
}

void zuxi_listbox::selectedRowsChanged(int) {
    if (notifySelection) notifyGestureEnd();
}

void zuxi_listbox::resized() {
    listBox.setBounds(getLocalBounds().reduced(1));
    applyRowHeight();
}

void zuxi_listbox::applyRowHeight() {
    const juce::ScopedValueSetter quiet(notifySelection, false);
    // The fraction is cut off, and the result is at least 1: 22 at a scale of 1.5 gives 33, at
    // 0.04 it gives 1.
    listBox.setRowHeight(std::max(int(float(designRowHeight) * getUIScale().y), 1));
}

void zuxi_listbox::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) {
    // JUCE may ask for rows beyond the last one to fill the visible area.
    if (row < 0 || row >= getNumRows()) return;
    const bool enabled = isRowEnabled(row);
    if (enabled && selected) g.fillAll(getPopUpMenuBackgroundColour());
    g.setColour(!enabled ? getColourDisabled() : selected ? getColourControlOn() : getColourControl());

    const juce::String text = getRowText(row);
    if (!enabled && text == "-") return g.drawHorizontalLine(height / 2, kTextMargin, float(width - 2 * kTextMargin));
    g.setFont(textStyle.font(*this));
    g.drawText(text, kTextMargin, 0, width - 2 * kTextMargin, height, textStyle.justification, true);
}
