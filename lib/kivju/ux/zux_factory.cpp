// The widget factory: one row for each kind.

#include "ctl/zuxi_box.h"
#include "ctl/zuxi_button_variants.h"
#include "zux_view.h"

namespace {

struct WidgetClass {
    FourCC kind;
    std::unique_ptr<zux> (*construct)(zuxParent);
};

template <class Widget>
std::unique_ptr<zux> construct(zuxParent parent) {
    return std::make_unique<Widget>(parent);
}

// clang-format off
constexpr WidgetClass kWidgetClasses[] = {
    {kZuxBox,              construct<zuxi_box>},
    {kZuxListFrame,        construct<zuxi_box>},
    {kZuxTabFrame,         construct<zuxi_box>},
    {kZuxViewportFrame,    construct<zuxi_box>},
    {kZuxButton,           construct<zuxi_button>},
    {kZuxLumoButton,       construct<zuxi_lumobutton>},
    {kZuxShapeButton,      construct<zuxi_button_shape>},
    {kZuxShapeLabelButton, construct<zuxi_button_shape_label>},
    {kZuxValueButton,      construct<zuxi_button_valuearray>},
};
// clang-format on

}  // namespace

std::unique_ptr<zux> zux_view::createWidget(const zuxViewLayoutRec& record) {
    const auto* row = std::ranges::find(kWidgetClasses, record.kind, &WidgetClass::kind);
    if (row == std::end(kWidgetClasses)) return nullptr;
    auto widget = row->construct(this);
    widget->createFromLayout(record);
    return widget;
}
