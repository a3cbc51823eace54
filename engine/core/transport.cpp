#include "core/transport.h"

#include <cmath>

#include "core/fig.h"

namespace {

constexpr std::array<const char*, kVornDivisionCount> kDivisionNames{
    "1/64",      "1/64*",     "1/32",      "1/32*",     "1/16",      "1/16*",    "1/8",       "1/8*",
    "1/4",       "1/4*",      "1/2",       "1/2*",      "Whole",     "Whole*",   "Whole x2",  "Whole x3",
    "Whole x4",  "Whole x5",  "Whole x6",  "Whole x7",  "Whole x8",  "Whole x9", "Whole x10", "Whole x11",
    "Whole x12", "Whole x13", "Whole x14", "Whole x15", "Whole x16",
};

int limited(int division) { return std::clamp(division, 0, kVornDivisionCount - 1); }

const VornMeter* meterOf(const FIGOBJ& block, int clock) {
    return clock == kVornMasterClock ? &block.engine->transport.meter() : nullptr;
}

}  // namespace

void VornTransport::update(const kivMediaEvent& event) {
    const bool tempoIsGood = std::isfinite(event.valueA) && event.valueA > 0;
    hostMeter =
        VornMeter::of(tempoIsGood ? event.valueA : hostMeter.tempo, event.dataA >> 16 & 0x7FF, event.dataA & 0x7FF);
    hostPlays = event.dataB & kTransport_Playing;
    if (followsHostPosition() && std::isfinite(event.valueB)) position = event.valueB;
}

void VornTransport::advance(int samples) { position += samples * double(meter().tempo) / (60.0 * sampleRate); }

std::string_view VornTransport_DivName(int division) { return kDivisionNames[size_t(limited(division))]; }

double VornTransport_DivLength(int division) {
    constexpr int kFirstMultiple = 14;  // "Whole x2"
    division = limited(division);
    if (division >= kFirstMultiple) return 64.0 * (division - kFirstMultiple + 2);
    return (1 << division / 2) * (division % 2 ? 1.5 : 1.0);
}

int VornTransport_SlotCount(const FIGOBJ&) { return 1; }

int VornTransport_SlotIdAt(const FIGOBJ&, int position) { return position <= 0 ? kVornMasterClock : kVornNoClock; }

VornText VornTransport_SlotName(const FIGOBJ&, int clock) { return clock == kVornMasterClock ? "master" : "unknown"; }

double VornTransport_SamplesPerDiv(const FIGOBJ& block, int clock, int division) {
    const VornMeter* meter = meterOf(block, clock);
    return meter ? VornTransport_DivLength(division) * meter->samplesPer64th(block.sampleRate) : 100;
}

float VornTransport_RateForDiv(const FIGOBJ& block, int clock, int division) {
    return meterOf(block, clock) ? float(block.sampleRate / VornTransport_SamplesPerDiv(block, clock, division)) : 1;
}
