/*
 * Turns mouse positions into two values between 0 and 1 and draws them as a ring with two dots.
 * Values arrive from the host through setValue and the setters, or from the mouse through send,
 * which passes them on only for assigned axes with an open gesture. Each axis remembers its own
 * gesture, so begin and end stay paired when assignments change during a drag.
 */
#include "panels/uxc_vectorglob.h"

#include "kiv_theme.h"
#include "zux_app.h"

namespace {

// In design pixels.
constexpr float kRimInset = 5, kRimLine = 2;
constexpr float kPadInset = 17, kPadLine = 3;
constexpr float kCursorSize = 15, kCursorLine = 2;

}  // namespace

uxc_vectorglob::uxc_vectorglob(zuxParent parent, int xParam, int yParam)
    : zux_view(parent), axes{{{xParam}, {yParam}}} {
    // No axis is assigned yet; setParamAssigned enables the pad later.
    setEnabled(false);
}

void uxc_vectorglob::createWithBounds(zuxRect rect) {
    zux_view::createWithBounds(rect);
    for (const Axis& axis : axes) getApp().zuxaAutoParam_AttachCtl(axis.param, *this);
    activate();
}

void uxc_vectorglob::destroyNode() {
    detach();
    zux_view::destroyNode();
}

// An open gesture is ended before the parameters are let go, so a pad that disappears during a
// drag does not leave the host with a beginning that has no end.
void uxc_vectorglob::detach() {
    endGesture();
    for (const Axis& axis : axes) getApp().zuxaAutoParam_DetachCtl(axis.param, *this);
}

// Once unassigned, the axis is skipped by setValue, so host changes no longer move it from the
// middle.
void uxc_vectorglob::clearParam(int param) {
    setAxisValue(param, kMiddle);
    setParamAssigned(param, false);
}

void uxc_vectorglob::setParamAssigned(int param, bool assigned) {
    for (Axis& axis : axes)
        if (axis.param == param) axis.assigned = assigned;
    setEnabled(std::ranges::any_of(axes, &Axis::assigned));
    postRefresh();
}

void uxc_vectorglob::setAxisValue(int param, float value) {
    for (Axis& axis : axes)
        if (axis.param == param) axis.value = value;
    postRefresh();
}

void uxc_vectorglob::setValue(float) {
    // While the pad is held the mouse leads, and changes reported meanwhile must not pull the
    // cursor back.
    if (isPressed()) return;
    for (Axis& axis : axes)
        if (axis.assigned) axis.value = zux_app::of(*this).zuxaAutoParam_GetValue(axis.param);
    postRefresh();
}

void uxc_vectorglob::beginGesture() {
    setPressed(true);
    // The exchange sets the flag and yields its old state, so a gesture already open is not begun
    // twice.
    for (Axis& axis : axes)
        if (axis.assigned && !std::exchange(axis.inGesture, true)) getApp().zuxaAutoParam_BeginGesture(axis.param);
}

// Ends just what was begun, whatever a new preset has done to the axes meanwhile.
void uxc_vectorglob::endGesture() {
    for (Axis& axis : axes)
        if (std::exchange(axis.inGesture, false)) getApp().zuxaAutoParam_EndGesture(axis.param);
    setPressed(false);
    repaint();
}

// Both positions are stored, even for an unassigned axis, so the ring follows the mouse. An axis
// assigned in mid-drag has no open gesture and is not sent until the next press.
void uxc_vectorglob::send(float x, float y) {
    axes[0].value = std::clamp(x, 0.0f, 1.0f);
    axes[1].value = std::clamp(y, 0.0f, 1.0f);
    for (const Axis& axis : axes)
        if (axis.assigned && axis.inGesture) zux_app::of(*this).zuxaAutoParam_SetValue(axis.param, axis.value);
    repaint();
}

void uxc_vectorglob::valuesFromMouse(juce::Point<float> point) {
    const auto pad = insetBounds(kPadInset);
    // With a pad 100 by 100 whose corner is at (17, 17), the point (42, 37) gives x = 25 / 100 =
    // 0.25 and y = (117 - 37) / 100 = 0.8, since y grows upwards. An empty pad would divide by
    // zero.
    if (!pad.isEmpty()) send((point.x - pad.getX()) / pad.getWidth(), (pad.getBottom() - point.y) / pad.getHeight());
}

void uxc_vectorglob::mouseDown(const juce::MouseEvent& event) {
    if (!acceptsInput()) return;
    beginGesture();
    if (!event.mods.isAltDown()) return valuesFromMouse(event.position);
    const zux_app& application = zux_app::of(*this);
    // The reset needs the gesture begun above, or send would skip both axes. Ending it at once
    // clears the pressed state, so further dragging does nothing.
    send(application.zuxaAutoParam_GetDefault(axes[0].param), application.zuxaAutoParam_GetDefault(axes[1].param));
    endGesture();
}

void uxc_vectorglob::mouseDrag(const juce::MouseEvent& event) {
    if (isPressed()) valuesFromMouse(event.position);
}

void uxc_vectorglob::mouseUp(const juce::MouseEvent& event) {
    mouseDrag(event);
    endGesture();
}

juce::Rectangle<float> uxc_vectorglob::insetBounds(float designPixels) const {
    return getLocalBounds().toFloat().reduced(designPixels * getUIScale().x, designPixels * getUIScale().y);
}

void uxc_vectorglob::paint(juce::Graphics& g) {
    g.setColour(kivThemeGetDrawColor_B());
    g.drawEllipse(insetBounds(kRimInset), kRimLine * getUIScale().x);
    g.setColour(kivThemeGetDrawColor_C());
    g.drawEllipse(insetBounds(kPadInset), kPadLine * getUIScale().x);
    if (isEnabled()) paintCursor(g);
}

// A ring at the position, and a dot for each axis on that axis's middle line.
void uxc_vectorglob::paintCursor(juce::Graphics& g) const {
    const float scale = getUIScale().x;
    // The centre stays 17 + 7.5 = 24.5 design pixels inside the bounds. At x = 0 and middle height
    // the cursor then touches the pad's ring rather than crossing it.
    const auto travel = insetBounds(kPadInset + kCursorSize / 2);
    const auto circleAt = [&](float x, float y) {
        return juce::Rectangle(kCursorSize * scale, kCursorSize * scale).withCentre(travel.getRelativePoint(x, 1 - y));
    };
    const auto paintMarker = [&](const Axis& axis, juce::Rectangle<float> circle) {
        g.setColour(axis.assigned ? getColourControl(kColourSetB) : getColourDisabled(kColourSetB));
        g.fillEllipse(circle);
    };
    const auto& [x, y] = axes;
    if (!y.assigned) paintMarker(y, circleAt(kMiddle, y.value));  // under the marker that moves
    g.setColour(isPressed() ? getColourPressed(kColourSetA) : getColourDim(kColourSetA));
    g.drawEllipse(circleAt(x.value, y.value), kCursorLine * scale);
    paintMarker(x, circleAt(x.value, kMiddle));
    if (y.assigned) paintMarker(y, circleAt(kMiddle, y.value));
}
