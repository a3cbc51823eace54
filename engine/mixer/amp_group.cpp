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

void setGains(auto& gains, VornGainPair to, const FIGOBJ& amp) {
    gains.left.set(to.left, amp);
    gains.right.set(to.right, amp);
}

// The envelope and a send in one pass. `left` and `right` may be the same buffer; no other two are. A send whose
// gains glide steps them as vorndsp_BufMix does.
template <bool Glides>
void addShaped(const float* left, const float* right, const float* shape, VornSend to, int count) {
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) {
        const float gain = shape[i];
        const float glide = Glides ? float(i + 1) : 0;
        to.a[i] += left[i] * gain * (to.gainA + glide * to.stepA);
        to.b[i] += right[i] * gain * (to.gainB + glide * to.stepB);
    }
}

}  // namespace

void VornAmpGroup::compile(std::span<const float> values, int group, const FIGOBJ& amp) {
    const auto rows = values.subspan(size_t(groupParam(group, 0)), kGroupRows);
    compileInputs(rows, amp);
    compileOutputs(values, rows, amp);
}

void VornAmpGroup::compileInputs(std::span<const float> rows, const FIGOBJ& amp) {
    inputs.count = 0;
    for (size_t number = 0; number < kInputCount; ++number) {
        const InputRows& input = kInputs[number];
        const float level = rows[kInLevel + number] < kLevelOff ? 0 : rows[kInLevel + number];
        const auto addChannel = [&](int channel, float gain) {
            const size_t place = 2 * number + size_t(channel);
            setGains(inputGains[place],
                     vorndsp_GainPair(gain, rows[size_t(input.pan + channel)], rows[size_t(input.polarity + channel)]),
                     amp);
            inputs.addIfHeard(input.port + channel, place, inputGains[place]);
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

void VornAmpGroup::compileOutputs(std::span<const float> masters, std::span<const float> rows, const FIGOBJ& amp) {
    outputs.count = 0;
    for (size_t number = 0; number < kOutputCount; ++number) {
        const float master = masters[kMasterLevel + number], level = rows[kOutLevel + number];
        const bool off = master < kLevelOff || level < kLevelOff;
        setGains(outputGains[number],
                 off ? kNoGain
                     : vorndsp_GainPair(master, masters[kMasterBalance + number], masters[kMasterPolarity + number]) *
                           vorndsp_GainPair(level, rows[kOutBalance + number], rows[kOutPolarity + number]),
                 amp);
        outputs.addIfHeard(kOutputPorts[number], number, outputGains[number]);
    }
}

// Walks every listed place, heard or not, so that none is left behind; then those that have fallen silent leave the
// list. Gives the number walked.
template <class List, class Places, size_t Capacity>
size_t VornAmpGroup::walkList(List& list, Places& places, std::array<Walked, Capacity>& walked, const VornPass& pass) {
    size_t kept = 0;
    for (size_t k = 0; k < list.count; ++k) {
        auto& gains = places[list.taps[k].place];
        walked[k] = {list.taps[k].port, gains.left.walk(pass), gains.right.walk(pass)};
        if (exceeds({gains.left.goal(), gains.right.goal()}, 0)) list.taps[kept++] = list.taps[k];
    }
    return std::exchange(list.count, kept);
}

void VornAmpGroup::render(const VornPass& pass, const float* shape) {
    std::array<Walked, kMaxMixInputs> in;
    std::array<Walked, kOutputCount> out;
    const size_t inCount = walkList(inputs, inputGains, in, pass), outCount = walkList(outputs, outputGains, out, pass);
    if (inCount == 0 || outCount == 0) return;
    const auto sends = std::span<const Walked>(out).first(outCount);

    // The usual voice has one input at steady gains, which needs no bus: its gains go into the sends.
    if (inCount == 1 && !in[0].moves()) {
        const float* const samples = pass.ports[size_t(in[0].port)];
        return send(pass, samples, samples, {in[0].left.value, in[0].right.value}, sends, shape);
    }

    std::array<VornPanInput, kMaxMixInputs> panned;
    std::transform(in.begin(), in.begin() + ptrdiff_t(inCount), panned.begin(), [&](const Walked& input) {
        return VornPanInput{pass.ports[size_t(input.port)], input.left.value, input.right.value, input.left.step,
                            input.right.step};
    });
    float* const left = pass.ports[kPortScratch];
    float* const right = pass.ports[kPortScratch + 1];
    vorndsp_BufMixPan({panned.data(), inCount}, left, right, size_t(pass.count));
    send(pass, left, right, {1, 1}, sends, shape);
}

void VornAmpGroup::send(const VornPass& pass, const float* left, const float* right, VornGainPair gains,
                        std::span<const Walked> sends, const float* shape) {
    for (const Walked& output : sends) {
        const auto port = size_t(output.port);
        const VornSend to{pass.ports[port],
                          pass.ports[port + 1],
                          gains.left * output.left.value,
                          gains.right * output.right.value,
                          gains.left * output.left.step,
                          gains.right * output.right.step};
        if (output.moves()) {
            addShaped<true>(left, right, shape, to, pass.count);
        } else {
            addShaped<false>(left, right, shape, to, pass.count);
        }
    }
}
