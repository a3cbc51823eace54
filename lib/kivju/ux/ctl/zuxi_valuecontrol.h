// What knobs and sliders share: the node holds value, range and default, and a JUCE slider turns drags into changes.
// Message thread only, except setValue.
//
// A drag tells the target: gesture begin, value changed for each step, gesture end. Shift drags finely. Alt-click and
// double-click return to the default; Alt-click sends no gesture begin.
#pragma once

#include "ctl/zuxi.h"
#include "ctl/zuxi_valuemarks.h"

class zuxi_valuecontrol : public zuxi<juce::Slider> {
public:
    void createFromLayout(const zuxViewLayoutRec& record) override;
    void onFlagsChanged() override { postRefresh(); }
    void onValueChanged() override { postRefresh(); }
    void applyValue(uint32_t updateBits) override;
    void setMinimum(float minimum) override;
    void setMaximum(float maximum) override;
    // Ignored while the user holds the control.
    void setValue(float value) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

protected:
    zuxi_valuecontrol(zuxParent parent, FourCC controlKind, SliderStyle sliderStyle);

    // Answers one drag event of a press.
    virtual void dragTo(const juce::MouseEvent& event);
    // Tells the target of a change by the user. False when that deleted the node.
    virtual bool reportChange() { return notifyValueChanged(); }

    // Changes the value as the user would. The node may be gone afterwards.
    void editValue(double value);
    // Pixels that the pointer has moved up (right, if horizontal) since the last call; 0 on the first call of a press.
    float takeMovement(const juce::MouseEvent& event);
    // Makes user input snap to so many steps over the range, until the range is next set.
    void setSnapSteps(int steps);

    bool isHeld() const { return held; }
    zuxArcStyle getArcStyle() const { return {zuxArcMode(getPaintStyle()), hasFlagsA(kZuxInverted)}; }

private:
    void valueChanged() override;
    void runSlider(const std::function<void()>& action);
    void dragFinely(const juce::MouseEvent& event);
    void loadSlider();

    std::atomic<bool> held = false;
    std::optional<float> lastPointer;
    int snapSteps = 0;
    bool insideSlider = false, changedInsideSlider = false;
};
