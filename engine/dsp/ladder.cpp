#include "dsp/ladder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/buffer.h"
#include "dsp/denormal.h"

namespace {

// `w` is the cutoff as a share of half the rate, 0..1. The result runs from -1 to 1.
double stageCoefficient(int warp, double w, int poles) {
    const auto quarterSine = [](double x) { return double(std::sin(float(x * std::numbers::pi / 2))); };
    switch (warp) {
        case kLadderWarpSine: return 2 * quarterSine(w) - 1;
        case kLadderWarpPower: return 1 - 2 * double(std::pow(float(1 - w), 0.4f * float(poles)));
        case kLadderWarpSinePower: return 2 * quarterSine(std::pow(w, 2 / std::sqrt(poles))) - 1;
        default: return 3.6 * w - 1.6 * w * w - 1;
    }
}

void updateFeedback(VornLadder& ladder) { ladder.k = ladder.fullFeedback * ladder.resonance * ladder.resScale; }

double softClip(double x) {
    const double y = x - (x * x) * (x * (1.0 / 6));
    // Only an overdriven ladder gets here; as a branch the limit stays out of the feedback path.
    if (std::abs(y) > 1) [[unlikely]]
        return std::copysign(1.0, y);
    return y;
}

constexpr int kAnyPoles = 0;

// Each stage is y[i] = g y[i-1] + g s[i-1] - c s[i], and y[0] = u - k s[N]. Run as written, every sample would wait
// for the clipper and then for all the stages in turn. The stages are linear, though: they run here on the input
// alone (`open`), and the feedback reaches each of them in a single step, scaled by k g^i.
template <int FixedPoles>
void render(VornLadder& ladder, int channel, const float* in, float* out, float inGain, float outGain, size_t n) {
    constexpr bool kLimitsInput = FixedPoles == 3 || FixedPoles == 4;
    const int poles = FixedPoles == kAnyPoles ? ladder.poles : FixedPoles;
    const double c = ladder.c, g = ladder.g;
    const bool highPass = ladder.highPass;

    std::array<double, (FixedPoles == kAnyPoles ? VornLadder::kMaxPoles : FixedPoles) + 1> s{}, feedback{};
    for (int p = 0; p <= poles; ++p) {
        s[p] = ladder.state[channel][p];
        feedback[p] = p == 0 ? ladder.k : feedback[p - 1] * g;
    }
    const double lastFeedback = feedback[poles] + c;  // the last stage's memory is the fed-back value too
    double last = s[poles];

    // What needs no memory runs in loops of its own, which vectorise.
    for (size_t i = 0; i < n; ++i) out[i] = in[i] * inGain + kDenormalGuard;
    if (kLimitsInput) vorndsp_Clamp(out, -1, 1, n);
    for (size_t i = 0; i < n; ++i) {
        double open = out[i], before = s[0];
        s[0] = open - feedback[0] * last;
        for (int p = 1; p < poles; ++p) {
            open = g * open + (g * before - c * s[p]);
            before = s[p];
            s[p] = open - feedback[p] * last;
        }
        last = softClip((g * open + g * before) - lastFeedback * last);
        out[i] = float(highPass ? s[0] - last : last);
    }
    for (size_t i = 0; i < n; ++i) out[i] *= outGain;

    s[poles] = last;
    for (int p = 0; p <= poles; ++p) ladder.state[channel][p] = s[p];
}

}  // namespace

void vorndsp_LadderCoreInit(VornLadder& ladder) {
    ladder = {};
    vorndsp_LadderSetPoles(ladder, ladder.poles);
}

void vorndsp_LadderSetSampleRate(VornLadder& ladder, float sampleRate) {
    ladder.sampleRate = sampleRate;
    ladder.Clear();
    vorndsp_LadderSetCutoff(ladder, ladder.cutoff);
}

void vorndsp_LadderSetCutoff(VornLadder& ladder, float cutoff) {
    ladder.cutoff = std::max(cutoff, 0.0f);
    const double w = std::min(2.0 * ladder.cutoff / ladder.sampleRate, 1.0);
    ladder.c = stageCoefficient(ladder.warp, w, ladder.poles);
    ladder.g = (ladder.c + 1) / 2;
    ladder.fullFeedback = std::exp(ladder.feedbackSlope * (1 - float(ladder.g)));
    updateFeedback(ladder);
}

void vorndsp_LadderSetResonance(VornLadder& ladder, float resonance) {
    ladder.resonance = std::clamp(resonance, 0.0f, 1.0f);
    updateFeedback(ladder);
}

void vorndsp_LadderSetResScale(VornLadder& ladder, float scale) {
    ladder.resScale = std::clamp(scale, 0.0f, 2.0f);
    updateFeedback(ladder);
}

void vorndsp_LadderSetPoles(VornLadder& ladder, int poles) {
    ladder.poles = std::clamp(poles, 1, VornLadder::kMaxPoles);
    ladder.feedbackSlope = float(2.7 - std::pow(ladder.poles, 0.22));
    vorndsp_LadderSetCutoff(ladder, ladder.cutoff);
}

void vorndsp_LadderSetWarp(VornLadder& ladder, int warp) {
    ladder.warp = warp;
    vorndsp_LadderSetCutoff(ladder, ladder.cutoff);
}

void vorndsp_LadderRender(VornLadder& ladder, const float* in, float* out, float inGain, float outGain, size_t n,
                          int channel) {
    static constexpr std::array kByPoles{render<kAnyPoles>, render<1>, render<2>, render<3>, render<4>};
    kByPoles[ladder.poles < std::ssize(kByPoles) ? ladder.poles : kAnyPoles](ladder, channel, in, out, inGain, outGain,
                                                                             n);
}
