// The envelope follower: it listens in a filter slot, and offers levels and triggers as modulation sources.
#include "core/audio_block.h"
#include "mod/modulator_rows.h"
#include "params/modulators.h"

using namespace envfollow;

namespace {

float timeOf(float knob) { return vorn_TaperPow8(knob); }  // seconds
// A linear level, to be compared directly with a channel's level. Decibels appear in the display
// alone.
float thresholdOf(float knob) { return 4 * vorn_TaperPow8(knob); }

VornText showTime(float knob) { return show<"%3.1fms", 1000>(timeOf(knob)); }
VornText showThreshold(float knob) { return show<"%3.1fdB">(gainToDb(thresholdOf(knob))); }

constexpr VornParam readingRow(const char* name) { return VornParam(name, 0, 1, 0, 0).output(); }

}  // namespace

// Reads its inputs and writes no audio. Each block updates a level and a trigger per channel,
// which ParamValue hands out as the reading rows.
struct vornfflt_envfollow final : VornPortBlock<vornfflt_envfollow, kParamCount> {
    static constexpr VornBlockType kType{kVornType_EnvFollow, "env follow", kMaskProcessor,
                                         kFigSource,          0x00900301,   kFilterErrors};
    // clang-format off
    static constexpr auto kParams = rows({
        kIoModeRow,
        // name      min    max def    step  text
        {"in level", -1,    1,  1,     0.02, showPercent},
        {"in boost", 0,     2,  1,     0.02, showPercent},
        kSpare, kSpare,
        {"link AB",  0,     1,  0,     0,    showOnOff, kParmReadWrite, kParmNoDest},
        {"attack",   0.001, 1,  0.05,  0.01, showTime},
        {"release",  0.001, 1,  0.1,   0.01, showTime},
        // Each pushes the other.
        VornParam("atk trig", 0, 1, 0.685, 0.01, showThreshold).refreshes(),
        VornParam("rel trig", 0, 1, 0.605, 0.01, showThreshold).refreshes(),
        readingRow("env levelA"), readingRow("env levelB"), readingRow("trig out A"), readingRow("trig out B"),
    });
    // clang-format on

    void Reset() override { channels = {}; }

    // The poles depend on the sample rate, so they are worked out again, and the levels start from
    // zero. The triggers keep their state until the next block is followed.
    void RateChanged() override {
        for (Channel& channel : channels) channel.level = 0;
        updatePoles();
    }

    // Each trigger level pushes the other, so that the one for release is never the higher.
    void ParamChanged(int index) override {
        switch (index) {
            case kAttack:
            case kRelease: updatePoles(); break;
            // With the release trigger at 0.605, setting the attack trigger to 0.5 pulls the
            // release down to 0.5.
            case kAttackTrig: param(kReleaseTrig) = std::min(param(kReleaseTrig), param(index)); break;
            // With the attack trigger at 0.685, raising the release trigger to 0.8 lifts the
            // attack to 0.8.
            case kReleaseTrig: param(kAttackTrig) = std::max(param(kAttackTrig), param(index)); break;
            default: VornPortBlock::ParamChanged(index);
        }
    }

    float ParamValue(int index) const override {
        // The trigger rows come after the level rows and would pass the level test too, so they
        // must be tested first.
        if (index >= kTrigOutA) return channels[size_t(index - kTrigOutA)].triggered;
        return index >= kLevelA ? channels[size_t(index - kLevelA)].level : param(index);
    }

    void Shred(const VornPass& pass) override {
        const auto a = pass.port(portAssign.inA), b = pass.port(portAssign.inB);
        // Without input, or under bypass, the readings stay at their last values and don't fall to
        // zero.
        if (bypassed || portAssign.inputCount < 1 || a.empty()) return;
        // A single input is passed twice, so the louder of the two is the input itself. Channel 1
        // is not updated here, nor when the inputs are linked.
        if (portAssign.inputCount < 2 || b.empty()) return follow(channels[0], a, a);
        if (isOn(kLink)) return follow(channels[0], a, b);
        follow(channels[0], a, a);
        follow(channels[1], b, b);
    }

private:
    struct Channel {
        float level = 0;
        bool triggered = false;
    };

    void updatePoles() {
        // After the set time, about 37% of the gap to the input is left. For 10 ms at 48000 Hz the
        // pole is exp(-1/480), about 0.998.
        attackPole = std::exp(-1 / (timeOf(param(kAttack)) * sampleRate));
        releasePole = std::exp(-1 / (timeOf(param(kRelease)) * sampleRate));
    }

    // Follows the louder of two inputs, sample by sample.
    void follow(Channel& channel, std::span<const float> one, std::span<const float> other) const {
        // The sign of the input level makes no difference, since sizes are compared.
        const float gain = std::abs(vorn_LevelTaper(param(kInLevel), param(kInBoost)));
        float level = channel.level, highest = 0;
        for (size_t i = 0; i < one.size(); ++i) {
            const float size = std::max(std::abs(one[i]), std::abs(other[i])) * gain;
            // The pole is the share of the gap that remains: from 0 towards 1 with a pole of 0.9,
            // the level moves to 0.1. A rising level uses the attack pole, a falling one the
            // release pole.
            level = (level - size) * (level < size ? attackPole : releasePole) + size;
            highest = std::max(highest, level);
        }
        // The level feeds back into itself, so a single NaN or infinity would otherwise stay in it
        // for good.
        channel.level = std::isfinite(level) ? level : 0;
        // Judged by the block's peak, so a short burst counts even if the level has dropped again
        // by the end. With thresholds of 0.2 and 0.1, a peak of 0.15 keeps a trigger on but
        // doesn't start one.
        channel.triggered = channel.triggered ? highest >= threshold(kReleaseTrig) : highest > threshold(kAttackTrig);
    }

    // A row at 0 gets a tiny threshold in place of zero. The peak is at least 0, so a release
    // threshold of zero would hold the trigger on for ever.
    float threshold(int row) const { return param(row) > 0 ? thresholdOf(param(row)) : dbToGain(kSilenceDb); }

    std::array<Channel, 2> channels;
    // A pole of 0 leaves nothing of the gap, so until updatePoles has run the level would jump
    // straight to the input.
    float attackPole = 0, releasePole = 0;
};

template struct VornRegistered<vornfflt_envfollow>;
