/*
 * Draws either the running output or one pass of an oscillator's wave through a single child
 * widget, which takes a complete record for each frame. An audio hook fills a ring and a timer
 * repaints from it; a wave is instead fetched anew on every second tick. The two threads share the
 * ring and the atomics running, held and quietSamples. Settings that outlast a frame live in
 * drawing, and each frame starts as a copy of it.
 */
#include "scope/uxc_scopeobject.h"

#include "params/oscillators.h"
#include "vorn.h"

namespace {

constexpr int kFrameMs = 65;
// Below this a sample moves the trace by less than a fiftieth of a pixel, at the highest gain.
constexpr float kSilence = 1e-4f;
constexpr int kWrapWidth = 28;      // on either side of the cycle, where its neighbours show
constexpr float kCornerInset = 17;  // of the outline's control points; it makes the four curves nearly a circle

struct WaveColours {
    KivThemeColourId wrap, highlight, unselected;
};
constexpr WaveColours kWaveEditColours{ZUCLR_ScopeColor_Wav1L, ZUCLR_ScopeColor_Wav1H, ZUCLR_ScopeColor_Wav1D};
constexpr WaveColours kXYEditColours{ZUCLR_ScopeColor_Wav2L, ZUCLR_ScopeColor_Wav2H, ZUCLR_ScopeColor_Wav2D};

// The corners run anticlockwise from the top middle. At 200 by 200 and scale 1 the control points
// are (17, 17), (17, 183), (183, 183) and (183, 17).
std::array<zuxDrawCorner, 4> lensOutline(float w, float h, zuxUIScale scale) {
    const float dx = kCornerInset * scale.x, dy = kCornerInset * scale.y;
    return {{{true, w / 2, 0, dx, dy},
             {true, 0, h / 2, dx, h - dy},
             {true, w / 2, h, w - dx, h - dy},
             {true, w, h / 2, w - dx, dy}}};
}

}  // namespace

void uxc_scopeobject::createWithBounds(zuxRect rect) {
    zux_view::createWithBounds(rect);
    trace = &addAt<zuxi_drawvect>(rect.atOrigin());
    trace->setId(kTraceId);
    trace->setProperty(kZuxPropFrameWidth, 0.0);

    drawing.wrapTraces = true;
    drawing.levelLineMode = kDrawLineWindow;
    drawing.amplitudeRange = 1.8f;
    drawing.gridSpan = 1.2f;
    drawing.outlineOn = true;
    activate();
    relayout();
    onFlagsChanged();

    // The hook comes after the trace, since disconnect takes a non-null trace as the sign that
    // there is a hook to remove.
    getApp().zuxaAddRenderHook(onAudioBlock, this);
    setRunning(true);
}

void uxc_scopeobject::destroyNode() {
    disconnect();
    zux_view::destroyNode();
}

// Both destroyNode and the destructor come here. Clearing the pointer as it is tested lets the
// second call skip the removal.
void uxc_scopeobject::disconnect() {
    setRunning(false);
    if (std::exchange(trace, nullptr)) getApp().zuxaRemoveRenderHook(onAudioBlock, this);
}

void uxc_scopeobject::onAudioBlock(const KIVAX_AUDIO_BLOCK& block, void* scope, kivMediaEventList*) {
    auto& self = *static_cast<uxc_scopeobject*>(scope);
    // While held, nothing is written, so the ring keeps the frozen stretch and can still be
    // redrawn at another zoom.
    if (!self.running || self.held || block.numOutputs <= 0 || !block.outputs[0]) return;
    const std::span samples(block.outputs[0], size_t(std::max(block.frames, 0)));
    self.ring.write(samples.data(), block.frames);
    const bool heard = std::ranges::any_of(samples, [](float x) { return std::abs(x) > kSilence; });
    // One loud sample resets the count for its whole block. The cap stops the sum from growing
    // without end: with blocks of 512, the 32nd silent one would make 16384 and gives 16383.
    const int quiet =
        heard ? 0 : std::min(self.quietSamples.load(std::memory_order_relaxed) + block.frames, kRingLength);
    self.quietSamples.store(quiet, std::memory_order_relaxed);
}

void uxc_scopeobject::setRunning(bool run) {
    running = run;
    updateTimer();
}

void uxc_scopeobject::updateTimer() {
    if (!running || getPeer() == nullptr)
        stopTimer();
    else if (!isTimerRunning())
        startTimer(kFrameMs);
}

void uxc_scopeobject::timerCallback() {
    if (mode == kScopeOutput) {
        if (held) return;
        // The widget reads the ring at each frame. A ring that holds only silence would draw the same flat line again.
        const bool quiet = quietSamples.load(std::memory_order_relaxed) >= kRingLength;
        if (quiet && paintedQuiet) return;
        // Asked only now: on X, whether the window is minimised is a round trip to the server.
        if (!isShowing() || !trace) return;
        trace->repaintRingTrace();
        // Noted only after a repaint, so the first silent frame is still drawn, even if the window
        // was hidden when the silence came.
        paintedQuiet = quiet;
    } else if (oddTick = !oddTick; !oddTick && isShowing()) {
        // Every second tick, thus about 130 ms apart.
        refresh();
    }
}

void uxc_scopeobject::refresh() {
    fetchByMode();
    postRefresh();
}

void uxc_scopeobject::setOscillatorMode(int newMode) {
    mode = newMode;
    refresh();
}

void uxc_scopeobject::setEditState(int newEditMode, int newSegment) {
    editMode = newEditMode;
    segment = newSegment;
    refresh();
}

void uxc_scopeobject::setTrigger(int triggerMode, bool freeze, float xStep, float gain) {
    drawing.triggerMode = triggerMode;
    drawing.xStep = xStep;
    drawing.gain = gain;
    held = freeze;
    if (mode == kScopeOutput) refresh();
}

void uxc_scopeobject::onFlagsChanged() {
    if (!trace) return;
    drawing.mainColour = kivThemeGetScopeColor_Trace();
    trace->setProperty(kZuxPropGraphColour, getColourControl());
    refresh();
}

void uxc_scopeobject::relayout() {
    drawing.window = {kWrapWidth, 0, std::max(getWidth() - 2 * kWrapWidth, 1), getHeight()};
    drawing.outline = lensOutline(float(getWidth()), float(getHeight()), getUIScale());
    // A window of 144 pixels has 145 points, one at each edge. The minimum width of 1 keeps at
    // least two.
    const auto pointCount = size_t(drawing.window.w + 1);
    waveSamples.resize(pointCount);
    segmentBits.resize(pointCount);
    highlightFlags.resize(pointCount);
    fetchByMode();  // at once: the widget points into those buffers
}

void uxc_scopeobject::fetchByMode() {
    if (trace) mode == kScopeOutput ? refreshAudioTrace() : fetchOscillatorWave();
}

void uxc_scopeobject::refreshAudioTrace() {
    zuxDrawVectRec frame = drawing;
    frame.traceKind = kDrawTraceRing;
    frame.ring = &ring;
    trace->setRecord(frame);
}

void uxc_scopeobject::fetchOscillatorWave() {
    zuxDrawVectRec frame = drawing;
    std::ranges::fill(segmentBits, 0);  // not every oscillator has segments to report
    VornDrawRequest request{
        .count = int32_t(waveSamples.size()), .samples = waveSamples.data(), .waveMasks = segmentBits.data()};
    // After a failure the frame still goes to the widget, without these samples, so that it
    // replaces the record of the previous wave.
    if (ScopeOscillator(*this, mode).draw(oscmodes::kDrawPass, request) >= 0) {
        frame.samples = waveSamples.data();
        frame.sampleCount = request.count;
        frame.gridDivisions = request.divisions;
    }

    const WaveColours& colours = scopeEditsXY(editMode) ? kXYEditColours : kWaveEditColours;
    frame.wrapColour = kivThemeGetColor(colours.wrap);
    frame.highlightColour = kivThemeGetColor(colours.highlight);
    // The check also guards the shift, which would be by -1 for segment 0. Bit n - 1 stands for
    // segment n: a mask of 5 flags segments 1 and 3, but not 2.
    if (scopeHasSegment(shapetresk::kMaxWaves, segment)) {
        std::ranges::transform(segmentBits, highlightFlags.begin(),
                               [this](int32_t bits) { return (bits >> (segment - 1)) & 1; });
        frame.highlightFlags = highlightFlags.data();
        frame.mainColour = kivThemeGetColor(colours.unselected);
    }
    trace->setRecord(frame);
}
