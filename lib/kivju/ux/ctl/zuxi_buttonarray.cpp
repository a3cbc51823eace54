#include "ctl/zuxi_buttonarray.h"

#include "ctl/zuxi_button.h"

namespace {

constexpr int kMostRows = 9;
constexpr float kFontHeight = 12, kFontAdjust = 2;
constexpr zuxListItemRecord kDefaultItems[] = {zuxItem(":@_a"_cc, "A", 0), zuxItem(":@_b"_cc, "B", 1)};

struct Gap {
    int x, y;
};
constexpr Gap kGapOfUIKind[kZuxUIKindCount] = {{15, 7}, {15, 7}, {9, 7}, {6, 5}, {6, 5}, {9, 7}, {6, 5}, {6, 5}};

int rowOf(const zuxListItemRecord& item) { return std::clamp(item.extra, 0, kMostRows - 1); }

}  // namespace

zuxi_buttonarray::zuxi_buttonarray(zuxParent parent) : zux_view(parent, kZuxButtonArray) {
    setAutoScale(true);  // like any widget
}

void zuxi_buttonarray::createFromLayout(const zuxViewLayoutRec& record) {
    zux_view::createFromLayout(record);
    auto items = record.itemTable.items;
    if (record.param1 > 0) items = items.first(std::min(size_t(record.param1), items.size()));
    setRange(0, float(items.size()));
    if (getValue() > getMaximum()) setValueSilently(0);
    build(items);
}

void zuxi_buttonarray::createWithBounds(zuxRect rect) {
    zux_view::createWithBounds(rect);
    build(kDefaultItems);
}

zuxRect zuxi_buttonarray::placeButton(int row, int rowCount, int column, int columnCount) const {
    Gap gap = kGapOfUIKind[std::clamp(getApp().zuxaGetUIKind(), 0, kZuxUIKindCount - 1)];
    if (hasFlagsB(kZuxNoGapX)) gap.x = 0;
    if (hasFlagsB(kZuxNoGapY)) gap.y = 0;

    // Rows and columns share what the gaps leave, so that the last one ends at the array's edge and not past it.
    const zuxRect area = getDesignBounds();
    if (area.w >= area.h) {
        const int width = (area.w - (columnCount - 1) * gap.x) / columnCount;
        const int height = (area.h - (rowCount - 1) * gap.y) / rowCount;
        return {column * (width + gap.x), row * (height + gap.y), width, height};
    }
    const int width = (area.w - (rowCount - 1) * gap.x) / rowCount;
    const int height = (area.h - (columnCount - 1) * gap.y) / columnCount;
    return {row * (width + gap.x), column * (height + gap.y), width, height};
}

void zuxi_buttonarray::build(std::span<const zuxListItemRecord> items) {
    removeAllChildren();
    int rowCount = 0, inRow[kMostRows] = {}, placedInRow[kMostRows] = {};
    for (const auto& item : items) {
        ++inRow[rowOf(item)];
        rowCount = std::max(rowCount, rowOf(item) + 1);
    }
    for (const auto& item : items) {
        const int row = rowOf(item);
        const zuxRect rect = placeButton(row, rowCount, placedInRow[row]++, inRow[row]);
        const auto record = zuxButton(FourCC(item.id), rect, item.text.view()).font(kZuxFontText, kFontAdjust);
        addFromLayout<zuxi_button>(record.withFlagsA(getFlagsA()).withFlagsB(getFlagsB())).setFontHeight(kFontHeight);
    }
    setValue(getValue());
}

void zuxi_buttonarray::lightButton(int index) {
    for (int i = 0; i < getChildCount(); ++i) getChildAt(i)->setOn(i == index);
}

void zuxi_buttonarray::setValue(float index) {
    zux_view::setValue(index);
    const int lit = index > -1 && index < float(getChildCount()) ? int(index) : -1;
    if (lit >= 0) setItemIdSilently(int32_t(getChildAt(lit)->getId()));
    lightButton(lit);
}

void zuxi_buttonarray::setItemId(int32_t itemId) {
    zux_view::setItemId(itemId);
    int lit = getChildCount() - 1;
    while (lit >= 0 && getChildAt(lit)->getId() != FourCC(itemId)) --lit;
    if (lit >= 0) setValueSilently(float(lit));
    lightButton(lit);
}

void zuxi_buttonarray::onChildGestureEnd(zux& child, bool committed) {
    setItemId(committed ? int32_t(child.getId()) : getItemId());
    committed ? notifyGestureEnd() : notifyGestureCancel();
}
