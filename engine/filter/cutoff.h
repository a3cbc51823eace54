// The cutoff-and-tune group: one frequency that can be set as a slider, in Hz or as a note, and that follows the keys.
// "cutoff(f)" is the truth. The slider follows it at once; the four tune rows follow only when somebody needs them,
// because routes move the cutoff in every sub-block.
#pragma once

#include <span>

#include "core/common_rows.h"
#include "core/param.h"
#include "dsp/taper.h"

inline constexpr VornShow showHertz = show<"%0.2fHz">;

// The rate whose range of cutoffs the rows have at every rate.
inline constexpr float kVornCutoffRangeRate = 48000;

constexpr VornParam cutoffSliderRow(double def = 0.5) {
    return VornParam("cutoff(s)", 0, 1, def, 0.02, showHertz).refreshes();
}

constexpr VornParam cutoffHertzRow(double def = 8000, double min = 20, double max = 35000) {
    return VornParam("cutoff(f)", min, max, def, 1, showHertz).refreshes();
}

inline constexpr VornParam kKeyTrackRow{"key track", -200, 200, 0, 0.02, show<"%0.2f%%">};

inline constexpr auto kTuneRows = rows({
    VornParam("tune note", 0, 127, 72, 0.02, showNote).source().refreshes(),
    VornParam("tune octave", 0, 10.9, 6, 1, showInt<>).source().refreshes(),
    VornParam("tune semi", 0, 11.9, 0, 0.01, showInt<>).source().refreshes(),
    VornParam("tune cents", -50, 50, 0, 1, show<"%0.3f">).source().refreshes(),
});

// Where a block has the group's rows.
struct VornCutoffRows {
    enum Tune { kNote, kOctave, kSemi, kCents, kTuneCount, kNotTune = -1 };

    constexpr int hertz() const { return slider + 1; }
    constexpr int tune(int which) const { return tuneNote + which * tuneStride; }

    constexpr Tune tuneAt(int index) const {
        const int offset = index - tuneNote;
        return offset >= 0 && offset < kTuneCount * tuneStride && offset % tuneStride == 0 ? Tune(offset / tuneStride)
                                                                                           : kNotTune;
    }

    int slider, keyTrack, tuneNote;
    int tuneStride = 1;
};

// The group's rules. It keeps no values of its own: each call is given the block's.
class VornCutoffCtl {
public:
    using Values = std::span<float>;

    VornCutoffCtl(VornCutoffRows rows) : rows(rows) {}

    // Brings the other rows in line with the one that was set. False if that is not one of the group's. The slider is
    // what routes move, at every sub-block.
    bool ParamChanged(Values values, int index) {
        if (index != rows.slider) return OtherRowChanged(values, index);
        values[rows.hertz()] = Limit(SliderToHertz(values[index]));
        tuneStale = true;
        return true;
    }

    // Limits cutoff(f) to the range and moves the slider to match.
    void Refit(Values values);

    // Makes the tune rows current. Call it before they are saved, or before one of them is set.
    void DeriveTune(Values values);

    // After `stored` has been replayed, which leaves the cutoff at whatever the last tune row says.
    void Restore(Values values, std::span<const float> stored);

    // What a tune row reads, given its stored value and cutoff(f).
    float TuneValue(VornCutoffRows::Tune which, float stored, float hertz) const;

    float SliderToHertz(float slider) const { return vorn_TaperPow6Range(slider, minCutoff, maxCutoff); }

    // The cutoff for the kernel: cutoff(f) under key tracking.
    float InForce(Values values) const {
        return std::min(Limit(values[rows.hertz()] * vorn_KeyTrackRatio(note, values[rows.keyTrack])), highestInForce);
    }

    VornCutoffRows rows;
    float minCutoff = 20, maxCutoff = 20000;  // the rows' range
    float highestInForce = 20000;             // what the kernel takes at its rate
    float tuneRef = 440;
    int note = kTrackingCentreNote;

private:
    using TuneValues = std::array<float, VornCutoffRows::kTuneCount>;

    float Limit(float hertz) const { return std::min(std::max(hertz, minCutoff), maxCutoff); }
    TuneValues TuneFor(float hertz) const;
    bool OtherRowChanged(Values values, int index);
    void TuneChanged(Values values, VornCutoffRows::Tune which);

    bool tuneStale = true;
};
