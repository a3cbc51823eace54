#include "mixer/amp_group.h"

#include "dsp/wide.h"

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

// The sign that a polarity code keeps on each side.
std::pair<float, float> signsOf(float polarity) {
    const int kept = int(std::clamp(polarity, 0.0f, float(kPolarityBothKept)));
    return {kept & kPolarityLeftKept ? 1.0f : -1.0f, kept & kPolarityRightKept ? 1.0f : -1.0f};
}

// A send to a pair of ports, whose gains may glide as those of VornGlideInput do.
struct Send {
    float *a, *b;
    float gainA, gainB;
    float stepA = 0, stepB = 0;
};

// The envelope and a send in one pass: out += in * shape * gain, in that order. `left` and `right` may be the same
// buffer (`Mono`, which shapes each sample once for both sides); no other two are.
template <bool Glides, bool Mono>
[[gnu::always_inline]] inline void addShapedBody(const float* left, const float* right, const float* shape, Send to,
                                                 int count) {
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) {
        float gainA = to.gainA, gainB = to.gainB;
        if constexpr (Glides) {
            gainA += float(i + 1) * to.stepA;
            gainB += float(i + 1) * to.stepB;
        }
        const float shapedA = left[i] * shape[i];
        const float shapedB = Mono ? shapedA : right[i] * shape[i];
        to.a[i] += shapedA * gainA;
        to.b[i] += shapedB * gainB;
    }
}

using ShapedKernel = void (*)(const float*, const float*, const float*, Send, int);

template <bool Glides, bool Mono>
void addShapedBaseline(const float* left, const float* right, const float* shape, Send to, int count) {
    addShapedBody<Glides, Mono>(left, right, shape, to, count);
}

// The same arithmetic as the baseline, and so the same samples.
template <bool Glides, bool Mono>
VORN_WIDE_EXACT_TARGET void addShapedWide(const float* left, const float* right, const float* shape, Send to,
                                          int count) {
    addShapedBody<Glides, Mono>(left, right, shape, to, count);
}

// Up to a group's voices into one pair of ports, each as addShapedBody<false, true> adds it, one after another.
using LaneSend = VornAmpSends::Send;

template <size_t Lanes>
[[gnu::always_inline]] inline void addShapedLanesBody(const LaneSend* list, float* a, float* b, int count) {
    std::array<LaneSend, Lanes> lanes;  // a local copy, which no store to an output can change
    std::copy_n(list, Lanes, lanes.begin());
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) {
        float sumA = a[i], sumB = b[i];
        for (const LaneSend& lane : lanes) {
            const float shaped = lane.samples[i] * lane.shape[i];
            sumA += shaped * lane.gainLeft;
            sumB += shaped * lane.gainRight;
        }
        a[i] = sumA;
        b[i] = sumB;
    }
}

using LanesKernel = void (*)(const LaneSend*, float*, float*, int);

template <size_t Lanes>
void addShapedLanesBaseline(const LaneSend* list, float* a, float* b, int count) {
    addShapedLanesBody<Lanes>(list, a, b, count);
}

template <size_t Lanes>
VORN_WIDE_EXACT_TARGET void addShapedLanesWide(const LaneSend* list, float* a, float* b, int count) {
    addShapedLanesBody<Lanes>(list, a, b, count);
}

// The kernel for these inputs on this processor: asked once for all of a render's sends.
template <bool Glides>
ShapedKernel shapedKernel(const float* left, const float* right) {
    if (vorndsp_WideVectors()) return left == right ? &addShapedWide<Glides, true> : &addShapedWide<Glides, false>;
    return left == right ? &addShapedBaseline<Glides, true> : &addShapedBaseline<Glides, false>;
}

}  // namespace

void VornAmpSends::addToBuses(Output& output) const {
    static constexpr std::array<LanesKernel, kVornLanes> kBaseline{
        &addShapedLanesBaseline<1>, &addShapedLanesBaseline<2>, &addShapedLanesBaseline<3>, &addShapedLanesBaseline<4>};
    static constexpr std::array<LanesKernel, kVornLanes> kWide{&addShapedLanesWide<1>, &addShapedLanesWide<2>,
                                                               &addShapedLanesWide<3>, &addShapedLanesWide<4>};
    (vorndsp_WideVectors() ? kWide : kBaseline)[output.count - 1](output.sends.data(), output.left, output.right,
                                                                  count);
    output.count = 0;
}

void VornAmpGroup::compile(std::span<const float> values, int group, const FIGOBJ& amp, bool inputsStand) {
    glides = false;
    const auto rows = values.subspan(size_t(groupParam(group, 0)), kGroupRows);
    if (inputsStand)
        keepInputs();
    else
        compileInputs(rows, amp);
    compileOutputs(values, rows, amp);
}

// What compileInputs() gives where the rows are as they were: a place off the list has not been walked since it was
// found silent or fell silent, so only the listed places can be heard, in the same order.
void VornAmpGroup::keepInputs() {
    const size_t listed = std::exchange(inputs.count, 0);
    for (size_t k = 0; k < listed; ++k) {
        const Tap tap = inputs.taps[k];
        glides = inputs.addIfHeard(tap.port, tap.place, inputGains[size_t(tap.place)]) || glides;
    }
}

void VornAmpGroup::compileInputs(std::span<const float> rows, const FIGOBJ& amp) {
    inputs.count = 0;
    for (size_t number = 0; number < kInputCount; ++number) {
        const InputRows& input = kInputs[number];
        const float level = rows[kInLevel + number] < kLevelOff ? 0 : rows[kInLevel + number];
        // `far` is how far the input's balance turns this side down.
        const auto addChannel = [&](int channel, float far) {
            const auto place = 2 * number + size_t(channel);
            const auto [left, right] = signsOf(rows[size_t(input.polarity + channel)]);
            inputGains[place].set({level, far, rows[size_t(input.pan + channel)], left, right}, amp);
            glides = inputs.addIfHeard(input.port + channel, int(place), inputGains[place]) || glides;
        };
        if (input.balance == kMono) {
            addChannel(0, 0);
        } else {
            const float balance = rows[size_t(input.balance)];
            addChannel(0, std::max(balance, 0.0f));
            addChannel(1, std::max(-balance, 0.0f));
        }
    }
}

void VornAmpGroup::compileOutputs(std::span<const float> masters, std::span<const float> rows, const FIGOBJ& amp) {
    outputs.count = 0;
    for (size_t number = 0; number < kOutputCount; ++number) {
        const float master = masters[kMasterLevel + number], level = rows[kOutLevel + number];
        const bool off = master < kLevelOff || level < kLevelOff;
        const auto [masterLeft, masterRight] = signsOf(masters[kMasterPolarity + number]);
        const auto [left, right] = signsOf(rows[kOutPolarity + number]);
        OutputGains::Rows to{master,
                             masters[kMasterBalance + number],
                             level,
                             rows[kOutBalance + number],
                             masterLeft * left,
                             masterRight * right};
        if (off) {  // silent through its master alone, so that it fades in one line
            to = outputGains[number].goalRows();
            to[0] = 0;
        }
        outputGains[number].set(to, amp);
        glides = outputs.addIfHeard(kOutputPorts[number], int(number), outputGains[number]) || glides;
    }
}

// Walks every listed place, heard or not, so that none is left behind; then those that have fallen silent leave the
// list. Gives the number walked.
template <class List, class Gains, size_t Capacity>
size_t VornAmpGroup::walkList(List& list, std::span<Gains> places, std::array<Walked<Gains>, Capacity>& walked,
                              const VornPass& pass, bool& bends) {
    size_t kept = 0;
    for (size_t k = 0; k < list.count; ++k) {
        walked[k] = {list.taps[k].port, places[size_t(list.taps[k].place)].walk(pass)};
        bends = bends || walked[k].gains.bends();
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
    mixAndSend(pass, shape);
}

void VornAmpGroup::render(const VornPass& pass, const float* shape, VornAmpSends& waiting) {
    if (glides || inputs.count > 1) {
        waiting.flush();
        return render(pass, shape);
    }
    if (inputs.count == 0) return;
    const float* const samples = pass.ports[size_t(inputs.taps[0].port)];
    for (const Tap& output : std::span(outputs.taps).first(outputs.count)) {
        const auto port = size_t(output.port);
        waiting.add(output.place, samples, shape, pass.ports[port], pass.ports[port + 1],
                    inputs.taps[0].gains * output.gains);
    }
}

// Several inputs meet on the first two scratch ports.
void VornAmpGroup::mixAndSend(const VornPass& pass, const float* shape) {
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
    const ShapedKernel addShaped = shapedKernel<false>(left, right);
    for (const Tap& output : std::span(outputs.taps).first(outputs.count)) {
        const auto [toLeft, toRight] = gains * output.gains;
        const auto port = size_t(output.port);
        addShaped(left, right, shape, {pass.ports[port], pass.ports[port + 1], toLeft, toRight}, pass.count);
    }
}

// As render, while a gain moves: each walks from where it stands to its place in the lists, in stretches where a
// balance or pan moves.
void VornAmpGroup::glide(const VornPass& pass, const float* shape) {
    glides = false;
    bool bends = false;
    std::array<Walked<InputGains>, kMaxMixInputs> in;
    std::array<Walked<OutputGains>, kOutputCount> out;
    const size_t inCount = walkList(inputs, std::span<InputGains>(inputGains), in, pass, bends);
    const size_t outCount = walkList(outputs, std::span<OutputGains>(outputGains), out, pass, bends);
    if (inCount == 0 || outCount == 0) return;

    float* const left = pass.ports[kPortScratch];
    float* const right = pass.ports[kPortScratch + 1];
    const ShapedKernel addShaped = shapedKernel<true>(left, right);
    for (const auto [start, length] : VornStretches(pass.count, bends)) {
        std::array<VornGlidePanInput, kMaxMixInputs> panned;
        for (size_t k = 0; k < inCount; ++k) {
            const auto [toLeft, toRight] = in[k].gains.stretch(start, length);
            panned[k] = {pass.ports[size_t(in[k].port)] + start, toLeft.value, toRight.value, toLeft.step,
                         toRight.step};
        }
        vorndsp_BufMixPanGlide({panned.data(), inCount}, left + start, right + start, size_t(length));
        for (size_t k = 0; k < outCount; ++k) {
            const auto [toLeft, toRight] = out[k].gains.stretch(start, length);
            const auto port = size_t(out[k].port);
            addShaped(left + start, right + start, shape + start,
                      {pass.ports[port] + start, pass.ports[port + 1] + start, toLeft.value, toRight.value, toLeft.step,
                       toRight.step},
                      length);
        }
    }
}
