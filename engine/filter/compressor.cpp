// "compressor": feed-forward, with a peak detector that is smoothed in decibels. It also expands, and inverts.
#include "dsp/dynamics.h"
#include "filter/processor.h"
#include "params/shapers.h"

using namespace compressor;

namespace {

constexpr std::array kModeNames{"peak comp", "rms comp", "peak limit"};

// Output decibels for each input decibel above the threshold.
float slopeFor(float ratio, bool negative) {
    // The ratio becomes a position from 0 at -101.9 to 1 at 20, which the taper and the factor
    // turn into a slope from 0 to -100. The upper bound of -0.005 keeps the slope below zero even
    // at position 0, so above the threshold a louder input always asks for a quieter output.
    if (negative) return std::min(-0.005f, -100 * vorn_TaperPow10Range(std::abs(ratio + 101.9f) / 121.9f, 0, 1));
    return vorndsp_CompSlope(ratio);
}

constexpr VornParam unitRow(const char* name, uint32_t rw = kParmReadWrite) {
    return {name, 0, 1, 0, 0.01, showPlain, rw};
}

}  // namespace

// The gain is worked out from the sample after the input level and before the output level.
// Raising the input level therefore pushes the signal further over the threshold, while the output
// level leaves the detector alone.
struct vornfflt_compressor : VornAudioBlock<vornfflt_compressor, kParamCount> {
    static constexpr auto kType = processorType(kVornType_Compressor, "compressor", kFigSource, 0x00900301);
    // "mode", "rms window" and the side chain are kept with the patch, but are not heard.
    // clang-format off
    static constexpr auto kParams = join(withLevelRows({
        kSpare, kSpare, kSpare,
        {"mode",    0, 2.9, 0, 0.01, showName<kModeNames>},
        {"link AB", 0, 1,   0, 0.01, showOnOff},
    }), dynamicsRows(0.685, 0, 0.05, 0.1), rows({
        unitRow("comp level").output(), unitRow("env level A").output(), unitRow("env level B").output(),
        unitRow("sidech srcA"), unitRow("sidech srcB"), unitRow("sidech levA"), unitRow("sidech levB"),
        unitRow("sidech in A", kParmWrite), unitRow("sidech in B", kParmWrite),
        VornParam("neg.ratio", 0, 1, 0, 0.01, showOnOff).refreshes(),
    }));
    // clang-format on

    void Init() override {
        // The follower has its sample rate before anything in the base's Init can need it.
        RateChanged();
        Frame::Init();
    }

    void RateChanged() override { follower.SetSampleRate(sampleRate); }
    void Reset() override { follower.Clear(); }

    void ParamChanged(int index) override {
        switch (index) {
            case kThreshold: follower.threshold = vorndsp_CompThresholdDb(param(index)); break;
            case kRatio:
            // The slope depends on both rows, so a change to either reads both again;
            // `param(index)` would be the switch's value when that is the row that changed.
            case kNegativeRatio: follower.slope = slopeFor(param(kRatio), isOn(kNegativeRatio)); break;
            case kAttack: return follower.SetAttack(vorn_TaperPow8(param(index)));
            case kRelease: return follower.SetRelease(vorn_TaperPow8(param(index)));
            default: Frame::ParamChanged(index);
        }
    }

    float ParamValue(int index) const override {
        switch (index) {
            case kCompLevel: return 0;
            // The envelope rows report the follower's running levels, not the values stored in the
            // rows.
            case kEnvLevelA: return follower.level[0];
            case kEnvLevelB: return follower.level[1];
            default: return param(index);
        }
    }

    VornText ParamText(int index, float value) const override {
        // The text is made from the `value` passed in, which need not be the stored ratio, but
        // with the stored switch. The same ratio thus reads differently once "neg.ratio" is
        // flipped, which is why that row refreshes the others.
        return index == kRatio ? showSlope(slopeFor(value, isOn(kNegativeRatio))) : Frame::ParamText(index, value);
    }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        WithLevels(in, out, [&](std::span<const float> from, std::span<float> to, float drive, float level) {
            for (size_t i = 0; i < from.size(); ++i) {
                const float x = from[i] * drive;
                to[i] = x * vorndsp_CompGain(follower, std::abs(x), channel) * level;
            }
        });
    }

    // Linked, the louder channel sets the gain of both.
    void ShredStereo(std::span<const float> inA, std::span<const float> inB, std::span<float> outA,
                     std::span<float> outB) {
        if (!isOn(kLink)) return Frame::ShredStereo(inA, inB, outA, outB);
        // One walk of each level serves both channels, and `next()` is called once for each sample
        // frame; a call for each channel would run the glides at double speed.
        VornRamp<>::Walk drive = InLevel(), level = OutLevel();
        for (size_t i = 0; i < inA.size(); ++i) {
            const float before = drive.next(), a = inA[i] * before, b = inB[i] * before;
            // With a = 0.5 and b = -0.8 the detector is given 0.8, and both samples are multiplied
            // by the same gain, so the balance between the channels stays as it was. Linked, only
            // the detector of channel 0 is run.
            const float gain = vorndsp_CompGain(follower, std::max(std::abs(a), std::abs(b)), 0) * level.next();
            outA[i] = a * gain;
            outB[i] = b * gain;
        }
    }

    // Threshold, slope, attack and release are shared by the two channels, while the envelope
    // level is kept for each.
    VornEnvFollower follower;
};

template struct VornRegistered<vornfflt_compressor>;
