#include "effect/reverb_network.h"

#include <algorithm>

namespace {

// No stage feeds an earlier one, so each runs over the whole buffer with its line in registers.
// `step(i, delayed)` gives what the line takes. A line whose time stands, the usual case, reads at its whole samples
// without stepping its glide.
template <class Step>
void runLine(VornDelayLine& stored, std::span<float> samples, size_t frames, Step step) {
    VornDelayLine line = stored;
    if (samples.empty()) {
        for (size_t i = 0; i < frames; ++i) step(i, 0.f);
    } else if (line.delay.standing()) {
        for (size_t i = 0; i < frames; ++i) line.write(samples, step(i, line.readStanding(samples)));
    } else {
        for (size_t i = 0; i < frames; ++i) line.write(samples, step(i, line.read(samples)));
    }
    stored = line;
}

}  // namespace

void VornReverbNetwork::LowPass::process(std::span<float> signal) {
    const double gain = 1 - pole;
    double y = state;
    for (float& x : signal) x = float(y = gain * x + pole * y);
    state = y;
}

void VornReverbNetwork::allpass(const Storage& storage, int index, std::span<float> signal) {
    const int line = kFirstAllpass + index;
    if (storage[line].empty()) return std::fill(signal.begin(), signal.end(), 0.f);
    runLine(lines[line], storage[line], signal.size(), [signal, shift = shifts[index]](size_t i, float delayed) {
        const float coefficient = shift.at(int(i));
        const float taken = signal[i] + coefficient * delayed;
        signal[i] = delayed - coefficient * taken;
        return taken;
    });
}

void VornReverbNetwork::diffuse(const Storage& storage, std::span<float> signal) {
    runLine(lines[kPreDelay], storage[kPreDelay], signal.size(), [signal, share = preDelayed](size_t i, float delayed) {
        const float direct = signal[i], part = share.at(int(i));
        signal[i] = direct * (1 - part) + delayed * part;
        return direct;
    });
    allpass(storage, 0, signal);
    allpass(storage, 1, signal);
    inputFilter.process(signal);
}

void VornReverbNetwork::ring(const Storage& storage, Tank tank, std::span<const float> diffused, std::span<float> out) {
    std::ranges::fill(out, 0.f);
    for (int n = 0; n < kCombsPerTank; ++n) {
        const int comb = tank * kCombsPerTank + n;
        const int line = kFirstComb + comb;
        const float weight = n % 2 ? -0.25f : 0.25f;
        runLine(lines[line], storage[line], out.size(), [=, feedback = feedbacks[comb]](size_t i, float delayed) {
            out[i] += weight * delayed;
            return diffused[i] + feedback * delayed;
        });
    }
    tankFilters[tank].process(out);
    allpass(storage, 2 + tank, out);
}
