/*
 * Keeps the song position in quarter notes and turns musical divisions into sample counts and
 * rates for a chosen clock. The master meter is the host's or the engine's own, and the play
 * slot's meter can borrow from it. update takes the host's word on tempo and place, and advance
 * counts on from there. The division functions look up the clock's meter on each call, so a tempo
 * change shows in the next answer.
 */
#include "core/transport.h"

#include <cmath>
#include <optional>

#include "core/fig.h"

namespace {

// Up to index 13 each plain length is followed by its starred form, half as long again. The order
// must match the arithmetic in VornTransport_DivLength.
constexpr std::array<const char*, kVornDivisionCount> kDivisionNames{
    "1/64",      "1/64*",     "1/32",      "1/32*",     "1/16",      "1/16*",    "1/8",       "1/8*",
    "1/4",       "1/4*",      "1/2",       "1/2*",      "Whole",     "Whole*",   "Whole x2",  "Whole x3",
    "Whole x4",  "Whole x5",  "Whole x6",  "Whole x7",  "Whole x8",  "Whole x9", "Whole x10", "Whole x11",
    "Whole x12", "Whole x13", "Whole x14", "Whole x15", "Whole x16",
};

int limited(int division) { return std::clamp(division, 0, kVornDivisionCount - 1); }

std::optional<VornMeter> meterOf(const FIGOBJ& block, int clock) {
    const VornTransport& transport = block.engine->transport;
    if (clock == kVornMasterClock) return transport.meter();
    if (clock == kVornPlaySlotClock) return transport.meterOf(transport.playSlot);
    return std::nullopt;
}

}  // namespace

VornMeter VornTransport::meter() const {
    VornMeter inForce = followsHost ? hostMeter : ownMeter;
    inForce.countsQuarters = followsHost;
    return inForce;
}

VornMeter VornTransport::meterOf(const VornPlaySlot& slot) const {
    // countsQuarters goes with the tempo: a borrowed tempo brings the master's flag even when the
    // slot keeps its own signature.
    if (!slot.followsTempo) return slot.ownMeter;
    const VornMeter master = meter();
    return slot.followsBeat
               ? master
               : VornMeter{master.tempo, slot.ownMeter.numerator, slot.ownMeter.denominator, master.countsQuarters};
}

void VornTransport::update(const kivMediaEvent& event, const std::optional<kivTransportDetail>& detail) {
    const bool tempoIsGood = std::isfinite(event.valueA) && event.valueA > 0;
    // dataA holds the numerator from bit 16 and the denominator in its low 11 bits: 0x00060008 is
    // 6/8.
    hostMeter =
        VornMeter::of(tempoIsGood ? event.valueA : hostMeter.tempo, event.dataA >> 16 & 0x7FF, event.dataA & 0x7FF);
    hostPlays = event.dataB & kTransport_Playing;
    // hostPlays must be set before this, since the test reads it.
    if (!followsHostPosition()) return;
    barStart = detail && std::isfinite(detail->barStartQuarters) ? detail->barStartQuarters : NAN;
    if (detail) {
        if (std::isfinite(detail->quarterNotes)) position = detail->quarterNotes;
    } else if (std::isfinite(event.valueB)) {
        // A float's step grows with the song: at quarter 10,000 it is 20 samples. While the host's float lies within
        // a step of the position counted here, the count is the truer of the two.
        const float step = std::nextafter(std::abs(event.valueB), INFINITY) - std::abs(event.valueB);
        if (std::abs(event.valueB - position) > step) position = event.valueB;
    }
}

// A quarter is sixteen 64ths: in 4/4 at tempo 120 and 44,100 Hz a 64th is 1378.125 samples, so
// 22,050 samples add 1.
void VornTransport::advance(int samples) { position += samples / meter().samplesPer64th(sampleRate) / 16; }

std::string_view VornTransport_DivName(int division) { return kDivisionNames[size_t(limited(division))]; }

double VornTransport_DivLength(int division) {
    constexpr int kFirstMultiple = 14;  // "Whole x2"
    division = limited(division);
    if (division >= kFirstMultiple) return 64.0 * (division - kFirstMultiple + 2);
    // Each pair of indices doubles the length: 8 gives 1 << 4 = 16, and 9 gives 24.
    return (1 << division / 2) * (division % 2 ? 1.5 : 1.0);
}

int VornTransport_SlotCount(const FIGOBJ&) { return 2; }

int VornTransport_SlotIdAt(const FIGOBJ&, int position) {
    return position <= 0 ? kVornMasterClock : position == 1 ? kVornPlaySlotClock : kVornNoClock;
}

VornText VornTransport_SlotName(const FIGOBJ& block, int clock) {
    if (clock == kVornPlaySlotClock) return block.engine->transport.playSlot.name;
    return clock == kVornMasterClock ? "master" : "unknown";
}

double VornTransport_SamplesPerDiv(const FIGOBJ& block, int clock, int division) {
    const auto meter = meterOf(block, clock);
    return meter ? VornTransport_DivLength(division) * meter->samplesPer64th(block.sampleRate) : 100;
}

float VornTransport_RateForDiv(const FIGOBJ& block, int clock, int division) {
    return meterOf(block, clock) ? float(block.sampleRate / VornTransport_SamplesPerDiv(block, clock, division)) : 1;
}
