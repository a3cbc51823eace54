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

// A send to a pair of ports, whose gains may glide as those of VornGlideInput do.
struct Send {
    float *a, *b;
    float gainA, gainB;
    float stepA = 0, stepB = 0;
};

// The envelope and a send in one pass. `left` and `right` may be the same buffer; no other two are.
template <bool Glides>
void addShaped(const float* left, const float* right, const float* shape, Send to, int count) {
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) {
        float gainA = to.gainA, gainB = to.gainB;
        if constexpr (Glides) {
            gainA += float(i + 1) * to.stepA;
            gainB += float(i + 1) * to.stepB;
        }
        const float gain = shape[i];
        to.a[i] += left[i] * gain * gainA;
        to.b[i] += right[i] * gain * gainB;
    }
}

}  // namespace

void VornAmpGroup::compile(std::span<const float> values, int group, const FIGOBJ& amp) {
    glides = false;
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
            const auto place = 2 * number + size_t(channel);
            setGains(inputGains[place],
                     vorndsp_GainPair(gain, rows[size_t(input.pan + channel)], rows[size_t(input.polarity + channel)]),
                     amp);
            glides = inputs.addIfHeard(input.port + channel, int(place), inputGains[place]) || glides;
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
        glides = outputs.addIfHeard(kOutputPorts[number], int(number), outputGains[number]) || glides;
    }
}

// Walks every listed place, heard or not, so that none is left behind; then those that have fallen silent leave the
// list. Gives the number walked.
template <class List, class Places, size_t Capacity>
size_t VornAmpGroup::walkList(List& list, Places& places, std::array<Walked, Capacity>& walked, const VornPass& pass) {
    size_t kept = 0;
    for (size_t k = 0; k < list.count; ++k) {
        auto& gains = places[size_t(list.taps[k].place)];
        walked[k] = {list.taps[k].port, gains.left.walk(pass), gains.right.walk(pass)};
        if (exceeds(list.taps[k].gains, 0)) list.taps[kept++] = list.taps[k];
    }
    return std::exchange(list.count, kept);
}

void VornAmpGroup::render(const VornPass& pass, const float* shape) {
    if (glides) return glide(pass, shape);
    if (inputs.count == 0 || outputs.count == 0) return;

    // The usual voice has one input, which needs no bus: its gains go into the sends.
    if (inputs.count == 1) {
        const float* const samples = pass.ports[size_t(inputs.taps[0].port)];
        return send(pass, samples, samples, inputs.taps[0].gains, shape);
    }

    std::array<VornPanInput, kMaxMixInputs> panned;
    std::transform(inputs.taps.begin(), inputs.taps.begin() + ptrdiff_t(inputs.count), panned.begin(),
                   [&](const Tap& input) {
                       return VornPanInput{pass.ports[size_t(input.port)], input.gains.left, input.gains.right};
                   });
    float* const left = pass.ports[kPortScratch];
    float* const right = pass.ports[kPortScratch + 1];
    vorndsp_BufMixPan({panned.data(), inputs.count}, left, right, size_t(pass.count));
    send(pass, left, right, {1, 1}, shape);
}

void VornAmpGroup::send(const VornPass& pass, const float* left, const float* right, VornGainPair gains,
                        const float* shape) const {
    for (const Tap& output : std::span(outputs.taps).first(outputs.count)) {
        const auto [toLeft, toRight] = gains * output.gains;
        const auto port = size_t(output.port);
        addShaped<false>(left, right, shape, {pass.ports[port], pass.ports[port + 1], toLeft, toRight}, pass.count);
    }
}

// As render, while a gain moves: each walks from where it stands to its place in the lists.
void VornAmpGroup::glide(const VornPass& pass, const float* shape) {
    glides = false;
    std::array<Walked, kMaxMixInputs> in;
    std::array<Walked, kOutputCount> out;
    const size_t inCount = walkList(inputs, inputGains, in, pass), outCount = walkList(outputs, outputGains, out, pass);
    if (inCount == 0 || outCount == 0) return;
    const auto sends = std::span<const Walked>(out).first(outCount);

    std::array<VornGlidePanInput, kMaxMixInputs> panned;
    std::transform(in.begin(), in.begin() + ptrdiff_t(inCount), panned.begin(), [&](const Walked& input) {
        return VornGlidePanInput{pass.ports[size_t(input.port)], input.left.value, input.right.value, input.left.step,
                                 input.right.step};
    });
    float* const left = pass.ports[kPortScratch];
    float* const right = pass.ports[kPortScratch + 1];
    vorndsp_BufMixPanGlide({panned.data(), inCount}, left, right, size_t(pass.count));
    for (const Walked& output : sends) {
        const auto port = size_t(output.port);
        addShaped<true>(left, right, shape,
                        {pass.ports[port], pass.ports[port + 1], output.left.value, output.right.value,
                         output.left.step, output.right.step},
                        pass.count);
    }
}
