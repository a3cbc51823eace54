// What a block sees of its engine instance.
//
// An instance has two contexts. The edit copies of its blocks share one, under the instance's mutex; the running and
// resting copies share the other, on the audio thread. So a block may use its context freely, whichever copy it is.
#pragma once

#include <array>
#include <limits>
#include <mutex>
#include <span>
#include <string_view>
#include <utility>

#include "core/transport.h"
#include "dsp/wave.h"
#include "dsp/xorshift.h"
#include "params/system.h"
#include "vorn.h"

class FIG;
class VornFeedbackLine;

// Stage words, compared as numbers.
enum VornStage : int32_t {
    kStageStarted = 0x1000,
    kStageRestart = 0x1001,   // an envelope starts again from where it stands
    kStageTakeOver = 0x1002,  // it joins another voice's
    kStageLoop = 0x1003,
    kStageDelay = 0x10010,
    kStageAttack = 0x10020,
    kStageHold = 0x10030,
    kStageDecay = 0x10040,
    kStageEnterSustain = 0x10100,
    kStageSustain = 0x10110,
    kStageReleased = 0x10200,
    kStageFadedOut = 0x10210,
    kStageFinished = 0x100000,
    kStageNever = 0x7FFFFFFF,  // before a block's first note
};

// clang-format off
// The events that the engine makes for its blocks.
inline constexpr FourCC
    kEvent_KeyOn        = "A~ko"_cc,  // to patch and kit blocks; dataC is the number of keys that were already down
    kEvent_KeyUpdate    = "A~ku"_cc,  // likewise, where a mono voice gets kEvent_NoteUpdate
    kEvent_KeyOff       = "A~kf"_cc,  // the last key has gone up
    kEvent_OfferNoteOn  = "A~no"_cc,  // to the generator, which keeps a note by answering KIV_OK_IGNORE_EVENT
    kEvent_OfferNoteOff = "A~nf"_cc,
    kEvent_Overlap      = "A~vl"_cc,  // from the amp to its envelopes; valueA hastens the release
    kEvent_LoadEnd      = "A~pe"_cc,  // to edit copies, after FIG::LoadFinished
    // To the running copies of new modulator containers, control containers and amps, and to those of every route
    // container that may point into a block with new copies.
    kEvent_VoiceUpdate  = "A~vu"_cc,
    // To running copies that are about to be replaced, while all other blocks still stand.
    kEvent_Retire       = "A~rt"_cc,
    // To the edit copies of the route containers after blocks were added, removed or replaced. dataA is 1 when a saved
    // block has taken the place of another.
    kEvent_TreeChanged  = "A~tc"_cc;
// clang-format on

// The most by which a generator multiplies the velocity of a key.
inline constexpr float kVornMaxAccent = 2;

constexpr bool startsNote(const kivMediaEvent& event) {
    return event.code == kEvent_NoteOn || event.code == kEvent_NoteUpdate || event.code == kEvent_KeyOn ||
           event.code == kEvent_KeyUpdate;
}

constexpr bool endsNote(const kivMediaEvent& event) {
    return event.code == kEvent_NoteOff || event.code == kEvent_NoteOffAll || event.code == kEvent_NoteKill ||
           event.code == kEvent_KeyOff;
}

// The voice that a running copy belongs to.
struct VornVoice {
    bool isActive() const { return stage < kStageFinished; }
    bool fadesInNow() const {
        return std::ranges::any_of(fadesIn, [](int rest) { return rest > 0; });
    }

    // A sound source calls this in each render.
    void reportSource(int32_t sourceStage) {
        highestSourceStage = std::max(highestSourceStage, sourceStage);
        activeSources += sourceStage < kStageFinished;
    }

    int index = 0;
    float pitchBend = 0;             // -1..1
    int32_t stage = kStageFinished;  // the amp writes it
    int delay = 0;                   // the samples of the present sub-block that pass before a new voice begins
    bool isNew = false;              // until the first render of its note
    int sounded = 0;                 // the samples of its note rendered so far, counted to kVornLeadIn
    // The longest next render over which the straight lines of its own routes follow their modulation, as they asked
    // in its last render. A voice renders each step in pieces as long as its routes ask.
    int reckonWithin = std::numeric_limits<int>::max();
    // In a render that ends before its step does, the samples of the step up to that render's end: its routes read
    // the patch's and the kit's modulators there. 0 in one that ends with the step.
    int pieceEnd = 0;
    // The length of its last render that its routes, or this bound, held short; 0 once the bound is a whole
    // sub-block. A render is no more than twice as long as that: the routes measured their curve over it, and where a
    // sine crosses its middle it is nearly straight for a moment, which would ask for a long render that strays far
    // once the sine bends again.
    int asked = 0;
    // Where it takes over from its last note: the samples that remain of each fade-in that still runs. A note struck
    // while the last one still comes in goes on with that one's rest as well.
    std::array<int, 4> fadesIn{};
    int32_t highestSourceStage = kStageStarted;
    int activeSources = 0;
};

// A note's first samples render in stretches as short as its own routes ask, so that routes, which reckon once a
// render, follow the fastest moves of a note's modulation (a pluck, a snap of pitch) closely; this many of them.
inline constexpr int kVornLeadIn = 256;

// The first and the last of the keys that are down, or that were down last.
struct VornNoteStats {
    int firstNote = 60, lastNote = 60;
    float firstVelocity = 0.7f, lastVelocity = 0.7f;
    int held = 0;
};

// The controllers of one part: 0..1, but bend and pan -1..1.
struct VornPartState {
    std::array<float, 120> controllers{};
    std::array<float, 128> polyPressure{};
    float volume = 1, modWheel = 0, pitchBend = 0, pan = 0, pressure = 0;
    bool sustain = false;
    int rememberedNote = 60;  // the newest voice's; while a note-on is delivered, still the one before it
    VornNoteStats notes;
};

// The system block's parameters, as the engine uses them.
struct VornSettings {
    int subBlockSize = 256;
    int voiceLimit = kVornMaxVoices;
    bool deferTrakEvents = false;
    int kitMidiChannel = 0;
    std::array<int, sysblock::kAssignedControllers> assignedControllers{};
};

// The sounds that loads have left out, until the host takes them. It has a lock of its own, so that taking them never
// waits for a load.
class VornRefusedSounds {
public:
    void add(std::string_view path, int code) {
        const std::scoped_lock lock(mutex);
        if (sounds.size() < size_t(kVornMaxRefusedSounds)) sounds.push_back({std::string(path), code});
        ++count;
    }

    int take(std::vector<VornRefusedSound>& taken) {
        const std::scoped_lock lock(mutex);
        taken = std::exchange(sounds, {});
        return std::exchange(count, 0);
    }

private:
    std::mutex mutex;
    std::vector<VornRefusedSound> sounds;
    int count = 0;
};

class VornContext {
public:
    virtual ~VornContext() = default;

    // The top-level block of a slot, or null: on the edit side the edit copy, on the audio side the running copy of
    // that voice. The pointer holds until the next kEvent_TreeChanged or kEvent_VoiceUpdate.
    virtual FIG* findBlock(FourCC /*slot*/, int /*part*/, const VornVoice* = nullptr) { return nullptr; }

    // Audio side: the copy that never renders, and so has the unmodulated values.
    virtual FIG* findResting(FourCC /*slot*/, int /*part*/) { return nullptr; }

    // The slots of a scope, in run order.
    virtual std::span<const FourCC> slotsOf(VornScope) const { return {}; }

    // Audio side: plays a generator's note at once.
    virtual void playGenerated(const kivMediaEvent&) {}

    // Audio side: asks the host for a kEvent_ClockPing.
    virtual void requestClockPing() {}

    // For series n of the random draws (VornInstConfig::randomSeries). Series 0 is what a fresh process always drew
    // first, and each further one draws sequences of its own.
    void seedRandom(int series) {
        constexpr uint32_t kNoiseStride = 5003;  // odd, so that every series starts at its own place in the table
        const auto n = uint32_t(series);
        noise.index = kVornNoiseSize - 1 + n * kNoiseStride;
        randomLevels = VornXorShift{}.branch(n);
        randomSteps = VornXorShift{}.branch(n);
    }

    VornHost host;
    VornSettings settings;
    VornTransport transport;
    VornNoiseIndex noise;
    VornXorShift randomLevels, randomSteps;  // of all random modulators, and of all step generators
    std::array<VornPartState, kVornMaxParts> parts;
    int partCount = 1;
    VornNoteStats notes;  // over all parts
    int soundingVoices = 0;
    // Audio side: the samples after the present sub-block in which the generator will start or end no note. The
    // next sub-block ends there, so that it does so at its sample.
    int trakQuietFor = std::numeric_limits<int>::max();
    // Audio side: the longest next sub-block over which every straight line of the patches' and the kit's routes
    // still follows its modulation within what the ear can tell; routes onto values that curve fast ask for shorter
    // ones. A voice's routes ask of their voice (VornVoice::reckonWithin), unless they read a shared block that keeps
    // only its value at the step's end.
    int reckonWithin = std::numeric_limits<int>::max();
    // Audio side: a shared block keeps a trace of its steps for a voice's route (FIG::TraceSource), so that the render
    // looks, each step, whether a voice will read it within the step.
    bool tracesSources = false;
    VornCvTable cvTable;
    VornFeedbackLine* feedback = nullptr;  // audio side
    // Audio side: rises with every set and property that reaches the copies, and whenever routes find their ends
    // again, as they do after every exchange of copies and every recovery. A route that found its destinations
    // standing leaves them alone only while it holds.
    uint32_t copyEdits = 0;

    // Until the host gives the rate. Edit side: every change stays unsent, so that the first copies are made at that
    // rate, and a block may leave what it sizes by the rate to its RateChanged. Audio side: the copies are the first
    // ones, which the edit side no longer matches: no note, value or render reaches them, and only the claim's holder
    // reads it.
    bool awaitingRate = false;

    // Edit side.
    VornRefusedSounds* refusedSounds = nullptr;  // the instance's
    uint32_t treeRevision = 0;                   // rises whenever a block is made or removed
    bool contentsChanged = false;                // see FIG::ContentsChanged
    bool loading = false;                        // from the first block of a load until all have had kEvent_LoadEnd
    bool ownsAudio = false;                      // no render can run, so edit copies may touch what they share
};

// Not on the audio thread.
[[gnu::format(gnu_printf, 3, 4)]] void VornEng_LogPrint(const VornHost& host, FourCC tag, const char* format, ...);
[[gnu::format(gnu_printf, 4, 5)]] void VornEng_LogError(const VornHost& host, FourCC tag, int code, const char* format,
                                                        ...);
