/*
 * Keeps cutoff(f), the slider and the four tune rows consistent, whichever of them is set. Each
 * change ends in a limited cutoff(f) and a matching slider, while `tuneStale` records that the
 * tune rows no longer follow from it. They are then worked out on demand, either into the rows or
 * just for reading.
 */
#include "filter/cutoff.h"

#include <cmath>

#include "dsp/names.h"

using enum VornCutoffRows::Tune;

bool VornCutoffCtl::OtherRowChanged(Values values, int index) {
    if (index == rows.hertz()) {
        Refit(values);
    } else if (const auto which = rows.tuneAt(index); which != kNotTune) {
        TuneChanged(values, which);
    } else {
        // Key track belongs to the group but changes no other row, as InForce reads it each time.
        return index == rows.keyTrack;
    }
    return true;
}

void VornCutoffCtl::Refit(Values values) {
    values[rows.hertz()] = Limit(values[rows.hertz()]);
    // The inverse taper may round to just above 1, the end of the slider's row.
    values[rows.slider] = std::min(vorn_TaperPow6Inverse(values[rows.hertz()], minCutoff, maxCutoff), 1.0f);
    tuneStale = true;
}

void VornCutoffCtl::TuneChanged(Values values, VornCutoffRows::Tune which) {
    float &tuneNote = values[rows.tune(kNote)], &octave = values[rows.tune(kOctave)], &semi = values[rows.tune(kSemi)];
    if (which == kOctave || which == kSemi) {
        // Octave 6.5 and semitone 3 give note 75; going back, 75 gives 6.5 and 3.
        tuneNote = float(int(octave) * 12 + int(semi));
    } else {
        const int whole = int(tuneNote) / 12;
        octave = whole > 0 ? float(whole) + 0.5f : 0;  // the middle of the knob's step
        semi = float(int(tuneNote) % 12);
    }
    values[rows.hertz()] = vorn_TuneToFreq(int(tuneNote), values[rows.tune(kCents)], tuneRef);
    Refit(values);
    // Must follow Refit, which marks the tune rows stale. Here they are the source and would
    // otherwise be derived again from the frequency.
    tuneStale = false;
}

VornCutoffCtl::TuneValues VornCutoffCtl::TuneFor(float hertz) const {
    const VornTune tune = vorn_FreqToTune(hertz, tuneRef);
    // In the sequence of the Tune enum, by which the callers index it.
    return {float(tune.note), float(tune.note / 12), float(tune.note % 12), tune.cents};
}

void VornCutoffCtl::DeriveTune(Values values) {
    if (!tuneStale) return;
    const TuneValues tune = TuneFor(values[rows.hertz()]);
    for (int which = 0; which < kTuneCount; ++which) values[rows.tune(which)] = tune[which];
    tuneStale = false;
}

float VornCutoffCtl::TuneValue(VornCutoffRows::Tune which, float stored, float hertz) const {
    if (tuneStale) return TuneFor(hertz)[which];
    // Octaves may be stored as 6.5 or 6; both read 6.
    return which == kCents ? stored : std::floor(stored);
}

void VornCutoffCtl::Restore(Values values, std::span<const float> stored) {
    constexpr float kHighestTuneNote = 10 * 12 + 11;  // octave and semitone together reach past the note row
    const float hertz = stored[rows.hertz()], slider = stored[rows.slider];
    if (!std::isfinite(hertz)) return;
    values[rows.hertz()] = hertz;
    Refit(values);
    // If the limit moved the cutoff, the saved tune rows describe another frequency, so they stay
    // stale.
    if (values[rows.hertz()] != hertz) return;

    if (cutoffSliderRow().accepts(slider)) values[rows.slider] = slider;
    for (int which = 0; which < kTuneCount; ++which) {
        const float value = stored[rows.tune(which)];
        // Written as a negation so that NaN is refused too. Leaving early keeps `tuneStale` set,
        // and rows already copied are derived anew.
        if (which == kNote ? !(value >= 0 && value <= kHighestTuneNote) : !kTuneRows[which].accepts(value)) return;
        values[rows.tune(which)] = value;
    }
    tuneStale = false;
}
