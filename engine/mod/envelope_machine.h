// The stage machines of the two envelopes.
#pragma once

#include "mod/segment.h"

// What both have: attack and release, the holds on the sustain, and the crossfade that hides a restart.
struct EnvelopeMachine : StageMachine {
    enum class Loop : uint8_t { kNone, kAfterRelease, kAfterDecay };

    // Whether another voice's envelope can be taken over in that stage.
    static constexpr bool isRunning(int stage) { return stage >= kStageDelay && stage <= kStageFadedOut; }

    void takeOver(int otherStage, float otherPosition) {
        stage = kStageTakeOver;
        takenStage = otherStage;
        position = otherPosition;
    }

    // Moves on within the stage by `factor` times the way that it has come; 10 or more ends the envelope.
    void hurry(float factor);

    bool held() const { return keyHold || pedalHold; }

    Segment attack, release;
    Loop loop = Loop::kNone;
    bool keyHold = false, pedalHold = false;

protected:
    // What a stage does while nothing but its position changes: travels along a segment, or holds the value (null).
    // Not steady: it sets another stage up, waits, or is about to end.
    struct Course {
        bool steady = false;
        const Segment* along = nullptr;
    };

    // Runs `machine`, which is this one, for `count` samples and answers the largest. A steady course takes them in one
    // step; anything else goes stretch by stretch, apart, so that the steady case pays nothing to set that up.
    template <class Machine>
    static float run(Machine& machine, float* out, int count);
    template <class Machine>
    [[gnu::noinline]] static float inStretches(Machine& machine, float* out, int count);

    // A whole buffer of a steady course, in one stretch. Along a segment, it must not reach the segment's end.
    float hold(float* out, int count) const;
    float glide(const Segment& along, float* out, int count);

    // The stages that only set another one up; `first` follows a start and a loop.
    Stretch begin(int first);
    bool beginning() const { return stage >= kStageStarted && stage <= kStageLoop; }  // or taking over

    void releaseNow() {
        release.from = value;
        enter(kStageReleased);
    }
    void leaveRelease() { stage = loop == Loop::kAfterRelease ? kStageLoop : kStageFadedOut; }
    void fadeFrom(float level) {
        fadeStart = level;
        fade = 0;
    }

    int takenStage = kStageFinished;

private:
    bool fading() const { return fade < 1; }
    float crossfaded();

    float fadeStart = 0;
    float fade = 1;
};

// Attack, sustain, release. Its stages end on the last value of their curve, just short of their level.
struct AsrMachine : EnvelopeMachine {
    // Runs for `count` samples and answers the largest. `out` may be null.
    float render(float* out, int count);

    // Goes to the sustain from wherever the value stands.
    void skipToSustain() { stage = kStageSustain; }

    Stretch next(int limit);
    Course course() const;
};

// Delay, attack, hold, decay, a sustain that may sink to the release level, and release.
struct AdsrMachine : EnvelopeMachine {
    float render(float* out, int count);
    void skipToSustain() { stage = kStageEnterSustain; }

    Stretch next(int limit);
    Course course() const;

    float delayIncrement = 0, holdIncrement = 0;
    Segment decay, sustainDecay;
    bool sustainDecays = false;

private:
    void resume();
    void enterSustain();
    void finishStage();
};
