/*
 * Shows two wave fields of one segment as a crosshair on a round pad and lets the user move either
 * line. setup picks the fields for the edit mode and reads them from the patch; each axis then
 * keeps its range and its proportion of it, from which the crosshair is painted. Tracking goes the
 * other way: the pointer becomes a proportion, then a value, and is written to the patch for each
 * grabbed axis.
 */
#include "scope/uxc_scopetreskedit.h"

#include "ctl/zuxi.h"
#include "ctl/zuxi_buttonface.h"
#include "kiv_log.h"
#include "kiv_theme.h"
#include "params/oscillators.h"
#include "vorn_props.h"

namespace {

constexpr float kRimInset = 2, kRimWidth = 3;
constexpr float kGrabDistance = 9;
constexpr float kHandleSize = 28, kHandleFontHeight = 20;
constexpr std::string_view kHandleGlyph = "\uF055";

// False after a failure, which it logs.
bool succeeded(KivResultCode result, const char* step, const char* axisName) {
    if (result < 0) kivLogErr(juce::String("uxc_scopetreskedit::") + step + " - " + axisName + " param", result);
    return result >= 0;
}

}  // namespace

void uxc_scopetreskedit::createWithBounds(zuxRect rect) {
    zux_view::createWithBounds(rect);
    activate();
}

void uxc_scopetreskedit::setMargins(float x, float y) {
    margins = {x, y};
    repaint();
}

void uxc_scopetreskedit::setup(int editMode, int newOscillator, int newSegment, int newKind) {
    oscillator = newOscillator;
    segment = newSegment;
    kind = newKind;
    const bool pitchVolume = editMode == kScopeEditPitchVolume;
    // Any mode but pitch and volume selects the other pair, also while the pad is hidden.
    xAxis.field = pitchVolume ? shapetresk::kWaveSemi : shapetresk::kWavePhase;
    yAxis.field = pitchVolume ? shapetresk::kWaveLevel : shapetresk::kWaveDc;
    getXYfromPatch();
    postRefresh();
}

void uxc_scopetreskedit::getXYfromPatch() {
    if (!scopeHasSegment(kind, segment)) {
        // With no segment to edit, a drag in progress ends here, so nothing more is written.
        xAxis.grabbed = yAxis.grabbed = false;
        return;
    }
    // This default stands if the read fails, so the x axis then stays enabled.
    float type = oscmodes::kShape;
    ScopeOscillator(*this, oscillator).getField(segment, shapetresk::kWaveType, type);
    xAxis.enabled = int(type) == oscmodes::kShape;  // the audio input has neither pitch nor phase
    readAxis(xAxis);
    readAxis(yAxis);
}

void uxc_scopetreskedit::readAxis(Axis& axis) const {
    if (!axis.enabled) {
        axis.proportion = 0.5f;
        axis.grabbed = false;
        return;
    }
    const ScopeOscillator block(*this, oscillator);
    // Without new limits the axis keeps its previous range.
    if (VornParmInfo info;
        succeeded(block.getFieldInfo(segment, axis.field, info), "getXYfromPatch - kVornPropID_ParmInfo", axis.name)) {
        axis.minimum = info.min;
        axis.maximum = info.max;
    }
    float value = 0;
    succeeded(block.getField(segment, axis.field, value), "getXYfromPatch - param value", axis.name);
    const float span = axis.maximum - axis.minimum;
    // A value of 12 in a range from -24 to 24 gives 36 / 48 = 0.75. An empty range gives 0 instead
    // of a division by zero.
    axis.proportion = span > 0 ? (value - axis.minimum) / span : 0;
}

void uxc_scopetreskedit::writeAxis(Axis& axis, float proportion) const {
    if (!axis.grabbed) return;
    // A pointer outside the pad holds the value at its limit.
    axis.proportion = std::clamp(proportion, 0.0f, 1.0f);
    const float value = axis.maximum > axis.minimum ? std::lerp(axis.minimum, axis.maximum, axis.proportion) : 0;
    succeeded(ScopeOscillator(*this, oscillator).setField(segment, axis.field, value),
              "updateXYfromTracking - param value set", axis.name);
}

juce::Rectangle<float> uxc_scopetreskedit::getPadRect() const {
    return getLocalBounds().toFloat().reduced(margins.x * getUIScale().x, margins.y * getUIScale().y);
}

juce::Point<float> uxc_scopetreskedit::getCrosshair() const {
    // Proportions grow upwards, but y grows downwards.
    return getPadRect().getRelativePoint(xAxis.proportion, 1 - yAxis.proportion);
}

void uxc_scopetreskedit::resized() {
    hitPath.clear();
    // This path decides hits, clips the crosshair and carries the rim, so it must follow the size.
    hitPath.addEllipse(getLocalBounds().toFloat().reduced(kRimInset * getUIScale().x));
}

void uxc_scopetreskedit::mouseDown(const juce::MouseEvent& event) {
    const bool editable = scopeHasSegment(kind, segment) && hitPath.contains(event.position);
    const auto offset = event.position - getCrosshair();
    const float reach = kGrabDistance * std::max(getUIScale().x, 1.0f);  // as far as the handle's rim
    // x is grabbed near the vertical line, y near the horizontal one, and both near the crossing.
    // An offset of (4, 50) at scale 1 grabs x alone.
    xAxis.grabbed = editable && xAxis.enabled && std::abs(offset.x) < reach;
    yAxis.grabbed = editable && std::abs(offset.y) < reach;
    updateXYfromTracking(event.position);
}

void uxc_scopetreskedit::mouseUp(const juce::MouseEvent& event) {
    // Before the release, because writeAxis ignores an axis that is not grabbed.
    updateXYfromTracking(event.position);
    xAxis.grabbed = yAxis.grabbed = false;
}

void uxc_scopetreskedit::updateXYfromTracking(juce::Point<float> point) {
    const auto pad = getPadRect();
    // Margins that use up the bounds leave an empty pad, which would mean dividing by zero below.
    if (pad.isEmpty() || !(xAxis.grabbed || yAxis.grabbed)) return;
    writeAxis(xAxis, (point.x - pad.getX()) / pad.getWidth());
    writeAxis(yAxis, (pad.getBottom() - point.y) / pad.getHeight());
    repaint();
}

void uxc_scopetreskedit::paint(juce::Graphics& g) {
    const float scale = getUIScale().x, line = std::max(std::round(scale), 1.0f);
    const auto crosshair = getCrosshair();
    {
        // The clip ends with this block, so the rim and the handle are drawn whole, over the
        // lines.
        const juce::Graphics::ScopedSaveState clipped(g);
        g.reduceClipRegion(hitPath);
        g.setColour(kivThemeGetDrawColor_E());
        if (xAxis.enabled) g.fillRect(std::round(crosshair.x - line / 2), 0.0f, line, float(getHeight()));
        g.setColour(kivThemeGetDrawColor_D());
        g.fillRect(0.0f, std::round(crosshair.y - line / 2), float(getWidth()), line);
    }
    zuxStroke(g, hitPath, getColourControl(kColourSetA), kRimWidth * scale);

    g.setColour(getColourDim(kColourSetB));
    g.setFont(zuxFont(kZuxFontIcons, kHandleFontHeight * scale));
    g.drawText(zuxUtf8(kHandleGlyph), juce::Rectangle(kHandleSize * scale, kHandleSize * scale).withCentre(crosshair),
               juce::Justification::centred);
}
