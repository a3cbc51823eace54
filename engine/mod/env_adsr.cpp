// The full envelope: delay, attack, hold, decay, a sustain that may decay, and release.
#include "mod/envelope.h"

using namespace envadsr;

namespace {

// The display and UpdateOwnTimes share this limit, so the text says OFF exactly when the sustain
// holds still. The row's default of 10 lies above it.
constexpr float kSustainDecayOff = 9.99f;

VornText showSustainDecay(float value) { return value >= kSustainDecayOff ? "OFF" : show<"%0.3fsec">(value); }

}  // namespace

// Adds delay, hold, decay and sustain decay to the shared envelope. Notes, pedal and velocity are
// handled by the base class, which calls back through UpdateOwnTimes and UpdateOwnLevels for the
// segments that it doesn't know.
struct vornfmod_envadsr final : VornBlock<vornfmod_envadsr, kParamCount, VornEnvelope<Param, AdsrMachine>> {
    static constexpr std::array kLoopNames{"none", "atk-sus", "atk-rel"};
    static constexpr std::array kDrawings{"env cycle", "env cycle x"};

    static constexpr VornBlockType kType{kVornType_EnvAdsr, "env adsr", kMaskNone, kFigSource, 0x01050000};
    // clang-format off
    static constexpr auto kParams = join(
        envelopeHeadRows(1),
        rows({
            timeRow("delay time", 0),                   fineRow("delay fine"),
            timeRow("attack time", 0.1),                fineRow("attack fine"),
            timeRow("atkhold time", 0),                 fineRow("atkhold fine"),
            timeRow("decay time", 0.1),                 fineRow("decay fine"),
            timeRow("sus decay", 10, showSustainDecay), fineRow("sus dec fine"),
            timeRow("rel time", 0.2),                   fineRow("rel fine"),
            levelRow("start level", 0), levelRow("atk level", 1), {"sus level", -1, 1, 0.9, 0.02}, levelRow("rel level", 0),
            curveRow("atk shape", kDefaultEnvelopeCurve),   curveRow("dec shape", kDefaultEnvelopeCurve),
            curveRow("s.dec shape", kDefaultEnvelopeCurve), curveRow("rel shape", kDefaultEnvelopeCurve),
        }),
        kEnvelopeResponseRows,
        rows({
            switchRow("atk lock", 0, showOnOff), switchRow("dcy lock", 0, showOnOff),
            {"loop", 0, 2.9, 0, 1, showName<kLoopNames>},
        }),
        kHoldRows,
        rows({
            gateOutRow("latchout atk"), gateOutRow("latchout dcy"), gateOutRow("latchout sus"), gateOutRow("latchout rel"),
            gateOutRow("gate out dly"), gateOutRow("gate out atk"), gateOutRow("gate out dcy"), gateOutRow("gate out sus"),
            gateOutRow("gate out rel"),
        }),
        kEnvelopeTailRows);
    // clang-format on

    void ParamChanged(int index) override {
        // Relies on the time and fine rows standing together in the enum. The base class has no
        // case for them, so a row moved out of this range would stop reaching the machine until
        // something else updated the times.
        if (index >= kDelayTime && index <= kReleaseFine) return updateTimes();
        switch (index) {
            // A lock decides whether the time factor applies, so the increments have to be worked
            // out again.
            case kAttackLock:
            case kDecayLock: return updateTimes();
            case kKeyTrack: return updateTimeFactor();
            case kSustainLevel: machine.decay.to = level(index); break;
            // A decaying sustain heads for the same level as the release, so both targets move
            // together. The base class would set the release alone.
            case kReleaseLevel: machine.release.to = machine.sustainDecay.to = level(index); break;
            case kDecayShape: machine.decay.curve = intParam(index); break;
            case kSustainDecayShape: machine.sustainDecay.curve = intParam(index); break;
            default: VornEnvelope::ParamChanged(index);
        }
    }

    // The latch and gate rows are not stored: they are worked out from the machine's current stage
    // on each read. A latch stays on from its stage until the envelope has faded out, while a gate
    // covers its own stage. Both compare stage numbers, so the order of the stages matters.
    float ParamValue(int index) const override {
        switch (index) {
            case modcommon::kOutput: return unlessBypassed(param(index));
            case kLatchAttack: return since(kStageAttack);
            case kLatchDecay: return since(kStageDecay);
            case kLatchSustain: return since(kStageSustain);
            // Gate and latch are the same for the release: both stay on through the stages after
            // it, up to the faded-out one.
            case kLatchRelease:
            case kGateRelease: return since(kStageReleased);
            case kGateDelay: return during(kStageDelay);
            // The hold counts as part of the attack, as it does for the attack lock.
            case kGateAttack: return during(kStageAttack, kStageHold);
            case kGateDecay: return during(kStageDecay);
            case kGateSustain: return during(kStageSustain);
            default: return param(index);
        }
    }

    // The base class writes the last rendered value back through this reference, and ParamValue
    // then reads it from the same row.
    void Shred(const VornPass& pass) override { shred(pass, param(modcommon::kOutput)); }
    // Routes read the output at every sub-block.
    float ReadSource(int index) override { return ParamValue(index); }

private:
    using MachineLoop = AdsrMachine::Loop;

    // "atk-sus" starts again after the decay, so it doesn't get as far as the release. A choice
    // outside the two loops means no loop.
    MachineLoop LoopOf(int choice) const override {
        if (choice == kLoopAttackSustain) return MachineLoop::kAfterDecay;
        return choice == kLoopAttackRelease ? MachineLoop::kAfterRelease : MachineLoop::kNone;
    }

    // Below 0.01 the scale counts as 0, which takes the unlocked times to zero. Locked ones keep
    // their length, because increment() leaves the factor out for them.
    float TimeScale() const override { return param(kTimeScale) < 0.01f ? 0 : param(kTimeScale); }

    // Starting points are scaled in proportion, while targets are read afresh. If the level factor
    // drops from 0.5 to 0.25, growth is 0.5 and a decay that began at 0.4 now counts from 0.2.
    void UpdateOwnLevels(float growth) override {
        machine.decay.from *= growth;
        machine.decay.to = level(kSustainLevel);
        machine.sustainDecay.from *= growth;
        // The base class must have set the release target before this call, as updateLevels does.
        machine.sustainDecay.to = machine.release.to;
    }

    void UpdateOwnTimes() override {
        machine.delayIncrement = increment(kDelayTime);
        // The attack lock covers the hold as well, so the two keep their proportion under key
        // tracking and time scale.
        machine.holdIncrement = increment(kHoldTime, isOn(kAttackLock));
        machine.decay.increment = increment(kDecayTime, isOn(kDecayLock));
        machine.sustainDecay.increment = increment(kSustainDecayTime);
        // Tests the row itself, not the scaled time, so a time scale can't switch the sustain
        // decay on or off.
        machine.sustainDecays = param(kSustainDecayTime) < kSustainDecayOff;
    }

    std::span<const char* const> DrawingNames() const override { return kDrawings; }

    // The envelope as its rows give it, without velocity, key tracking or scales.
    AdsrMachine plainMachine() const {
        constexpr float kShortestDrawn = 0.0001f;
        // The small extra time keeps a segment set to zero from having no length: at 48000 Hz it
        // adds 4.8 samples. The delay goes without it.
        const auto pace = [&](int row) { return segmentIncrement(seconds(row) + kShortestDrawn, sampleRate); };
        AdsrMachine plain;
        plain.stage = kStageStarted;
        plain.delayIncrement = segmentIncrement(seconds(kDelayTime), sampleRate);
        plain.attack = {pace(kAttackTime), param(kStartLevel), param(kAttackLevel), intParam(kAttackShape)};
        plain.holdIncrement = pace(kHoldTime);
        plain.decay = {pace(kDecayTime), 0, param(kSustainLevel), intParam(kDecayShape)};
        plain.release = {pace(kReleaseTime), 0, param(kReleaseLevel), intParam(kReleaseShape)};
        return plain;
    }

    // One pass with no key held, or four times round the loop, sped up to fill the points.
    void Draw(int drawing, VornDrawRequest& request) const override {
        constexpr float kLoopsDrawn = 4, kFastestDrawn = 2048;
        // Works on a copy, so drawing doesn't disturb the envelope that is sounding.
        AdsrMachine drawn = plainMachine();
        if (drawing == kDrawLoops) drawn.loop = machine.loop;

        const std::array stages{&drawn.attack.increment, &drawn.holdIncrement, &drawn.decay.increment,
                                &drawn.release.increment};
        // Length divided by increment gives the samples that a stage lasts. This sum has to be
        // complete before the increments are changed below.
        double samples = kSegmentLength / drawn.delayIncrement;
        // A loop that turns back after the decay doesn't reach the release, so that stage is left
        // out of the length.
        for (const float* pace : std::span(stages).first(drawn.loop == MachineLoop::kAfterDecay ? 3 : 4))
            samples += kSegmentLength / *pace;

        // Samples per point: 48000 samples drawn on 200 points need a speed of 240, or 960 with a
        // loop, which fits four rounds into the same width.
        const float speed = float(samples / request.count) * (drawn.loop == MachineLoop::kNone ? 1 : kLoopsDrawn);
        drawn.delayIncrement *= speed;
        // The cap applies before the speed-up, so it limits the envelope's own increment and not
        // the drawn one.
        for (float* pace : stages) *pace = std::min(*pace, kFastestDrawn) * speed;
        drawn.render(request.samples, request.count);
    }
};

template struct VornRegistered<vornfmod_envadsr>;
