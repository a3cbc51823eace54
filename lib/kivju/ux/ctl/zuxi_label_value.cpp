/*
 * Holds a number, shows it as text and lets it be dragged or typed. Each change goes through
 * setValueNotify, which clamps and stores the value, tells the parameter or the listeners when on
 * the message thread, and posts an update. That update formats the number and passes it to the
 * plain label as its text. A callback may delete the label, so members are touched afterwards only
 * if it is still alive.
 */
#include "ctl/zuxi_label_value.h"

namespace {

constexpr int kMostDecimals = 9;

}  // namespace

zuxi_label_value::zuxi_label_value(zuxParent parent, FourCC labelKind) : zuxi_label(parent, labelKind) {
    setEditable(false, true);
    // The plain label lets clicks through, but this one needs them for dragging.
    setInterceptsMouseClicks(true, true);
}

void zuxi_label_value::createFromLayout(const zuxViewLayoutRec& record) {
    zuxi_label::createFromLayout(record);
    decimals = std::min(record.param1, kMostDecimals);
    // A text from the record stays on an unbound label until the value is next updated.
    if (isAssigned() || record.text.empty()) updateValueText();
}

void zuxi_label_value::applyValue(uint32_t updateBits) {
    zuxi_label::applyValue(updateBits);
    if (updateBits & kZuxUpdateValue) updateValueText();
}

juce::String zuxi_label_value::formatValue() const {
    if (decimals > 0) return juce::String::formatted("%.*f", decimals, getValue());
    return juce::String::formatted("%g", getValue());
}

float zuxi_label_value::valueOfText(const juce::String& text) const {
    const double typed = text.getDoubleValue(), number = std::isfinite(typed) ? typed : 0;
    // Clamped as a double, so the conversion to float cannot overflow. The lower bound is not the
    // minimum, so that a number below it can still be told apart. With a range of 0 to 10 and
    // default 5, "12 dB" gives 10, "-3" gives 5 and "abc" gives 0.
    const float value = float(std::clamp<double>(number, std::numeric_limits<float>::lowest(), getMaximum()));
    return value < getMinimum() ? getDefaultValue() : value;
}

void zuxi_label_value::setValueNotify(float value, Notify notify) {
    // Written so that a NaN ends up at the minimum. The call is qualified because this class's own
    // setValue leads back here.
    zux::setValue(value > getMinimum() ? std::min(value, getMaximum()) : getMinimum());
    // From another thread it is the parameter that speaks, and it needs no answer.
    if (juce::MessageManager::existsAndIsCurrentThread()) {
        const bool alive = notify == kNotifyApp      ? tellParameter()
                           : notify == kNotifyChange ? notifyValueChanged()
                                                     : notifyGestureEnd();
        if (!alive) return;
    }
    postValueUpdate(kZuxUpdateValue);  // last, for the text may be the parameter's own
}

// False when the label was deleted meanwhile.
bool zuxi_label_value::tellParameter() {
    // A value passed back during the call arrives here again, and the flag ends that circle.
    if (!isAssigned() || tellingParameter) return true;  // a host parameter passes the value back to its control
    const zuxWeak self(this);
    tellingParameter = true;
    getApp().zuxaAssignedParamChanged(*this);
    if (self == nullptr) return false;
    tellingParameter = false;
    return true;
}

zuxi_label_value::DragSteps zuxi_label_value::getDragSteps() const {
    if (decimals < 1) return {0.2f, 0.02f};
    // Two decimals give 0.01 for each pixel, and 0.00001 with Shift.
    const float coarse = 0.02f / float(decimals);
    return {coarse, coarse * 0.001f};
}

float zuxi_label_value::takeDraggedValue(const juce::MouseEvent& event) {
    const DragSteps steps = getDragSteps();
    // The y axis points down, so moving from 100 to 90 counts as 10 pixels up. Measuring from the
    // previous event lets Shift be pressed or released in mid-drag without a jump.
    const float pixelsUp = std::exchange(lastPointerY, event.position.y) - event.position.y;
    return getValue() + pixelsUp * (event.mods.isShiftDown() ? steps.fine : steps.coarse);
}

void zuxi_label_value::mouseDown(const juce::MouseEvent& event) {
    if (!acceptsInput()) return;
    // Returns before the press is recorded, so no drag follows.
    if (event.mods.isAltDown()) return setValueNotify(getDefaultValue(), kNotifyCommit);
    lastPointerY = event.position.y;
    setPressed(true);
    setInteractionState(kZuxPressed);
    // Only the dragging state lets mouseDrag and mouseUp act, so a gesture that was not begun is
    // neither continued nor ended.
    if (notifyGestureBegin()) setInteractionState(kZuxDragging);
}

void zuxi_label_value::mouseDrag(const juce::MouseEvent& event) {
    if (acceptsInput() && getInteractionState() == kZuxDragging && event.position.y != lastPointerY)
        setValueNotify(takeDraggedValue(event), kNotifyChange);
}

// A press that was taken is always finished, also when the label has been locked or disabled since.
void zuxi_label_value::mouseUp(const juce::MouseEvent& event) {
    if (getInteractionState() != kZuxDragging) return;
    const zuxWeak self(this);
    setPressed(false);
    setInteractionState(kZuxReleased);
    // Movement since the last drag event still counts, unless input is no longer accepted; then
    // the current value is committed.
    setValueNotify(acceptsInput() ? takeDraggedValue(event) : getValue(), kNotifyCommit);
    if (self != nullptr) setInteractionState(kZuxIdle);
}

void zuxi_label_value::mouseDoubleClick(const juce::MouseEvent& event) {
    if (acceptsInput()) Label::mouseDoubleClick(event);
}
