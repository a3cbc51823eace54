/*
 * Gives a value label fixed scales for range, drag steps and text, with the bound engine parameter
 * as the fallback. The scale kind selects range and steps, while the text format is chosen
 * separately. On creation from a layout the parameter's range is fetched first and the scale
 * applied after it, so a scale with a range of its own wins.
 */
#include "ctl/zuxi_label_vallumo.h"

#include "vorn.h"

namespace {

using enum zuxi_label_vallumo::Scale;

struct ScaleRange {
    int scale;
    float minimum, maximum, defaultValue;
};
// Kinds without a row here leave the range and the default as they are.
constexpr ScaleRange kScaleRanges[] = {
    {kScaleCents, -4800, 4800, 0},
    {kScaleSeconds, 0, 10, 0.01f},
    {kScaleBipolar, -1, 1, 0.9f},
    {kScaleUnipolar, 0, 1, 0.9f},
};

// Short times move in smaller steps.
float secondsPerPixel(float seconds) {
    // The limits must descend, for the first one exceeded decides: 0.3 s moves by 0.01 for each
    // pixel, and exactly 0.25 s by 0.005.
    constexpr std::pair<float, float> kStepAbove[] = {
        {1, 0.1f}, {0.5f, 0.02f}, {0.25f, 0.01f}, {0.1f, 0.005f}, {0.05f, 0.001f}};
    for (const auto& [limit, step] : kStepAbove)
        if (seconds > limit) return step;
    return 0.0005f;
}

juce::String secondsText(float seconds) {
    if (seconds >= 1) return juce::String::formatted("%0.3f S", seconds);
    // Shorter times get more decimals: 0.25 s reads 250.0mS, 0.05 s reads 50.00mS and 0.005 s
    // reads 5.000mS.
    return juce::String::formatted("%0.*fmS", seconds < 0.01f ? 3 : seconds < 0.1f ? 2 : 1, seconds * 1000);
}

// Returns false when the engine reports an error. A text buffer, if given, holds kVornTextSize
// characters; without one only the value is read.
bool readParam(const zux& node, float& value, char* text = nullptr) {
    return VornSyn_ParamGet(node.getApp().zuxaGetEngineInstance(), node.getEngineObject(), node.getEngineBlockId(),
                            VornPath(node.getEngineParamId()), node.getAssignIndex(), value, text) >= 0;
}

}  // namespace

zuxi_label_vallumo::zuxi_label_vallumo(zuxParent parent) : zuxi_label_value(parent, kZuxLumoValueLabel) {
    // Turns off the typing that the base class opens on a double-click, which here returns to the
    // default.
    setEditable(false, false);
}

void zuxi_label_vallumo::createFromLayout(const zuxViewLayoutRec& record) {
    // Passes over zuxi_label_value's version, so the record's param1 is not read as decimals; text
    // and steps do not use them here.
    zuxi_label::createFromLayout(record);
    if (isAssigned()) fetchParamRange();
    applyScaleKind();
}

void zuxi_label_vallumo::createWithBounds(zuxRect rect) {
    zuxi_label::createWithBounds(rect);
    applyScaleKind();
}

void zuxi_label_vallumo::setScaleKind(int scale) {
    scaleKind = scale;
    applyScaleKind();
}

void zuxi_label_vallumo::setTextFormat(int scale) {
    textFormat = scale;
    applyScaleKind();
}

void zuxi_label_vallumo::applyScaleKind() {
    const auto* range = std::ranges::find(kScaleRanges, scaleKind, &ScaleRange::scale);
    if (range != std::end(kScaleRanges)) {
        setRange(range->minimum, range->maximum);
        setDefaultValue(range->defaultValue);
    }
    // Runs for every kind, since setTextFormat relies on it to show the new format.
    updateValueText();
}

void zuxi_label_vallumo::fetchParamRange() {
    VornParmInfo info;
    int32_t index = getAssignIndex();
    if (VornSyn_PropGet(getApp().zuxaGetEngineInstance(), getEngineObject(), getEngineBlockId(),
                        VornPath(getEngineParamId()), kVornPropID_ParmInfo, index, &info) >= 0) {
        setRange(info.min, info.max);
        setDefaultValue(info.def);
        // A range of 0 to 127 gives 1.27 for each pixel, and an empty range 0.1, so that dragging
        // still moves. The fine step keeps its initial value.
        parameterSteps.coarse = info.max != info.min ? std::abs(info.max - info.min) * 0.01f : 0.1f;
    }
    // The value is read even if the range could not be.
    if (float value = 0; readParam(*this, value)) setValueSilently(value);
    updateValueText();
}

zuxi_label_value::DragSteps zuxi_label_vallumo::getDragSteps() const {
    const auto steps = [](float coarse) { return DragSteps{coarse, coarse / 10}; };
    switch (scaleKind) {
        case kScaleCents: return steps(2.5f);
        // Taken from the current value, so the step changes in the course of a drag.
        case kScaleSeconds: return steps(secondsPerPixel(getValue()));
        case kScaleUnipolar: return steps(0.0025f);
        case kScaleFineA:
        case kScaleFineB:
        case kScaleBipolar: return steps(0.005f);
        default: return parameterSteps;
    }
}

juce::String zuxi_label_vallumo::formatValue() const {
    switch (textFormat) {
        case kScaleCents: return juce::String::formatted("%0.1f", getValue());
        case kScaleSeconds: return secondsText(getValue());
        case kScaleBipolar: return juce::String::formatted("%0.1f%%", getValue() * 100);
        // Cuts off instead of rounding: 0.999 shows 99.
        case kScaleUnipolar: return juce::String(int(getValue() * 100));
        default:
            char text[kVornTextSize]{};
            float value = 0;
            // The text describes the value the engine holds at this moment, not getValue(), so the
            // engine has to be told of a change before the text is renewed. A failed read shows
            // nothing.
            return readParam(*this, value, text) ? zuxUtf8(text) : juce::String();
    }
}

void zuxi_label_vallumo::mouseDoubleClick(const juce::MouseEvent&) {
    if (acceptsInput()) setValueNotify(getDefaultValue(), kNotifyCommit);
}
