// Portamento: a pitch offset that glides to 0 from wherever the trigger mode says that the note comes from.
#include <cmath>
#include <limits>

#include "mod/glide.h"

using namespace portamento;

namespace {

constexpr float kSemitonesAtOne = 60;
constexpr float kOctaveSize = 12, kHighestNote = 127;
// What the free runner holds until the part's first note: a glide that follows the sounding pitch has none to come
// from then, and that note starts at its own.
constexpr float kNothingSounded = std::numeric_limits<float>::quiet_NaN();

float roundTo(float semitones, float interval) { return std::floor(semitones / interval + 0.5f) * interval; }

}  // namespace

struct vornfmod_portamento final
    : VornBlock<vornfmod_portamento, kParamCount, VornNoteGlide<Param, VornClockedModulator<kClock>>> {
    static constexpr std::array kModes{"legato",  "leg.first", "legatoX", "reset",   "resetX",
                                       "randOct", "randFull",  "octave",  "octave+", "octave-"};

    static constexpr VornBlockType kType{kVornType_Portamento, "portamento", kMaskNone, kFigSource, 0x01000000};
    // clang-format off
    static constexpr auto kParams = join(
        headerRows(), rows({{"trig mode", 0, 9.9, 0, 0.5, showName<kModes>}}), VornParams<2>{},
        kGlideGateRows, kGlideTimeRows,
        rows({
            curveRow("slope shape"),
            amountRow("up levl scal", 1), amountRow("dn levl scal", 1), scaleRow("up time scal"), scaleRow("dn time scal"),
            {"time mode", 0, 1, 0, 0.5, showSwitch<"const.time", "distance">},
            amountRow("key track", 0), amountRow("vel scale", 0), curveRow("vel curve"),
        }),
        VornParams<3>{}, kClockRows, VornParams<2>{},
        rows({
            outputRow("cent out(f)", -6000, 6000),
            outputRow("semi out", -60, 60), outputRow("semi whole", -60, 60), outputRow("semi third", -60, 60),
            outputRow("note out(f)", 0, 127), outputRow("note out(q)", 0, 127),
            kSpare,
        }),
        kGlideTailRows);
    // clang-format on

    void Init() override {
        VornNoteGlide::Init();
        if (VornFreeRunner* common = runner()) common->value = kNothingSounded;
    }

    void RateChanged() override { setUpGlide(); }

    void ParamChanged(int index) override {
        VornNoteGlide::ParamChanged(index);
        if (index >= kTime && index <= kVelCurve) setUpGlide();
    }

    float ParamValue(int index) const override {
        const float offset = param(modcommon::kOutput) * kSemitonesAtOne;
        switch (index) {
            case kCentOut: return unlessBypassed(offset * 100);
            case kSemiOut: return unlessBypassed(roundTo(offset, 1));
            case kSemiWhole: return unlessBypassed(roundTo(offset, 2));
            case kSemiThird: return unlessBypassed(roundTo(offset, 3));
            case kNoteOut: return unlessBypassed(offset + float(last.note));
            case kNoteOutRounded: return unlessBypassed(roundTo(offset + float(last.note), 1));
            default: return reading(index, param(index));
        }
    }

    int Event(const kivMediaEvent& event) override {
        if (startsNote(event)) {
            startNote = originOf(event);
            // A voice that gets a note-on has left its last note already; the others move on from theirs.
            if (event.code != kEvent_NoteOn) UnregisterNote(last.note);
            RegisterNote(event.dataA);
            startGlide(event);
            setUpGlide();
            // Until a voice publishes, the first note's pitch is the one that sounds: the notes of a chord struck
            // with it glide from there.
            if (VornFreeRunner* common = runner(); common && std::isnan(common->value)) common->value = startNote;
        } else if (leavesNote(event)) {
            UnregisterNote(last.note);
        }
        return KIV_OK;
    }

    void Shred(const VornPass& pass) override {
        VornNoteGlide::Shred(pass);
        runState = slope.stage;
        VornFreeRunner* common = runner();
        if (!common) return;
        const bool newestLeads = intParam(kTrigMode) == kLegato || intParam(kTrigMode) == kLegatoX;
        if ((newestLeads ? common->newestNote() : common->firstNote()) == last.note)
            common->value = ParamValue(kNoteOut);
    }

private:
    // The pitch that the glide to the event's note starts from.
    float originOf(const kivMediaEvent& event) const {
        const VornFreeRunner* common = runner();
        const float note = float(event.dataA), remembered = float(part().rememberedNote);
        // Level scales beyond 1 overshoot, and each quick note would add to the overshoot of the one before.
        const float sounding =
            common && !std::isnan(common->value) ? std::clamp(common->value, 0.0f, kHighestNote) : note;
        const float above = std::min(note + kOctaveSize, kHighestNote), below = std::max(note - kOctaveSize, 0.0f);

        // Every note-on from MIDI is marked as legato, so the list of held notes must say whether it is.
        const bool overlaps = event.dataC != 0 && (event.code != kEvent_NoteOn || (common && common->hasNotes()));
        switch (intParam(kTrigMode)) {
            case kLegatoX: return overlaps ? sounding : note;
            case kReset: return remembered;
            case kResetX: return overlaps ? remembered : note;
            case kRandomOctave: return note + (engine->noise.next() - 0.5f) * 2 * kOctaveSize;
            case kRandomFull: return engine->noise.next() * kHighestNote;
            case kOctave: return remembered > note ? above : below;
            case kOctaveAbove: return above;
            case kOctaveBelow: return below;
            default: return sounding;
        }
    }

    float duration() const {
        constexpr float kWithoutClock = 0.01f;
        if (!synced()) return seconds(kTime);
        for (int position = 0; position < VornTransport_SlotCount(*this); ++position) {
            if (VornTransport_SlotIdAt(*this, position) == clockSource)
                return float(VornTransport_SamplesPerDiv(*this, clockSource, division()) / sampleRate);
        }
        return kWithoutClock;
    }

    void setUpGlide() {
        const float distance = startNote - float(last.note);
        const bool down = distance >= 0;
        float time = duration() * keyTrackFactor(last.note, param(kKeyTrack));
        if (isOn(kTimeMode)) time *= std::abs(distance) / kOctaveSize;
        time = byVelocity(kVelCurve, -param(kVelScale), time) * param(down ? kDownTimeScale : kUpTimeScale);

        slope.segment.from = distance / kSemitonesAtOne * param(down ? kDownLevelScale : kUpLevelScale);
        slope.segment.increment = segmentIncrement(time, sampleRate);
    }

    void ChunkRead(uint32_t version) override {
        if (version < kType.version) ParamSet(kHoldTrig, 0);
    }

    float startNote = 60;
};

template struct VornRegistered<vornfmod_portamento>;
