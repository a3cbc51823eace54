// A label that shows a number. Dragging up and down changes it, finely with Shift, and Alt-click returns to the
// default. A double-click opens it for typing. Message thread only, except setValue.
#pragma once

#include "ctl/zuxi_label.h"

class zuxi_label_value : public zuxi_label {
public:
    enum Notify {
        kNotifyApp = -1,  // only the parameter that the label is bound to
        kNotifyChange,
        kNotifyCommit,
    };

    explicit zuxi_label_value(zuxParent parent, FourCC labelKind = kZuxValueLabel);

    // The record's param1 is the number of decimals; 0 shows six significant digits.
    void createFromLayout(const zuxViewLayoutRec& record) override;
    void applyValue(uint32_t updateBits) override;
    void setValue(float value) override { setValueNotify(value, kNotifyApp); }
    // Takes the number at the start of the text, 0 if there is none. One below the minimum gives the default.
    void setText(const juce::String& text) override { setValueNotify(valueOfText(text), kNotifyApp); }
    // Clamps the value to the range.
    void setValueNotify(float value, Notify notify);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

protected:
    // The change of value for each pixel.
    struct DragSteps {
        float coarse, fine;
    };
    virtual DragSteps getDragSteps() const;
    virtual juce::String formatValue() const;
    void updateValueText() { zuxi_label::setText(formatValue()); }
    void textWasEdited() override { setValueNotify(valueOfText(getText()), kNotifyCommit); }

private:
    float valueOfText(const juce::String& text) const;
    float takeDraggedValue(const juce::MouseEvent& event);
    bool tellParameter();

    int decimals = 1;
    float lastPointerY = 0;
    bool tellingParameter = false;
};
