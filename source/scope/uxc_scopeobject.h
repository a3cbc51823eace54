// The oscilloscope in the middle of the scope ring. It shows the running output, or one pass of an oscillator's waves
// with the selected segment picked out. Message thread only; the audio thread fills its ring.
#pragma once

#include "ctl/zuxi_drawvect.h"
#include "scope/scope_oscillator.h"
#include "zux_frametimer.h"
#include "zux_view.h"

class uxc_scopeobject : public zux_view, public zuxFrameTimer {
public:
    static constexpr FourCC kTraceId = "Uso0"_cc;

    explicit uxc_scopeobject(zuxParent parent) : zux_view(parent), zuxFrameTimer(this) {}
    ~uxc_scopeobject() override { disconnect(); }

    // It runs from its creation. Its timer also rests while it is in no window.
    void setRunning(bool run);
    void refresh();
    void setOscillatorMode(int newMode);
    void setEditState(int newEditMode, int newSegment);
    void setTrigger(int triggerMode, bool freeze, float xStep, float gain);

    void createWithBounds(zuxRect rect) override;
    void destroyNode() override;
    void onFlagsChanged() override;
    void resized() override { relayout(); }
    void parentHierarchyChanged() override { updateTimer(); }
    void timerCallback() override;

private:
    static constexpr int kRingLength = 16383;

    static void onAudioBlock(const KIVAX_AUDIO_BLOCK& block, void* scope, kivMediaEventList*);
    void disconnect();
    void updateTimer();
    void relayout();
    void fetchByMode();
    void fetchOscillatorWave();
    void refreshAudioTrace();

    zuxi_drawvect* trace = nullptr;
    zuxDrawVectRec drawing;  // what every frame has in common
    int mode = kScopeOutput, editMode = kScopeEditNone, segment = 0;
    bool oddTick = false;

    std::atomic<bool> running = false, held = false;
    // Samples of silence that the ring has taken since it last took a sound, up to its length. Its samples start at 0.
    std::atomic<int> quietSamples = kRingLength;
    bool paintedQuiet = false;
    std::vector<float> ringSamples = std::vector<float>(kRingLength);
    zuxDrawRing ring{.length = kRingLength, .samples = ringSamples.data()};

    // One of each for every point of the wave.
    std::vector<float> waveSamples;
    std::vector<int32_t> segmentBits, highlightFlags;
};
