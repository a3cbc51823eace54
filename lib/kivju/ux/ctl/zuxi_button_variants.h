// Buttons that look different or step through values. They handle input as zuxi_button does.
#pragma once

#include <vector>

#include "ctl/zuxi_button.h"

// A shape code is a shape and its orientation. Any other shape number draws a plain frame.
inline constexpr uint32_t kZuxShapeRightTriangle = 0, kZuxShapeTriangle = 1, kZuxShapeSlanted = 2, kZuxShapeCircle = 3,
                          kZuxShapeSineCircle = 4, kZuxShapeMask = 0xFF, kZuxShapeMirrored = 0x100,
                          kZuxShapeFlipped = 0x10000;

// A geometric shape without text; the layout record's style is its shape code.
class zuxi_button_shape : public zuxi_button {
public:
    explicit zuxi_button_shape(zuxParent parent, FourCC buttonKind = kZuxShapeButton)
        : zuxi_button(parent, buttonKind) {}

    void createFromLayout(const zuxViewLayoutRec& record) override;

protected:
    virtual void drawShape(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour outline, juce::Colour fill,
                           bool filled);
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

    uint32_t shapeCode = kZuxShapeRightTriangle;
};

// Only a thin frame.
class zuxi_button_shape_label : public zuxi_button_shape {
public:
    explicit zuxi_button_shape_label(zuxParent parent) : zuxi_button_shape(parent, kZuxShapeLabelButton) {}

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
};

// Each click steps to the next of the layout record's value entries.
class zuxi_button_valuearray : public zuxi_button {
public:
    static constexpr size_t kMaxEntries = 42;

    explicit zuxi_button_valuearray(zuxParent parent) : zuxi_button(parent, kZuxValueButton) {}

    void createFromLayout(const zuxViewLayoutRec& record) override;
    void setValue(float value) override;
    void syncToggle(bool alsoSetOn) override;
    void applyValue(uint32_t updateBits) override;
    int getEntryIndex() const { return int(index); }

protected:
    void syncFromToggleState() override;

private:
    void applyEntry();
    void selectFromValue();

    std::vector<zuxValueEntry> entries;
    std::atomic<size_t> index = 0;
};

// Frame and text, no fills.
class zuxi_lumobutton : public zuxi_button {
public:
    explicit zuxi_lumobutton(zuxParent parent) : zuxi_button(parent, kZuxLumoButton) {}

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
};
