// The master clock, and the clock sources that blocks can follow.
#pragma once

#include <cmath>
#include <string_view>

#include "core/param.h"
#include "vorn_event.h"

struct FIGOBJ;

inline constexpr int kVornMasterClock = 95259;
inline constexpr int kVornPlaySlotClock = 0;
inline constexpr int kVornNoClock = -1;
inline constexpr int kVornDivisionCount = 29;

struct VornMeter {
    // A numerator or denominator of 0 reads as 4.
    static constexpr VornMeter of(float tempo, int numerator, int denominator) {
        return {tempo, numerator > 0 ? numerator : 4, denominator > 0 ? denominator : 4};
    }

    constexpr double samplesPer64th(double sampleRate) const {
        return 60 / double(tempo) * sampleRate * (countsQuarters ? 4 : denominator) / 64;
    }

    float tempo = 120;
    int numerator = 4, denominator = 4;
    bool countsQuarters = false;  // a host's tempo does; the engine's own counts beats of the denominator's length
};

// The generator's clock, as the other blocks see it. A new generator takes it over.
struct VornPlaySlot {
    VornText name;
    VornMeter ownMeter;
    bool followsTempo = false, followsBeat = false;  // of the master clock
};

class VornTransport {
public:
    VornMeter meter() const;
    VornMeter meterOf(const VornPlaySlot& slot) const;
    bool followsHostPosition() const { return followsHost && syncsToBeat && hostPlays; }

    // Takes a kEvent_Transport. A tempo or position that makes no sense leaves the last good one.
    void update(const kivMediaEvent& event);

    // After each sub-block.
    void advance(int samples);

    float sampleRate = 44100;
    VornMeter ownMeter, hostMeter;
    VornPlaySlot playSlot;
    bool followsHost = false, syncsToBeat = false, hostPlays = false;
    double position = 0;    // in quarter notes, at the start of the sub-block
    double barStart = NAN;  // where the host's present bar began, in quarter notes, if it says
};

// Divisions are limited to their table.
std::string_view VornTransport_DivName(int division);
double VornTransport_DivLength(int division);  // in 64th notes

// The clock sources: the master clock at position 0, then the generator's play slot. kVornNoClock where there is none.
int VornTransport_SlotCount(const FIGOBJ& block);
int VornTransport_SlotIdAt(const FIGOBJ& block, int position);
VornText VornTransport_SlotName(const FIGOBJ& block, int clock);

// 100 samples, and 1 Hz, for a clock that does not exist.
double VornTransport_SamplesPerDiv(const FIGOBJ& block, int clock, int division);
float VornTransport_RateForDiv(const FIGOBJ& block, int clock, int division);
