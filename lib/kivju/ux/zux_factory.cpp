// The widget factory: one row for each kind.

#include "ctl/zuxi_box.h"
#include "ctl/zuxi_button_variants.h"
#include "ctl/zuxi_buttonarray.h"
#include "ctl/zuxi_drawvect.h"
#include "ctl/zuxi_keyboard.h"
#include "ctl/zuxi_knob.h"
#include "ctl/zuxi_label_vallumo.h"
#include "ctl/zuxi_label_value.h"
#include "ctl/zuxi_lcd.h"
#include "ctl/zuxi_logo.h"
#include "ctl/zuxi_menupop.h"
#include "ctl/zuxi_meter.h"
#include "ctl/zuxi_modviewer.h"
#include "ctl/zuxi_slider.h"
#include "ctl/zuxi_textedit.h"
#include "zux_view.h"

namespace {

// Pairs a kind with a plain function pointer, which lets the whole table be constant: no widget
// exists until a row's function is called. A new kind needs a row here, or createWidget returns
// null for it.
struct WidgetClass {
    FourCC kind;
    std::unique_ptr<zux> (*construct)(zuxParent);
};

// Each instantiation has the same signature whatever the widget, so its address fits a row. The
// widget class must derive from zux and be constructible from a zuxParent alone.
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
    {kZuxButtonArray,       construct<zuxi_buttonarray>},
    {kZuxLogo,              construct<zuxi_logo>},
    {kZuxLabel,             construct<zuxi_label>},
    {kZuxValueLabel,        construct<zuxi_label_value>},
    {kZuxTextEdit,          construct<zuxi_textedit>},
    {kZuxMenu,              construct<zuxi_menupop>},
    {kZuxIconMenu,          construct<zuxi_menupop_icon>},
    {kZuxBoxButtonMenu,     construct<zuxi_menupop_boxbutton>},
    {kZuxKnob,              construct<zuxi_knob>},
    {kZuxRotaryKnob,        construct<zuxi_knob_rotary>},
    {kZuxSlider,            construct<zuxi_slider>},
    {kZuxLumoSlider,        construct<zuxi_lumoslider>},
    {kZuxMeter,             construct<zuxi_meter>},
    {kZuxDrawObject,        construct<zuxi_drawobj>},
    {kZuxDrawVector,        construct<zuxi_drawvect>},
    {kZuxLcd,               construct<zuxi_lcd>},
    {kZuxKeyboard,          construct<zuxi_keyboard>},
    {kZuxLumoValueLabel,    construct<zuxi_label_vallumo>},
    {kZuxModViewer,         construct<zuxi_modviewer>},
    {kZuxModEditor,         construct<zuxi_modeditor>},
};
// clang-format on

}  // namespace

// The caller owns the result and must expect null: kZuxNode, kZuxView and kZuxViewport have no
// row, nor has kZuxTargetMenu, which is a style and not a kind.
std::unique_ptr<zux> zux_view::createWidget(const zuxViewLayoutRec& record) {
    // A linear search by kind; if two rows had the same kind, the first would win.
    const auto* row = std::ranges::find(kWidgetClasses, record.kind, &WidgetClass::kind);
    if (row == std::end(kWidgetClasses)) return nullptr;
    auto widget = row->construct(this);
    // Runs after the constructor has finished, so virtual calls made from here reach the concrete
    // widget's overrides.
    widget->createFromLayout(record);
    return widget;
}
