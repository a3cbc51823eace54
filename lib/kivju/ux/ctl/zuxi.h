// What the widgets share: the pairing with a JUCE component, and fonts. Message thread only.
#pragma once

#include "zux.h"

// A widget: `class zuxi_knob : public zuxi<juce::Slider>`, constructed as `zuxi(parent, kZuxKnob)`.
template <class JuceBase = juce::Component, class Node = zux>
class zuxi : public zux_paired<JuceBase, Node> {
public:
    using zux_paired<JuceBase, Node>::zux_paired;
};

// The font of a role, `height` in screen pixels.
juce::Font zuxFont(int role, float height);

// The colour for text on `fill`: `ink`, unless it is too close to the fill in brightness to be read (a theme's
// Control and ControlOn may be), then `alternative`, normally the background, which every theme sets apart.
juce::Colour zuxLegibleInk(juce::Colour ink, juce::Colour fill, juce::Colour alternative);

// Always centred vertically.
juce::Justification zuxJustificationOfFlags(uint32_t flagsB);
juce::Justification zuxJustificationOfAlignment(int alignment);

struct zuxTextStyle {
    int role = kZuxFontText;
    float height = 0;
    float adjust = 0;
    juce::Justification justification = juce::Justification::centred;

    // (height + adjust) times the node's vertical UI scale.
    juce::Font font(const zux& node) const;
    // The same, with the size increment of the selected language, as labels and text fields use it.
    juce::Font languageFont(const zux& node) const;
};

// A widget that shows text. It answers the node's font calls and takes role and adjustment from its layout record.
template <class JuceBase = juce::Component, class Node = zux>
class zuxi_text : public zuxi<JuceBase, Node> {
public:
    using zuxi<JuceBase, Node>::zuxi;

    void createFromLayout(const zuxViewLayoutRec& record) override {
        textStyle.role = record.fontRole;
        textStyle.adjust = record.fontAdjust;
        Node::createFromLayout(record);
    }

    int getJustification() const override { return textStyle.justification.getFlags(); }
    float getFontHeight() const override { return textStyle.height; }
    float getFontAdjust() const override { return textStyle.adjust; }
    int getFontRole() const override { return textStyle.role; }
    void setAlignment(int alignment) override {
        restyle(textStyle.justification, zuxJustificationOfAlignment(alignment));
    }
    void setFontHeight(float height) override { restyle(textStyle.height, height); }
    void setFontAdjust(float adjust) override { restyle(textStyle.adjust, adjust); }
    void setFontRole(int role) override { restyle(textStyle.role, role); }

protected:
    // Called after each of the four setters.
    virtual void onTextStyleChanged() {}

    zuxTextStyle textStyle{kZuxFontText, this->getDefaultFontHeight(), this->getDefaultFontAdjust()};

private:
    template <class Field>
    void restyle(Field& field, Field value) {
        field = value;
        onTextStyleChanged();
    }
};
