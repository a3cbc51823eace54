// The kit mixer's feedback section: what it sends into the engine's feedback line, and how long that line is.
#pragma once

#include "mixer/mixer.h"

// It reads the rows of the kit mixer that it is given.
class VornKitFeedback {
public:
    static constexpr bool ownsRow(int index) {
        return index >= kitmixer::kFeedbackLevel && index <= kitmixer::kFeedbackClock + int(kitmixer::kRight);
    }

    // After one of its rows has changed.
    void update(const FIG& mixer);

    // Key tracking follows the last note played.
    void setNote(int number) { note = number; }
    // Whether the note moves the line's delay while it sounds.
    bool tracksKeys(const FIG& mixer) const;

    // Audio thread, while the buses hold this sub-block's signal.
    void render(const FIG& mixer, const VornPass& pass);

    static void adjustInfo(const FIG& mixer, int index, VornParmInfo& info);
    static VornText text(const FIG& mixer, int index, float value);

private:
    struct Channel {
        float clipLevel = 1;
        float smoothingHz = 500;
    };

    int delay(const FIG& mixer, int channel) const;

    std::array<VornGainRamp, kitbus::kBusCount> gains;
    std::array<Channel, 2> channels;
    int note = kTrackingCentreNote;
};
