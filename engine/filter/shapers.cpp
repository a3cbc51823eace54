// The memoryless distortions: "shaper", "wavefolder" and "saturator".
#include "params/shapers.h"

#include "dsp/denormal.h"
#include "dsp/shaping.h"
#include "filter/processor.h"

// Picks one curve for the positive half and one for the negative, where the negative may follow
// the positive.
struct vornfflt_shaper : VornAudioBlock<vornfflt_shaper, shaperblock::kParamCount> {
    using enum shaperblock::Param;

    static constexpr int curveOf(float value) { return value >= 0 ? toInt(value) : curves::kNone; }
    // The negative row has three zones: below -1 it follows the positive curve, from -1 up to 0 it
    // means none, and from 0 on it names a curve. Its default, -2.9, therefore follows.
    static constexpr bool followsPositive(float value) { return value < -1; }

    static VornText showCurve(float value) { return value >= 0 ? vornwav_CurveName(curveOf(value)) : "none"; }
    static VornText showNegativeCurve(float value) { return followsPositive(value) ? "- -" : showCurve(value); }
    static VornText showClipMode(float value) { return nameAt(std::array{"clip", "wrap"}, toInt(value), "null"); }

    static constexpr auto kType = processorType(kVornType_Shaper, "shaper", 0);
    // clang-format off
    static constexpr auto kParams = withLevelRows({
        {"shape sel", -1.9, 64.9, -1.9, 1,    showCurve},
        {"shape neg", -2.9, 64.9, -2.9, 1,    showNegativeCurve},
        {"clip mode", 0,    1.9,  0,    0.02, showClipMode},
    });
    // clang-format on

    void ShredChannel(int, std::span<const float> in, std::span<float> out) const {
        // This chooses a row, not a value, so a following half reads the positive row afresh and
        // needs no copy kept in step.
        const int negative = followsPositive(param(kShapeNegative)) ? kShape : kShapeNegative;
        const VornShaper shaper{curveOf(param(kShape)), curveOf(param(negative)),
                                intParam(kClipMode) == shaperblock::kWrap};
        // The lambda must use the spans and gains it is given, not `in` and `out`, since
        // WithLevels decides what it renders from and to.
        WithLevels(in, out, [&](std::span<const float> from, std::span<float> to, float drive, float level) {
            vorndsp_ShaperRender(shaper, from.data(), to.data(), drive, level, from.size());
        });
    }
};

// Samples within -1 to 1 after drive and bias pass straight; those beyond are folded, with a type
// and gain of their own for each side.
struct vornfflt_wavefolder : VornAudioBlock<vornfflt_wavefolder, wavefolder::kParamCount> {
    using enum wavefolder::Param;

    static constexpr std::array kFoldNames{"bi-fold", "polar-fold", "bi-flip", "polar-flip"};
    // 0 follows "fold mode".
    static VornText showNegativeFold(float value) { return value >= 1 ? nameAt(kFoldNames, toInt(value) - 1) : "---"; }

    static constexpr auto kType =
        processorType(kVornType_Wavefolder, "wavefolder", 0, kFirstChunkVersion, KIV_ERR_INVALID_PARAM);
    // clang-format off
    static constexpr auto kParams = join(withLevelRows({
        {"fold mode",    0.01, 3.9, 0, 0.02, showName<kFoldNames>},
        {"fold mode-",   0.01, 4.9, 0, 0.02, showNegativeFold},
        {"drive",        0,    2,   0, 0.02, showPercent},
        {"bias",         -1,   1,   0, 0.02, showPercent},
        {"drive+ gain",  0.01, 1,   1, 0.02, showPercent},
        {"drive- gain",  0.01, 1,   1, 0.02, showPercent},
        {"fold+ gain",   0.01, 1,   1, 0.02, showPercent},
        {"fold- gain",   0.01, 1,   1, 0.02, showPercent},
        {"stage 1 gain", 0.01, 2,   1, 0.02, showPercent},
        {"stage 2 gain", 0.01, 2,   1, 0.02, showPercent},
        {"stage 3 gain", 0.01, 2,   1, 0.02, showPercent},
        {"stage 4 gain", 0.01, 2,   1, 0.02, showPercent},
    }), repeat<4>(rows({VornParam("spare", 0, 0, 0, 0, show<"%.3f">, 0, kParmNoDest)})));
    // clang-format on

    void ShredChannel(int, std::span<const float> in, std::span<float> out) const {
        // Drive, bias and gains are read once and hold for the whole call; only the output level
        // moves from sample to sample.
        const float drive = vorn_LevelTaper(param(audioblock::kInLevel) + param(kDrive), param(audioblock::kInBoost));
        const float driveUp = drive * param(kDriveGainPositive), driveDown = drive * param(kDriveGainNegative);
        const int typeUp = intParam(kFoldMode);
        // The row is shifted by one to make room for "follows": 0 takes the positive type, and 1
        // to 4 become types 0 to 3.
        const int typeDown = intParam(kFoldModeNegative) > 0 ? intParam(kFoldModeNegative) - 1 : typeUp;
        const std::array stageGains{param(kStageGain1), param(kStageGain2), param(kStageGain3), param(kStageGain4)};
        const float bias = param(kBias);
        VornRamp<>::Walk level = OutLevel();
        for (size_t i = 0; i < in.size(); ++i) {
            // The drive is chosen by the sign of the input before the bias. With driveUp 3 and
            // bias 0.2, an input of 0.5 becomes 1.7 and folds.
            float x = in[i] * (in[i] > 0 ? driveUp : driveDown) + bias;
            if (x > 1) {
                x = vorndsp_Fold(typeUp, x, param(kFoldGainPositive), stageGains);
            } else if (x < -1) {
                x = vorndsp_Fold(typeDown, x, param(kFoldGainNegative), stageGains);
            }
            // Taking the bias off again leaves an unfolded sample without an offset. Silence stays
            // silent, as the bias row cannot pass 1 either way. Subnormal results are flushed
            // because arithmetic on them can be very slow.
            out[i] = flushSubnormal((x - bias) * level.next());
        }
    }
};

// The rail and width rows are turned into gains when they change, so rendering only reads
// `ceiling` and `knee`.
struct vornfflt_saturator : VornAudioBlock<vornfflt_saturator, saturator::kParamCount> {
    using enum saturator::Param;

    // Unity drive, stored as 1, is shown as 0.
    static VornText showDrive(float value) { return show<"%3.2f", 100>(value - 1); }

    static constexpr auto kType = processorType(kVornType_Saturator, "saturator", 0);
    // clang-format off
    static constexpr auto kParams = withLevelRows({
        {"drive", 1,   3,  1,   0.02, showDrive},
        {"rail",  -18, 18, 0,   0.02, show<"%3.2f dB">},
        {"width", 0,   1,  0.5, 0.02, showPercent},
    });
    // clang-format on

    void ParamChanged(int index) override {
        // Both rows enter the knee, so a change to either recomputes the pair.
        if (index != kRail && index != kWidth) return Frame::ParamChanged(index);
        constexpr float kNarrowestKneeDb = 1, kKneeSpanDb = 90;
        ceiling = dbToGain(param(kRail));
        // The knee lies below the rail by 1 to 91 dB. At rail 0 and width 0.5 that is 46 dB, a
        // gain of about 0.005; the 1 dB keeps it under the ceiling even at width 0.
        knee = dbToGain(param(kRail) - (param(kWidth) * kKneeSpanDb + kNarrowestKneeDb));
    }

    void ShredChannel(int, std::span<const float> in, std::span<float> out) const {
        constexpr float kMadeUpCeiling = 0.8f;
        // Below 0 dB the ceiling is brought back to 0.8: a rail of -6 dB gives a ceiling near 0.5
        // and a make-up near 1.6. From 0 dB up nothing is added.
        const float makeUp = param(kRail) < 0 ? kMadeUpCeiling / ceiling : 1;
        WithLevels(in, out, [&](std::span<const float> from, std::span<float> to, float drive, float level) {
            vorndsp_SaturatorRender(from.data(), to.data(), ceiling, knee, drive, level * makeUp, from.size());
        });
    }

    // The drive glides with the input level.
    Level::Rows InputLevel() const {
        // The drive is already in the gain that WithLevels hands to ShredChannel, so it must not
        // be multiplied in there again.
        return {param(kDrive) * param(audioblock::kInLevel) * param(audioblock::kInBoost), 1};
    }

    // Linear gains derived in ParamChanged; the rows themselves are in decibels and width.
    float ceiling = 1, knee = 1;
};

// Explicit instantiation compiles the registration's members for each block here, though no other
// code in this file uses them.
template struct VornRegistered<vornfflt_shaper>;
template struct VornRegistered<vornfflt_wavefolder>;
template struct VornRegistered<vornfflt_saturator>;
