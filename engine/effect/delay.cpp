// Delay: a stereo feedback delay of up to three seconds, free or on a clock.
#include "effect/delay_effect.h"
#include "params/effects.h"

using namespace fxdelay;

// The time rows and the clock meet in `time`, updateDelays turns that into a target for each line,
// and the render glides there. The base class empties the lines on a load or a note and sizes them
// for the rate.
struct vornfefx_delay : VornDelayBlock<vornfefx_delay, kParamCount, 2> {
    // Also the version given in kType, and the limit below which LoadChunk resets the clock and
    // spread rows.
    static constexpr uint32_t kVersionWithClock = 0x01000201;
    static constexpr double kLineSeconds = kLongestDelaySeconds;
    static constexpr VornBlockType kType{kVornType_Delay, "delay",           kMaskEffect,
                                         kFigSource,      kVersionWithClock, kFilterErrors};
    // clang-format off
    static constexpr auto kParams = withLevelRows({
        //        name             min   max  def  step  text
                 {"dry level",     -1,   1,   0,   0.02, showTenthPercent},
                 {"wet level",     -1,   1,   1,   0.02, showTenthPercent},
        VornParam("time (%)",      0,    1,   0.2, 0.01).refreshes(),
        VornParam("time",          0,    3,   0.2, 0.01).refreshes(),
                 {"time adj",      -0.1, 0.1, 0,   0.02, show<"%0.3f sec">},
        VornParam("time fast",     0,    3,   0.2, 0.01).refreshes(),
                 {"feedback",      -1,   1,   0,   0.02, showTenthPercent},
                 {"time smooth",   -1,   1,   0,   0.02, showTenthPercent},
        VornParam("clock",         0,    999, 0,   1).refreshes(),
                 {"LR spread",     -1,   1,   0,   0.01, showTenthPercent},
        kIdleSpare, kIdleSpare, kIdleSpare, kIdleSpare,
        triggerRow("rst pos trig"),
        triggerRow("rst clr trig"),
        VornParam("dlypos A out",  0,    1,   0,   0.01, show<"%0.3f%%">).output(),
        VornParam("dlypos B out",  0,    1,   0,   0.01, show<"%0.3f%%">).output(),
        VornParam("dlypos A trig", 0,    1,   0,   0.01).output(),
        VornParam("dlypos B trig", 0,    1,   0,   0.01).output(),
    });
    // clang-format on

    int LoadChunk(VornChunkReader chunk) override {
        const int result = LoadParams(chunk);
        // Runs after the load so that these zeros win over whatever the load left in the two rows:
        // no clock, and equal times on both sides. A failed load has a negative result and changes
        // nothing here.
        if (result >= 0 && chunk.peekWord() < kVersionWithClock) {
            ParamSet(kClock, 0);
            ParamSet(kSpread, 0);
        }
        return result;
    }

    void RateChanged() override {
        // Goes first: it allocates and empties the lines for the new rate, then sends them to
        // their times in samples of that rate.
        VornDelayBlock::RateChanged();
        ParamChanged(kTimeSmooth);  // the glide's coefficient follows the rate
    }

    void Triggered(int index) {
        if (index == kResetClearTrig) clearLines();
        if (index == kResetPosTrig) std::ranges::for_each(lines, &VornDelayLine::Restart);
    }

    void ParamChanged(int index) override {
        switch (index) {
            // The share fills in the seconds row before setTime handles the rest: 0.5 gives 1.5
            // seconds.
            case kTimePercent: return setTime(param(kTime) = param(index) * kLongestDelaySeconds);
            case kTime: return setTime(param(index));
            case kTimeFast:
                setTime(param(index));
                // Has to follow setTime, which sets the targets that the lines are then put at
                // without a glide.
                for (VornDelayLine& line : lines) line.delay.arrive();
                return;
            // Row value 0 becomes -1, which means no clock; 1 becomes position 0, the master
            // clock. It falls through because a new clock changes the delay at once.
            case kClock: time.selectClock(*this, param(index) - 1); [[fallthrough]];
            case kTimeAdjust:
            case kSpread: return updateDelays();
            case kTimeSmooth:
                for (VornDelayLine& line : lines) line.SetSmoothing(param(index), sampleRate);
                return;
            case kDryLevel: return levels.setDry(param(index), *this);
            case kWetLevel: return levels.setWet(param(index), *this);
            default: return Frame::ParamChanged(index);
        }
    }

    float ParamValue(int index) const override {
        // The trigger rows lie above the position rows, so they are tested first. Both
        // subtractions count on the A row coming directly before the B row.
        if (index >= kPosTrigA) return lines[size_t(index - kPosTrigA)].Wrapped();
        if (index >= kPosOutA) return lines[size_t(index - kPosOutA)].Position();
        return param(index);
    }

    VornText ParamText(int index, float value) const override {
        // The three time rows share one text and ignore `value`, since under a clock they read as
        // a division and not as seconds.
        if (index == kTimePercent || index == kTime || index == kTimeFast) return time.text();
        if (index == kClock) return time.isSynced() ? VornTransport_SlotName(*this, time.clock) : "internal";
        return Frame::ParamText(index, value);
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = FIG::ParamInfo(index);
        // Replaces the table's 999 by the clocks that exist: with three slots the maximum is 3.9,
        // just short of a fourth.
        if (index == kClock) info.max = highestClockValue(*this);
        return info;
    }

    void BeginPass(const VornPass& pass) {
        // A clock's rate can change with no row being touched, so the targets are worked out again
        // for each pass, before beginRender starts the glides.
        if (time.isSynced()) updateDelays();
        for (VornDelayLine& line : lines) line.delay.beginRender(pass.count);
        levels.begin(pass);
    }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        VornPooledDelay& line = lines[size_t(channel)];
        WithLevels(in, out, [&](auto in, auto out, float inGain, float outGain) {
            // The gains, dry and wet set here are replaced further down, which leaves the feedback
            // as the part of this mix that counts.
            VornDelayMix mix = mixOf(kDryLevel, kWetLevel, kFeedback);
            mix.inGain = inGain;
            mix.outGain = outGain;
            levels.render(in, out, mix, [&](auto in, auto out, const VornDelayMix& mix) {
                line.RenderInterp(line.samples(*this), in, out, mix);
            });
        });
    }

    // The spread shortens the left time or lengthens the right one, by up to a quarter.
    void updateDelays() {
        // One side always keeps the plain time. At 1 second, a spread of -1 gives 0.75 and 1, and
        // a spread of 0.4 gives 1 and 1.1. glideToSeconds then clamps to 0..3 seconds, so a
        // negative adjustment cannot ask for less than no delay.
        const double seconds = time.seconds(*this) + param(kTimeAdjust), spread = param(kSpread) / 4;
        glideToSeconds(lines[0], seconds * (1 + std::min(spread, 0.0)), sampleRate);
        glideToSeconds(lines[1], seconds * (1 + std::max(spread, 0.0)), sampleRate);
    }

private:
    void setTime(float seconds) {
        // A share that already gives this time stays as it is, so that a load does not move it by a rounding.
        if (param(kTimePercent) * kLongestDelaySeconds != seconds) param(kTimePercent) = seconds / kLongestDelaySeconds;
        param(kTimeFast) = seconds;
        // Both the division and the free seconds are stored whichever is in use, so switching the
        // clock on or off finds its time ready.
        time.set(param(kTimePercent), seconds);
        updateDelays();
    }

    VornSyncedTime time;
    VornDelayLevels levels;
};

template struct VornRegistered<vornfefx_delay>;
