// The slope generator: an envelope of one segment.
#include "mod/glide.h"

using namespace modslope;

// One glide from the begin level to the end level for a note. The slope's segment holds values
// derived from the rows and from the last note's key and velocity, so they must be rebuilt when
// either changes.
struct vornfmod_slopegen final : VornBlock<vornfmod_slopegen, kParamCount, VornNoteGlide<Param, VornModulator>> {
    static constexpr VornBlockType kType{kVornType_SlopeGen, "slope gen", kMaskNone, kFigSource, 0x01030000};
    // clang-format off
    static constexpr auto kParams = join(
        headerRows(), VornParams<3>{}, kGlideGateRows, rows({kResetModeRow}), kGlideTimeRows,
        rows({
            levelRow("beg level", 1), levelRow("end level", 0), curveRow("slope shape"), amountRow("key track", 0),
            amountRow("vel scl beg", 0), curveRow("vel crv beg"),
            amountRow("vel scl end", 0), curveRow("vel crv end"),
            kSpare,
        }),
        kGlideTailRows);
    // clang-format on

    void RateChanged() override { slope.segment.increment = segmentIncrement(seconds(kTime) * timeFactor, sampleRate); }

    void ParamChanged(int index) override {
        if (index == kTime || index == kFine) RateChanged();
        // Relies on the level and velocity rows lying between these two indices. The key track row
        // is among them, but its factor is renewed by followNote, so a new amount counts from the
        // next note or load.
        if (index >= kBeginLevel && index <= kVelCurveEnd) updateLevels();
        VornNoteGlide::ParamChanged(index);
    }

    float ParamValue(int index) const override { return reading(index, param(index)); }

    int Event(const kivMediaEvent& event) override {
        if (startsNote(event)) {
            startGlide(event);
            // Reads the key and velocity from `last`, so it follows startGlide.
            followNote();
        } else if (event.code == kEvent_NoteKill) {
            // Plays the glide again with the levels and time of the note before.
            slope.restart();
        }
        return KIV_OK;
    }

private:
    void updateLevels() {
        slope.segment.from = byVelocity(kVelCurveBegin, param(kVelScaleBegin), param(kBeginLevel));
        slope.segment.to = byVelocity(kVelCurveEnd, param(kVelScaleEnd), param(kEndLevel));
    }

    void followNote() {
        // At note 72 with an amount of 1 the factor is (-12 + 60) / 60 = 0.8, so 1 sec becomes 0.8
        // sec. RateChanged uses the factor and has to come after it.
        timeFactor = keyTrackFactor(last.note, param(kKeyTrack));
        updateLevels();
        RateChanged();
    }

    int ReadChunk(VornChunkReader chunk, uint32_t version) override {
        return version < kVersionWithName ? ReadShortHeaderChunk(chunk) : VornModulator::ReadChunk(chunk, version);
    }

    void ChunkRead(uint32_t version) override {
        constexpr uint32_t kWithHold = 0x01030000;
        if (version < kWithHold) ZeroRows(kHoldTrig, kHoldOutput);
        // Loaded rows can alter the levels, the time and the key tracking alike, so everything
        // derived from them is rebuilt, after the old hold rows are cleared.
        followNote();
    }

    // Stays 1 until a note or a load sets it, so the time is unscaled at first.
    float timeFactor = 1;
};

template struct VornRegistered<vornfmod_slopegen>;
