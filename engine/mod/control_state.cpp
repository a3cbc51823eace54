// The sources that render nothing and only tell what the player does: notes, controllers and control voltages.
#include <cmath>

#include "core/block.h"
#include "mod/output_binding.h"
#include "params/modulators.h"

namespace {

// Answers reads of player state without rendering anything. Note events set the run state and let
// a source record its own note, while controllers, held keys and control voltages are looked up at
// the moment of the read. The common base refuses writes and keeps nothing in chunks; the MIDI
// controller source departs from both, because its channel can be chosen. A template between the
// base and two of the sources adds random rows, some of which change with each read.
constexpr VornShow showState = show<"%0.1f">;
// The rows left after those that precede the first controller.
constexpr int kControllerCount = int(midicc::kParamCount) - midicc::kFirstController;

// What the note and velocity rows answer while bypassed.
constexpr float kBypassedNote = 60, kBypassedVelocity = 100;
constexpr float kBypassedVolume = 0.707f;

constexpr VornParam stateRow(const char* name, double min = 0, double max = 1, double def = 0, double step = 0.00001) {
    return VornParam(name, min, max, def, step, showState).output().noDest();
}

constexpr VornParam noteRow(const char* name) { return stateRow(name, 0, 127, 60, 1); }
constexpr VornParam velocityRow(const char* name) { return stateRow(name, 0, 1, 0.7); }

constexpr auto kRandomRows = rows({stateRow("random", -1), stateRow("rand stat", -1), stateRow("rand once", -1)});

float controller(const VornPartState& part, int number) {
    // A negative number turns into a huge one in the cast, so the one comparison covers both ends;
    // outside the table the answer is 0.
    return size_t(number) < part.controllers.size() ? part.controllers[size_t(number)] : 0;
}

// "cc 000" to "cc 119".
constexpr auto kControllerNames = [] {
    // Six characters and a terminating zero, which the six initialisers below leave in place.
    // Controller 107 gives the digits 1, 0 and 7.
    std::array<std::array<char, 7>, kControllerCount> names;
    for (int i = 0; i < kControllerCount; ++i)
        names[size_t(i)] = {'c', 'c', ' ', char('0' + i / 100), char('0' + i / 10 % 10), char('0' + i % 10)};
    return names;
}();

// The rows take their names from a constant at namespace scope, so those pointers hold for as long
// as the program runs.
constexpr auto controllerRows() {
    VornParams<kControllerCount> all;
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = VornParam(kControllerNames[i].data(), 0, 1, 0, 0.00001, showState).output();
    return all;
}

}  // namespace

class VornStateSource : public FIG {
public:
    void Init() override {}

    // Key events count as note events. The run state is set before the hook is called, and an
    // event of another kind is accepted without effect.
    int Event(const kivMediaEvent& event) override {
        if (event.code == kEvent_NoteOn || event.code == kEvent_KeyOn) {
            runState = kStageStarted;
            NoteStarted(event);
        } else if (endsNote(event)) {
            runState = kStageReleased;
            NoteEnded(event);
        }
        return KIV_OK;
    }

    int ParamSet(int index, float) override {
        // A row that exists is reported as read only, any other index, a negative one included, as
        // a wrong index.
        return size_t(index) < table.size() ? KIV_ERR_PARAM_NOT_WRITEABLE : type->errors.setIndex;
    }

    int PropGet(FourCC property, int32_t& word, void* data) override {
        // With nothing rendered there is no output to bind.
        return property == kVornPropID_OutputBinding ? KIV_ERR_NOT_ALLOWED : FIG::PropGet(property, word, data);
    }

    // There is nothing to keep: the chunk holds one value of 0.
    void SaveChunk(VornChunkWriter& chunk) override {
        chunk.word(type->version);
        chunk.values(std::array{0.0f});
    }

    // Accepts whatever the chunk holds and reads none of it, since the values come from the
    // player.
    int LoadChunk(VornChunkReader) override { return KIV_OK; }

protected:
    using FIG::FIG;

    // Hooks for sources that keep something of their own for each note; the others need not
    // override them.
    virtual void NoteStarted(const kivMediaEvent&) {}
    virtual void NoteEnded(const kivMediaEvent&) {}
};

// A source with kRandomRows, which begin at `FirstRow`.
template <int FirstRow>
class VornRandomStateSource : public VornStateSource {
public:
    void Init() override { startDraws(); }

    // Each read draws.
    float ReadSource(int index) override {
        if (index == kRandom) return engine->noise.next();
        // Walks the noise table from its first entry, so the same sequence returns with each note.
        // Every read takes a step: two readers in one buffer get neighbouring entries. Past the
        // end it wraps around.
        if (index == kRandomStatic) return vornwav_NoiseTable()[walked++ % kVornNoiseSize];
        return ParamValue(index);
    }

    // Rows whose value changes by being read are never reported as live; the one drawn once per
    // note follows the usual rule.
    bool IsLive(int index) const override { return index != kRandom && index != kRandomStatic && FIG::IsLive(index); }

    int pParamGet(VornPath path, int index, float& value, VornText* text) override {
        // The draw is stored in the row before FIG::pParamGet is called, so reading through this
        // path steps the sequence as well.
        if (index == kRandom || index == kRandomStatic) Values()[size_t(index)] = ReadSource(index);
        return FIG::pParamGet(path, index, value, text);
    }

protected:
    using VornStateSource::VornStateSource;

    void NoteStarted(const kivMediaEvent&) override { startDraws(); }

private:
    // The offsets repeat the order of kRandomRows, and the two have to change together.
    static constexpr int kRandom = FirstRow, kRandomStatic = FirstRow + 1, kRandomOnce = FirstRow + 2;

    void startDraws() {
        walked = 0;
        // Drawn at Init and at each note start, and held in between, so all readers see one value
        // for the whole note.
        Values()[kRandomOnce] = engine->noise.next();
    }

    uint32_t walked = 0;  // entries of the noise table since the note began
};

// The voice's own note.
struct vornfmod_vctlstate final
    : VornBlock<vornfmod_vctlstate, vctlstate::kParamCount, VornRandomStateSource<vctlstate::kRandom>> {
    using enum vctlstate::Param;

    static constexpr VornBlockType kType{kVornType_VoiceState, "vctl state", kMaskNone, kFigSource, 0x01000000};
    static constexpr auto kParams = join(rows({noteRow("note num"), stateRow("key on", 0, 1, 0, 1),
                                               velocityRow("on vel"), velocityRow("off vel"), stateRow("poly press")}),
                                         kRandomRows, VornParams<5>{});

    // Bypass changes only the answers. The rows go on recording notes, so the true values are back
    // as soon as it ends.
    float ParamValue(int index) const override {
        switch (index) {
            case kNoteNumber: return bypassed ? kBypassedNote : param(index);
            case kKeyOn: return bypassed ? 0 : param(index);
            case kOnVelocity:
            case kOffVelocity: return bypassed ? kBypassedVelocity : param(index);
            // Pressure is kept by the part for each key, so it is looked up by the voice's note;
            // the mask keeps the index within 0 to 127.
            case kPolyPressure: return bypassed ? 0 : part().polyPressure[size_t(intParam(kNoteNumber) & 127)];
            default: return param(index);
        }
    }

private:
    void NoteStarted(const kivMediaEvent& event) override {
        param(kNoteNumber) = float(event.dataA);
        param(kKeyOn) = 1;
        // Until the note is released, the release velocity reads the same as the attack velocity.
        param(kOnVelocity) = param(kOffVelocity) = event.valueA;
        // This override replaces the one that draws the random rows, so it has to call it.
        VornRandomStateSource::NoteStarted(event);
    }

    void NoteEnded(const kivMediaEvent& event) override {
        param(kKeyOn) = 0;
        // A note can end through other events too; then the release velocity stays at that of the
        // attack.
        if (event.code == kEvent_NoteOff || event.code == kEvent_KeyOff) param(kOffVelocity) = event.valueA;
    }
};

// The controllers and the held keys of the part.
struct vornfmod_ctlstate final
    : VornBlock<vornfmod_ctlstate, ctlstate::kParamCount, VornRandomStateSource<ctlstate::kRandom>> {
    using enum ctlstate::Param;

    static constexpr VornBlockType kType{kVornType_CtlState, "ctl state", kMaskNone, kFigSource, 0x01000001};
    // clang-format off
    static constexpr auto kParams = join(
        rows({
            stateRow("chan vol", 0, 1, 1), stateRow("mod wheel"), stateRow("pitch bend"), stateRow("pan", -1),
            stateRow("chan press"), stateRow("sus pedal", 0, 1, 0, 1),
        }),
        kRandomRows, VornParams<5>{},
        rows({
            stateRow("sys ctl A"), stateRow("sys ctl B"), stateRow("sys ctl C"), stateRow("sys ctl D"),
            stateRow("sys ctl E"), stateRow("sys ctl F"), stateRow("sys ctl G"), stateRow("sys ctl H"),
        }),
        VornParams<8>{},
        rows({
            noteRow("first Note (ch)"),  velocityRow("first Vel (ch)"),
            noteRow("last Note (ch)"),   velocityRow("last Vel (ch)"),
            noteRow("first Note (any)"), velocityRow("first Vel (any)"),
            noteRow("last Note (any)"),  velocityRow("last Vel (any)"),
            stateRow("num Notes On", 0, 128, 0, 1), stateRow("bool Notes On", 0, 1, 0, 1),
        }));
    // clang-format on

    float ParamValue(int index) const override {
        // The random and note rows are answered before the test for bypass: the first ignore it,
        // the second have bypass values of their own.
        if (index >= kRandom && index <= kRandomOnce) return param(index);
        if (index >= kFirstNote && index <= kLastVelocityAny) return noteStatistic(index);
        if (bypassed) return index == kChannelVolume ? kBypassedVolume : 0;
        // These rows hold no controller number themselves: the engine's settings assign one to
        // each, and an assignment outside the part's table reads 0.
        if (index >= kSysControlA && index <= kSysControlH)
            return controller(part(), engine->settings.assignedControllers[size_t(index - kSysControlA)]);
        switch (index) {
            case kChannelVolume: return part().volume;
            case kModWheel: return part().modWheel;
            case kPitchBend: return part().pitchBend;
            case kPan: return part().pan;
            case kChannelPressure: return part().pressure;
            case kSustainPedal: return part().sustain;
            // Capped at the row's maximum of 128, however many notes the engine counts.
            case kNotesOn: return std::min(float(engine->notes.held), row(index).max);
            case kAnyNoteOn: return engine->notes.held > 0;
            default: return 0;
        }
    }

private:
    float noteStatistic(int index) const {
        const VornNoteStats& notes = index < kFirstNoteAny ? part().notes : engine->notes;
        // Shifts the engine's rows onto those of the channel, so one switch serves both. The last
        // note of any channel stands two rows after kFirstNoteAny and becomes kLastNote, two after
        // kFirstNote. Both groups must keep the same order.
        switch (index < kFirstNoteAny ? index : index - (kFirstNoteAny - kFirstNote)) {
            case kFirstNote: return bypassed ? kBypassedNote : float(notes.firstNote);
            case kLastNote: return bypassed ? kBypassedNote : float(notes.lastNote);
            case kFirstVelocity: return bypassed ? kBypassedVelocity : notes.firstVelocity;
            default: return bypassed ? kBypassedVelocity : notes.lastVelocity;
        }
    }
};

// All controllers of one channel. Only in a kit can the channel be chosen; a patch has its own.
struct vornfmod_midicc final : VornBlock<vornfmod_midicc, midicc::kParamCount, VornStateSource> {
    using enum midicc::Param;

    static constexpr VornBlockType kType{kVornType_MidiCc, "midi cc", kMaskNone, kFigSource, 0x00090000, kFilterErrors};
    static constexpr auto kParams = join(rows({{"midi chan", 0, 15.9, 0, 1}}), controllerRows());

    void Init() override {
        // The half puts the value in the middle of its step, away from the edge where it would
        // turn into a neighbour: part 3 is stored as 3.5, read as 3 and shown as channel 4.
        if (!inKit() && partIndex > 0) param(kMidiChannel) = float(partIndex) + 0.5f;
    }

    int ParamSet(int index, float value) override {
        // Only the channel row can be written, and only in a kit; the base refuses the rest with
        // its own errors.
        if (index != kMidiChannel || !inKit()) return VornStateSource::ParamSet(index, value);
        // The value is later turned into an integer, for which NaN and infinity have no meaning.
        if (!std::isfinite(value)) return KIV_ERR_VALUE_OUTOFRANGE;
        param(index) = value;
        return KIV_OK;
    }

    float ParamValue(int index) const override { return bypassed ? 0 : reading(index); }

    VornText ParamText(int index, float value) const override {
        // While bypassed the value reads 0, but the text still shows what the row would give.
        if (bypassed) value = reading(index);
        return index == kMidiChannel ? VornText::format("%d", toInt(value) + 1) : showState(value);
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = FIG::ParamInfo(index);
        // Matches ParamSet, which takes no writes outside a kit.
        if (!inKit()) info.rw = kParmRead;
        return info;
    }

    int PropGet(FourCC property, int32_t& word, void* data) override {
        if (property != kVornPropID_ObjLongName && property != kVornPropID_ObjRole)
            return VornStateSource::PropGet(property, word, data);
        // Channels count from 0 inside and from 1 in text.
        return answerText(data, VornText::format("%s (ch%d)", type->name, intParam(kMidiChannel) + 1).view());
    }

    // Unlike the other sources this one has a choice to keep, so its rows are saved and loaded
    // again.
    void SaveChunk(VornChunkWriter& chunk) override { FIG::SaveChunk(chunk); }
    int LoadChunk(VornChunkReader chunk) override { return LoadParams(chunk); }

private:
    bool inKit() const { return scope() == VornScope::Kit; }

    float reading(int index) const {
        if (index == kMidiChannel) return param(index);
        const int channel = inKit() ? intParam(kMidiChannel) : partIndex;
        // A kit can choose a channel for which the engine has no part; its controllers then read
        // 0.
        if (channel < 0 || channel >= engine->partCount) return 0;
        return controller(engine->parts[size_t(channel)], index - kFirstController);
    }
};

// One source for each entry of the instance's CV table.
struct vornfmod_cvmods final : VornBlock<vornfmod_cvmods, 0, VornStateSource> {
    static constexpr VornParamErrors kErrors{KIV_ERR_PARAM_NOT_WRITEABLE, KIV_ERR_PARAM_NOT_WRITEABLE,
                                             KIV_ERR_INVALID_PARAM};
    static constexpr VornBlockType kType{kVornType_CvMods, "cv mods", kMaskNone, kFigSource, 0x01000001, kErrors};
    // There are no fixed rows: the number and names of the sources depend on the engine's table,
    // so the methods below answer for them.
    static constexpr VornParams<0> kParams{};

    // Without a table there are no rows, which also keeps ParamValue from touching a null pointer.
    int ParamCount() const override { return engine->cvTable.entries ? engine->cvTable.count : 0; }

    float ParamValue(int index) const override {
        if (index >= ParamCount()) return 0;  // A route may outlive the table that it was made for.
        VornCvTable::Entry& entry = engine->cvTable.entries[index];
        // Reading also stores the sum in the table's entry. Contributions of 0.8 and 0.5 add up to
        // 1.3 and are held at 1.
        return entry.output = std::clamp(entry.contributions[0] + entry.contributions[1], -1.0f, 1.0f);
    }

    VornText ParamText(int, float value) const override { return showState(value); }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info{.min = -1, .max = 1, .step = 0.01f, .rw = kParmRead, .rt = kParmSource};
        vorn_StrCopy(info.name, nameOf(index).view());
        return info;
    }

private:
    // After the control that drives it, where there is one.
    VornText nameOf(int index) const {
        // The kit's controls are asked first, and the first block that knows the entry gives the
        // name.
        for (const FourCC slot : {kVornSlot_KitControls, kVornSlot_PatchControls}) {
            FIG* controls = engine->findBlock(slot, partIndex);
            VornControlInfo control;
            // Set anew for each slot, because PropGet takes it by reference and may change it.
            int32_t link = index;
            if (controls && controls->PropGet(kVornPropID_ControlCvInfo, link, &control) >= 0)
                return VornText::format("cv %d (%s)", index + 1, control.info.name);
        }
        // Reached when neither block is there or knows the entry, so entry 0 is then called "cv
        // mod 1".
        return VornText::format("cv mod %d", index + 1);
    }
};

template struct VornRegistered<vornfmod_vctlstate>;
template struct VornRegistered<vornfmod_ctlstate>;
template struct VornRegistered<vornfmod_midicc>;
template struct VornRegistered<vornfmod_cvmods>;
