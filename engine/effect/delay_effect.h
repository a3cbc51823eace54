// What the effects that are built on delay lines share: pool lines, times that may follow a clock, and triggers.
#pragma once

#include <vector>

#include "core/audio_block.h"
#include "core/ramp.h"
#include "dsp/delay_line.h"

inline constexpr float kLongestDelaySeconds = 3;
inline constexpr int kLongestDelayLine = 600001;  // that time at 200 kHz

// The whole samples in a time. The margin keeps a time that is a whole number of samples from rounding one short.
inline int wholeSamples(double seconds, float sampleRate) { return int(seconds * sampleRate * (1 + 2e-7)); }

// Samples that the copies of a block share, and that go with the last of them. Only one running copy may use them.
class VornPoolLine {
public:
    // In Init or RateChanged. Zeroing also maps the pages, which the render would otherwise have to wait for. Until
    // then the line has no samples, which the kernels take as silence.
    void allocate(int length) { storage.make(size_t(length)); }

    std::span<float> samples(const FIGOBJ& block) const {
        std::vector<float>* mine = storage.get(block);
        return mine ? std::span(*mine) : std::span<float>();
    }

private:
    VornShared<std::vector<float>> storage;
};

// A delay line with its pool line.
struct VornPooledDelay : VornDelayLine, VornPoolLine {
    // Leaves it empty, and no longer than this rate needs: the lines are most of an instance's memory.
    void allocateSeconds(double seconds, float sampleRate) {
        allocate(std::min(wholeSamples(seconds, sampleRate) + 1, kLongestDelayLine));
        Reset();
    }
};

// A time in seconds, or a division of a clock. One knob position (0..1) sets both.
struct VornSyncedTime {
    bool isSynced() const { return clock != kVornNoClock; }

    // Position 0 is the master clock; there is none before it.
    void selectClock(const FIGOBJ& block, float position) {
        clock = position >= 0 ? VornTransport_SlotIdAt(block, toInt(position)) : kVornNoClock;
    }

    void set(float position, float seconds) {
        division = toInt(position * kVornDivisionCount);
        freeSeconds = seconds;
    }

    double seconds(const FIGOBJ& block) const {
        if (!isSynced()) return freeSeconds;
        const double rate = VornTransport_RateForDiv(block, clock, division);
        return rate > 0 ? 1 / rate : 0;
    }

    VornText text() const { return isSynced() ? VornTransport_DivName(division) : show<"%0.3f sec">(freeSeconds); }

    int clock = kVornNoClock;
    int division = 0;
    float freeSeconds = 0;
};

inline void glideToSeconds(VornDelayLine& line, double seconds, float sampleRate) {
    line.delay.glideTo(std::clamp<double>(seconds, 0, kLongestDelaySeconds) * sampleRate);
}

// The dry and wet levels of a delay effect, which glide by the sixth-power law of their rows. The block sets them where
// it reads its rows, begins them in BeginPass, and runs its kernel through `render`.
class VornDelayLevels {
public:
    void setDry(float row, const FIGOBJ& block) { dry.set(row, block); }
    void setWet(float row, const FIGOBJ& block) { wet.set(row, block); }

    void begin(const VornPass& pass) {
        dryWalk = dry.walk(pass);
        wetWalk = wet.walk(pass);
    }

    // Calls kernel(in, out, mix) with the levels in `mix` replaced by these: once, or in stretches while one moves.
    template <class Kernel>
    void render(std::span<const float> in, std::span<float> out, VornDelayMix mix, Kernel kernel) const {
        if (!dryWalk.moves() && !wetWalk.moves()) {  // the usual case: one call, its levels standing
            mix.dry = dryWalk.stretch(0, 0).value;
            mix.dryStep = 0;
            mix.wet = wetWalk.stretch(0, 0).value;
            mix.wetStep = 0;
            return kernel(in, out, mix);
        }
        for (const auto [start, length] : VornStretches(int(in.size()), true)) {
            const auto dryStretch = dryWalk.stretch(start, length), wetStretch = wetWalk.stretch(start, length);
            mix.dry = dryStretch.value;
            mix.dryStep = dryStretch.step;
            mix.wet = wetStretch.value;
            mix.wetStep = wetStretch.step;
            kernel(in.subspan(size_t(start), size_t(length)), out.subspan(size_t(start), size_t(length)), mix);
        }
    }

private:
    using Level = VornLawRamp<vorn_TaperPow6>;
    Level dry, wet;
    Level::Walk dryWalk{}, wetWalk{};
};

// The highest value of a clock row that has `choices` of its own before the clock sources.
inline float highestClockValue(const FIGOBJ& block, int choices = 1) {
    return float(choices + VornTransport_SlotCount(block)) - 0.1f;
}

constexpr VornParam triggerRow(const char* name) { return {name, 0, 1, 0, 0.5}; }

// An audio block with trigger rows. It has `void Triggered(int index)`, called when any row rises through 0.5.
template <class Block, size_t ParamCount_, class Base = VornAudioBlock<Block, ParamCount_>>
class VornTriggeredBlock : public Base {
public:
    int ParamSet(int index, float value) override {
        const bool isRow = size_t(index) < ParamCount_;
        const float before = isRow ? this->param(index) : 0;
        const int result = FIG::ParamSet(index, value);
        if (isRow && risingEdge(before, this->param(index))) static_cast<Block&>(*this).Triggered(index);
        return result;
    }

protected:
    // The gains of the rows that are given, by the sixth-power law.
    VornDelayMix mixOf(int dry, int wet, int feedback) const {
        return {this->inGain(), this->outGain(), vorn_TaperPow6(this->param(dry)), vorn_TaperPow6(this->param(wet)),
                vorn_TaperPow6(this->param(feedback))};
    }
};

// A delay effect whose lines each load and each note empty. The block has kLineSeconds, the longest time that a line
// holds, and a public updateDelays(), which glides the lines to their times.
template <class Block, size_t ParamCount_, size_t LineCount, class Base = VornAudioBlock<Block, ParamCount_>>
class VornDelayBlock : public VornTriggeredBlock<Block, ParamCount_, Base> {
public:
    void Init() override {
        if (!this->rateToCome()) allocateLines();
        FIG::Init();
    }

    void RateChanged() override {
        allocateLines();
        static_cast<Block&>(*this).updateDelays();
    }

    void LoadFinished() override { clearLines(); }

    int Event(const kivMediaEvent& event) override {
        if (event.code == kEvent_NoteOn) clearLines();
        return KIV_OK;
    }

protected:
    void clearLines() { std::ranges::for_each(lines, &VornDelayLine::Reset); }

    std::array<VornPooledDelay, LineCount> lines;

private:
    void allocateLines() {
        for (VornPooledDelay& line : lines) line.allocateSeconds(Block::kLineSeconds, this->sampleRate);
    }
};
