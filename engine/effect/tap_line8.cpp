// Tap lines 8, 8F and 8X: taps that glide, have a pan, and can be tuned to a note or follow a clock.
#include "core/common_rows.h"
#include "effect/tap_line.h"

using namespace tapline8;

namespace {

// LoadChunk compares the first word of a chunk with this, and the blocks below carry it in their
// types.
constexpr uint32_t kVersionWithClocks = 0x01020000;
// Keeps a free time above zero when its row stands at 0.
constexpr float kShortestSeconds = 1e-6f;
// At full spread a tap's time grows by its factor: the first tap plays at 1 + 3 = 4 times its
// time, the last at 1.0625 times.
constexpr std::array<float, kTaps> kSpreadFactors{3, 2, 1, 0.75f, 0.5f, 0.25f, 0.125f, 0.0625f};

// A tuned tap's time row spans six octaves from note 0.
int tunedCents(float time) { return toInt(time * (6 * kCentsPerOctave)); }

// clang-format off
template <VornLiteral Tap>
constexpr auto tapRows(double level) {
    // The order matters: tapParam and tapOf find a row by its place within the tap.
    return rows({
        {joinedName<Tap, " time">,    0,  1, 0.1,   0.02},
        {joinedName<Tap, " level">,   -1, 1, level, 0.02, showPercent},
        {joinedName<Tap, " pan">,     -1, 1, 0,     0.02, showPercent},
        {joinedName<Tap, " feedbk">,  -1, 1, 0,     0.02, showPercent},
        {joinedName<Tap, " keytrk">,  0,  1, 1,     1,    showSwitch<>},
        {joinedName<Tap, " timetrk">, 0,  1, 1,     1,    showSwitch<>},
        {joinedName<Tap, " fdbktrk">, 0,  1, 1,     1,    showSwitch<>},
    });
}

// The upper bound is only a placeholder; ParamInfo puts the real one in its place.
template <VornLiteral Tap>
constexpr VornParam kClockRow = VornParam(joinedName<Tap, " clk src">, 0, 999, 0, 1).refreshes();

// The clock rows stand together after all the taps, not among each tap's fields, so they are
// indexed from kFirstClockSource.
template <VornLiteral First, VornLiteral... Others>
constexpr auto kAllTapRows = join(tapRows<First>(0.7), tapRows<Others>(0)..., VornParams<2>{},
                                  rows({kClockRow<First>, kClockRow<Others>...}));

constexpr auto paramRows(double keyTrack, double clipDb) {
    return join(tapLineRows(kTaps, keyTrack, clipDb), rows({
        {"taps keytrk", -200, 200, keyTrack, 0.02},
        {"time scale",  0.01, 2,   1,        0.02},
        {"fdbk scale",  0.01, 2,   1,        0.02},
        {"tap smooth",  0,    1,   0.77,     0.02},
        {"time spread", 0,    1,   0,        0.02},
        kSpare, kSpare,
    }), kAllTapRows<"tap 1", "tap 2", "tap 3", "tap 4", "tap 5", "tap 6", "tap 7", "tap 8">);
}
// clang-format on

// The tap that a row belongs to, or -1.
int tapOf(int index) {
    if (index >= kFirstClockSource) return index - kFirstClockSource;
    // With seven rows to a tap, the tenth row from kFirstTapParam gives 9 / 7 = 1, the second tap.
    // The two rows between the taps and the clocks belong to none.
    return index >= kFirstTapParam && index < tapParam(kTaps, kTime) ? (index - kFirstTapParam) / kTapFields : -1;
}

}  // namespace

// The block has kLongestSeconds.
template <class Block, class Storage>
struct VornTapLine8 : VornTapLine<Block, kParamCount, kTaps, Storage> {
    using Line = VornTapLine<Block, kParamCount, kTaps, Storage>;
    using Line::activeTaps, Line::isOn, Line::param, Line::sampleRate, Line::taps;

    float lineSeconds() const { return Block::kLongestSeconds; }

    void RateChanged() override {
        // The cutoff depends on the sample rate, so it is set before the line retunes its taps.
        // The line's Init comes through here too.
        updateSmoothing();
        Line::RateChanged();
    }

    void PortsChanged() override {
        Line::PortsChanged();
        // The number of outputs decides whether pan counts, so the active taps' gains are worked
        // out again, by way of a row that touches nothing else.
        ParamChanged(kFeedbackScale);
    }

    int LoadChunk(VornChunkReader chunk) override {
        const int result = this->LoadParams(chunk);
        // Older chunks get free time for every tap, so that their time rows are read as plain
        // times. A failed load changes no clock.
        if (result >= 0 && chunk.peekWord() < kVersionWithClocks) {
            for (int tap = 0; tap < kTaps; ++tap) this->ParamSet(kFirstClockSource + tap, kFreeTime);
        }
        return result;
    }

    void ParamChanged(int index) override {
        // Shared rows update active taps only, so a tap that is off misses their changes; a new
        // number of taps therefore brings both times and gains up to date.
        const bool allTaps = index == tapline::kNumTaps;
        if (allTaps || index == kTapsKeyTrack || index == kTimeScale || index == kTimeSpread) {
            for (int tap = 0; tap < activeTaps(); ++tap) updateTime(tap);
        }
        if (allTaps || index == kFeedbackScale) {
            for (int tap = 0; tap < activeTaps(); ++tap) updateGains(tap);
        }
        if (index == kTapSmooth) updateSmoothing();
        if (const int tap = tapOf(index); tap >= 0) {
            updateTime(tap);
            updateGains(tap);
        }
        Line::ParamChanged(index);
    }

    VornText ParamText(int index, float value) const override {
        const int tap = tapOf(index);
        if (tap < 0 || index != tapParam(tap, kTime)) return Line::ParamText(index, value);
        const VornSyncedTime time = timeOf(tap, value);
        if (time.isSynced()) return time.text();
        if (!isTuned(tap)) return showInt<"%d mSec">(time.freeSeconds * 1000);
        return pitchText(tunedCents(value));
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = FIG::ParamInfo(index);
        const int tap = tapOf(index);
        if (tap >= 0 && index == tapParam(tap, kPan)) info.ena = this->portAssign.outputCount > 1;
        // Ends at note time, which leaves out the clocks; the long line raises this again.
        if (index >= kFirstClockSource) info.max = float(kNoteTime) + 0.9f;
        return info;
    }

    void updateTime(int tap) {
        double seconds = timeOf(tap, param(tapParam(tap, kTime))).seconds(*this);
        // Scale and spread apply together or not at all. With a scale of 0.5 and a spread of 0.5,
        // the third tap (factor 1) goes from 4 ms to 4 * 0.5 * 1.5 = 3 ms.
        if (isOn(tapParam(tap, kTimeTrack)))
            seconds *= param(kTimeScale) * (1 + param(kTimeSpread) * kSpreadFactors[size_t(tap)]);
        if (isOn(tapParam(tap, kKeyTrack))) seconds /= vorn_KeyTrackRatio(this->note, param(kTapsKeyTrack));
        const float length = this->lineLength();
        // A time that reaches the end of the line is held one sample short of it: at 48 kHz the
        // shortest line has 491.52 samples, so 600 becomes 490.52.
        const bool fits = seconds * sampleRate < length;
        // The time as it is, fraction and all: a short tap tunes what the line plays, and whole samples would tune it
        // otherwise at each rate.
        taps[size_t(tap)].delay.glideTo(fits ? std::min(seconds * sampleRate, double(length)) : double(length - 1));
    }

private:
    bool isTuned(int tap) const { return this->intParam(kFirstClockSource + tap) == kNoteTime; }

    VornSyncedTime timeOf(int tap, float value) const {
        VornSyncedTime time;
        time.selectClock(*this, param(kFirstClockSource + tap) - float(kMasterClock));
        // A tuned tap's delay is one period of its note, so a higher row means a shorter time, the
        // reverse of a free one. A row of 0.5 is 3600 cents, three octaves above note 0.
        time.set(value, isTuned(tap) ? 1 / vorn_TuneToFreq(0, float(tunedCents(value)), this->tuneRef)
                                     : std::lerp(kShortestSeconds, Block::kLongestSeconds, value));
        return time;
    }

    void updateGains(int tap) {
        const float pan = this->portAssign.outputCount > 1 ? param(tapParam(tap, kPan)) : 0;
        const auto [left, right] = vorndsp_BalanceGains(param(tapParam(tap, kLevel)), pan);
        const float scale = isOn(tapParam(tap, kFeedbackTrack)) ? param(kFeedbackScale) : 1;
        // The clamp comes before the taper, as the scale may reach 2: a feedback of 0.8 would
        // become 1.6 and is held at 1.
        taps[size_t(tap)].setGains(vorn_TaperPow6(left), vorn_TaperPow6(right),
                                   vorn_TaperPow6(std::clamp(param(tapParam(tap, kFeedback)) * scale, -1.f, 1.f)),
                                   *this);
    }

    void updateSmoothing() {
        constexpr float kFastestHz = 10, kSlowestHz = 0.007f;
        // Smoothing of 0 gives 10 Hz and 0.77 gives 2.3 Hz. The floor matters at 1, where a cutoff
        // of zero would leave a tap unable to reach its time.
        const float cutoff = std::max((1 - param(kTapSmooth)) * kFastestHz, kSlowestHz);
        for (VornTap& tap : taps) tap.delay.setCutoff(cutoff, sampleRate);
    }
};

struct vornfflt_tapline8 : VornTapLine8<vornfflt_tapline8, VornOwnTapStorage<2048>> {
    static constexpr VornBlockType kType{kVornType_TapLine8, "tap line 8", kMaskProcessor, 0,
                                         kVersionWithClocks, kFilterErrors};
    static constexpr auto kParams = paramRows(100, 6);
    // At about 200 kHz this fills the 2048 slots; above that, lineLength stops at the storage.
    static constexpr float kLongestSeconds = 0.01024f;
};

struct vornfflt_tapline8f : VornTapLine8<vornfflt_tapline8f, VornOwnTapStorage<8192>> {
    static constexpr VornBlockType kType{kVornType_TapLine8F, "tap line 8F", kMaskProcessor, 0,
                                         kVersionWithClocks,  kFilterErrors};
    static constexpr auto kParams = paramRows(100, 6);
    static constexpr float kLongestSeconds = 0.04096f;
};

// The long one, for the effect slots. It alone offers the clocks and keeps up with their tempo.
struct vornfefx_tapline8x : VornTapLine8<vornfefx_tapline8x, VornPoolTapStorage> {
    static constexpr VornBlockType kType{kVornType_TapLine8X, "tap line 8X", kMaskEffect, 0,
                                         kVersionWithClocks,  kFilterErrors};
    // Key tracking starts at none here, where the short lines follow the key fully, and the clip
    // starts at the top of its range.
    static constexpr auto kParams = paramRows(0, 24);
    // Bounds the free time row only, since lineSeconds below hides the one that would return it.
    static constexpr float kLongestSeconds = kLongestDelaySeconds;

    // All of its storage, so that scaled and spread times have room.
    float lineSeconds() const { return INFINITY; }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = VornTapLine8::ParamInfo(index);
        if (index >= kFirstClockSource) info.max = highestClockValue(*this, kMasterClock);
        return info;
    }

    void BeginPass(const VornPass& pass) {
        for (int tap = 0; tap < activeTaps(); ++tap) {
            // A tempo can change without any row changing, so clocked taps get new targets in each
            // pass, before the line takes its walks towards them. Other taps keep the targets that
            // rows, notes and rate changes gave them.
            if (intParam(kFirstClockSource + tap) >= kMasterClock) updateTime(tap);
        }
        VornTapLine8::BeginPass(pass);
    }
};

// Nothing else here names these registrations, so each block needs its own instantiation.
template struct VornRegistered<vornfflt_tapline8>;
template struct VornRegistered<vornfflt_tapline8f>;
template struct VornRegistered<vornfefx_tapline8x>;
