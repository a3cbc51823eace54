// A growable array with a current item, and a default item that stands in for any item out of range.
#pragma once

#include <algorithm>
#include <vector>

#include "kiv_log.h"

// One thread at a time. An array of pointers does not own what they point to.
template <typename T>
class KivArray {
public:
    // Items are taken by value, so that one of the array's own survives the growth.
    void add(T item) { insertAt(std::move(item), getCount()); }
    void append(T item) { add(std::move(item)); }

    T* addAndGet(T item) {
        add(std::move(item));
        return &items.back();
    }

    // An index past the end appends.
    void insertAt(T item, int index) {
        if (items.size() == items.capacity()) grow(std::max(bloat, 1));
        items.insert(items.begin() + std::clamp(index, 0, getCount()), std::move(item));
    }

    void removeAt(int index) {
        if (holds(index)) items.erase(items.begin() + index);
    }

    // Returns the new count.
    int removeLast() {
        removeAt(getCount() - 1);
        return getCount();
    }

    T pop() {
        T last = getCopy(getCount() - 1);
        removeLast();
        return last;
    }

    void clear() {
        items = std::vector<T>();
        curItem = -1;
    }
    void release() { clear(); }
    void init() { *this = {}; }

    void copyFrom(const KivArray& other) {
        *this = other;
        items.reserve(other.items.capacity());
    }

    int getCount() const { return int(items.size()); }
    int getSlots() const { return int(items.capacity()); }
    bool holds(int index) const { return index >= 0 && index < getCount(); }
    void setBloat(int growthStep) { bloat = growthStep; }
    void grow(int extra) { items.reserve(items.size() + size_t(std::max(extra, 0))); }

    void setDefault(T item) { defaultitem = std::move(item); }
    void setCurItem(int index) { curItem = index; }
    int getCurItem() const { return curItem; }

    T* getPtr(int index) { return holds(index) ? &items[size_t(index)] : &defaultitem; }
    const T* getPtr(int index) const { return holds(index) ? &items[size_t(index)] : &defaultitem; }
    const T& getAt(int index) const { return *getPtr(index); }
    T getCopy(int index) const { return getAt(index); }
    T getCurrent() const { return getAt(curItem); }
    T* getItems() { return items.data(); }

    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

    // Writes the array and the bytes of its items to the log.
    void dump() const {
        if (getSlots() == 0) return kivLogWriteLine("KivArray DUMP ------ NO DATA ------------");
        kivLogWriteLine("KivArray DUMP ---------------------------");
        kivLogPrintf("curItem:%d / numItems:%d / slots:%d / bloat:%d / data:%p", curItem, getCount(), getSlots(), bloat,
                     static_cast<const void*>(items.data()));
        kivLogPrintf("defaultitem size:%d", int(sizeof(T)));
        kivLogHexDump(&defaultitem, sizeof(T), "defaultitem = ");
        for (int i = 0; i < getCount(); ++i)
            kivLogHexDump(getPtr(i), sizeof(T), juce::String::formatted("idx%02d: = ", i).toRawUTF8());
        kivLogWriteLine("-----------------------------------------");
    }

private:
    std::vector<T> items;
    int bloat = 8;
    int curItem = -1;
    T defaultitem{};
};
