/*
 * Shows the level of the audio input or output as a fader with meters beside it. The block id
 * given at construction picks the side, and every later choice of position, parameter and bridge
 * call follows from it. Fader moves go straight to the audio bridge; fast ticks bring the peaks
 * back, and now and then the level too. The layout stores the fader and meter rectangles that the
 * painted frame is drawn from. Without a bridge the controls simply keep their values.
 */
#include "levels/zuxveditor_blk_iolevels.h"

#include "axio.h"
#include "ctl/zuxi_meter.h"
#include "ctl/zuxi_slider.h"
#include "kiv_theme.h"
#include "zux_levels.h"
#include "zuxvedit_factory.h"

namespace {

// So one fast tick takes about 81 ms.
constexpr int kTicksPerRefresh = 21;  // 1.7 s

}  // namespace

zuxveditor_blk_iolevels::zuxveditor_blk_iolevels(const vedBlockSetup& setup)
    : zuxveditor_blk(setup), isOutput(setup.block == kVedId_AudioOut) {
    flags = kNoBypass | kNoFocus;
    title = isOutput ? "AUDIO OUTPUT" : "AUDIO INPUT";
}

void zuxveditor_blk_iolevels::createWithBounds(zuxRect rect) {
    zuxveditor_blk::createWithBounds(rect);
    getApp().zuxaAddTickFast(*this);
}

void zuxveditor_blk_iolevels::destroyNode() {
    // Ticks stop before the base class takes the node down, so none can arrive in between.
    getApp().zuxaRemoveTicks(*this);
    zuxveditor_blk::destroyNode();
}

// The strip is about as tall as it is wide. The meters stand on the side that faces the middle of the window.
void zuxveditor_blk_iolevels::ve_buildLayout() {
    const zuxRect row = ve_RowG3(0);
    // A row 150 wide gives a height of 120 and thirds of 40. The output then has its meters at 36
    // and its fader at 74 from the row's left, the input its fader at 34 and its meters at 76.
    const int height = row.w - 30, third = height / 3;
    fader = {row.x + (isOutput ? 2 : 1) * third - 6, row.y + 5, kLevelFaderWidth, height};
    meters = {row.x + (isOutput ? 1 : 2) * third - 4, fader.y + kLevelMeterMargin, 2 * kLevelMeterWidth,
              height - 2 * kLevelMeterMargin};

    for (zuxRect meter{meters.x, meters.y, kLevelMeterWidth, meters.h}; const FourCC id : kMeterIds) {
        addFromLayout<zuxi_meter>(zuxRec(kZuxMeter, id, meter).range(kAxioSilenceDb, kLevelMeterTopDb, kAxioSilenceDb));
        meter.x += meter.w;
    }
    addFromLayout<zuxi_qvlnslider>(zuxRec(kZuxSlider, kFaderId, fader)
                                       .range(kAxioSilenceDb, kLevelFaderTopDb, isOutput ? 0 : kAxioSilenceDb)
                                       .patchParam(isOutput ? kPatchKeyOutputLevel : kPatchKeyInputLevel),
                                   isOutput ? zuxi_qvlnslider::kThumbRight : zuxi_qvlnslider::kThumbLeft);
    // Replaces the value from the layout with the bridge's current level, if there is a bridge.
    refreshLevelFromBridge();
}

void zuxveditor_blk_iolevels::refreshLevelFromBridge() {
    if (const axio* bridge = getApp().zuxaGetAxio())
        setChildValue(kFaderId, isOutput ? bridge->getOutputLevelPan() : bridge->getInputLevelPan());
}

bool zuxveditor_blk_iolevels::ve_OnControlValueChanged(zux& child) {
    if (child.getId() != kFaderId) return false;
    if (axio* bridge = getApp().zuxaGetAxio()) {
        float pan = 0;
        // The setters take level and pan together, so the current pan is read first and handed
        // back; otherwise moving the fader would centre or shift it.
        isOutput ? bridge->getOutputLevelPan(&pan) : bridge->getInputLevelPan(&pan);
        isOutput ? bridge->setOutputLevelPan(child.getValue(), pan) : bridge->setInputLevelPan(child.getValue(), pan);
    }
    return true;
}

void zuxveditor_blk_iolevels::onFastTick() {
    axio* bridge = getApp().zuxaGetAxio();
    if (!bridge) return;
    for (int channel = 0; channel < std::ssize(kMeterIds); ++channel) {
        const float peak = isOutput ? bridge->getOutputMeterDb(channel) : bridge->getInputMeterDb(channel);
        // Unchanged peaks are skipped, which spares the meters needless updates.
        if (peak != getChildValue(kMeterIds[channel])) setChildValue(kMeterIds[channel], peak);
    }
    // Runs from 0 to 20 and back to 0, so the fader picks up a level set elsewhere on every 21st
    // tick.
    ticks = (ticks + 1) % kTicksPerRefresh;
    if (ticks == 0) refreshLevelFromBridge();
}

void zuxveditor_blk_iolevels::paint(juce::Graphics& g) {
    // Drawn first, so that whatever the base class paints lies on top.
    paintLevelFrame(g);
    zuxveditor_blk::paint(g);
}

// A line as tall as the fader, which opens into a box around the meters.
void zuxveditor_blk_iolevels::paintLevelFrame(juce::Graphics& g) const {
    constexpr int kGap = 5;
    // The inner edge faces the fader, the outer one lies 5 beyond the meters. Output meters from
    // 36 to 56 give an inner edge of 56 and an outer one of 31.
    const int inner = isOutput ? meters.right() : meters.x, outer = isOutput ? meters.x - kGap : meters.right() + kGap;
    const juce::Point<int> corners[] = {{inner, meters.y},
                                        {outer, meters.y},
                                        {outer, meters.bottom()},
                                        {inner, meters.bottom()},
                                        {inner, fader.bottom()}};
    juce::Path frame;
    frame.startNewSubPath(float(inner), float(fader.y));
    for (const auto corner : corners) frame.lineTo(corner.toFloat());
    // If the path cannot be scaled to the screen, no frame is drawn.
    if (!ve_ScalePathToUI(frame)) return;
    g.setColour(kivThemeGetDrawColor_B());
    g.strokePath(frame, {3, juce::PathStrokeType::curved, juce::PathStrokeType::butt});
}
