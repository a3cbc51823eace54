/*
 * Keeps a tree of item records and a selection in it, and passes changes through one gate,
 * zux_list::report. Items are found by flat index, which locate counts down through the tree, or
 * by a search that also yields the top-level row. A silent setter looks the item up and stores
 * value, item id and text; its counterpart calls it and then reports. Items must be in the tree
 * before they are selected, since the lookup happens at that moment.
 */
#include "zux_list.h"

#include <algorithm>
#include <cmath>

void zux_listitem::setRecord(const zuxListItemRecord& fields) {
    record = fields;
    owner.report(kZuxListItemReplaced, record.id);
}

void zux_listitem::setFlag(bool flag) {
    record.flag = flag;
    owner.report(kZuxListItemFlag, record.id);
}

void zux_listitem::setText(const zuxItemText& text) {
    record.text = text;
    owner.report(kZuxListItemText, record.id);
}

int zux_listitem::getDescendantCount() const {
    int count = getChildCount();
    for (const auto& child : children) count += child->getDescendantCount();
    return count;
}

bool zux_listitem::hasGrandchildren() const {
    return std::ranges::any_of(children, [](const auto& child) { return child->getChildCount() > 0; });
}

// Takes the rows that it passes off `remaining`.
zux_listitem* zux_listitem::locate(int& remaining) const {
    // Index 4 in A (A1, A2), B (B1): the root takes off 2, A takes off 2 more, A1 and A2 nothing,
    // and B finds 0 below its count of 1 and returns B1.
    if (remaining < getChildCount()) return children[size_t(remaining)].get();
    remaining -= getChildCount();
    for (const auto& child : children)
        if (auto* item = child->locate(remaining)) return item;
    return nullptr;
}

// Negative indexes stop here, because locate converts to size_t without a check of its own.
zux_listitem* zux_listitem::getItemAt(int flat) const { return flat < 0 ? nullptr : locate(flat); }

zuxListItemRecord zux_listitem::getRecordAt(int flat) const {
    const auto* item = getItemAt(flat);
    return item ? item->record : zuxListItemRecord{};
}

juce::String zux_listitem::getTextAt(int flat) const {
    const auto* item = getItemAt(flat);
    return item ? item->getText() : "null item\n";
}

void zux_listitem::setRecordAt(int flat, const zuxListItemRecord& fields) {
    auto* item = getItemAt(flat);
    if (!item) return;
    item->setRecord(fields);
    owner.report(kZuxListItemReplaced, fields.id);
}

template <class Predicate>
zux_listitem::Match zux_listitem::find(Predicate matches) const {
    for (int row = 0; row < getChildCount(); ++row)
        if (auto& child = children[size_t(row)]; matches(child->record)) return {child.get(), row};
    // The row of a deeper match is replaced by this level's row, so the root ends up with the
    // top-level one: B1 inside B comes back as row 1.
    for (int row = 0; row < getChildCount(); ++row)
        if (const Match below = children[size_t(row)]->find(matches)) return {below.item, row};
    return {};
}

zux_listitem::Match zux_listitem::findById(int32_t id) const {
    return find([id](const zuxListItemRecord& candidate) { return candidate.id == id; });
}

zux_listitem::Match zux_listitem::findByValue(float value) const {
    // Truncation is toward zero, so 2.2 finds an item of 2.9, and -0.5 finds one of 0.5.
    return find([whole = std::trunc(value)](const auto& candidate) { return std::trunc(candidate.value) == whole; });
}

void zux_listitem::setChildFlagAt(int index, bool flag) {
    if (index < 0 || index >= getChildCount()) return;
    zux_listitem& child = *children[size_t(index)];
    // Read first: setFlag reports to the list's handler, which could remove this child.
    const int32_t id = child.getId();
    child.setFlag(flag);
    owner.report(kZuxListItemFlag, id);
}

void zux_listitem::setChildFlagById(int32_t id, bool flag) {
    auto* item = getItemById(id);
    if (!item) return;
    item->setFlag(flag);
    owner.report(kZuxListItemFlag, id);
}

zux_listitem& zux_listitem::addChild(int32_t id, float value, bool flag, const zuxItemText& text, int32_t extra) {
    return addChildRecord({id, value, flag, extra, text});
}

zux_listitem& zux_listitem::addChildRecord(const zuxListItemRecord& fields) {
    zux_listitem& item = *children.emplace_back(std::make_unique<zux_listitem>(owner, fields));
    owner.report(kZuxListItemAdded, fields.id);
    return item;
}

zux_listitem& zux_listitem::insertChildRecord(int index, const zuxListItemRecord& fields) {
    // Positions out of range are pulled in: -3 inserts at the front, and 99 in a list of 4
    // appends.
    const auto place = children.begin() + std::clamp(index, 0, getChildCount());
    zux_listitem& item = **children.insert(place, std::make_unique<zux_listitem>(owner, fields));
    owner.report(kZuxListItemInserted, fields.id);
    return item;
}

void zux_listitem::removeChildAt(int index) {
    // Also catches removeLastChild on an item without children, which passes -1.
    if (index < 0 || index >= getChildCount()) return;
    const int32_t id = children[size_t(index)]->getId();
    children.erase(children.begin() + index);
    owner.report(kZuxListItemRemoved, id);
}

void zux_listitem::removeAllChildren() {
    clearChildren();
    owner.report(kZuxListEmptied, record.id);
}

void zux_list::report(zuxListChange change, int32_t changedId) {
    // Changes made while suspended are dropped, not queued; the one report on resuming stands for
    // them.
    if (!updatesSuspended) onListChanged(change, changedId);
}

void zux_list::setUpdatesSuspended(bool suspended) {
    // The exchange yields the previous state, so only a real step from suspended to not suspended
    // reports. Calls do not nest: one false ends several trues.
    if (std::exchange(updatesSuspended, suspended) && !suspended) report(kZuxListResumed, int32_t(getId()));
}

void zux_list::storeSelection(float row, int32_t itemId, const zux_listitem* item) {
    // The base setters are named outright, since an unqualified call would come back to this
    // class's overrides and recurse.
    zux::setValueSilently(row);
    zux::setItemIdSilently(itemId);
    if (!hasFlagsB(kZuxFixedCaption)) selectedText = item ? item->getText() : juce::String();
}

void zux_list::setValueSilently(float flat) {
    constexpr float kBeyondAnyList = 1e9f;  // keeps the conversion to int defined
    // A NaN fails the comparison too and counts as no item.
    if (const auto* item = std::abs(flat) < kBeyondAnyList ? getItemAt(int(flat)) : nullptr) {
        storeSelection(flat, item->getId(), item);
    } else {
        zux::setValueSilently(-1);
        zux::setItemIdSilently(0);
    }
}

void zux_list::setItemIdSilently(int32_t itemId) {
    // An unknown id is still stored, with row -1 and, unless the caption is fixed, empty text.
    const auto match = root.findById(itemId);
    storeSelection(float(match.row), itemId, match.item);
}

void zux_list::setParamValueSilently(float itemValue) {
    // Without a match the old selection stays.
    if (const auto match = root.findByValue(itemValue))
        storeSelection(float(match.row), match.item->getId(), match.item);
}

void zux_list::setValue(float flat) {
    setValueSilently(flat);
    report(kZuxListSelected, int32_t(getId()));
}

void zux_list::setItemId(int32_t itemId) {
    setItemIdSilently(itemId);
    report(kZuxListSelected, int32_t(getId()));
}

void zux_list::setParamValue(float itemValue) {
    setParamValueSilently(itemValue);
    report(kZuxListSelected, int32_t(getId()));
}

float zux_list::getParamValue() const { return root.getValueAt(int(getValue())); }

// The fallback is not checked: if it is missing too, it becomes the item id with row -1.
int32_t zux_list::selectIdOrFallback(int32_t itemId, int32_t fallback) {
    setItemId(containsId(itemId) ? itemId : fallback);
    return getItemId();
}

std::optional<zuxListItemRecord> zux_list::getItemRecordById(int32_t itemId) const {
    const auto* item = getItemById(itemId);
    return item ? std::optional(item->getRecord()) : std::nullopt;
}

void zux_list::addItemRecords(std::span<const zuxListItemRecord> records) {
    for (const auto& record : records) addItemRecord(record);
}

void zux_list::replaceItems(std::span<const zuxListItemRecord> records) {
    removeAllItems();
    addItemRecords(records);
}

// An index of 0 or more wins over the id; a negative one with id 0 leaves the selection alone. The
// items go in first because both setters look them up.
void zux_list::loadItemTable(const zuxViewItemTable& table) {
    addItemRecords(table.items);
    if (table.selectedIndex >= 0)
        setValue(float(table.selectedIndex));
    else if (table.selectedId != 0)
        setItemId(table.selectedId);
}
