// The reverberator: pre-delay, two all-pass diffusers and a low-pass feed two tanks; each tank is four parallel combs,
// a low-pass and an all-pass. Stable for comb feedbacks and all-pass coefficients inside -1..1.
//
// It runs a stretch of samples at a time, not a sample at a time: no stage feeds an earlier one, and a line is mostly
// longer than a render, so as many samples as its delay can be read from its past, worked out side by side and written
// back. Each sample still takes the same operations in the same order as one at a time would.
#pragma once

#include <array>
#include <span>

#include "core/ports.h"
#include "dsp/delay_line.h"
#include "dsp/glide.h"

struct VornReverbNetwork {
    static constexpr int kAllpasses = 4;  // two diffusers, then the left and the right output
    static constexpr int kCombsPerTank = 4;
    static constexpr int kCombs = 2 * kCombsPerTank;

    enum Line { kPreDelay, kFirstAllpass, kFirstComb = kFirstAllpass + kAllpasses, kLines = kFirstComb + kCombs };
    enum Tank { kLeft, kRight };

    using Storage = std::array<std::span<float>, kLines>;

    // A line's delay and its place in the storage that each call lends it. Beyond what it has written the storage is
    // heard as silence, so a fresh line never plays what another left there.
    struct Delay {
        VornDelayGlide delay{VornDelayLine::kDefaultGlideHz};
        int head = 0;     // where the next sample goes
        int written = 0;  // how far the storage has been written, up to all of it
        int quiet = 0;    // the silent samples that it wrote last, up to all it wrote

        // A line that holds nothing has nothing to glide over.
        void arriveIfEmpty() {
            if (written == 0) delay.arrive();
        }
        // `amount` is -1 (fast: 10 Hz) to 1 (slow: 0.007 Hz), as a delay line's smoothing.
        void setSmoothing(float amount, float rate);
        bool holdsSilence() const { return quiet >= written; }
    };

    struct LowPass {
        double pole = 0;
        double state = 0;
    };

    // Forgets what the lines and filters hold, for storage that is new; the delays stay as they are set.
    void clear();

    // Turns the input into what the tanks take, in place. A stage without storage is silent.
    void diffuse(const Storage& storage, std::span<float> signal);
    // `out` must not be `diffused`.
    void ring(const Storage& storage, Tank tank, std::span<const float> diffused, std::span<float> out);

    // Where the input is silent and nothing is left ringing (every line and filter holds silence), the tanks would give
    // silence: then every line moves on as if it had run, only a delay that moves takes its steps, and this is true.
    bool passSilence(const Storage& storage, std::span<const float> input);

    std::array<Delay, kLines> lines;
    VornGlide<> preDelayed{1};  // the share of the input that takes the pre-delay, across this render
    std::array<VornGlide<>, kAllpasses> shifts{};  // across this render
    std::array<float, kCombs> feedbacks{};
    LowPass inputFilter;
    std::array<LowPass, 2> tankFilters;

    // What a render works in, held here rather than on the audio thread's stack: the delays of the lines that glide,
    // each sample's side by side in vectors of up to eight lines, and for each line that a stage runs, the whole
    // samples that it reads at, its reads gathered, and where it writes when it has no storage.
    struct Room {
        static constexpr size_t kMostLanes = 8;
        std::array<double, kVornMaxSubBlock * kMostLanes> delays;
        std::array<std::array<int, kVornMaxSubBlock>, kCombsPerTank> ages;
        std::array<std::array<float, kVornMaxSubBlock>, kCombsPerTank> delayed, discard;
    };

private:
    Room room;

    bool listens_ = false;  // whether this render's input is silent, when the lines count the silence they write
    bool wide_ = false;     // whether the kernels take their AVX2 build

    bool rungOut() const;
    void smooth(LowPass& filter, std::span<float> signal) const;
    // Where the line's delay moves, `delays` holds it for each sample of the render, every `stride`-th double.
    void allpass(const Storage& storage, int index, std::span<float> signal, const double* delays, size_t stride);
};
