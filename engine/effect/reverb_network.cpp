#include "effect/reverb_network.h"

#include <algorithm>

#include "core/ports.h"
#include "dsp/taper.h"

namespace {

using Delay = VornReverbNetwork::Delay;

constexpr size_t kMostAtOnce = kVornMaxSubBlock;
constexpr std::array<float, kMostAtOnce> kSilence{};

// A line that rings is loud from its first sample, so this is asked at little cost.
bool isSilent(std::span<const float> signal) {
    return std::ranges::none_of(signal, [](float x) { return x != 0; });
}

// Where one line reads the samples of its past for a stretch, and where it writes what it keeps.
struct Part {
    const float* from;
    float* to;
};

// A line and the storage lent to it for this call.
struct Lent {
    Delay& line;
    std::span<float> samples;

    int size() const { return int(samples.size()); }

    // Whether a stretch as long as the delay can be read whole from the past: the delay stands, inside the storage.
    bool standsWithin() const { return samples.empty() || (line.delay.standing() && line.delay.target() < size()); }

    // The longest stretch from the head, up to `most` samples, that reads only what was written before it and neither
    // reads nor writes across the end of the storage. A line without storage reads silence and keeps nothing.
    size_t stretch(size_t most, Part& part, float* discard) const {
        if (samples.empty()) {
            part = {kSilence.data(), discard};
            return most;
        }
        const int age = line.delay.target();
        int from = line.head - age;
        size_t count = std::min(most, size_t(std::min(age, size() - line.head)));
        part.to = &samples[size_t(line.head)];
        if (from >= 0) {
            part.from = &samples[size_t(from)];
            return count;
        }
        // Less than a lap behind the head, near the end of the storage, and not reached by what the stretch writes.
        from += size();
        count = std::min({count, size_t(size() - from), size_t(from - line.head)});
        if (from >= line.written) {
            part.from = kSilence.data();
            return count;
        }
        part.from = &samples[size_t(from)];
        return std::min(count, size_t(line.written - from));
    }

    // The sample written `age` samples ago, for a delay that moves or lies beyond the storage.
    float at(int age) const {
        int index = line.head - age;
        while (index < 0) index += size();
        return index < line.written ? samples[size_t(index)] : 0.f;
    }

    // After the kernel wrote `count` samples at the head. Silence is counted only where the caller `listens`, while
    // the input is silent: in sound the lines are not.
    void wrote(const float* kept, size_t count, bool listens) {
        if (samples.empty()) return;
        line.head += int(count);
        line.written = std::max(line.written, line.head);
        if (line.head == size()) line.head = 0;
        if (!listens) {
            line.quiet = 0;
            return;
        }
        line.quiet = isSilent({kept, count}) ? std::min(line.quiet + int(count), line.written) : 0;
    }
};

// Runs `kernel(parts, start, count)` over `frames` samples, where part k holds line k's delayed samples and takes what
// line k keeps. While every delay stands, the stretches are as long as the lines allow; while one moves, a sample at a
// time, each read at its delay of that sample.
template <size_t N, class Kernel>
void run(std::array<Lent, N> lent, size_t frames, bool listens, Kernel kernel) {
    std::array<Part, N> parts;
    if (std::ranges::all_of(lent, &Lent::standsWithin)) {
        std::array<std::array<float, kMostAtOnce>, N> discard;
        for (size_t done = 0; done < frames;) {
            size_t count = frames - done;
            for (size_t k = 0; k < N; ++k) count = lent[k].stretch(count, parts[k], discard[k].data());
            kernel(parts, done, count);
            for (size_t k = 0; k < N; ++k) lent[k].wrote(parts[k].to, count, listens);
            done += count;
        }
        return;
    }
    std::array<bool, N> moving;
    for (size_t k = 0; k < N; ++k) moving[k] = !lent[k].samples.empty() && !lent[k].line.delay.standing();
    std::array<float, N> delayed, kept;
    for (size_t k = 0; k < N; ++k) parts[k] = {&delayed[k], &kept[k]};
    for (size_t i = 0; i < frames; ++i) {
        for (size_t k = 0; k < N; ++k) {
            Lent& each = lent[k];
            if (each.samples.empty()) {
                delayed[k] = 0;
                continue;
            }
            delayed[k] = each.at(moving[k] ? int(each.line.delay.next()) : each.line.delay.target());
        }
        kernel(parts, i, 1);
        for (size_t k = 0; k < N; ++k) {
            if (lent[k].samples.empty()) continue;
            lent[k].samples[size_t(lent[k].line.head)] = kept[k];
            lent[k].wrote(&kept[k], 1, listens);
        }
    }
}

}  // namespace

void VornReverbNetwork::Delay::setSmoothing(float amount) {
    constexpr float kCentreHz = 0.5f, kSlowestHz = 0.007f, kFastestHz = 10;
    delay.setCutoff(std::lerp(kCentreHz, amount >= 0 ? kSlowestHz : kFastestHz, vorn_TaperPow6(std::abs(amount))));
}

// Only the recursion waits on the sample before: the input's share and the rounding to floats run side by side.
void VornReverbNetwork::LowPass::process(std::span<float> signal) {
    const double gain = 1 - pole;
    std::array<double, kMostAtOnce> y;
    for (size_t done = 0; done < signal.size(); done += kMostAtOnce) {
        const std::span<float> part = signal.subspan(done, std::min(kMostAtOnce, signal.size() - done));
        for (size_t i = 0; i < part.size(); ++i) y[i] = gain * part[i];
        double last = state;
#pragma GCC unroll 4
        for (size_t i = 0; i < part.size(); ++i) y[i] = last = y[i] + pole * last;
        state = last;
        for (size_t i = 0; i < part.size(); ++i) part[i] = float(y[i]);
    }
}

void VornReverbNetwork::allpass(const Storage& storage, int index, std::span<float> signal) {
    const int line = kFirstAllpass + index;
    if (storage[line].empty()) return std::fill(signal.begin(), signal.end(), 0.f);
    const VornGlide<> shift = shifts[index];
    run<1>({{{lines[line], storage[line]}}}, signal.size(), listens_, [&](auto& parts, size_t start, size_t count) {
        const float* from = parts[0].from;
        float* to = parts[0].to;
        float* x = &signal[start];
        const auto pass = [&](size_t i, float coefficient) {
            const float delayed = from[i], taken = x[i] + coefficient * delayed;
            x[i] = delayed - coefficient * taken;
            to[i] = taken;
        };
        if (!shift.moves()) {
            const float coefficient = shift.at(0);
#pragma GCC ivdep
            for (size_t i = 0; i < count; ++i) pass(i, coefficient);
        } else {
#pragma GCC ivdep
            for (size_t i = 0; i < count; ++i) pass(i, shift.at(int(start + i)));
        }
    });
}

void VornReverbNetwork::diffuse(const Storage& storage, std::span<float> signal) {
    listens_ = isSilent(signal);
    const VornGlide<> share = preDelayed;
    run<1>({{{lines[kPreDelay], storage[kPreDelay]}}}, signal.size(), listens_,
           [&](auto& parts, size_t start, size_t count) {
               const float* from = parts[0].from;
               float* to = parts[0].to;
               float* x = &signal[start];
#pragma GCC ivdep
               for (size_t i = 0; i < count; ++i) {
                   const float direct = x[i], part = share.at(int(start + i));
                   x[i] = direct * (1 - part) + from[i] * part;
                   to[i] = direct;
               }
           });
    allpass(storage, 0, signal);
    allpass(storage, 1, signal);
    inputFilter.process(signal);
}

// The four combs of a tank in one pass over `out`, adding in the order of the combs.
void VornReverbNetwork::ring(const Storage& storage, Tank tank, std::span<const float> diffused, std::span<float> out) {
    const size_t first = size_t(tank * kCombsPerTank);
    const auto lent = [&](size_t n) { return Lent{lines[kFirstComb + first + n], storage[kFirstComb + first + n]}; };
    std::array<float, kCombsPerTank> feedback;
    std::copy_n(feedbacks.begin() + ptrdiff_t(first), kCombsPerTank, feedback.begin());
    run<kCombsPerTank>({lent(0), lent(1), lent(2), lent(3)}, out.size(), listens_,
                       [&](auto& parts, size_t start, size_t count) {
                           std::array<const float*, kCombsPerTank> from;
                           std::array<float*, kCombsPerTank> to;
                           for (size_t n = 0; n < kCombsPerTank; ++n) {
                               from[n] = parts[n].from;
                               to[n] = parts[n].to;
                           }
                           const float* in = &diffused[start];
                           float* sum = &out[start];
#pragma GCC ivdep
                           for (size_t i = 0; i < count; ++i) {
                               float wet = 0;
                               for (size_t n = 0; n < kCombsPerTank; ++n) {
                                   const float delayed = from[n][i];
                                   wet += (n % 2 ? -0.25f : 0.25f) * delayed;
                                   to[n][i] = in[i] + feedback[n] * delayed;
                               }
                               sum[i] = wet;
                           }
                       });
    tankFilters[tank].process(out);
    allpass(storage, 2 + tank, out);
}

bool VornReverbNetwork::rungOut() const {
    return std::ranges::all_of(lines, &Delay::holdsSilence) && inputFilter.state == 0 &&
           std::ranges::all_of(tankFilters, [](const LowPass& filter) { return filter.state == 0; });
}

bool VornReverbNetwork::passSilence(const Storage& storage, std::span<const float> input) {
    if (!rungOut() || !isSilent(input)) return false;
    const size_t frames = input.size();
    for (size_t k = 0; k < kLines; ++k) {
        const std::span<float> samples = storage[k];
        if (samples.empty()) continue;
        Delay& line = lines[k];
        // Storage not written yet is zeroed as the head passes, so that nothing left there is heard later.
        const int size = int(samples.size()), count = int(frames), end = line.head + count;
        if (line.written < size) {
            std::fill(samples.begin() + line.head, samples.begin() + std::min(end, size), 0.f);
            std::fill(samples.begin(), samples.begin() + std::max(end - size, 0), 0.f);
            line.written = end >= size ? size : std::max(line.written, end);
        }
        line.head = end % size;
        line.quiet = std::min(line.quiet + count, line.written);
        for (size_t i = 0; i < frames && !line.delay.standing(); ++i) line.delay.next();
    }
    return true;
}
