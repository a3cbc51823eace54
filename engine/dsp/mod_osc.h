// The low-frequency oscillator of the LFO, the flanger and the chorus: a running wave that knows its rate in hertz.
// vornwav_RenderCycle plays it. A record belongs to one thread at a time.
#pragma once

#include <algorithm>
#include <cmath>

#include "dsp/wave.h"

// Set up by vorndsp_ModOscInit. After changing `pulseWidth`, set the frequency again.
struct VornModOsc : VornWaveOsc {
    float rate = 44100;  // of the samples
    float freq = 10;
    float pulseWidth = 0.5f;
    float startPhase = 0;  // in cycles

    bool inFirstHalf() const { return phase < kVornHalfCycleSteps; }
};

inline void vorndsp_ModOscSetFreq(VornModOsc& osc, float hz) {
    osc.freq = std::max(hz, 1e-8f);
    vornwav_FreqToIncrementPW(osc.freq, osc.pulseWidth, osc.rate, osc.inc1, osc.inc2);
}

inline void vorndsp_ModOscInit(VornModOsc& osc) {
    osc = {};
    vorndsp_ModOscSetFreq(osc, osc.freq);
}

// Back to the start phase.
inline void vorndsp_ModOscRestart(VornModOsc& osc) {
    osc.phase = 0;
    osc.cycles = 0;
}

// Keeps the frequency and restarts.
inline void vorndsp_ModOscSetRate(VornModOsc& osc, float sampleRate) {
    osc.rate = sampleRate;
    vorndsp_ModOscRestart(osc);
    vorndsp_ModOscSetFreq(osc, osc.freq);
}

// `draw` is the next value of the instance's noise table.
inline void vorndsp_ModOscRandomPhase(VornModOsc& osc, float draw) {
    osc.phase = vornwav_WrapPhase(double(std::abs(draw)) * kVornCycleSteps);
}

// Sets the start phase; the running phase stays.
inline void vorndsp_ModOscSetPhase(VornModOsc& osc, float degrees) {
    const double cycles = degrees / 360.0;
    osc.startPhase = float(cycles - std::floor(cycles));
    osc.phaseOffset = int(double(osc.startPhase) * kVornCycleSteps) % kVornCycleSteps;
}
