#include "mixer/amp_group.h"

using namespace ampblock;

namespace {

constexpr int kMono = -1;

// A stereo input has a balance; the port, pan and polarity of its right channel follow those of its left.
struct InputRows {
    int port, balance, pan, polarity;
};

// clang-format off
constexpr InputRows kInputs[kInputCount]{
    {kPortOsc1,     kMono,            kPanOsc1,      kPolarityOsc1},
    {kPortOsc2,     kMono,            kPanOsc2,      kPolarityOsc2},
    {kPortOsc3,     kBalanceOsc3,     kPanOsc3L,     kPolarityOsc3L},
    {kPortFilter1,  kMono,            kPanFilter1,   kPolarityFilter1},
    {kPortFilter2,  kMono,            kPanFilter2,   kPolarityFilter2},
    {kPortFilter3,  kBalanceFilter3,  kPanFilter3L,  kPolarityFilter3L},
    {kPortInput,    kBalanceAudioIn,  kPanAudioInL,  kPolarityAudioInL},
    {kPortFeedback, kBalanceFeedback, kPanFeedbackL, kPolarityFeedbackL},
};
// clang-format on

constexpr int kOutputPorts[kOutputCount]{kPortMix, kPortEffect1, kPortEffect2, kPortEffect3, kPortPatchEffect};

// The envelope and a send in one pass. `left` and `right` may be the same buffer; no other two are.
void addShaped(const float* left, const float* right, const float* shape, VornSend to, int count) {
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) {
        const float gain = shape[i];
        to.a[i] += left[i] * gain * to.gainA;
        to.b[i] += right[i] * gain * to.gainB;
    }
}

}  // namespace

void VornAmpGroup::compile(std::span<const float> values, int group) {
    const auto rows = values.subspan(size_t(groupParam(group, 0)), kGroupRows);
    compileInputs(rows);
    compileOutputs(values, rows);
}

void VornAmpGroup::compileInputs(std::span<const float> rows) {
    inputs.count = 0;
    for (size_t number = 0; number < kInputCount; ++number) {
        const float level = rows[kInLevel + number];
        if (level < kLevelOff) continue;
        const InputRows& input = kInputs[number];
        const auto addChannel = [&](int channel, float gain) {
            inputs.addIfHeard(input.port + channel, vorndsp_GainPair(gain, rows[size_t(input.pan + channel)],
                                                                     rows[size_t(input.polarity + channel)]));
        };
        if (input.balance == kMono) {
            addChannel(0, level);
        } else {
            const auto [left, right] = vorndsp_BalanceGains(level, rows[size_t(input.balance)]);
            addChannel(0, left);
            addChannel(1, right);
        }
    }
}

void VornAmpGroup::compileOutputs(std::span<const float> masters, std::span<const float> rows) {
    outputs.count = 0;
    for (size_t number = 0; number < kOutputCount; ++number) {
        const float master = masters[kMasterLevel + number], level = rows[kOutLevel + number];
        if (master < kLevelOff || level < kLevelOff) continue;
        outputs.addIfHeard(
            kOutputPorts[number],
            vorndsp_GainPair(master, masters[kMasterBalance + number], masters[kMasterPolarity + number]) *
                vorndsp_GainPair(level, rows[kOutBalance + number], rows[kOutPolarity + number]));
    }
}

void VornAmpGroup::render(const VornPass& pass, const float* shape) const {
    if (inputs.count == 0 || outputs.count == 0) return;

    // The usual voice has one input, which needs no bus: its gains go into the sends.
    if (inputs.count == 1) {
        const Tap& only = inputs.taps[0];
        const float* const samples = pass.ports[size_t(only.port)];
        return send(pass, samples, samples, only.gains, shape);
    }

    std::array<VornPanInput, kMaxMixInputs> panned;
    std::ranges::transform(inputs.heard(), panned.begin(), [&](const Tap& input) {
        return VornPanInput{pass.ports[size_t(input.port)], input.gains.left, input.gains.right};
    });
    float* const left = pass.ports[kPortScratch];
    float* const right = pass.ports[kPortScratch + 1];
    vorndsp_BufMixPan({panned.data(), inputs.count}, left, right, size_t(pass.count));
    send(pass, left, right, {1, 1}, shape);
}

void VornAmpGroup::send(const VornPass& pass, const float* left, const float* right, VornGainPair gains,
                        const float* shape) const {
    for (const Tap& output : outputs.heard()) {
        const auto [toLeft, toRight] = gains * output.gains;
        const auto port = size_t(output.port);
        addShaped(left, right, shape, {pass.ports[port], pass.ports[port + 1], toLeft, toRight}, pass.count);
    }
}
