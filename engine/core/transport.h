// The master clock, and the clock sources that blocks can follow.
#pragma once

#include <atomic>
#include <cmath>
#include <optional>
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

    // Takes a kEvent_Transport, and what the host told beside it if anything. A tempo or position that makes no sense
    // leaves the last good one.
    void update(const kivMediaEvent& event, const std::optional<kivTransportDetail>& detail = std::nullopt);

    // After each sub-block.
    void advance(int samples);

    float sampleRate = 44100;
    VornMeter ownMeter, hostMeter;
    VornPlaySlot playSlot;
    bool followsHost = false, syncsToBeat = false, hostPlays = false;
    double position = 0;    // in quarter notes, at the start of the sub-block
    double barStart = NAN;  // where the host's present bar began, in quarter notes, if it says
};

// The latest kivTransportDetail that the host gave. Any thread writes it and the render reads it, and neither waits:
// a sequence count, odd while a write is under way, tells a reader whether what it read is whole.
class VornTransportDetailCell {
public:
    // False when another write was under way at the same moment; that one stands.
    bool write(const kivTransportDetail& detail) {
        // Sequentially consistent throughout, and without fences, which the thread sanitizer cannot follow: a reader
        // that sees any of this write's values then sees its odd count too. Once a buffer, the order costs nothing.
        uint32_t sequence = count.load();
        if (sequence & 1 || !count.compare_exchange_strong(sequence, sequence + 1)) return false;
        quarterNotes.store(detail.quarterNotes);
        barStartQuarters.store(detail.barStartQuarters);
        count.store(sequence + 2);
        return true;
    }

    // The latest detail if it belongs with a transport event at this float position. Nothing while none has been
    // given, or while a write is under way.
    std::optional<kivTransportDetail> readFor(float eventQuarterNotes) const {
        const uint32_t before = count.load();
        if (before == 0 || before & 1) return std::nullopt;
        const kivTransportDetail detail{quarterNotes.load(), barStartQuarters.load()};
        if (count.load() != before) return std::nullopt;
        if (float(detail.quarterNotes) != eventQuarterNotes) return std::nullopt;
        return detail;
    }

private:
    std::atomic<uint32_t> count = 0;
    std::atomic<double> quarterNotes = 0, barStartQuarters = NAN;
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
