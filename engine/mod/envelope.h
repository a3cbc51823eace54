// What the two envelopes share: notes, pedal, legato, levels and saving.
#pragma once

#include "mod/envelope_machine.h"
#include "mod/modulator.h"

// The rows up to "level scale". The start gate's default and flags are the type's own.
constexpr auto envelopeHeadRows(double startGate, uint32_t startGateFlags = 0) {
    return join(headerRows(), VornParams<3>{},
                rows({
                    {"{#}", 0, 3.9, 0, 1, showPlain, 0},
                    {"{#}", 0, 1, startGate, 0.5, showPlain, 0, startGateFlags},
                    scaleRow("time scale"),
                    scaleRow("level scale"),
                }));
}

// The rows from "sus pedal" to "vel curve".
inline constexpr auto kEnvelopeResponseRows = rows({
    switchRow("sus pedal", 1, showOnOff),
    switchRow("sus keyon", 1, showOnOff),
    kResetModeRow,
    {"run mode", 0, 1.9, 0, 1, showBy<vornwav_NormalModeName>},
    amountRow("key track", 0),
    amountRow("vel scale", 1),
    curveRow("vel curve"),
});

// The rows that end the table.
inline constexpr auto kEnvelopeTailRows = join(VornParams<7>{}, rows({switchRow("test 01").noDest()}));

inline constexpr double kDefaultEnvelopeCurve = 15.5;  // "log 4"

// `Row` is the type's parameter enum.
template <class Row, class Machine>
class VornEnvelope : public VornSharingModulator {
public:
    void ParamChanged(int index) override {
        switch (index) {
            case modcommon::kFreezeGate: machine.frozen = on(index); break;
            case Row::kSustainPedal:
                followsPedal = on(index);
                machine.pedalHold &= followsPedal;
                break;
            case Row::kAttackShape: machine.attack.curve = choice(index); break;
            case Row::kReleaseShape: machine.release.curve = choice(index); break;
            case Row::kStartLevel: machine.attack.from = level(index); break;
            case Row::kAttackLevel: machine.attack.to = level(index); break;
            case Row::kReleaseLevel: machine.release.to = level(index); break;
            case Row::kLevelScale:
            case Row::kVelScale:
            case Row::kVelCurve: updateLevels(); break;
            case Row::kTimeScale: updateTimeFactor(); break;
            case Row::kLoop: machine.loop = inAmp() ? Machine::Loop::kNone : LoopOf(choice(index)); break;
        }
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = FIG::ParamInfo(index);
        if (index == Row::kLoop && inAmp()) info.ena = 0;
        return info;
    }

    void RateChanged() override { updateTimeFactor(); }

    int Event(const kivMediaEvent& event) override {
        if (startsNote(event)) {
            startNote(event);
        } else if (leavesNote(event)) {
            endNote(event);
        } else if (event.code == kEvent_Overlap) {
            hurried = true;
            machine.hurry(event.valueA);
        }
        return KIV_OK;
    }

    // What the type's Shred does, given its output row: only the type reaches its values without a call.
    void shred(const VornPass& pass, float& output) {
        if (followsPedal) machine.pedalHold = part().sustain;
        binding.render(pass, trace, output, [&](float* out, int count) { return output = machine.render(out, count); });
        runState = machine.stage;
        publish();
    }

protected:
    using VornSharingModulator::VornSharingModulator;

    virtual typename Machine::Loop LoopOf(int choice) const = 0;

    // The levels and the increments that only this type has. `growth` is what the level factor has just grown by.
    virtual void UpdateOwnLevels(float /*growth*/) {}
    virtual void UpdateOwnTimes() {}

    virtual float TimeScale() const { return ParamValue(Row::kTimeScale); }

    VornOutputBinding* Binding() override { return &binding; }

    void Triggered(int index) override {
        if (index == modcommon::kResetTrig && noteActive) machine.stage = kStageRestart;
        if (index == Row::kHoldTrig) stored(Row::kHoldOutput) = stored(modcommon::kOutput);
    }

    int ReadChunk(VornChunkReader chunk, uint32_t version) override {
        return version < kVersionWithName ? ReadShortHeaderChunk(chunk) : VornModulator::ReadChunk(chunk, version);
    }

    void ChunkRead(uint32_t version) override {
        constexpr uint32_t kWithHold = 0x01030000, kWithLoop = 0x01040000, kWithTail = 0x01050000;
        if (version < kWithHold) ZeroRows(Row::kHoldTrig, Row::kHoldOutput);
        if (version < kWithLoop) {
            ParamSet(Row::kAttackLock, 0);
            ParamSet(Row::kLoop, 0);
        }
        if (version < kWithTail) ParamSet(Row::kTest, 0);
        updateTimeFactor();
    }

    // A stage output: on from stage `first` to stage `last`.
    float during(int first, int last) const { return unlessBypassed(machine.stage >= first && machine.stage <= last); }
    float during(int stage) const { return during(stage, stage); }
    float since(int stage) const { return during(stage, kStageFadedOut); }

    bool on(int index) const { return switchedOn(ParamValue(index)); }
    float level(int index) const { return ParamValue(index) * levelFactor; }

    float increment(int timeRow, bool locked = false) const {
        return segmentIncrement(seconds(timeRow) * (locked ? 1 : timeFactor), sampleRate);
    }

    void updateTimes() {
        machine.attack.increment = increment(Row::kAttackTime, on(Row::kAttackLock));
        if (!hurried) machine.release.increment = increment(Row::kReleaseTime);
        UpdateOwnTimes();
    }

    void updateTimeFactor() {
        timeFactor = keyTrackFactor(last.note, ParamValue(Row::kKeyTrack)) * TimeScale();
        updateTimes();
    }

    Machine machine;

private:
    bool inAmp() const { return slotID == kVornSlot_Amp; }
    int choice(int index) const { return toInt(ParamValue(index)); }

    // A stage under way keeps the level that it began at, in proportion: a route that moves the level must not throw a
    // release that began halfway up the attack back to the top.
    void updateLevels() {
        const float before = levelFactor;
        levelFactor = vornwav_ShapeMorph(choice(Row::kVelCurve), ParamValue(Row::kVelScale), last.velocity,
                                         ParamValue(Row::kLevelScale), machine.draw);
        const float growth = before > kQuietest ? levelFactor / before : 1;
        machine.attack.from = level(Row::kStartLevel);
        machine.attack.to = level(Row::kAttackLevel);
        machine.release.from *= growth;
        machine.release.to = level(Row::kReleaseLevel);
        UpdateOwnLevels(growth);
    }

    void startNote(const kivMediaEvent& event) {
        chooseStage(event);
        if (event.code == kEvent_NoteOn)
            RegisterNote(event.dataA);
        else if (VornFreeRunner* common = runner())
            common->replaceNote(last.note, event.dataA);

        last = VornNoteMemory::of(event);
        hurried = false;
        noteActive = true;
        machine.draw = engine->noise.nextDraw();
        machine.pedalHold = false;
        machine.keyHold = on(Row::kSustainKey);
        updateLevels();
        updateTimeFactor();
        runState = std::is_same_v<Machine, AsrMachine> ? machine.stage : kStageStarted;
        publish();
    }

    void chooseStage(const kivMediaEvent& event) {
        if (choice(Row::kTrigMode) == 0) {
            machine.stage = event.code == kEvent_NoteUpdate ? kStageRestart : kStageStarted;
        } else if (event.dataC == 0) {
            machine.stage = kStageStarted;
        } else if (event.code == kEvent_NoteOn) {
            // Every note from MIDI is marked as legato, so the list of held notes must say whether it is.
            const VornFreeRunner* common = runner();
            if (common && common->hasNotes() && Machine::isRunning(common->state))
                machine.takeOver(common->state, common->value);
            else
                machine.stage = kStageStarted;
        }
    }

    void endNote(const kivMediaEvent& event) {
        UnregisterNote(last.note);
        if (event.code == kEvent_NoteKill)
            runState = machine.stage = kStageFinished;
        else if (choice(Row::kRunMode) == 0 && machine.stage < kStageSustain)
            machine.skipToSustain();
        noteActive = machine.keyHold = false;
    }

    void publish() const {
        VornFreeRunner* common = runner();
        if (!common || common->firstNote() != last.note) return;
        common->value = float(machine.position);
        common->state = machine.stage;
    }

    static constexpr float kQuietest = 1e-9f;

    VornOutputBinding binding;
    VornNoteMemory last;
    float levelFactor = 1, timeFactor = 1;
    bool followsPedal = false;  // "sus pedal" is on, as its row says
    bool noteActive = false;
    bool hurried = false;  // The release keeps its pace until the next note.
};
