// Kit mixer: the four buses into the main output, through a clip stage, a DC blocker and a limiter, and into the
// feedback.
#include "dsp/dynamics.h"
#include "dsp/one_pole.h"
#include "mixer/kit_feedback.h"

using namespace kitmixer;

namespace {

constexpr VornParam busLevelRow(const char* name, double def = 0) { return levelRow(name, def, showLevelOrOff); }
constexpr VornParam meterRow(const char* name) { return VornParam(name, 0, 1, 0, 0.01, showTenthPercent).output(); }

// A row for the left channel, and the same for the right.
constexpr auto withRight(VornParam left, const char* rightName) { return rows({left, renamed(left, rightName)}); }

}  // namespace

struct vornfmix_kit final : VornBlock<vornfmix_kit, kParamCount, VornMixer> {
    static constexpr uint32_t kVersionWithDcSwitch = 0x01000002, kVersionWithFeedbackClock = 0x01030000,
                              kVersionWithLimiter = 0x01040000;

    static constexpr VornBlockType kType{kVornType_KitMixer, "kit mixer",         kMaskKitMixer,
                                         kFigNoBypass,       kVersionWithLimiter, kKitMixerErrors};
    // clang-format off
    static constexpr auto kParams = join(
        rows({levelRow("main out lev", 1, showPercent),
              VornParam("main out boost", -1, 1, 0, 0.02, showPercent).noDest(),
              balanceRow("main out bal"),
              polarityRow("main out pol"),
              busLevelRow("mix  bus lev", 1), busLevelRow("EFX1 bus lev"), busLevelRow("EFX2 bus lev"),
              busLevelRow("EFX3 bus lev")}),
        balanceRows("mix  bus bal", "EFX1 bus bal", "EFX2 bus bal", "EFX3 bus bal"),
        polarityRows("mix  bus pol", "EFX1 bus pol", "EFX2 bus pol", "EFX3 bus pol"),
        rows({clipModeRow("clip limit"), dcBlockerRow("dc blocker")}),
        kMixerSpares<3>,

        bipolarRows("mix  fdback lev", "EFX1 fdback lev", "EFX2 fdback lev", "EFX3 fdback lev",
                    "mix  fdback bal", "EFX1 fdback bal", "EFX2 fdback bal", "EFX3 fdback bal",
                    "fdback smooth L", "fdback smooth R"),
        withRight({"fdback keytrk L", -200, 200, 0, 0.02, show<"%0.1f%%">}, "fdback keytrk R"),
        bipolarRows("fdback send L", "fdback send R"),
        withRight({"fdback boost L", 0, 2, 1, 0.02, showTenthPercent}, "fdback boost R"),
        rows({VornParam("fdback separate", 0, 1.9, 0, 0.02, showTenthPercent).noDest().refreshes()}),
        withRight({"fdback time L", 0, 1, 0.01, 0.02}, "fdback time R"),
        withRight({"fdback clip L", -48, 48, 6, 0.02, show<"%0.1f dB">}, "fdback clip R"),
        withRight(VornParam("fdback clock L", 0, 999, 0, 1).refreshes(), "fdback clock R"),
        kMixerSpares<5>,

        rows({{"lim.emabled", 0, 1, 0, 0.01, showOnOff}, {"link AB", 0, 1, 1, 0.01, showOnOff}}),
        dynamicsRows(0.833, -51.694, 0.0736, 0.6842, 0),  // with no attack, a ceiling
        rows({meterRow("comp level"), meterRow("env level A"), meterRow("env level B")}),
        kMixerSpares<5>);
    // clang-format on

    void Init() override {
        RateChanged();
        FIG::Init();
    }

    void RateChanged() override {
        limiter.SetSampleRate(sampleRate);
        vorndsp_DcBlockerSetSampleRate(dcBlocker, sampleRate);
    }

    void Reset() override { limiter.Clear(); }

    void ParamChanged(int index) override {
        if (index < kClipLimit) return updateGains();
        if (VornKitFeedback::ownsRow(index)) return feedback.update(*this);
        switch (index) {
            case kLimiterOn:
                if (!isOn(index)) limiter.Clear();
                break;
            case kThreshold: limiter.threshold = vorndsp_CompThresholdDb(param(index)); break;
            case kRatio: limiter.slope = vorndsp_CompSlope(param(index)); break;
            case kAttack: limiter.SetAttack(vorn_TaperPow8(param(index))); break;
            case kRelease: limiter.SetRelease(vorn_TaperPow8(param(index))); break;
        }
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = FIG::ParamInfo(index);
        VornKitFeedback::adjustInfo(*this, index, info);
        return info;
    }

    VornText ParamText(int index, float value) const override { return VornKitFeedback::text(*this, index, value); }

    // The meters are only stored.
    bool IsLive(int) const override { return false; }

    int LoadChunk(VornChunkReader chunk) override {
        const int result = LoadUnlessTooOld(chunk);
        if (result < 0) return result;
        DefaultIfOlder(chunk, kVersionWithDcSwitch, kDcBlocker);
        for (const int leftRow : {kFeedbackSmooth, kFeedbackKeyTrack, kFeedbackClock})
            DefaultIfOlder(chunk, kVersionWithFeedbackClock, leftRow, 2);
        DefaultIfOlder(chunk, kVersionWithLimiter, kLimiterOn, kParamCount - kLimiterOn);
        return result;
    }

    int Event(const kivMediaEvent& event) override {
        if (startsNote(event)) feedback.setNote(event.dataA);
        return KIV_OK;
    }

    bool HearsKeys() const override { return feedback.tracksKeys(*this); }

    void Shred(const VornPass& pass) override {
        feedback.render(*this, pass);

        VornStereoSum sum(pass);
        for (int bus = 0; bus < kitbus::kBusCount; ++bus) sum.include(busPort(bus), gains[size_t(bus)]);
        if (!sum.empty()) sum.writeTo(kPortOutput);

        // The limiter comes last, so that it holds what is heard. Before the DC blocker it pressed on offsets that
        // never reach the output, and its gain moved the offset, which the blocker then let through as steps.
        const auto left = pass.port(kPortOutput), right = pass.port(kPortOutput + 1);
        for (const auto channel : {left, right})
            vorndsp_ClipByMode(intParam(kClipLimit), channel.data(), channel.size());
        if (isOn(kDcBlocker)) vorndsp_DcBlockStereo(dcBlocker, left.data(), right.data(), left.size());
        if (isOn(kLimiterOn)) limit(left, right);
    }

private:
    void updateGains() {
        const auto master =
            vorndsp_GainPair(param(kMainLevel) + param(kMainBoost), param(kMainBalance), param(kMainPolarity));
        for (int bus = 0; bus < kitbus::kBusCount; ++bus) {
            // The bus's level is its gain, so it goes straight with the master's.
            const float level = param(kBusLevel + bus);
            const VornGainPair scale =
                level > kLevelOff ? VornGainPair{level * master.left, level * master.right} : kNoGain;
            gains[size_t(bus)].set(VornMixLaw::rows(1, param(kBusBalance + bus), param(kBusPolarity + bus), scale),
                                   *this);
        }
    }

    // The limiter works a gain out for each sample only where its detector can rise above the threshold. A render
    // whose peak lies under it feeds the detector its floor alone: the level falls back as it would, and once it rests
    // the render costs the look at its peak.
    void limit(std::span<float> left, std::span<float> right) {
        const bool linked = isOn(kLimiterLink);
        const float quiet = vorndsp_CompQuietBelow(limiter);
        const float leftPeak = vorndsp_BufPeak(left.data(), left.size());
        const float rightPeak = vorndsp_BufPeak(right.data(), right.size());
        if (leftPeak <= quiet && rightPeak <= quiet) {
            if (linked) return fallBack(kLeft, left, right);
            fallBack(kLeft, left, {});
            return fallBack(kRight, right, {});
        }
        for (size_t i = 0; i < left.size(); ++i) {
            const float leftSize = std::abs(left[i]), rightSize = std::abs(right[i]);
            const float gain = vorndsp_CompGain(limiter, linked ? std::max(leftSize, rightSize) : leftSize, kLeft);
            left[i] *= gain;
            right[i] *= linked ? gain : vorndsp_CompGain(limiter, rightSize, kRight);
        }
    }

    // The gains of a detector that takes only its floor, on one channel or, linked, on both.
    void fallBack(int channel, std::span<float> a, std::span<float> b) {
        if (vorndsp_CompRests(limiter, channel)) return;
        for (size_t i = 0; i < a.size(); ++i) {
            const float change = vorndsp_CompChange(limiter, kDenormalGuard, channel);
            if (!vorndsp_CompActs(change)) continue;
            const float gain = dbToGain(change);
            a[i] *= gain;
            if (!b.empty()) b[i] *= gain;
        }
    }

    std::array<VornGainRamp, kitbus::kBusCount> gains;
    VornKitFeedback feedback;
    VornEnvFollower limiter;
    VornDcBlocker dcBlocker;
};

template struct VornRegistered<vornfmix_kit>;
