// The button: push, momentary, toggle or display only, by the mode bits of flag word A.
// Message thread only, except setValue, setOn and setEnabled.
//
// A click tells the target: gesture begin, value changed, gesture end. A momentary button reports a changed value at
// the press and at the release, then the gesture end. Leaving the button while it is held cancels the gesture.
#pragma once

#include "ctl/zuxi.h"

class zuxi_button : public zuxi_text<juce::Button> {
public:
    explicit zuxi_button(zuxParent parent, FourCC buttonKind = kZuxButton);

    void createFromLayout(const zuxViewLayoutRec& record) override;
    KivResultCode getProperty(FourCC property, zuxPropValue& out) override;
    KivResultCode setProperty(FourCC property, zuxPropValue value) override;
    void onFlagsChanged() override;
    void onLanguageChanged() override;
    void applyValue(uint32_t updateBits) override;

    // The text is set as a language key and read back translated.
    juce::String getText() const override { return displayText; }
    void setText(const juce::String& key) override;

    void setEnabled(bool enabled) override;
    void setOn(bool on) override;
    void setPressed(bool pressed) override;
    void setMinimum(float minimum) override;
    void setMaximum(float maximum) override;
    void setValue(float value) override;
    void syncToggle(bool alsoSetOn) override;

    // Fixes both colours against changes of flags and theme.
    void setColours(juce::Colour onColour, juce::Colour offColour);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;

protected:
    // What a click does to the value.
    virtual void syncFromToggleState();

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void buttonStateChanged() override;
    void clicked() override;

    // The colours of one paint.
    struct Inks {
        bool pressed;
        juce::Colour ink, textInk, pressFill;
    };
    Inks beginPaint(bool highlighted, bool down);
    void paintText(juce::Graphics& g, juce::Colour colour) const;
    bool isFrameVisible() const { return frameWidth > 0 && (isOn() || !hasFlagsB(kZuxFrameOnlyWhenOn)); }
    bool isMomentary() const { return getMode() == kZuxModeMomentary; }
    // The mouse button is down on the widget. Meanwhile the value is not snapped.
    bool isHeld() const { return held; }

    juce::Colour mainColour = getColourControl();
    juce::Colour secondColour = getColourControlOn();
    juce::Colour frameColour = mainColour;
    float frameWidth = 2;

private:
    bool takesInput() const { return acceptsInput() && getMode() != kZuxModeDisplay; }
    void readThemeColours();
    bool beginGesture();
    bool endGesture(bool committed);
    bool setMomentary(bool down);

    juce::String textKey, displayText;
    bool mainColourSet = false, frameColourSet = false;
    std::atomic<bool> held = false;
    bool gestureOpen = false;
};
