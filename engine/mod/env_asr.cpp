// The attack, sustain, release envelope.
#include "mod/envelope.h"

using namespace envasr;

// Needs no times or levels of its own, as the base class already handles attack and release. What
// is left here is the stage outputs, the loop choice and the drawing.
struct vornfmod_envasr final : VornBlock<vornfmod_envasr, kParamCount, VornEnvelope<Param, AsrMachine>> {
    static constexpr std::array kLoopNames{"none", "loop"};
    static constexpr std::array kDrawings{"env cycle", ""};

    static constexpr VornBlockType kType{kVornType_EnvAsr, "env asr", kMaskNone, kFigSource, 0x01050000};
    // clang-format off
    static constexpr auto kParams = join(
        envelopeHeadRows(0, kParmSource),
        rows({
            timeRow("atk time", 0.1), fineRow("atk fine"),
            timeRow("rel time", 0.2), fineRow("rel fine"),
            levelRow("start level", 0), levelRow("atk level", 1), levelRow("rel level", 0),
            curveRow("atk shape", kDefaultEnvelopeCurve), curveRow("rel shape", kDefaultEnvelopeCurve),
        }),
        kEnvelopeResponseRows,
        rows({switchRow("atk lock", 0, showSwitch<>), {"loop", 0, 1.9, 0, 1, showName<kLoopNames>}, kSpare}),
        kHoldRows,
        rows({
            gateOutRow("latchout atk"), gateOutRow("latchout sus"), gateOutRow("latchout rel"),
            gateOutRow("gate out atk"), gateOutRow("gate out sus"), gateOutRow("gate out rel"),
        }),
        kEnvelopeTailRows);
    // clang-format on

    void ParamChanged(int index) override {
        // The attack lock belongs with the times because it decides whether the time factor
        // applies to the attack. The base class has no case for it or for the time rows.
        if ((index >= kAttackTime && index <= kReleaseFine) || index == kAttackLock)
            updateTimes();
        else
            VornEnvelope::ParamChanged(index);
    }

    // Stage outputs are worked out from the machine's stage on each read. During the sustain, the
    // attack latch, the sustain latch and the sustain gate are on, while the attack gate is
    // already off.
    float ParamValue(int index) const override {
        switch (index) {
            case modcommon::kOutput: return unlessBypassed(param(index));
            case kLatchAttack: return since(kStageAttack);
            case kLatchSustain: return since(kStageSustain);
            case kLatchRelease: return since(kStageReleased);
            case kGateAttack: return during(kStageAttack);
            case kGateSustain: return during(kStageSustain);
            // Goes off as soon as the machine leaves the released stage, whereas the release latch
            // lasts until it has faded out.
            case kGateRelease: return during(kStageReleased);
            default: return param(index);
        }
    }

    void Shred(const VornPass& pass) override { shred(pass, param(modcommon::kOutput)); }
    // Routes read the output at every sub-block.
    float ReadSource(int index) override { return ParamValue(index); }

private:
    AsrMachine::Loop LoopOf(int choice) const override {
        // The one loop runs through the release before it starts again.
        return choice == 1 ? AsrMachine::Loop::kAfterRelease : AsrMachine::Loop::kNone;
    }

    std::span<const char* const> DrawingNames() const override { return kDrawings; }

    // A fixed zigzag, not the envelope.
    void Draw(int drawing, VornDrawRequest& request) const override {
        // At a step of 1 / ((count + 2) / 7) the line travels about 7 in all. With 208 points the
        // step is 1/30, or 0.7/30 for the first drawing. The added 2 keeps the divisor above zero
        // for a count of 0.
        float step = (drawing == 1 ? 1 : 0.7f) / ((float(request.count) + 2) / 7);
        float sum = 0;
        for (float& point : std::span(request.samples, size_t(request.count))) {
            // Stored before the step is added, so the line starts at 0.
            point = sum;
            sum += step;
            // Turns after the limit is passed, so a peak can overshoot 1 by up to one step. The
            // next step leads back inside.
            if (std::abs(sum) > 1) step = -step;
        }
        request.divisions = 1;
        request.split = 0.5f;
    }
};

template struct VornRegistered<vornfmod_envasr>;
