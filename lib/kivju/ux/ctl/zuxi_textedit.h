// A one-line text field. It tells nobody of changes: its owner reads getText when it needs the entry.
// Message thread only.
#pragma once

#include "ctl/zuxi.h"
#include "ctl/zuxi_frame.h"

class zuxi_textedit : public zuxi_text<juce::TextEditor> {
public:
    explicit zuxi_textedit(zuxParent parent);

    void createFromLayout(const zuxViewLayoutRec& record) override;
    void createWithBounds(zuxRect rect) override;
    void applyBounds() override;
    KivResultCode getProperty(FourCC property, zuxPropValue& out) override { return frame.getProperty(property, out); }
    KivResultCode setProperty(FourCC property, zuxPropValue value) override;
    void onFlagsChanged() override;
    void onLanguageChanged() override { applyFont(); }

    // Never translated.
    juce::String getText() const override { return TextEditor::getText(); }
    void setText(const juce::String& text) override { TextEditor::setText(text, false); }
    void setTextSilently(const juce::String& text) override { setText(text); }
    // Highlights the frame.
    void setPressed(bool pressed) override;

    void focusGained(FocusChangeType cause) override;

private:
    void onTextStyleChanged() override { applyFont(); }
    void applyColours();
    void applyFont();

    zuxFrame frame{getColourControl(), 0};
};
