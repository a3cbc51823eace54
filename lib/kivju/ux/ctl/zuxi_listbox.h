// A scrolling list of text rows, which a subclass supplies. Message thread only, except refreshRows.
//
// The target hears a gesture end when the selection changes, a child event on a double-click, and onChildValueSet with
// kReturnKey or kDeleteKey. The row in question is getSelectedRow.
#pragma once

#include "ctl/zuxi.h"
#include "zux_list.h"
#include "zux_viewport.h"

class zuxi_listbox;

// Items that a subclass may keep its rows in. Adding, removing or enabling one refreshes the list box.
class zuxi_listbox_list : public zux_list {
public:
    explicit zuxi_listbox_list(zuxi_listbox& listBox);
    void onListChanged(zuxListChange change, int32_t changedId) override;

private:
    zuxi_listbox& owner;
};

// A solid thumb with a faint outline; the arrow buttons are the viewport's.
class zuxiListBoxScrollLookAndFeel : public zuxiViewScrollLookAndFeel {
public:
    explicit zuxiListBoxScrollLookAndFeel(const zux& listBox) : owner(listBox) {}
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool vertical,
                       int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;

private:
    const zux& owner;
};

class zuxi_listbox : public zuxi_text<>, public juce::ListBoxModel {
public:
    static constexpr int32_t kReturnKey = "kRET"_cc, kDeleteKey = "kDEL"_cc;

    explicit zuxi_listbox(zuxParent parent);
    ~zuxi_listbox() override;

    void createFromLayout(const zuxViewLayoutRec& record) override;
    void createWithBounds(zuxRect rect) override;
    // kZuxPropRowHeight is set in design pixels and read in screen pixels.
    KivResultCode getProperty(FourCC property, zuxPropValue& out) override;
    KivResultCode setProperty(FourCC property, zuxPropValue value) override;
    void onFlagsChanged() override;
    void applyValue(uint32_t updateBits) override;
    void setAlignment(int alignment) override;
    // The list stays usable.
    void setEnabled(bool) override { postRefresh(); }

    // --- The rows.

    int getNumRows() override { return 0; }
    virtual juce::String getRowText(int /*row*/) { return {}; }
    // A disabled row with the text "-" is a separator.
    virtual bool isRowEnabled(int /*row*/) { return true; }
    // Has the rows read again; the target hears nothing of what that does to the selection.
    virtual void refreshRows() { postValueUpdate(kZuxUpdateRows); }
    zuxi_listbox_list& getItemList() { return itemList; }

    // --- The selection.

    struct Steps {
        bool previous = false, next = false;
    };
    virtual Steps canStep() { return {}; }
    virtual void selectNext() {}
    virtual void selectPrevious() {}
    // Scrolls to the row; one that does not exist clears the selection.
    void selectRow(int row, bool report);
    int getSelectedRow() const { return listBox.getLastRowSelected(); }
    juce::ListBox& getListBox() { return listBox; }

    void resized() override;

protected:
    // The last step of creation.
    virtual void setupListBox();
    void onTextStyleChanged() override { onFlagsChanged(); }
    // False while the selection is being changed without a report.
    bool isReportingSelection() const { return notifySelection; }

    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void listBoxItemDoubleClicked(int, const juce::MouseEvent&) override { notifyChildEvent(); }
    void returnKeyPressed(int) override { notifyValueSet(kReturnKey); }
    void deleteKeyPressed(int) override { notifyValueSet(kDeleteKey); }

private:
    void applyRowHeight();

    zuxi_listbox_list itemList{*this};
    zuxiListBoxScrollLookAndFeel scrollLookAndFeel{*this};
    juce::ListBox listBox;
    int designRowHeight = 22;
    bool notifySelection = true;
};
