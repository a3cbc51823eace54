/*
 * Imitates a mouse by calling the handlers of a component directly, and runs the message queue for
 * tests that wait on posted work. A press picks the target, drags and the release go to that same
 * target, and the release lets go of it.
 */
#include "support/mouse.h"

// JUCE's own dispatch step, which its headers offer only when modal loops are on.
namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace {

juce::Point<float> middleOf(const juce::Component& component) {
    return component.getLocalBounds().toFloat().getCentre();
}

}  // namespace

TestMouse& TestMouse::holding(int modifierFlags) {
    modifiers = modifierFlags;
    return *this;
}

// The position ends up in the coordinates of the child that was found. If none is found, the later
// calls do nothing.
void TestMouse::aimAt(juce::Component& component, juce::Point<float> position) {
    // getComponentAt finds nothing in a hidden component, and one that was never added anywhere is hidden.
    if (!component.getParentComponent()) component.setVisible(true);
    grabbed = component.getComponentAt(position);
    pressedAt = now = grabbed ? grabbed->getLocalPoint(&component, position) : position;
    pressTime = clock;
}

juce::MouseEvent TestMouse::makeEvent(bool buttonDown) {
    // The clock is simulated and moves 10 ms per event, so the intervals do not depend on the
    // machine's speed.
    clock += juce::RelativeTime::milliseconds(10);
    juce::ModifierKeys keys(modifiers);
    if (buttonDown && !keys.isAnyMouseButtonDown()) keys = keys.withFlags(juce::ModifierKeys::leftButtonModifier);
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    // The last value says whether the mouse has moved since the press.
    return {source, now, keys, 0, 0, 0, 0, 0, grabbed, grabbed, clock, pressedAt, pressTime, clicks, now != pressedAt};
}

TestMouse& TestMouse::press(juce::Component& component) { return press(component, middleOf(component)); }

TestMouse& TestMouse::press(juce::Component& component, juce::Point<float> position, int clickCount) {
    aimAt(component, position);
    clicks = clickCount;
    if (grabbed) grabbed->mouseDown(makeEvent(true));
    return *this;
}

TestMouse& TestMouse::dragBy(float dx, float dy) {
    now += {dx, dy};
    if (grabbed) grabbed->mouseDrag(makeEvent(true));
    return *this;
}

TestMouse& TestMouse::release() {
    // A release names the button that was down.
    if (grabbed) grabbed->mouseUp(makeEvent(true));
    // The target is tested again because its mouseUp may have deleted it.
    if (grabbed && clicks == 2) grabbed->mouseDoubleClick(makeEvent(true));
    grabbed = nullptr;
    return *this;
}

TestMouse& TestMouse::doubleClick(juce::Component& component) {
    // The first click may delete the component, and then there is no second one.
    const juce::Component::SafePointer<juce::Component> alive(&component);
    click(component);
    return alive ? press(component, middleOf(component), 2).release() : *this;
}

TestMouse& TestMouse::wheel(juce::Component& component, float deltaY) {
    aimAt(component, middleOf(component));
    if (grabbed) grabbed->mouseWheelMove(makeEvent(false), {0, deltaY, false, false, false});
    grabbed = nullptr;
    return *this;
}

void pumpMessages(int milliseconds) {
    // An empty queue is polled every millisecond until the time is up.
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true)) juce::Thread::sleep(1);
}

void drainMessages() {
    // Returns as soon as nothing is waiting, so timers due later are not waited for.
    while (juce::dispatchNextMessageOnSystemQueue(true)) {
    }
}
