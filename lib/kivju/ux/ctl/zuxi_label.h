// One line of text. It is set as a language key and shown translated. Message thread only, except setText.
#pragma once

#include "ctl/zuxi.h"
#include "ctl/zuxi_frame.h"

class zuxi_label : public zuxi_text<juce::Label> {
public:
    explicit zuxi_label(zuxParent parent, FourCC labelKind = kZuxLabel);

    void createFromLayout(const zuxViewLayoutRec& record) override;
    void createWithBounds(zuxRect rect) override;
    KivResultCode getProperty(FourCC property, zuxPropValue& out) override { return frame.getProperty(property, out); }
    // Background colour, control colour (the text's; it then outlasts a change of theme), frame colour and width.
    KivResultCode setProperty(FourCC property, zuxPropValue value) override;
    void onFlagsChanged() override;
    void onLanguageChanged() override;
    void applyValue(uint32_t updateBits) override;

    // The translation that is on show.
    juce::String getText() const override { return Label::getText(); }
    void setText(const juce::String& key) override;
    void setTextSilently(const juce::String& key) override { zuxi_label::setText(key); }
    void setAlignment(int alignment) override;
    // Highlights text and frame.
    void setPressed(bool pressed) override;

    void resized() override;

protected:
    void onTextStyleChanged() override { onFlagsChanged(); }
    void textWasEdited() override { setText(getText()); }
    void editorShown(juce::TextEditor* editor) override;
    void applyColours();
    void applyFont();

private:
    void showText();

    juce::SpinLock keyLock;
    juce::String textKey;
    juce::Colour textColour = getColourControl(), backgroundColour;
    bool textColourFixed = false;
    zuxFrame frame{textColour, 0};
};
