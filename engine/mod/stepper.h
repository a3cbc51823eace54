// What the random generator and the step generator share: a level for each cycle, and a glide to it.
#pragma once

#include <utility>

#include "mod/cycle.h"
#include "mod/segment.h"

// The rows that end the table.
inline constexpr auto kSlopeGateRows = rows({outputRow("slope gate beg", 0, 1), outputRow("slope gate end", 0, 1)});

// The pace of a glide against that of the cycle: it lasts 0.25 / factor of a step.
constexpr float glideFactor(float smoothing, float keyTrack, int note) {
    const float amount = std::min(keyTrackFactor(note, keyTrack) * smoothing, 1.0f);
    return amount > 0 ? (1 - amount) * 3.5f + 0.01f : 100;
}

// `Row` is the type's parameter enum.
template <class Row>
class VornStepper : public VornCycleModulator<Row> {
    using Cycle = VornCycleModulator<Row>;

public:
    void RateChanged() override { UpdateRate(); }

protected:
    using Cycle::Cycle;

    // A step is due: by "trig step", or else because a cycle is over.
    virtual void NextStep(bool triggered) = 0;
    // The first step of a sequence that no key has started (in the kit, or after a reset) stands at its level at once.
    virtual void StartUnkeyed() = 0;

    void UpdateRate() override {
        increment = this->rate() * kVornCycleSteps / this->sampleRate;
        setGlide(glide);
    }

    void Triggered(int index) override {
        if (index == Row::kTrigStep) stepPending = true;
        Cycle::Triggered(index);
    }

    void setGlide(float factor) {
        glide = factor;
        slope.segment.increment = increment * factor;
    }

    void glideTo(float level) {
        slope.segment.from = slope.value;
        slope.segment.to = level;
        ++slope.draw;
        slope.restart();
    }

    void render(const VornPass& pass) {
        if (this->synced()) UpdateRate();
        if (std::exchange(unstarted, false)) StartUnkeyed();
        if (std::exchange(stepPending, false)) NextStep(true);
        float& output = this->stored(modcommon::kOutput);
        this->binding.render(pass, this->trace, output, [&](float* out, int count) {
            run(out, count);
            return output;
        });
        this->stored(Row::kSquareOut) = phase < kVornHalfCycleSteps;
        cutAtStep();
    }

    Slope slope;
    VornNoteMemory last;
    double phase = 0;
    bool unstarted = true;  // a key, or the first render, starts the sequence

private:
    // A step lands at its sample: the next render ends where it falls, and the one after it is no longer than the
    // glide to its level, so that a route's straight line across a render follows the glide itself, in seconds,
    // rather than spreading it across a render of however many samples. A voice's copy asks of its voice, a shared
    // one of the engine's sub-blocks.
    void cutAtStep() {
        if (increment <= 0) return;
        const double untilStep = std::ceil((kVornCycleSteps - phase) / increment);
        double within = untilStep;
        if (slope.gliding() || slope.stage == kStageStarted)
            within = std::ceil((kSegmentLength - slope.position) / slope.segment.increment) + 2;
        else if (untilStep <= 0)
            within = std::ceil(kSegmentLength / slope.segment.increment) + 2;
        if (within >= kVornMaxSubBlock) return;
        int& ask = this->voice ? this->voice->reckonWithin : this->engine->reckonWithin;
        ask = std::min(ask, std::max(int(within), 1));
    }

    void run(float* out, int count) {
        for (int done = 0; done < count;) {
            if (phase >= kVornCycleSteps) {
                if (!switchedOn(this->stored(modcommon::kFreezeGate))) NextStep(false);
                phase = vornwav_WrapPhase(phase);
            }
            const double untilStep = std::ceil((kVornCycleSteps - phase) / increment);
            const int length = untilStep < count - done ? std::max(int(untilStep), 1) : count - done;
            this->stored(modcommon::kOutput) = slope.render(out ? out + done : nullptr, length);
            phase += double(length) * increment;
            done += length;
        }
    }

    float increment = 0;
    float glide = 0;
    bool stepPending = false;
};
