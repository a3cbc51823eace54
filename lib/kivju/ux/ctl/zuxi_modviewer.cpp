/*
 * Each paint asks the engine for the curve, turns it into a path across the width and strokes it
 * over the background, with the box's own painting on top. The setters only store values and ask
 * for a repaint. The fetch sizes and fills the shared curve, and makeTrace may read it only after
 * paint has found at least two points in it.
 */
#include "ctl/zuxi_modviewer.h"

#include "ctl/zuxi_trace.h"
#include "kiv_log.h"
#include "vorn.h"

namespace {

constexpr int kVerticalMargin = 5;
constexpr int kFewestPoints = 2;
constexpr float kMostPoints = 1 << 20;
constexpr float kLeastAutoScaledPeak = 0.1f;

}  // namespace

void zuxi_modviewer::setSource(const Source& newSource) {
    source = newSource;
    postRefresh();
}

void zuxi_modviewer::onFlagsChanged() {
    if (!frameColourSet) frame.colour = getColourControl();
    postRefresh();
}

KivResultCode zuxi_modviewer::setProperty(FourCC property, zuxPropValue value) {
    // Noted before the switch, because the frame colour itself is stored by the base class through
    // the default branch.
    frameColourSet |= property == kZuxPropFrameColour;
    switch (property) {
        case kZuxPropBackColour: backgroundColour = value.colour; break;
        case kZuxPropGraphColour: traceColour = value.colour; break;
        case kZuxPropGraphWidth: traceWidth = value.asFloat(); break;
        default: return zuxi_box::setProperty(property, value);
    }
    postRefresh();
    return KIV_OK;
}

void zuxi_modviewer::zuxModEd_FillBlockDrawBuf() {
    const float points = float(getWidth()) * source.pointsPerPixel;
    // 200 pixels at 0.5 points each ask for 100 points. The cap comes before the conversion, so
    // the int cannot overflow, and a NaN product gives 0.
    const int wanted = points > 0 ? int(std::min(points, kMostPoints)) : 0;
    curve.resize(size_t(wanted));
    const int instance = getApp().zuxaGetEngineInstance();
    if (instance < 0 || source.block == kFourCCNone || wanted < kFewestPoints) return;

    VornDrawRequest request{.count = wanted, .parameter = source.requestParameter, .samples = curve.data()};
    int32_t selector = source.selector;
    const KivResultCode result = VornSyn_PropGet(instance, getEngineObject(), source.block, source.subIndex,
                                                 kVornPropID_Draw_Object, selector, &request);
    // The count that comes back is clamped to the size asked for, so the curve never outgrows the
    // buffer it lent.
    if (kivLogIfErr("zuxi_modviewer::zuxModEd_FillBlockDrawBuf - dspPropGet kVornPropID_Draw_Object", result) >= 0)
        curve.resize(size_t(std::clamp(request.count, 0, wanted)));
}

juce::Path zuxi_modviewer::makeTrace() const {
    float low = -1, high = 1;
    if (source.autoScale) {
        const auto extremes = std::ranges::minmax(curve);
        // Zero stays within the range: points from 0.2 to 0.5 are drawn on a scale of 0 to 0.5.
        // The least peak keeps a faint curve from filling the height and the range from being
        // empty.
        low = std::min(extremes.min, 0.0f);
        high = std::max(extremes.max, kLeastAutoScaledPeak);
    }
    const float reach = float((getHeight() - 2 * kVerticalMargin) / 2);
    const size_t cycle = curve.size() - 1;  // the last point is the start of the next cycle
    juce::Path trace;
    for (int x = 0; x < getWidth(); ++x) {
        // Of 100 points the cycle is 99, so pixel 99 shows point 0 again. A single point would
        // make this a division by zero.
        const float value = juce::jmap(curve[size_t(x) % cycle], low, high, -1.0f, 1.0f) * source.amplitudeScale;
        const float y = zuxDrawHeight(value, kVerticalMargin + reach, reach);
        x == 0 ? trace.startNewSubPath(0, y) : trace.lineTo(float(x), y);
    }
    return trace;
}

void zuxi_modviewer::paint(juce::Graphics& g) {
    g.fillAll(backgroundColour);
    zuxModEd_FillBlockDrawBuf();
    if (curve.size() >= kFewestPoints) {
        g.setColour(traceColour.value_or(getColourControl()));
        g.strokePath(makeTrace(), juce::PathStrokeType(traceWidth, juce::PathStrokeType::curved));
    }
    zuxi_box::paint(g);
}

void zuxi_modviewer::mouseUp(const juce::MouseEvent&) {
    kivLogPrint4CC("zuxi_modviewer - mouseUp", getId());
    if (!acceptsInput()) return;
    setInteractionState(kZuxReleased);
    if (notifyGestureEnd()) setInteractionState(kZuxIdle);
}
