/*
 * Couples a JUCE slider to the node's value. Values from outside are loaded into the slider
 * silently, while the user's edits come back through valueChanged and are reported to the target
 * between the begin and end of a gesture. Mouse handlers run the slider's code inside runSlider,
 * which delays the report until that code is done. The held flag spans a press and keeps outside
 * values from moving the control under the user's hand.
 */
#include "ctl/zuxi_valuecontrol.h"

#include "kiv_log.h"

namespace {

constexpr double kVelocitySensitivity = 3;

// The share of the range that a Shift-drag over the control's width covers.
double fineDragFactor(juce::ModifierKeys keys) {
    if (!keys.isCtrlDown()) return 0.01;
    return keys.isAltDown() ? 0.0001 : 0.001;
}

}  // namespace

zuxi_valuecontrol::zuxi_valuecontrol(zuxParent parent, FourCC controlKind, SliderStyle sliderStyle)
    : zuxi(parent, controlKind, sliderStyle, NoTextBox) {
    setScrollWheelEnabled(false);
    setVelocityModeParameters(kVelocitySensitivity, 0, 0, true, juce::ModifierKeys::ctrlAltCommandModifiers);
    loadSlider();
}

void zuxi_valuecontrol::createFromLayout(const zuxViewLayoutRec& record) {
    zuxi::createFromLayout(record);
    loadSlider();
}

void zuxi_valuecontrol::applyValue(uint32_t updateBits) {
    if (updateBits & kZuxUpdateValue) loadSlider();
}

void zuxi_valuecontrol::setMinimum(float minimum) {
    zuxi::setMinimum(minimum);
    // A step count belongs to one range, so a new limit clears it and reloads the slider. Set the
    // snap steps after the limits.
    setSnapSteps(0);
}

void zuxi_valuecontrol::setMaximum(float maximum) {
    zuxi::setMaximum(maximum);
    setSnapSteps(0);
}

void zuxi_valuecontrol::setValue(float value) {
    if (held) return;
    zux::setValue(value);
    // Callers may be on another thread, so the slider is not touched here; applyValue loads it
    // when the update arrives.
    postValueUpdate(kZuxUpdateValue);
}

void zuxi_valuecontrol::setSnapSteps(int steps) {
    snapSteps = steps;
    loadSlider();
}

void zuxi_valuecontrol::loadSlider() {
    const double low = getMinimum(), high = getMaximum();
    if (!(high > low)) return;  // the silent setters do not keep the range in order
    // The range comes before the value, because the slider confines a value to its current range.
    // Four steps over 0 to 10 give an interval of 2.5; an interval of 0 means no snapping.
    Slider::setRange(low, high, snapSteps > 0 ? (high - low) / snapSteps : 0);
    Slider::setValue(std::isnan(getValue()) ? low : getValue(), juce::dontSendNotification);
}

void zuxi_valuecontrol::valueChanged() {
    setValueSilently(float(Slider::getValue()));
    // Inside runSlider the change is only noted, and several changes there become one report.
    if (insideSlider)
        changedInsideSlider = true;
    else
        reportChange();
}

// The target may delete the control, so it hears of a change only when JUCE's slider code has returned.
void zuxi_valuecontrol::runSlider(const std::function<void()>& action) {
    insideSlider = true;
    action();
    insideSlider = false;
    // The flag is cleared before the report and nothing follows it, since the control may be gone
    // by then.
    if (std::exchange(changedInsideSlider, false)) reportChange();
}

void zuxi_valuecontrol::editValue(double value) {
    // The notification must be synchronous, so that valueChanged runs while insideSlider is still
    // set. A value equal to the current one causes no report.
    runSlider([&] { Slider::setValue(value, juce::sendNotificationSync); });
}

float zuxi_valuecontrol::takeMovement(const juce::MouseEvent& event) {
    const float pointer = isHorizontal() ? event.position.x : -event.position.y;
    // From 100 to 103 the movement is 3. The first event after a reset has no predecessor and
    // yields 0. Upward counts as positive, hence the minus for y.
    return pointer - std::exchange(lastPointer, pointer).value_or(pointer);
}

void zuxi_valuecontrol::mouseDown(const juce::MouseEvent& event) {
    if (!acceptsInput()) return;
    loadSlider();
    lastPointer.reset();
    setInteractionState(kZuxPressed);
    // The press returns before held is set, so the slider's own mouseDown, mouseDrag and mouseUp
    // are all skipped for it.
    if (event.mods.isAltDown()) return editValue(getDefaultValue());

    held = true;
    repaint();
    if (!notifyGestureBegin()) return;
    setInteractionState(kZuxDragging);
    runSlider([&] { Slider::mouseDown(event); });
}

void zuxi_valuecontrol::mouseDrag(const juce::MouseEvent& event) {
    if (!acceptsInput() || getInteractionState() == kZuxIdle) return;
    setInteractionState(kZuxDragging);
    dragTo(event);
}

void zuxi_valuecontrol::dragTo(const juce::MouseEvent& event) {
    if (event.mods.isShiftDown()) return dragFinely(event);
    // Forgets the fine-drag position, so the next Shift-drag starts from its own first event
    // instead of jumping by the distance moved meanwhile.
    lastPointer.reset();
    if (event.mods.isAltDown()) return editValue(getDefaultValue());
    if (held) runSlider([&] { Slider::mouseDrag(event); });
}

void zuxi_valuecontrol::dragFinely(const juce::MouseEvent& event) {
    kivLogPrintf("%s - mouseDrag SHIFT - xVal:%f yVal:%f", isRotary() ? "zuxi_knob" : "zuxi_slider", event.position.x,
                 event.position.y);
    // With range 0 to 1, width 50 and Shift alone, a pixel is worth 0.01 / 50 = 0.0002. The lower
    // limit of 1 avoids dividing by a zero width.
    const double perPixel = (getMaximum() - getMinimum()) * fineDragFactor(event.mods) / std::max(getWidth(), 1);
    if (const float movement = takeMovement(event); movement != 0) editValue(getValue() + movement * perPixel);
}

// A press that was taken is always finished, also when the control has been locked or disabled since.
void zuxi_valuecontrol::mouseUp(const juce::MouseEvent& event) {
    if (getInteractionState() == kZuxIdle) return;
    setInteractionState(kZuxReleased);
    // Clears held in the same step, so outside values are accepted again, and calls the slider
    // only if it was given the press.
    if (held.exchange(false)) Slider::mouseUp(event);
    repaint();
    if (notifyGestureEnd()) setInteractionState(kZuxIdle);
}

void zuxi_valuecontrol::mouseDoubleClick(const juce::MouseEvent&) {
    if (acceptsInput() && Component::isEnabled()) editValue(getDefaultValue());
}
