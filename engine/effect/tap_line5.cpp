// Tap lines 1 and 5: short taps that move at once.
#include "effect/tap_line.h"

using namespace tapline5;

namespace {

constexpr double kShortestSeconds = 0.0001, kLongestSeconds = 0.01024;

template <VornLiteral Tap>
constexpr auto tapRows(double level = 0.3) {
    // clang-format off
    return rows({
        {joinedName<Tap, " time">,   kShortestSeconds, kLongestSeconds, 0.001, 0.02, show<"%3.2f mSec", 1000>},
        {joinedName<Tap, " level">,  -1,               1,               level, 0.02, showPercent},
        {joinedName<Tap, " feedbk">, -1,               1,               0,     0.02, showPercent},
        {joinedName<Tap, " keytrk">, -200,             200,             0,     0.02, show<"%3.2f%%">},
    });
    // clang-format on
}

}  // namespace

template <class Block>
struct VornTapLine5 : VornTapLine<Block, kParamCount, kTaps, VornOwnTapStorage<2048>> {
    using Line = VornTapLine<Block, kParamCount, kTaps, VornOwnTapStorage<2048>>;
    using Line::param;

    static constexpr auto kParams =
        join(tapLineRows(kTaps, 0, 6), VornParams<5>{}, tapRows<"tap 1">(0.7), tapRows<"tap 2">(), tapRows<"tap 3">(),
             tapRows<"tap 4">(), tapRows<"tap 5">());

    float lineSeconds() const { return kLongestSeconds; }

    // A tap moves at once in that its time has no smoothing of its own: it follows the route's targets within each
    // render, with nothing to lag behind them. It jumps where there is nothing to glide from: at a new note (the
    // frame's retune), in a line still silent, and for a tap that comes on, which was not heard before.
    void Init() override {
        for (VornTap& tap : this->taps) tap.delay.setCutoff(INFINITY);
        Line::Init();
    }

    void ParamChanged(int index) override {
        Line::ParamChanged(index);
        if (index == tapline::kNumTaps) {
            for (int tap = 0; tap < this->activeTaps(); ++tap) updateTime(tap);
            for (int tap = heardTaps; tap < this->activeTaps(); ++tap) this->taps[size_t(tap)].delay.arrive();
            heardTaps = this->activeTaps();
        } else if (index >= kFirstTapParam) {
            const int tap = (index - kFirstTapParam) / kTapFields;
            const float level = vorn_TaperPow6(param(tapParam(tap, kLevel)));
            this->taps[size_t(tap)].setGains(level, level, vorn_TaperPow6(param(tapParam(tap, kFeedback))), *this);
            updateTime(tap);
        }
    }

    void updateTime(int tap) {
        const double tracked =
            param(tapParam(tap, kTime)) / vorn_KeyTrackRatio(this->note, param(tapParam(tap, kKeyTrack)));
        // The time as it is, fraction and all: a short tap tunes what the line plays, and whole samples would tune it
        // otherwise at each rate.
        const double samples = std::clamp(tracked, kShortestSeconds, kLongestSeconds) * this->sampleRate;
        this->taps[size_t(tap)].delay.glideTo(std::min(samples, double(this->lineLength())));
    }

private:
    int heardTaps = 0;
};

struct vornfflt_tapline5 : VornTapLine5<vornfflt_tapline5> {
    static constexpr VornBlockType kType{kVornType_TapLine5, "tap line 5", kMaskProcessor, 0,
                                         0x01000000,         kFilterErrors};
};

// The same block, which shows editors one tap only.
struct vornfflt_tapline1 : VornTapLine5<vornfflt_tapline1> {
    static constexpr VornBlockType kType{kVornType_TapLine1, "tap line 1", kMaskProcessor, 0,
                                         0x01000000,         kFilterErrors};

    int ParamCount() const override { return tapParam(1, kTime); }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = FIG::ParamInfo(index);
        if (index == tapline::kNumTaps) {
            info.min = 1;
            info.max = 1.9f;
            info.ena = 0;
            info.rw = kParmRead;
        }
        return info;
    }

    int PropGet(FourCC property, int32_t& word, void* data) override {
        if (property == kVornPropID_ParmInfo && size_t(word) < table.size()) return answer(data, ParamInfo(word));
        return FIG::PropGet(property, word, data);
    }
};

template struct VornRegistered<vornfflt_tapline1>;
template struct VornRegistered<vornfflt_tapline5>;
