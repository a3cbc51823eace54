// Halves the sample rate with two chains of all passes, an elliptic half-band filter. It is flat to 0.4 of the lower
// rate, and whatever would fold down below that is 103 dB down. The phase is not linear; the delay is about two
// samples of the lower rate. A record belongs to one thread at a time.
#pragma once

#include <array>

class VornHalfBand {
public:
    // Reads 2 * count samples and writes `count`. May work in place.
    void decimate(const float* in, float* out, int count) {
        auto even = chains[0], odd = chains[1];
        for (int i = 0; i < count; ++i) out[i] = (step(even, 1, in[2 * i]) + step(odd, 0, in[2 * i + 1])) / 2;
        chains = {even, odd};
    }

private:
    static constexpr int kSections = 3;
    static constexpr float kCoefs[2][kSections]{{0.03915160f, 0.30264685f, 0.67461592f},
                                                {0.14737711f, 0.48246854f, 0.88300503f}};

    // The last input of each section, then the last output.
    using Chain = std::array<float, kSections + 1>;

    static float step(Chain& last, int branch, float x) {
        for (int k = 0; k < kSections; ++k) {
            const float y = kCoefs[branch][k] * (x - last[k + 1]) + last[k];
            last[k] = x;
            x = y;
        }
        return last[kSections] = x;
    }

    std::array<Chain, 2> chains{};
};
