// The tree of items behind every menu and list box. Message thread only.
//
// A flat index numbers a whole tree: first an item's children, then the subtree of its first child by the same rule,
// then that of the second. With A (A1, A2) and B (B1) the order is A, B, A1, A2, B1.
#pragma once

#include <memory>
#include <vector>

#include "zux.h"

class zux_list;

enum zuxListChange {
    kZuxListResumed,   // with the list's id
    kZuxListSelected,  // with the list's id; the others with the item's
    kZuxListItemAdded,
    kZuxListItemInserted,
    kZuxListItemRemoved,
    kZuxListItemReplaced,
    kZuxListItemText,
    kZuxListItemFlag,
    kZuxListEmptied,
};

class zux_listitem {
public:
    zux_listitem(zux_list& list, const zuxListItemRecord& fields) : owner(list), record(fields) {}

    const zuxListItemRecord& getRecord() const { return record; }
    int32_t getId() const { return record.id; }
    float getValue() const { return record.value; }
    bool getFlag() const { return record.flag; }
    juce::String getText() const { return record.text.toString(); }
    bool isSeparator() const { return record.id == kZuxSeparatorId; }
    bool isHeader() const { return record.id == kZuxHeaderId; }
    void setRecord(const zuxListItemRecord& fields);
    void setFlag(bool flag);
    void setText(const zuxItemText& text);

    int getChildCount() const { return int(children.size()); }
    int getDescendantCount() const;
    bool hasGrandchildren() const;

    // By flat index; constant time for a direct child. Without such an item: null, an empty record, "null item\n".
    zux_listitem* getItemAt(int flat) const;
    zuxListItemRecord getRecordAt(int flat) const;
    bool getFlagAt(int flat) const { return getRecordAt(flat).flag; }
    int32_t getIdAt(int flat) const { return getRecordAt(flat).id; }
    float getValueAt(int flat) const { return getRecordAt(flat).value; }
    juce::String getTextAt(int flat) const;
    void setRecordAt(int flat, const zuxListItemRecord& fields);

    // A search looks at the direct children before it descends.
    struct Match {
        zux_listitem* item = nullptr;
        int row = -1;  // the direct child that is the item or holds it
        explicit operator bool() const { return item != nullptr; }
    };
    Match findById(int32_t id) const;
    Match findByValue(float value) const;  // compares the whole parts
    zux_listitem* getItemById(int32_t id) const { return findById(id).item; }

    void setChildFlagAt(int index, bool flag);
    void setChildFlagById(int32_t id, bool flag);

    // They return the new item, ready to take a sub-menu.
    zux_listitem& addChild(int32_t id, float value, bool flag, const zuxItemText& text, int32_t extra = 0);
    zux_listitem& addChildRecord(const zuxListItemRecord& fields);
    zux_listitem& insertChildRecord(int index, const zuxListItemRecord& fields);
    void removeChildAt(int index);
    void removeLastChild() { removeChildAt(getChildCount() - 1); }
    void removeAllChildren();
    // Tells nobody.
    void clearChildren() { children.clear(); }

private:
    zux_listitem* locate(int& remaining) const;
    template <class Predicate>
    Match find(Predicate matches) const;

    zux_list& owner;
    zuxListItemRecord record;
    std::vector<std::unique_ptr<zux_listitem>> children;
};

// The node's value is the selected row (-1 for none) and its item id the selected item's id.
class zux_list : public zux {
public:
    using zux::zux;

    // Select by flat index, by id, and by item value. The last two make the value the top-level row that holds the
    // item.
    void setValue(float flat) override;
    void setValueSilently(float flat) override;
    void setItemId(int32_t itemId) override;
    void setItemIdSilently(int32_t itemId) override;
    void setParamValue(float itemValue) override;
    void setParamValueSilently(float itemValue) override;
    float getParamValue() const override;
    int32_t selectIdOrFallback(int32_t itemId, int32_t fallback);

    // The selected item's text, unless kZuxFixedCaption is set.
    juce::String getText() const override { return selectedText; }

    zux_listitem& getRootItem() { return root; }
    const zux_listitem& getRootItem() const { return root; }
    int getItemCount() const { return root.getChildCount(); }
    int getTotalItemCount() const { return root.getDescendantCount(); }
    bool hasSubItems() const { return root.hasGrandchildren(); }
    zux_listitem* getItemAt(int flat) const { return root.getItemAt(flat); }
    zux_listitem* getItemById(int32_t itemId) const { return root.getItemById(itemId); }
    bool containsId(int32_t itemId) const { return getItemById(itemId) != nullptr; }
    zuxListItemRecord getItemRecordAt(int flat) const { return root.getRecordAt(flat); }
    std::optional<zuxListItemRecord> getItemRecordById(int32_t itemId) const;
    void setItemFlagAt(int index, bool flag) { root.setChildFlagAt(index, flag); }
    void setItemFlagById(int32_t itemId, bool flag) { root.setChildFlagById(itemId, flag); }

    zux_listitem& addItem(int32_t itemId, float value, bool flag, const zuxItemText& text, int32_t extra = 0) {
        return root.addChild(itemId, value, flag, text, extra);
    }
    zux_listitem& addItemRecord(const zuxListItemRecord& record) { return root.addChildRecord(record); }
    zux_listitem& insertItemRecord(int index, const zuxListItemRecord& record) {
        return root.insertChildRecord(index, record);
    }
    void addItemRecords(std::span<const zuxListItemRecord> records);
    void replaceItems(std::span<const zuxListItemRecord> records);
    // Adds a layout record's items and makes its selection.
    void loadItemTable(const zuxViewItemTable& table);
    void addSeparator() { addItem(kZuxSeparatorId, 0, false, "-"); }
    void addHeader(const zuxItemText& text) { addItem(kZuxHeaderId, 0, false, text); }
    void removeItemAt(int index) { root.removeChildAt(index); }
    void removeLastItem() { root.removeLastChild(); }
    void removeAllItems() { root.removeAllChildren(); }

    // No change is reported while updates are suspended; resuming reports kZuxListResumed.
    void setUpdatesSuspended(bool suspended);

    virtual void onListChanged(zuxListChange change, int32_t changedId) = 0;

protected:
    void setSelectedText(const juce::String& text) { selectedText = text; }

private:
    friend class zux_listitem;

    void report(zuxListChange change, int32_t changedId);
    void storeSelection(float row, int32_t itemId, const zux_listitem* item);

    bool updatesSuspended = false;
    juce::String selectedText;
    zux_listitem root{*this, {}};
};
