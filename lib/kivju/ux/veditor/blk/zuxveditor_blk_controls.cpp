// The widgets of a block editor: those of a parameter, and those that stand alone.
#include "blk/zuxveditor_blk.h"
#include "ctl/zuxi_button_variants.h"
#include "ctl/zuxi_drawvect.h"
#include "ctl/zuxi_knob.h"
#include "kiv_log.h"

using namespace ved;

namespace {

constexpr float kSmallText = -3, kBoxText = -2;  // font adjustments
constexpr int kLabel = zuxveditor_blk::kLabelHeight, kBox = zuxveditor_blk::kBoxHeight;
constexpr int kNameValueGap = 4;  // between a slider's name and its value

// Each sign stands for the polarities of the left and the right channel. Only the default font has them.
constexpr zuxValueEntry sign(float value, float threshold, const char* glyph) {
    return {.value = value, .threshold = threshold, .label = glyph, .fontRole = kFontDefault};
}

// clang-format off
constexpr zuxValueEntry kTwoSigns[]   = {sign(0, 0, "\u156B"), sign(0.99f, 0.5f, "\u156C")};
constexpr zuxValueEntry kThreeSigns[] = {sign(0, 0, "\u156C"), sign(1.5f, 1, "\u156E"), sign(2.5f, 2, "\u156B")};
constexpr zuxValueEntry kFourSigns[]  = {sign(0, 0, "\u156B"), sign(1.5f, 1, "\u156E"), sign(2.5f, 2, "\u156D"),
                                         sign(3.89f, 3, "\u156C")};
// clang-format on

std::span<const zuxValueEntry> signsOf(int choices) {
    if (choices == 2) return kTwoSigns;
    if (choices == 3) return kThreeSigns;
    return kFourSigns;
}

zuxRect topStrip(zuxRect cell) { return {cell.x, cell.y, cell.w, kLabel}; }
zuxRect bottomStrip(zuxRect cell) { return {cell.x, cell.bottom() - kLabel, cell.w, kLabel}; }
zuxRect middleStrip(zuxRect cell) { return {cell.x, cell.y + (cell.h - kBox) / 2, cell.w, kBox}; }
zuxRect boxAt(zuxRect rect) { return {rect.x, rect.y, rect.w, kBox}; }

zuxRect centredSquare(zuxRect cell, int side) {
    return {cell.x + (cell.w - side) / 2, cell.y + (cell.h - side) / 2, side, side};
}

zuxRect knobSquare(zuxRect cell) { return centredSquare(cell, cell.h - 2 * kLabel); }
zuxRect buttonSquare(zuxRect cell) { return centredSquare(cell, (cell.h - 2 * kLabel) * 55 / 100); }

zuxRect wideButtonRect(zuxRect cell, const Control& control) {
    const float widest = 0.3f * float(cell.w);
    const int room = cell.h - kLabel * (control.showName + control.showValue), width = int(widest);
    return {cell.x + (cell.w - width) / 2, cell.y + 2 + (control.showName ? kLabel : 0), width,
            float(room) > widest - 2 ? width : room - 2};
}

zuxViewLayoutRec menuRecord(FourCC id, zuxRect rect, std::span<const zuxListItemRecord> items, float fontAdjust) {
    return zuxRec(kZuxMenu, id, rect).font(kZuxFontText, fontAdjust).items(items).frame(2);
}

zuxViewLayoutRec textMenuRecord(FourCC id, zuxRect rect, std::span<const zuxListItemRecord> items) {
    return menuRecord(id, boxAt(rect), items, kBoxText).withText(kDropDownIcon).frame(1);
}

const char* builderName(Control::Kind kind) {
    switch (kind) {
        case Control::kButton:
        case Control::kWideButton: return "Button";
        case Control::kMenu: return "Menu";
        case Control::kSelector: return "XPolBtn";
        default: return "Knob";
    }
}

}  // namespace

// --- The widgets of a parameter.

const zuxveditor_blk::PARAMIDXCTRLS* zuxveditor_blk::ve_buildControlSet(zuxRect rect, const Control& control) {
    return ve_buildControlSetIn(ve_SplitCell(rect, control), control);
}

const zuxveditor_blk::PARAMIDXCTRLS* zuxveditor_blk::ve_buildControlSetIn(const ControlRects& rects,
                                                                          const Control& control) {
    const auto [block, sub] = control.block.value_or(VornBlockAddress{ve_getBlock(), ve_getSub()});
    PARAMIDXCTRLS* row = ve_FindRow(block, sub, control.param);
    if (row)
        ve_PlaceParamControls(*row, rects, control);
    else if (control.kind != Control::kSlider)
        kivLogErr(juce::String("zuxveditor_blk::ve_buildControlSet_") + builderName(control.kind) +
                      " - Param Control not found",
                  KIV_ERR_NOT_FOUND);
    return row;
}

zuxveditor_blk::ControlRects zuxveditor_blk::ve_SplitCell(zuxRect cell, const Control& control) {
    ControlRects rects{topStrip(cell), buttonSquare(cell), bottomStrip(cell)};
    const auto closeUp = [&] {  // into the room of a name that is left out
        if (control.showName) return;
        rects.control.y -= kLabel;
        rects.value.y -= kLabel;
    };
    switch (control.kind) {
        case Control::kKnob:
            rects.control = knobSquare(cell);
            if (!control.showValue) rects.control.y -= kLabel;
            closeUp();
            break;
        case Control::kSlider:
            rects = {topStrip(cell), bottomStrip(cell), topStrip(cell)};
            // Name and value share the strip, with a gap, so that two long texts do not run together.
            if (control.showName && control.showValue) {
                rects.name.w = cell.w / 2 - kNameValueGap / 2;
                rects.value.x += cell.w / 2 + kNameValueGap / 2;
                rects.value.w = cell.w - cell.w / 2 - kNameValueGap / 2;
            }
            break;
        case Control::kWideButton: rects.control = wideButtonRect(cell, control); break;
        case Control::kMenu: rects = {topStrip(cell), middleStrip(cell), {}}; break;
        case Control::kSelector: closeUp(); break;
        default: break;
    }
    if (!control.showName) rects.name = {};
    if (!control.showValue) rects.value = {};
    return rects;
}

zux& zuxveditor_blk::ve_newControl(zuxRect rect, const Control& control) {
    constexpr uint32_t kToggle = kZuxModeToggle | kZuxStyleDotLarge;
    switch (control.kind) {
        case Control::kKnob: return addAt<zuxi_knob>(rect);  // not from a record, which would make it snap
        case Control::kSlider: return ve_newWidget(zuxRec(kZuxSlider, kZuxNoId, rect));
        case Control::kMenu: return ve_newWidget(menuRecord(kZuxNoId, rect, menuItems(control.table), kSmallText));
        case Control::kSelector:
            return ve_newWidget(
                zuxRec(kZuxValueButton, kZuxNoId, rect).entries(signsOf(control.choices)).withFlagsA(kToggle).frame(1));
        default: return ve_newWidget(zuxButton(kZuxNoId, rect, "").withFlagsA(kToggle));
    }
}

// A widget that the row has already stays where it is.
void zuxveditor_blk::ve_PlaceParamControls(PARAMIDXCTRLS& row, const ControlRects& rects, const Control& control) {
    const auto reading = ve_Engine().readParam(row.block, row.sub, row.index);
    row.value = reading.value;

    if (!rects.name.isEmpty()) {
        if (!row.nameLabel) row.nameLabel = &ve_newLabel(rects.name, {});
        row.nameLabel->setText(zuxUtf8(control.caption.value_or(row.info.name)));
        row.nameFromEngine = !control.caption;
    }
    if (!rects.control.isEmpty()) {
        if (!row.control) row.control = &ve_newControl(rects.control, control);
        zux& widget = *row.control;
        for (const uint32_t field : {kZuxStyleMask, kZuxModeMask})
            if (control.flagsA & field) widget.removeFlagsA(field);
        widget.addFlagsA(control.flagsA);
        widget.setId(kFirstParamId + FourCC(&row - rows.data()));
        widget.setRange(row.info.min, row.info.max);
        widget.setDefaultValue(row.info.def);
        widget.setParamValue(row.valueInRange());
        widget.setEnabled(row.info.ena > 0);

        widget.setAuxInt(getAuxInt());
        widget.setEngineObject(getEngineObject());
        widget.setEngineBlockId(row.block);
        widget.setEngineParamId(int(row.sub));
        widget.setAssignIndex(row.index);
        widget.setAssignFlags(kZuxAssignEngine);
    }
    if (!rects.value.isEmpty()) {
        if (!row.valueLabel) row.valueLabel = &ve_newLabel(rects.value, {});
        row.valueLabel->setText(reading.text);
    }
}

// --- Widgets that stand alone.

zux& zuxveditor_blk::ve_newBox(zuxRect rect) {
    zux& box = ve_newFramedBox(rect);
    box.setProperty(kZuxPropFrameWidth, 0.0);
    return box;
}

zux& zuxveditor_blk::ve_newFramedBox(zuxRect rect) { return ve_newWidget(zuxRec(kZuxBox, kZuxNoId, rect).frame(1)); }

zux& zuxveditor_blk::ve_newDrawObj(zuxRect rect) {
    return ve_newWidget(zuxRec(kZuxDrawObject, kZuxNoId, rect).withParam1(zuxi_drawobj::kVertical).frame(1));
}

zux& zuxveditor_blk::ve_newDrawObj2(zuxRect rect) {
    return ve_newWidget(zuxRec(kZuxDrawObject, kZuxNoId, rect).withParam1(zuxi_drawobj::kHorizontal).frame(1));
}

zux& zuxveditor_blk::ve_newLabel(zuxRect rect, const juce::String& text, zuxAlignment alignment) {
    zux& label = ve_newWidget(zuxLabel(kZuxNoId, rect, text.toRawUTF8()).font(kZuxFontText, kSmallText));
    label.setAlignment(alignment);
    return label;
}

zux& zuxveditor_blk::ve_newKnob(FourCC id, zuxRect rect, const juce::String& caption, FourCC valueId) {
    if (caption.isNotEmpty()) ve_newLabel(topStrip(rect), caption);
    if (valueId != kZuxNoId) ve_newLabel(bottomStrip(rect), {}).setId(valueId);
    zux& widget = addAt<zuxi_knob>(knobSquare(rect));
    widget.setId(id);
    return widget;
}

zux& zuxveditor_blk::ve_newMenu(FourCC id, zuxRect rect, Menu table, const juce::String& caption) {
    if (caption.isNotEmpty()) ve_newLabel(topStrip(rect), caption);
    return ve_newWidget(menuRecord(id, middleStrip(rect), menuItems(table), kSmallText));
}

zux& zuxveditor_blk::ve_newShapeMenu(FourCC id, zuxRect rect) {
    ve_newLabel(topStrip(rect), "shape");
    return ve_newWidget(menuRecord(id, middleStrip(rect), shapeMenuItems(), kBoxText));
}

zux& zuxveditor_blk::ve_newButton(FourCC id, zuxRect rect, const juce::String& text) {
    return ve_newWidget(zuxButton(id, boxAt(rect), text.toRawUTF8()).font(kZuxFontText, kBoxText));
}

zux& zuxveditor_blk::ve_newShapeButton(FourCC id, zuxRect rect, int inset) {
    const zuxRect circle = centredSquare(boxAt(rect), std::min(rect.w, kBox) - 2 * inset);
    return ve_newWidget(zuxRec(kZuxShapeButton, id, circle).withStyle(kZuxShapeCircle).withFlagsA(kZuxModeDisplay));
}

zux& zuxveditor_blk::ve_newTextMenu(FourCC id, zuxRect rect, const juce::String& text,
                                    std::span<const zuxListItemRecord> items) {
    zux& widget = ve_newWidget(textMenuRecord(id, rect, items));
    widget.setText(text);
    return widget;
}

zux& zuxveditor_blk::ve_newBoxButtonMenu(FourCC id, zuxRect rect, const juce::String& text,
                                         std::span<const zuxListItemRecord> items) {
    auto record = textMenuRecord(id, rect, items);
    record.kind = kZuxBoxButtonMenu;
    zux& widget = ve_newWidget(record);
    widget.setText(text);
    return widget;
}

zux& zuxveditor_blk::ve_newButtonArray(FourCC id, zuxRect rect, std::span<const zuxListItemRecord> items,
                                       int selected) {
    zux& widget = ve_newWidget(zuxRec(kZuxButtonArray, id, rect)
                                   .font(kZuxFontText, kBoxText)
                                   .items(items)
                                   .withFlagsB(kZuxNoGapX | kZuxNoGapY));
    widget.setValue(float(selected));
    return widget;
}
