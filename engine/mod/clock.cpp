// The clock: bars, beats and 64th notes at a tempo of its own, apart from the transport.
#include <utility>

#include "mod/modulator.h"

using namespace modclock;

// Counts samples into 64th notes, those into beats and beats into bars, and shows each boundary as
// a trigger that lasts one buffer. Row changes keep frequency and tempo in step and decide whether
// the clock runs. Each render advances the count and stores the largest unit that began, from
// which the trigger rows are read. A note-on or a reset trigger clears the count, and the next
// running buffer then reports a new bar.
struct vornfmod_clock final : VornBlock<vornfmod_clock, kParamCount, VornModulator> {
    static constexpr float kSlowest = 1, kFastest = 500;  // bpm

    static constexpr VornBlockType kType{kVornType_Clock, "clock", kMaskNone, kFigSource, 112};
    // clang-format off
    static constexpr auto kParams = join(
        headerRows(kParmMainOutput), VornParams<3>{},
        rows({
            noteGatesRow("note gates"),
            gateRow("exton gate").source(),
            // name                  min       max       def  step  text
            VornParam("frequency",   0.01667,  12,       2,   1).refreshes(),
            VornParam("freq fine",   -0.5,     0.5,      0,   0.02).refreshes(),
            VornParam("tempo",       kSlowest, kFastest, 120, 0.02).refreshes(),
            VornParam("tempo fine",  -5,       5,        0,   0.02).refreshes(),
            VornParam("timesig num", 1,        64.9,     4.5, 1,    showInt<>),
            VornParam("timesig den", 1,        64.9,     4.5, 1,    showInt<>),
            outputRow("cur bar num", 0, 100000, showInt<>), outputRow("cur beat num", 0, 64, showInt<>),
            outputRow("trigout bar", 0, 1, showGate), outputRow("trigout beat", 0, 1, showGate),
            outputRow("trigout bt64", 0, 1, showGate),
        }));
    // clang-format on

    void Reset() override { count = {.restarts = true}; }

    void ParamChanged(int index) override {
        switch (index) {
            case modcommon::kFreezeGate:
            // Both gates lead here, as the clock runs only with the external gate on and the
            // freeze gate off.
            case kExtOnGate: running = !isOn(modcommon::kFreezeGate) && isOn(kExtOnGate); break;
            case kFrequency:
            case kFrequencyFine: followFrequency(); break;
            case kTempo:
            case kTempoFine: followTempo(); break;
        }
    }

    float ParamValue(int index) const override {
        switch (index) {
            case kCurrentBar: return float(count.bar);
            case kCurrentBeat: return float(count.beat);
            // These comparisons rest on the order of Unit: a new bar raises all three triggers, a
            // new beat the lower two.
            case kTrigOutBar: return began >= Unit::kBar;
            case kTrigOutBeat: return began >= Unit::kBeat;
            case kTrigOut64th: return began >= Unit::k64th;
            default: return param(index);
        }
    }

    // The coarse and the fine rows both show their sum.
    VornText ParamText(int index, float value) const override {
        // The text comes from `tempo` and not from `value`, so 120 bpm reads 2.000 Hz on both
        // frequency rows.
        if (index == kFrequency || index == kFrequencyFine) return show<"%0.3f Hz">(tempo / 60);
        if (index == kTempo || index == kTempoFine) return show<"%0.3f bpm">(tempo);
        return FIG::ParamText(index, value);
    }

    // In lists it goes by the name of its type.
    int PropGet(FourCC property, int32_t& word, void* data) override {
        const bool listed = property == kVornPropID_ObjLongName || property == kVornPropID_ObjRole;
        return listed ? FIG::PropGet(property, word, data) : VornModulator::PropGet(property, word, data);
    }

    int Event(const kivMediaEvent& event) override {
        if (event.code != kEvent_NoteOn) return KIV_OK;
        runState = kStageStarted;
        Reset();
        // Written straight into the row, without ParamChanged, which is why `running` is set by
        // hand as well.
        param(kExtOnGate) = 1;
        running = true;
        return KIV_OK;
    }

    // A stopped clock drops its triggers but keeps its count, and goes on from there.
    void Shred(const VornPass& pass) override { began = running ? advance(pass.count) : Unit::kNone; }

private:
    // Each begins together with all smaller ones.
    enum class Unit { kNone, k64th, kBeat, kBar };

    void Triggered(int index) override {
        if (index == modcommon::kResetTrig) Reset();
    }

    // After a load the frequency rows decide, and the tempo rows are derived from them.
    void ChunkRead(uint32_t) override { followFrequency(); }

    void followFrequency() {
        // Only the tempo is clamped: 12 Hz and 0.5 Hz fine would be 750 bpm and become 500, while
        // the frequency rows keep their values.
        tempo = param(kTempo) = std::clamp((param(kFrequency) + param(kFrequencyFine)) * 60, kSlowest, kFastest);
        param(kTempoFine) = 0;
    }

    void followTempo() {
        tempo = std::clamp(param(kTempo) + param(kTempoFine), kSlowest, kFastest);
        // A tempo of 120 with 5 fine runs at 125 bpm, and the frequency row becomes about 2.083
        // with its fine row at 0.
        param(kFrequency) = tempo / 60;
        param(kFrequencyFine) = 0;
    }

    // Takes one 64th at most; what a long buffer leaves over is for the next ones.
    Unit advance(int samples) {
        // Added before the restart is looked at, so the buffer that opens a bar counts towards its
        // first 64th.
        count.samples += samples;
        if (std::exchange(count.restarts, false)) return Unit::kBar;

        const auto meter = VornMeter::of(tempo, intParam(kTimeSigNum), intParam(kTimeSigDen));
        const double length = meter.samplesPer64th(sampleRate);
        if (count.samples <= length) return Unit::kNone;
        // With a 64th of 1500 samples and buffers of 256, the sixth buffer reaches 1536 and leaves
        // 36.
        count.samples -= length;
        // With a denominator of 4, 15 * 4 is below 64 and 16 * 4 is not, so a beat lasts sixteen
        // 64ths.
        if (++count.sixtyFourth * meter.denominator < 64) return Unit::k64th;
        count.sixtyFourth = 0;
        if (++count.beat < meter.numerator) return Unit::kBeat;
        count.beat = 0;
        ++count.bar;
        return Unit::kBar;
    }

    struct {
        int bar = 0, beat = 0, sixtyFourth = 0;
        double samples = 0;
        bool restarts = false;
    } count;
    float tempo = 120;
    Unit began = Unit::kNone;  // in the last buffer
    bool running = false;
};

template struct VornRegistered<vornfmod_clock>;
