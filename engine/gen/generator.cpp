/*
 * Turns a musical clock into timed note events. Each Shred() moves the clock on by one sub-block,
 * ends the notes that are due, lets playTick() start a new one and passes on the queued events.
 * Keys arrive through Event(), and what they ask of the clock is kept in flags that the next
 * Shred() acts on and clears. quietFor() then tells the engine how many samples may pass before
 * something is due. Clock positions are in 64th notes, note ends in samples as counted by now.
 */
#include "gen/generator.h"

using namespace gencommon;

namespace {

constexpr double kMaxRandomStart = 100000;  // samples

kivMediaEvent generated(FourCC code, int channel, int note, float velocity) {
    return {.code = code,
            .sourceTag = kSource_Generator,
            .channel = channel,
            .dataA = std::clamp(note, 0, 127),
            .dataB = toInt(velocity * 127),
            .valueA = velocity};
}

}  // namespace

void VornGenerator::Init() {
    trakName = type->name;
    FIG::Init();
}

// ---- Parameters and properties

int VornGenerator::ParamSet(int index, float value) {
    if (takesAnyValue(index) && std::isfinite(value)) {
        Values()[size_t(index)] = value;
        return KIV_OK;
    }
    // The edge has to be found before FIG::ParamSet() can overwrite the stored value, and it
    // rewinds the clock only if the new value was accepted.
    const bool rises = (index == kResetTrig || index == kClockState) && risingEdge(stored(index), value);
    const int result = FIG::ParamSet(index, value);
    if (result >= 0 && rises) clock.rewind();
    return result;
}

// A generator that is still being loaded may yet be refused.
void VornGenerator::ParamChanged(int) {
    if (!engine->loading) engine->transport.playSlot = playSlot();
}

VornPlaySlot VornGenerator::playSlot() const {
    const bool follows = stored(kClockSource) >= 1;
    return {type->name, VornMeter::of(stored(kTempo), toInt(stored(kTimeSigNum)), toInt(stored(kTimeSigDen))), follows,
            follows && stored(kClockSync) >= 1};
}

float VornGenerator::shown(int index) const {
    switch (index) {
        case kClockSource:
        case kClockSync: return std::floor(stored(index));
        case kClockState: return switchedOn(stored(index));
        case kTempo: return meter().tempo;
        case kTimeSigNum: return float(meter().numerator);
        case kTimeSigDen: return float(meter().denominator);
        case kCurBar:
        case kCurBeat:
        case kCurBeat64:
        // The parameters from kCurBar on, like those from kBarTrig on, have to stay in the order
        // of Unit, as their offset is cast to one.
        case kCurBeatX: return float(counter(Unit(index - kCurBar)));
        case kBarTrig:
        case kBeatTrig:
        case kBeat64Trig:
        case kBeatXTrig: return ticks(Unit(index - kBarTrig));
        default: return stored(index);
    }
}

VornParmInfo VornGenerator::ParamInfo(int index) const {
    VornParmInfo info = FIG::ParamInfo(index);
    if (index == kClockSource) info.max = float(VornTransport_SlotCount(*this)) + 0.9f;
    return info;
}

int VornGenerator::pParamGet(VornPath path, int index, float& value, VornText* text) {
    const int result = FIG::pParamGet(path, index, value, text);
    if (result == KIV_ERR_NOT_FOUND) {
        value = 0;
        if (text) *text = "err-range";
    }
    return result;
}

int VornGenerator::PropSet(FourCC property, int32_t word, const void* data) {
    if (property != kVornPropID_Name) return FIG::PropSet(property, word, data);
    if (!data) return KIV_ERR_INVALID_PARAM;
    trakName = static_cast<const char*>(data);
    return KIV_OK;
}

int VornGenerator::PropGet(FourCC property, int32_t& word, void* data) {
    switch (property) {
        case kVornPropID_Name: return answerText(data, trakName.view(), word);
        case kVornPropID_ObjLongName:
        case kVornPropID_ObjRole: return answerText(data, trakName.view());
        default: return FIG::PropGet(property, word, data);
    }
}

// ---- Keys

int VornGenerator::Event(const kivMediaEvent& event) {
    const int channel = engine->settings.kitMidiChannel;
    switch (event.code) {
        case kEvent_OfferNoteOn:
            if (!isEnabled() || event.channel != channel) break;
            keyChannel = channel;
            return keyDown(event.dataA, event.valueA) ? KIV_OK_IGNORE_EVENT : KIV_OK;
        case kEvent_OfferNoteOff:
            // Also while disabled, and after a change of channel: the key would otherwise stay down for ever.
            if (event.channel == channel || event.channel == keyChannel) keyUp(event.dataA);
            break;
        case kEvent_ClockPing: deliver(); break;
        case kEvent_LoadEnd:
        case kEvent_VoiceUpdate: engine->transport.playSlot = playSlot(); break;
    }
    return KIV_OK;
}

void VornGenerator::retrigger(bool isFirstKey) {
    const int mode = toInt(stored(kTrigMode));
    // The flags are or-ed, since several keys may come before the next render and a later one must
    // not undo what an earlier one asked for. The first key ends the notes still sounding,
    // whatever the mode.
    restarts |= mode == kRetrigReset || mode == kRetrigRandom || (mode == kRetrigLegato && isFirstKey);
    startsAtRandom |= mode == kRetrigRandom;
    releasesAll |= isFirstKey;
}

// ---- The clock

double VornGenerator::lengthOf(Unit unit) const {
    const VornMeter inForce = meter();
    const double beat = 64.0 / inForce.denominator;
    // In the order of Unit, which is the index. In 6/8 a beat is 64 / 8 = 8 and a bar 48.
    return std::array{beat * inForce.numerator, beat, 1.0, VornTransport_DivLength(toInt(stored(kBeatXDiv)))}[unit];
}

double VornGenerator::counter(Unit unit) const {
    const double count = clock.count(lengthOf(unit));
    if (unit == kBar) return std::min(count, 1e9);
    // A beat counts within its bar and a 64th within its beat: in 4/4 the sixth beat has count 5,
    // and 5 mod 64 / 16 is 1. kBeatX wraps at 64 instead. An infinite count makes fmod() return
    // NaN, which is answered as 0.
    const double value = std::fmod(count, unit == kBeatX ? 64 : lengthOf(Unit(unit - 1)) / lengthOf(unit));
    return std::isfinite(value) ? std::floor(value) : 0;
}

// Where the host's bars begin, as a position within the first bar. Without a word from the host, at quarter 0.
double VornGenerator::barOrigin() const {
    const double barStart = engine->transport.barStart * 16, bar = lengthOf(kBar);
    if (!std::isfinite(barStart) || !(bar > 0)) return 0;
    const double origin = std::fmod(barStart, bar);
    // fmod() keeps the sign: a bar that starts at quarter -1 is at -16, which in a bar of 64
    // becomes 48.
    return origin < 0 ? origin + bar : origin;
}

void VornGenerator::advanceClock(int samples) {
    const double samplesPer64th = meter().samplesPer64th(sampleRate), length = samples / samplesPer64th;
    if (restarts) {
        restartPattern();
        // The rewind has to come before runFree(): after one to 0 the window opens just before 0,
        // so the tick there sounds in this very sub-block. A clock that follows the host's beat
        // keeps its place, and only the pattern restarts.
        if (!playSlot().followsBeat)
            clock.rewind(startsAtRandom ? random.next() * kMaxRandomStart / samplesPer64th : 0);
    }
    // A standing clock has an empty window, so no unit ticks. Notes already sounding still end,
    // since now runs on regardless.
    if (!switchedOn(stored(kClockState)) || switchedOn(stored(kFreezeGate)))
        clock.stand();
    else if (playSlot().followsBeat)
        clock.follow(engine->transport.position * 16, length, barOrigin(), 1 / samplesPer64th);
    else
        clock.runFree(length);
}

// ---- Notes

// The render ends each sub-block where this one says that a note starts or ends, so that both fall on the first
// sample of the next. A note's end is due once it lies within that sample.
void VornGenerator::Shred(const VornPass& pass) {
    advanceClock(pass.count);

    for (SoundingNote& note : notes()) {
        if (!note.active || (note.offTime - now >= 1 && !releasesAll && isEnabled())) continue;
        note.active = false;
        post(note.noteOff);
    }
    // Ends come before starts, so that a note ending here frees its place for a new one. The check
    // vouches for one free place, which play() takes without testing for it; with none free, the
    // tick passes unplayed.
    if (isEnabled() && !std::ranges::all_of(notes(), &SoundingNote::active)) playTick();

    restarts = startsAtRandom = releasesAll = false;
    // Moved on only here, as play() counts from the start of this sub-block and quietFor() from
    // its end.
    now += pass.count;
    if (queued > 0) engine->settings.deferTrakEvents ? engine->requestClockPing() : deliver();
    engine->trakQuietFor = std::min(engine->trakQuietFor, quietFor());
}

// In samples from the end of this sub-block. What falls within the first sample of the next is played there anyway.
int VornGenerator::quietFor() const {
    double quiet = std::numeric_limits<int>::max();
    const auto await = [&](double samples) {
        if (samples >= 1) quiet = std::min(quiet, std::floor(samples));
    };
    for (const SoundingNote& note : sounding)
        if (note.active) await(note.offTime - now);

    if (isEnabled() && mayPlay() && clock.isRunning()) {
        const double samplesPer64th = meter().samplesPer64th(sampleRate);
        for (const Unit unit : {kBeatX, kBeat, kBar}) {
            const double period = lengthOf(unit), next = clock.nextTick(period);
            await(clock.samplesUntil(next, samplesPer64th));
            // The next tick may lie within the first sample, which await() passes over; the one
            // after it then still has to bound the wait.
            await(clock.samplesUntil(next + period, samplesPer64th));
        }
    }
    return int(quiet);
}

void VornGenerator::play(Unit unit, int number, float keyVelocity, float velocityFactor, float division) {
    const int channel = engine->settings.kitMidiChannel;
    const float velocity = keyVelocity * std::clamp(velocityFactor, 0.0f, kVornMaxAccent);
    const double length = clock.tick(lengthOf(unit)).value_or(0) + VornTransport_DivLength(toInt(division));
    SoundingNote& note = *std::ranges::find_if_not(notes(), &SoundingNote::active);
    // The note-off is made now, with this channel and number, so that it matches its note-on even
    // if the channel changes before it is due.
    note = {true, generated(kEvent_NoteOff, channel, number, endsWithKeyVelocity ? keyVelocity : velocity),
            now + length * meter().samplesPer64th(sampleRate)};
    post(generated(kEvent_NoteOn, channel, number, velocity));
}

void VornGenerator::post(const kivMediaEvent& event) {
    // A full queue is sent at once, even when events are deferred, so that none is overwritten and
    // their order holds.
    if (queued == queue.size()) deliver();
    queue[queued++] = event;
}

void VornGenerator::deliver() {
    // queued is 0 before the first event goes out, so a deliver() reached from within
    // playGenerated() does not send the same events again.
    for (const kivMediaEvent& event : std::span(queue).first(std::exchange(queued, 0))) engine->playGenerated(event);
}

// Lets every key through, and only keeps the clock.
struct vornfgen_none : VornGeneratorBlock<vornfgen_none, kParamCount> {
    static constexpr VornBlockType kType = generatorType(kVornType_GenNone, "[ none ]", 112);
    static constexpr auto kParams = kGeneratorRows;
};

template struct VornRegistered<vornfgen_none>;
