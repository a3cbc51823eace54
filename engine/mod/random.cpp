// The random generator: it glides to a new random level in each cycle.
#include "mod/stepper.h"

using namespace modrandom;

// The stepper base runs the cycle and calls back for a new level, while the inherited slope does
// the gliding. The glide's length depends on the smoothing, the key tracking and the last note, so
// a change to one of them has to go through updateGlide.
struct vornfmod_random final : VornBlock<vornfmod_random, kParamCount, VornStepper<Param>> {
    static constexpr VornBlockType kType{kVornType_Random, "random", kMaskNone, kFigSource, 0x01010000};
    // clang-format off
    static constexpr auto kParams = join(
        headerRows(kParmMainOutput), rows({kRetrigModeRow}), VornParams<3>{},
        rows({
            {"min level", -1, 0, -1, 0.02, showTenthPercent},
            {"max level", 0,  1, 1,  0.02, showTenthPercent},
        }),
        rateRows(10.9), VornParams<2>{},
        rows({
            {"smoothing", 0,  1, 0, 0.02, showTenthPercent},
            curveRow("sm.shape"),
            {"sm.keytrk", -2, 2, 0, 0.01},
        }),
        VornParams<2>{}, kClockRows, kHoldRows,
        rows({kTrigStepRow, outputRow("trig out", 0, 1), outputRow("sqare out", 0, 1)}),
        kSlopeGateRows);
    // clang-format on

    void Reset() override { phase = kVornCycleSteps; }

    void ParamChanged(int index) override {
        switch (index) {
            case kSmoothing:
            case kSmoothKeyTrack: updateGlide(); break;
            // The curve bends the path but not its duration, so no new rate is needed.
            case kSmoothShape: slope.segment.curve = intParam(index); break;
            default: VornStepper::ParamChanged(index);
        }
    }

    float ParamValue(int index) const override {
        switch (index) {
            case modcommon::kOutput:
            case kTrigOut:
            case kSquareOut: return unlessBypassed(param(index));
            // Both slope gates are worked out from the slope's stage when they are read; nothing
            // stores them.
            case kSlopeGateBegin: return unlessBypassed(slope.gliding());
            case kSlopeGateEnd: return unlessBypassed(slope.ended());
            default: return param(index);
        }
    }

    // Every event plays the glide again from its start.
    int Event(const kivMediaEvent& event) override {
        slope.restart();
        if (!startsNote(event)) return KIV_OK;
        switch (retriggerFor(event)) {
            // The phase runs on, and the note changes no more than the key tracking and the
            // glide's start.
            case Retrigger::kContinue: break;
            case Retrigger::kRestart: Reset(); break;
            // Needs a runner: the cycle goes on from the phase held there, the counterpart of the
            // publish in Shred.
            case Retrigger::kTakeOver: phase = runner()->value; break;
            case Retrigger::kRandom: phase = engine->randomLevels.next() * kVornCycleSteps; break;
        }
        // Has to come before updateGlide, which takes its key tracking from last.note.
        last = VornNoteMemory::of(event);
        updateGlide();
        unstarted = false;
        runState = kStageStarted;
        return KIV_OK;
    }

    void Shred(const VornPass& pass) override {
        // Cleared before rendering, so that a step taken in this pass raises it and it reads 1
        // until the next pass.
        param(kTrigOut) = 0;
        render(pass);
        publish(pass, phase);
    }

private:
    void NextStep(bool) override {
        param(kTrigOut) = 1;
        // The rows keep the minimum at or below 0 and the maximum at or above it, so the span is
        // never negative. With -0.5 and 1, a draw of 0.5 gives -0.5 + 0.5 * 1.5 = 0.25.
        glideTo(param(kMinLevel) + engine->randomLevels.next() * (param(kMaxLevel) - param(kMinLevel)));
    }

    // A reset draws at once, as a key's restart does, and glides from where it stands.
    void StartUnkeyed() override {
        // Reset puts the phase at the cycle's end. In that state the slope is left as it stands.
        if (phase >= kVornCycleSteps) return;
        NextStep(false);
        // With both ends on the new level, the output starts there instead of gliding to it.
        slope.segment.from = slope.segment.to;
    }

    void updateGlide() {
        setGlide(glideFactor(param(kSmoothing), param(kSmoothKeyTrack), last.note));
        UpdateRate();
    }

    void ChunkRead(uint32_t version) override {
        constexpr uint32_t kWithHold = 0x01010000;
        // Data from before the hold rows existed may carry something else in their place, so they
        // start from 0.
        if (version < kWithHold) ZeroRows(kHoldTrig, kHoldOutput);
        UpdateRate();
    }
};

template struct VornRegistered<vornfmod_random>;
