// A mouse for tests. It hands events straight to the component under it, so it needs no window.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TestMouse {
public:
    // Keys held from now on, such as juce::ModifierKeys::altModifier; rightButtonModifier takes the right button.
    TestMouse& holding(int modifierFlags);

    // Presses whatever takes clicks at the middle of `component`, or at a point of it. As with a real mouse, that one
    // gets the drags and the release too, unless it is deleted meanwhile.
    TestMouse& press(juce::Component& component);
    TestMouse& press(juce::Component& component, juce::Point<float> position, int clickCount = 1);
    TestMouse& dragBy(float dx, float dy);
    TestMouse& release();

    TestMouse& click(juce::Component& component) { return press(component).release(); }
    TestMouse& click(juce::Component& component, juce::Point<float> position) {
        return press(component, position).release();
    }
    TestMouse& doubleClick(juce::Component& component);
    TestMouse& wheel(juce::Component& component, float deltaY);

private:
    void aimAt(juce::Component& component, juce::Point<float> position);
    juce::MouseEvent makeEvent(bool buttonDown);

    juce::Component::SafePointer<juce::Component> grabbed;
    juce::Point<float> pressedAt, now;
    juce::Time pressTime, clock = juce::Time::getCurrentTime();
    int modifiers = 0;
    int clicks = 1;
};

// Delivers the messages and timers that fall due within this time.
void pumpMessages(int milliseconds = 20);
// Delivers the messages that are waiting, and those that they post.
void drainMessages();
