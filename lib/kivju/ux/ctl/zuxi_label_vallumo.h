// The value label of the four-way blocks: it knows their scales, and can take range and text from the engine parameter
// that it is bound to. A double-click returns to the default. Message thread only, except setValue.
#pragma once

#include "ctl/zuxi_label_value.h"

class zuxi_label_vallumo : public zuxi_label_value {
public:
    // Scale kinds and text formats. Those without a name of their own keep the parameter's range and text.
    enum Scale {
        kScaleOfParameter,
        kScaleCents,
        kScaleFineA,
        kScaleFineB,
        kScaleSeconds,
        kScaleBipolar,
        kScaleUnipolar
    };

    explicit zuxi_label_vallumo(zuxParent parent);

    void createFromLayout(const zuxViewLayoutRec& record) override;
    void createWithBounds(zuxRect rect) override;

    void setScaleKind(int scale);
    void setTextFormat(int scale);
    // Reads range, default and value from the engine.
    void fetchParamRange();

    void mouseDoubleClick(const juce::MouseEvent& event) override;

private:
    DragSteps getDragSteps() const override;
    juce::String formatValue() const override;
    void applyScaleKind();

    int scaleKind = kScaleOfParameter, textFormat = kScaleOfParameter;
    DragSteps parameterSteps{0.05f, 0.001f};
};
