// Buttons in rows, of which one is on. The value is that button's index and the item id its id. The target hears of the
// array, never of its buttons. Message thread only.
#pragma once

#include "zux_list.h"
#include "zux_view.h"

class zuxi_buttonarray : public zux_view {
public:
    explicit zuxi_buttonarray(zuxParent parent);

    // The buttons are the record's items; the first param1 of them when that is set.
    void createFromLayout(const zuxViewLayoutRec& record) override;
    // With the two buttons "A" and "B".
    void createWithBounds(zuxRect rect) override;
    // Replaces the buttons. An item's `extra` is its row; in an array that is taller than wide, its column.
    void build(std::span<const zuxListItemRecord> items);

    void setValue(float index) override;
    void setItemId(int32_t itemId) override;

    void onChildGestureBegin(zux&) override { notifyGestureBegin(); }
    void onChildValueChanged(zux&) override {}
    void onChildGestureEnd(zux& child, bool committed) override;

private:
    zuxRect placeButton(int row, int rowCount, int column, int columnCount) const;
    void lightButton(int index);
};
