#include "ctl/zuxi_button.h"

#include "ctl/zuxi_buttonface.h"
#include "kiv_language.h"

zuxi_button::zuxi_button(zuxParent parent, FourCC buttonKind) : zuxi_text(parent, kZuxButton, juce::String()) {
    // Only now, so that every variant takes the font metrics of a button.
    setKind(buttonKind);
}

void zuxi_button::createFromLayout(const zuxViewLayoutRec& record) {
    zuxi_text::createFromLayout(record);
    frameWidth = record.param2;
    setText(record.getText());
    readThemeColours();
    onFlagsChanged();
    // A bound value arrives silently; show it.
    if (isAssigned()) syncToggle(true);
}

void zuxi_button::readThemeColours() {
    mainColour = getColourCurrent();
    secondColour = getColourControlOn();
}

void zuxi_button::onFlagsChanged() {
    const bool clickable = getMode() != kZuxModeDisplay;
    setClickingTogglesState(getMode() == kZuxModeToggle);
    setInterceptsMouseClicks(clickable, clickable);
    if (!mainColourSet) readThemeColours();
    frameColour = hasFlagsB(kZuxDimFrame) ? getColourDim() : mainColour;
    postRefresh();
}

void zuxi_button::setColours(juce::Colour onColour, juce::Colour offColour) {
    secondColour = onColour;
    mainColour = offColour;
    mainColourSet = true;
    postRefresh();
}

KivResultCode zuxi_button::getProperty(FourCC property, zuxPropValue& out) {
    switch (property) {
        case kZuxPropFrameColour: out = frameColour; return KIV_OK;
        case kZuxPropFrameWidth: out = frameWidth; return KIV_OK;
        case kZuxPropRadioGroup: out = getRadioGroupId(); return KIV_OK;
        default: return KIV_ERR_NO_HANDLER;
    }
}

KivResultCode zuxi_button::setProperty(FourCC property, zuxPropValue value) {
    switch (property) {
        case kZuxPropFrameColour:
            frameColour = value.colour;
            frameColourSet = true;
            if (!mainColourSet) mainColour = value.colour;
            break;
        case kZuxPropControlColour:
            mainColour = value.colour;
            mainColourSet = true;
            if (!frameColourSet) frameColour = value.colour;
            break;
        case kZuxPropOnColour: secondColour = value.colour; break;
        case kZuxPropFrameWidth: frameWidth = value.asFloat(); break;
        case kZuxPropRadioGroup: setRadioGroupId(value.asInt()); return KIV_OK;
        default: return KIV_ERR_NO_HANDLER;
    }
    postRefresh();
    return KIV_OK;
}

void zuxi_button::setText(const juce::String& key) {
    textKey = key;
    zuxi_button::onLanguageChanged();
}

void zuxi_button::onLanguageChanged() {
    displayText = textKey.isEmpty() ? textKey : kivLangTranslate(textKey, textStyle.role);
    setTitle(displayText);
    postRefresh();
}

void zuxi_button::applyValue(uint32_t updateBits) {
    // The look follows the node's state, which may have changed though JUCE's has not.
    repaint();
    const zuxWeak self(this);
    if (updateBits & kZuxUpdateValue) setToggleState(isOn(), juce::dontSendNotification);
    if (self != nullptr && (updateBits & kZuxUpdateEnabled)) juce::Button::setEnabled(isEnabled());
}

void zuxi_button::setEnabled(bool enabled) {
    zux::setEnabled(enabled);
    postValueUpdate(kZuxUpdateEnabled);
}

void zuxi_button::setOn(bool on) {
    const bool changed = on != isOn();
    setOnSilently(on);
    setValue(on ? getMaximum() : getMinimum());
    if (changed) postRefresh();
}

void zuxi_button::setPressed(bool pressed) {
    if (pressed == isPressed()) return;
    setPressedSilently(pressed);
    postRefresh();
}

void zuxi_button::setMinimum(float minimum) {
    zux::setMinimum(minimum);
    syncToggle(true);
}

void zuxi_button::setMaximum(float maximum) {
    zux::setMaximum(maximum);
    syncToggle(true);
}

void zuxi_button::setValue(float value) {
    zux::setValue(value);
    syncToggle(true);
}

void zuxi_button::syncToggle(bool alsoSetOn) {
    if (held) return;
    zux::syncToggle(alsoSetOn);
    postValueUpdate(kZuxUpdateValue);
}

void zuxi_button::syncFromToggleState() {
    setOnSilently(getToggleState());
    setValue(isOn() ? getMaximum() : getMinimum());
}

// These three return false when a listener has deleted the button.

bool zuxi_button::beginGesture() {
    gestureOpen = true;
    setPressed(true);
    setInteractionState(kZuxPressed);
    return notifyGestureBegin();
}

bool zuxi_button::endGesture(bool committed) {
    gestureOpen = false;
    setPressed(false);
    setInteractionState(kZuxReleased);
    return committed ? notifyGestureEnd() : notifyGestureCancel();
}

bool zuxi_button::setMomentary(bool down) {
    held = down;
    setPressed(down);
    setInteractionState(down ? kZuxPressed : kZuxReleased);
    setOn(down);
    return notifyValueChanged();
}

// The button follows the pointer itself. JUCE's own release handling flashes the button down once more after a quick
// click, and goes on using it after a listener has deleted it.

void zuxi_button::mouseDown(const juce::MouseEvent&) {
    if (!takesInput() || held) return;
    setState(buttonOver);  // JUCE has set it down already if the press brought the focus here
    held = true;
    if (isMomentary() ? setMomentary(true) : beginGesture()) setState(buttonDown);
}

void zuxi_button::mouseDrag(const juce::MouseEvent& event) {
    if (held && takesInput()) setState(getLocalBounds().toFloat().contains(event.position) ? buttonDown : buttonNormal);
}

void zuxi_button::mouseUp(const juce::MouseEvent& event) {
    if (!held) return;
    const zuxWeak self(this);
    const bool isClick = isDown() && takesInput() && (gestureOpen || isMomentary());
    if (isMomentary() && !setMomentary(false)) return;
    setState(isClick ? buttonOver : buttonNormal);
    if (self != nullptr && isClick) internalClickCallback(event.mods);
    if (self == nullptr || (gestureOpen && !endGesture(false))) return;
    held = false;
    setInteractionState(kZuxIdle);
    if (!isMomentary()) syncToggle(true);
}

bool zuxi_button::keyPressed(const juce::KeyPress& key) { return takesInput() && juce::Button::keyPressed(key); }

void zuxi_button::buttonStateChanged() {
    if (!held || isMomentary()) return;
    if (getState() == buttonNormal && gestureOpen) {
        endGesture(false);
    } else if (getState() == buttonDown && takesInput()) {
        if (!gestureOpen) {
            beginGesture();
        } else if (getInteractionState() == kZuxPressed) {
            setInteractionState(kZuxDragging);
            notifyValueChanged();
        }
    }
}

void zuxi_button::clicked() {
    if (isMomentary()) {
        setInteractionState(kZuxIdle);
        notifyGestureEnd();
        return;
    }
    syncFromToggleState();
    if (gestureOpen) {
        endGesture(true);
    } else {  // the keyboard, a call or the radio group
        setInteractionState(kZuxIdle);
        notifyGestureCancel();
    }
}

zuxi_button::Inks zuxi_button::beginPaint(bool highlighted, bool down) {
    if (!isMomentary()) setPressedSilently(highlighted && down);
    const bool pressed = isPressed();
    const auto pressFill = isMomentary() ? secondColour : getColourDim();
    if (!isEnabled())
        return {pressed, hasFlagsA(kZuxKeepFrameColour) ? frameColour : getColourDisabled(), getColourDisabled(),
                pressFill};
    const auto ink = pressed ? getColourPressed() : isOn() ? secondColour : frameColour;
    return {pressed, ink, ink, pressFill};
}

void zuxi_button::paintText(juce::Graphics& g, juce::Colour colour) const {
    if (displayText.isEmpty()) return;
    g.setColour(colour);
    g.setFont(textStyle.font(*this));
    // Words that would touch the frame are narrowed, as a label's are, before they are cut.
    const auto inside = getLocalBounds().reduced(2, 0);
    if (displayText.length() > 1 && g.getCurrentFont().getStringWidth(displayText) > inside.getWidth())
        g.drawFittedText(displayText, inside, textStyle.justification, 1);
    else
        g.drawText(displayText, getLocalBounds(), textStyle.justification, true);
}

void zuxi_button::paintButton(juce::Graphics& g, bool highlighted, bool down) {
    const Inks inks = beginPaint(highlighted, down);
    auto ink = inks.ink;
    // The two full fills choose the frame's ink by whether they are lit.
    const bool inverted = hasFlagsA(kZuxInverted);
    const bool swapsInk = (getPaintStyle() == kZuxStyleFillOn && inverted) || getPaintStyle() == kZuxStyleFillOff;
    if (swapsInk && !inks.pressed) {
        const bool asUsual = getPaintStyle() == kZuxStyleFillOff && inverted;
        ink = isOn() == asUsual ? secondColour : frameColour;
    }
    const auto fill = inks.pressed ? inks.pressFill : mainColour, background = getAppBackgroundColour();
    zuxPaintButtonFace(g, {.area = getLocalBounds().toFloat(),
                           .flagsA = getFlagsA(),
                           .on = isOn(),
                           .pressed = inks.pressed,
                           .fill = fill,
                           .ink = ink,
                           .background = background,
                           .frameWidth = isFrameVisible() ? int(frameWidth) : 0});
    const bool cutOut = hasFlagsB(kZuxCutOutText) && isOn() && !inks.pressed;
    const auto textInk = cutOut ? background : hasFlagsA(kZuxTab) ? ink : inks.textInk;
    const bool onFill = (getPaintStyle() == kZuxStyleFillOn && (isOn() || inks.pressed)) ||
                        (getPaintStyle() == kZuxStyleFillOff && (inks.pressed || !isOn()));
    paintText(g, onFill ? zuxLegibleInk(textInk, fill, background) : textInk);
}
