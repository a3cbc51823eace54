// A ladder of 1 to 32 one-pole stages, g (1 + 1/z) / (1 + c/z) each, with one sample of delay in its feedback at
// 48 kHz and as long a delay at a higher rate. The last stage is clipped, which bounds the loop at any setting. A
// record belongs to one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "dsp/glide.h"

// How the cutoff maps to the stage coefficient.
enum VornLadderWarp { kLadderWarpEmpirical, kLadderWarpSine, kLadderWarpPower, kLadderWarpSinePower };

// What the cutoff and resonance derive: the stage coefficients c and g = (c + 1) / 2, and the feedback k. A block
// glides them with a VornRamp; a render moves each in a straight line, or along a bow held within their range, and
// since g follows c and the last stage is clipped, every point on the way is a ladder that the clip bounds.
struct VornLadderCoefs {
    double c = 0, g = 0, k = 0;

    VornLadderCoefs() = default;
    VornLadderCoefs(double c_, double g_, double k_) : c(c_), g(g_), k(k_) {}
    explicit VornLadderCoefs(float all) : c(all), g(all), k(all) {}

    friend VornLadderCoefs operator-(VornLadderCoefs a, VornLadderCoefs b) { return {a.c - b.c, a.g - b.g, a.k - b.k}; }
    friend VornLadderCoefs operator/(VornLadderCoefs a, VornLadderCoefs b) { return {a.c / b.c, a.g / b.g, a.k / b.k}; }
    VornLadderCoefs& operator+=(VornLadderCoefs b) {
        c += b.c, g += b.g, k += b.k;
        return *this;
    }
    friend bool operator==(const VornLadderCoefs&, const VornLadderCoefs&) = default;
};

// `highPass` may be written directly; the rest goes through the functions below, after vorndsp_LadderCoreInit.
struct VornLadder {
    static constexpr int kMaxPoles = 32;
    // The previous input after feedback, then the previous output of each stage.
    using Memory = std::array<double, kMaxPoles + 1>;

    float sampleRate = 44100;
    float cutoff = 1000;  // Hz
    float resonance = 0.1f;
    float resScale = 1;
    int warp = kLadderWarpEmpirical;
    int poles = 4;
    bool highPass = false;
    float feedbackSlope = 0;    // 2.7 - poles^0.22
    float fullFeedback = 0;     // at resonance 1 and scale 1
    double feedbackScale = 1;   // below 48 kHz, for the gain of stages that turn less
    double clipCube = 1.0 / 6;  // the last stage's clip is x - clipCube x^3
    VornLadderCoefs coefs;
    // Above 48 kHz the feedback waits as long as 48 kHz's one sample does: `loopWait` whole samples more than one,
    // then the all-pass (a + 1/z) / (1 + a/z) with a = `loopAllPass`, which delays the low frequencies by the rest.
    bool loopDelays = false;
    int loopWait = 0;  // 0..2
    double loopAllPass = 0;
    std::array<Memory, 2> state{};
    // The last stage's outputs before the previous one, then the all-pass's previous output.
    using LoopMemory = std::array<double, 4>;
    std::array<LoopMemory, 2> loop{};

    void Clear() { state = {}, loop = {}; }
};

// Four poles, low pass at 1000 Hz, for 44100 Hz.
void vorndsp_LadderCoreInit(VornLadder& ladder);
// Keeps the cutoff and clears the memories. The other setters keep the memories. The ladder sounds alike at every rate:
// its stages have the corners, its clip the hold, and its feedback the delay, that the warps give at 48 kHz. Below
// 48 kHz, where the feedback's one sample is longer than there, the stages turn less where the resonance peaks.
void vorndsp_LadderSetSampleRate(VornLadder& ladder, float sampleRate);
void vorndsp_LadderSetCutoff(VornLadder& ladder, float cutoff);
void vorndsp_LadderSetResonance(VornLadder& ladder, float resonance);  // 0..1
void vorndsp_LadderSetResScale(VornLadder& ladder, float scale);       // 0..2
void vorndsp_LadderSetPoles(VornLadder& ladder, int poles);
void vorndsp_LadderSetWarp(VornLadder& ladder, int warp);

// A gliding render moves its coefficients in steps of this many samples. A render shorter than a step takes its end's
// values.
inline constexpr size_t kVornLadderGlideStep = 8;

// One render of one ladder. It glides from `*from`, where one is given, to the ladder's coefficients: in a straight
// line, or where the last render glided too and was a step long or more, along the parabola through its start
// `*before`, `beforeLength` samples earlier, `*from` and the coefficients. The way bows off the line by bow 4 x (1 - x)
// at x of it, the bow held to a quarter of its move so that the way runs from one end to the other without turning
// back: c keeps within -1..1 and k at 0 or above. On the way g follows c, (c + 1) / 2.
struct VornLadderJob {
    VornLadder* ladder;
    const float* in;
    float* out;
    VornGlide<> inGain, outGain;
    int channel = 0;
    const VornLadderCoefs* from = nullptr;
    const VornLadderCoefs* before = nullptr;
    int beforeLength = 0;  // 0 where `before` is none
};

// With three or four poles the input is limited to -1..1 after its gain. May work in place.
void vorndsp_LadderRender(const VornLadderJob& job, size_t n);
inline void vorndsp_LadderRender(VornLadder& ladder, const float* in, float* out, float inGain, float outGain, size_t n,
                                 int channel = 0) {
    vorndsp_LadderRender({&ladder, in, out, {inGain}, {outGain}, channel}, n);
}

// One ladder spends most of its time waiting for its own feedback, so four together cost far less than four in turn.
inline constexpr size_t kVornLadderLanes = 4;
void vorndsp_LadderRenderTogether(std::span<const VornLadderJob, kVornLadderLanes> jobs, size_t n);

inline void vorndsp_LadderRenderStereo(VornLadder& ladder, const float* inLeft, float* outLeft, const float* inRight,
                                       float* outRight, float inGain, float outGain, size_t n) {
    vorndsp_LadderRender(ladder, inLeft, outLeft, inGain, outGain, n, 0);
    vorndsp_LadderRender(ladder, inRight, outRight, inGain, outGain, n, 1);
}
