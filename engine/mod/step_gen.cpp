// The step generator: up to eight steps, each with a level that is glided to, a level that jumps, a gate and a trigger.
#include "mod/stepper.h"

using namespace modstep;

namespace {

// clang-format off
constexpr auto kStepFields = rows({
    switchRow("Active", 1),
    {"Level A", -1, 1, 0, 0.02},
    {"Level B", -1, 1, 0, 0.02},
    switchRow("GateOut"),
    {"Smooth",  0,  1, 0, 0.02},
    curveRow("Sm.Shape"),
    switchRow("TrigOut"),
});
// clang-format on

// "1: Active" to "8: TrigOut".
constexpr auto kStepRowNames = [] {
    std::array<VornText, kStepCount * kStepFields.size()> names;
    for (size_t i = 0; i < names.size(); ++i) {
        names[i] = "1: ";
        // Steps take seven names apiece: for i = 9, 9 / 7 = 1 turns the digit into 2 and 9 % 7 = 2
        // picks the field, giving "2: Level B". A single character holds the number, so this works
        // for up to nine steps.
        names[i].chars[0] += char(i / kStepFields.size());
        vorn_StrCopy(std::span(names[i].chars).subspan(3), kStepFields[i % kStepFields.size()].name);
    }
    return names;
}();

constexpr auto stepRows() {
    auto all = repeat<kStepCount>(kStepFields);
    // The rows keep pointers, which stay valid because kStepRowNames has static storage.
    for (size_t i = 0; i < all.size(); ++i) all[i].name = kStepRowNames[i].chars;
    return all;
}

// The row holds the index of the last step, not a count, so 7 is shown as 8.
VornText showStepCount(float lastStep) { return showInt(lastStep + 1); }

}  // namespace

// The counter walks through the sequence, stepAtCounter turns it into a step by the direction, and
// select plays that step. Level A goes through the glide to the main output, while level B, the
// gate and the triggers are set at once.
struct vornfmod_stepgen final : VornBlock<vornfmod_stepgen, kParamCount, VornStepper<Param>> {
    static constexpr std::array kDirections{"forward", "reverse", "fwd-rev", "random"};

    static constexpr VornBlockType kType{kVornType_StepGen, "step gen", kMaskNone, kFigSource, 0x01020000};
    // clang-format off
    static constexpr auto kParams = join(
        headerRows(kParmMainOutput),
        rows({
            kRetrigModeRow,
            VornParam("playdir", 0, 3.9, 0,   1,    showName<kDirections>).refreshes(),
            kSpare,
            switchRow("looping", 1),
            VornParam("steps",   0, 7.9, 3.5, 0.02, showStepCount).refreshes(),
            amountRow("smooth.ktrk", 0),
            VornParam("level A", 0, 2,   1,   0.02, showTenthPercent),
            VornParam("level B", 0, 2,   1,   0.02, showTenthPercent),
        }),
        VornParams<3>{}, rateRows(10.9), VornParams<3>{}, stepRows(), VornParams<2>{},
        rows({outputRow("cur step", 0, 7.9).noDest(), switchRow("S&H A trig in"), outputRow("S&H A output", -1, 1)}),
        kClockRows,
        rows({
            switchRow("S&H B trig in"), outputRow("S&H B output", -1, 1), kTrigStepRow,
            outputRow("output B", -1, 1), outputRow("semitone out", -4800, 4800),
            outputRow("trigout start", 0, 1), outputRow("trigout step", 0, 1), outputRow("trigout seq", 0, 1),
            outputRow("gateout seq", 0, 1), outputRow("sqrout step", 0, 1),
        }),
        kSlopeGateRows);
    // clang-format on

    void Reset() override {
        phase = 0;
        counter = played = 0;
        backwards = ended = false;
        unstarted = true;
    }

    float ParamValue(int index) const override {
        switch (index) {
            case modcommon::kOutput:
            case kTrigOutStart:
            case kTrigOutStep:
            case kGateOutSeq:
            case kSquareOut: return unlessBypassed(param(index));
            case kCurrentStep: return unlessBypassed(float(played));
            // In cents, taken down to a whole semitone: 0.25 gives 1200.5 / 100, floored to 12, so
            // 1200, and 0.03 gives 100, not 144. The added half cent keeps a value just under a
            // semitone from dropping to the one below.
            case kSemitoneOut: return std::floor((param(modcommon::kOutput) * 4800 + 0.5f) / 100) * 100;
            case kSlopeGateBegin: return unlessBypassed(slope.gliding());
            case kSlopeGateEnd: return unlessBypassed(slope.ended());
            default: return param(index);
        }
    }

    // Every event but a key going up plays the glide again from its start.
    int Event(const kivMediaEvent& event) override {
        if (startsNote(event)) startNote(event);
        // Comes after startNote, so that the restart plays the segment just set up. A killed note
        // replays the glide too, though an ordinary key release does not.
        if (!endsNote(event) || event.code == kEvent_NoteKill) slope.restart();
        return KIV_OK;
    }

    void Shred(const VornPass& pass) override {
        // Triggers raised by a step in this pass read 1 until the next one. The gate is not
        // cleared here, as it holds for the whole step.
        param(kTrigOutStart) = param(kTrigOutStep) = param(kTrigOutSeq) = 0;
        render(pass);
        // The counter goes along with the phase, so that a voice taking over finds both its place
        // in the cycle and its place in the sequence.
        publish(pass, phase, counter);
    }

private:
    void Triggered(int index) override {
        // Samples output B here; the base class handles the other triggers.
        if (index == kHoldTrigB) param(kHoldOutputB) = param(kOutputB);
        VornStepper::Triggered(index);
    }

    void startNote(const kivMediaEvent& event) {
        const Retrigger retrigger = retriggerFor(event);
        if (retrigger == Retrigger::kTakeOver) {
            phase = runner()->value;
            counter = runner()->state;
        } else if (retrigger != Retrigger::kContinue) {
            Reset();
        }
        // select takes the glide's key tracking from last.note, so this must precede StartUnkeyed.
        last = VornNoteMemory::of(event);
        param(kTrigOutStart) = counter == 0;
        // The direction of travel is not taken over from the runner, so a continued or taken-over
        // sequence goes on in the forward leg.
        backwards = false;
        StartUnkeyed();
        unstarted = false;
        UpdateRate();
        runState = kStageStarted;
    }

    void StartUnkeyed() override {
        // An active step starts on its level without a glide. An inactive one leaves the segment
        // untouched.
        if (select()) slope.segment.from = slope.segment.to;
    }

    void NextStep(bool triggered) override {
        // Tests for at least the last step, not equality, because the steps row may be lowered
        // during play: a counter of 6 with a last step of 3 wraps to 0.
        const bool atEnd = counter >= intParam(kSteps);
        if (!triggered) {
            // Once set, this stays until Reset. Without looping the clock then stops advancing the
            // sequence and the last step holds, but an outside trigger still moves it on and
            // round.
            ended |= atEnd;
            if (ended && !isOn(kLooping)) return;
        }
        counter = atEnd ? 0 : counter + 1;
        if (atEnd) {
            param(kTrigOutStart) = 1;
            // Turns round at each end. With a last step of 3 the steps run 0 1 2 3, then 3 2 1 0,
            // so the end steps sound twice in a row.
            backwards = intParam(kPlayDirection) == kForwardReverse && !backwards;
        }
        select();
    }

    int stepAtCounter() {
        const int lastStep = intParam(kSteps), direction = intParam(kPlayDirection);
        // A draw from 0 to 1 is scaled to just below the next whole number: with a last step of 3
        // the product ends at 3.9, which truncates to 3. The step cannot pass the last one, which
        // comes up slightly less often than the others.
        if (direction == kRandom) return int(engine->randomSteps.next() * (float(lastStep) + 0.9f));
        const bool reversed = direction == kReverse || (direction == kForwardReverse && backwards);
        // The counter can lie beyond a shortened sequence until the next wrap, and the clamp keeps
        // the index from going negative.
        return reversed ? std::max(0, lastStep - counter) : counter;
    }

    // Plays the step that the counter stands for. False for an inactive one, which leaves the glide alone.
    bool select() {
        // Kept in a member because a random direction draws anew at each call; the fields below
        // and the current step output must all mean the same step.
        played = stepAtCounter();
        const auto field = [&](StepField which) { return stepParam(played, which); };
        param(kOutputB) = param(field(kStepLevelB)) * param(kLevelB);
        param(kTrigOutStep) = 1;
        param(kGateOutSeq) = isOn(field(kStepGateOut));
        param(kTrigOutSeq) = isOn(field(kStepTrigOut));
        // Comes after level B, the gate and the triggers, so an inactive step still sets those and
        // skips just the glide of level A.
        if (!isOn(field(kStepActive))) return false;

        slope.segment.curve = intParam(field(kStepShape));
        setGlide(glideFactor(param(field(kStepSmooth)), param(kSmoothKeyTrack), last.note));
        // The curve and the glide time are set first, so the new glide starts with this step's
        // own.
        glideTo(param(field(kStepLevelA)) * param(kLevelA));
        return true;
    }

    void ChunkRead(uint32_t version) override {
        constexpr uint32_t kWithHold = 0x01010000, kWithDirection = 0x01020000;
        // The tests are separate, not exclusive: the oldest data gets its hold rows cleared and
        // its direction set to forward.
        if (version < kWithHold) {
            ZeroRows(kHoldTrig, kHoldOutput);
            ZeroRows(kHoldTrigB, kHoldOutputB);
        }
        if (version < kWithDirection) ParamSet(kPlayDirection, kForward);
        UpdateRate();
    }

    int counter = 0;  // The place in the sequence; the direction makes a step of it.
    int played = 0;
    bool backwards = false;
    // Starts true, so before the first Reset the clock does not advance a sequence that does not
    // loop.
    bool ended = true;
};

template struct VornRegistered<vornfmod_stepgen>;
