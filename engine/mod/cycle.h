// What the LFO, the random generator and the step generator share: the rate section and the trigger modes.
#pragma once

#include "dsp/taper.h"
#include "mod/modulator.h"

inline constexpr float kSlowestSpeed = 0.01f, kFastestSpeed = 25;  // Hz

// "speed(s)" and "speed(f)" are one setting on two scales.
constexpr auto rateRows(double maxMultiplier) {
    return rows({
        VornParam("range mult", 1, maxMultiplier, 1, 1, showInt<"x%d">).refreshes(),
        VornParam("speed(s)", 0, 1, 0.2, 0.02).refreshes(),
        VornParam("speed(f)", kSlowestSpeed, kFastestSpeed, 2, 0.01).refreshes(),
        VornParam("sp.adj(f)", -1, 1, 0, 0.01, show<"%+0.2fHz">).refreshes(),
    });
}

// `Row` is the type's parameter enum.
template <class Row>
class VornCycleModulator : public VornClockedModulator<Row::kClock> {
    using Clocked = VornClockedModulator<Row::kClock>;

public:
    void ParamChanged(int index) override {
        if (index < Row::kRangeMult || index > Row::kSpeedAdjust) return Clocked::ParamChanged(index);
        float &position = this->stored(Row::kSpeedS), &hertz = this->stored(Row::kSpeedF);
        const float tapered = std::min(vorn_TaperPow6Range(position, kSlowestSpeed, kFastestSpeed), kFastestSpeed);
        if (index == Row::kSpeedS) hertz = tapered;
        // A pair that already agrees stays as it is, so that it survives saving and loading to the bit.
        if (index == Row::kSpeedF && hertz != tapered)
            position = std::min(vorn_TaperPow6Inverse(hertz, kSlowestSpeed, kFastestSpeed), 1.0f);
        UpdateRate();
    }

    VornText ParamText(int index, float value) const override {
        if (index == Row::kSpeedF) return show<"%0.2fHz">(value * this->ParamValue(Row::kRangeMult));
        return Clocked::ParamText(index, value);
    }

protected:
    using Clocked::Clocked;

    enum class Retrigger { kContinue, kRestart, kTakeOver, kRandom };

    // Follows rate().
    virtual void UpdateRate() = 0;

    VornOutputBinding* Binding() override { return &binding; }

    void Triggered(int index) override {
        if (index == modcommon::kResetTrig) this->Reset();
        if (index == Row::kHoldTrig) this->stored(Row::kHoldOutput) = this->stored(modcommon::kOutput);
    }

    // Cycles a second.
    float rate() const {
        constexpr float kStandstill = 1e-8f;
        if (this->synced()) return VornTransport_RateForDiv(*this, this->clockSource, this->division());
        const float speed = this->ParamValue(Row::kSpeedF) * this->ParamValue(Row::kRangeMult);
        return std::max(speed + this->ParamValue(Row::kSpeedAdjust), kStandstill);
    }

    // What the trigger mode makes of an event that starts a note.
    Retrigger retriggerFor(const kivMediaEvent& event) const {
        const int mode = toInt(this->ParamValue(Row::kTrigMode));
        if (mode == kRetrigRandom) return Retrigger::kRandom;
        if (mode == kRetrigReset || (mode == kRetrigLegato && event.dataC == 0)) return Retrigger::kRestart;
        return event.code == kEvent_NoteOn && this->runner() ? Retrigger::kTakeOver : Retrigger::kContinue;
    }

    void publish(const VornPass& pass, double phase, int state = 0) const {
        VornFreeRunner* common = this->runner();
        if (!common || pass.flags & kRunUnpublished) return;
        common->value = float(phase);
        common->state = state;
    }

    VornOutputBinding binding;
};
