/*
 * Runs the note generators and checks the numbers, times and lengths of the notes that they play.
 * A Player stands in for the engine: set() and press() prepare a generator, step() renders one
 * sub-block and moves the transport and the sample count, and notes come back through
 * playGenerated(), stamped with that count. Tests that follow a host update the transport ahead of
 * a step, so that the position belongs to the start of the sub-block. Where voices or routes
 * matter, a whole EngineRig takes the Player's place.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <random>
#include <set>
#include <thread>

#include "core/registry.h"
#include "engine/support/engine_rig.h"
#include "params/generators.h"
#include "params/modulators.h"

using namespace gencommon;

namespace {

constexpr double kRate = 44100;
// kSubBlock is also the timing tolerance where a note may fall anywhere in a step. kSixteenth and
// kEighth are positions in the generators' list of note lengths, not divisors.
constexpr int kSubBlock = 256, kSixteenth = 4, kEighth = 6;

// A generator alone, and the notes that it plays.
struct Player : VornContext {
    // Times are in samples from the Player's start. An `off` of -1 means still sounding, since 0
    // is a real time.
    struct Note {
        int number;
        float velocity;
        double on, off = -1;
        float offVelocity = 0;
    };

    // `generator` is the first member, so `notes` and `now` are not yet built while Create() holds
    // `this`: a generator must not play from its creation.
    explicit Player(FourCC type) : generator(FIG::Create(type, {.engine = this, .slotID = kVornSlot_Generator})) {}

    void playGenerated(const kivMediaEvent& event) override {
        // Any code but a note-on is taken as a note's end and closes the oldest open note of that
        // number, so one must be open. During Shred(), `now` is still the start of the sub-block,
        // as step() adds to it only afterwards.
        if (event.code == kEvent_NoteOn) return notes.push_back({event.dataA, event.valueA, now});
        const auto ending =
            std::ranges::find_if(notes, [&](const Note& note) { return note.number == event.dataA && note.off < 0; });
        ending->off = now;
        ending->offVelocity = event.valueA;
    }

    void set(int index, double value) { EXPECT_EQ(generator->ParamSet(index, float(value)), KIV_OK); }
    // The result tells whose key it is: KIV_OK_IGNORE_EVENT when the generator keeps it, KIV_OK
    // when it lets the key through.
    int press(int note) { return generator->Event({.code = kEvent_OfferNoteOn, .dataA = note, .valueA = 0.5f}); }
    void lift(int note) { generator->Event({.code = kEvent_OfferNoteOff, .dataA = note}); }

    // As the render steps: a sub-block ends where the generator says that its next note starts or ends.
    void step() {
        // Takes the generator's word on how long it stays quiet and clears it to INT_MAX, so that
        // a Shred() that says nothing gets a full sub-block next. 100 gives 100 samples, INT_MAX
        // gives 256, and 0 still gives 1, without which time would stand.
        const int count = std::min(kSubBlock, std::max(std::exchange(trakQuietFor, INT_MAX), 1));
        generator->Shred({{}, count, kRunShared});
        transport.advance(count);
        now += count;
    }

    // Steps until `count` more notes have started; their ends may still be to come. The guard
    // gives up on a silent generator after 100,000 steps and returns fewer notes, so the
    // comparison fails and the test does not hang.
    std::vector<int> next(size_t count) {
        const size_t first = notes.size();
        for (int guard = 0; notes.size() < first + count && guard < 100000; ++guard) step();
        std::vector<int> numbers;
        for (size_t i = first; i < notes.size(); ++i) numbers.push_back(notes[i].number);
        return numbers;
    }

    std::unique_ptr<FIG> generator;
    std::vector<Note> notes;
    double now = 0;
};

TEST(Arpeggiator, PlaysEachOrder) {
    using namespace arpeggiator;
    // Forward orders follow the order of the presses and up orders the pitch; a "Plus" order plays
    // the notes at its turns twice. Octaves that pass 127 stop there: 110 + 24 = 134 becomes 127,
    // and so does 146.
    const struct {
        Pattern pattern;
        Range range;
        std::vector<int> keys, notes;
    } cases[]{
        {kForward, kOneOctave, {67, 60, 64}, {67, 60, 64, 67, 60}},
        {kReverse, kOneOctave, {67, 60, 64}, {64, 60, 67, 64, 60}},
        {kForwardReverse, kOneOctave, {67, 60, 64}, {67, 60, 64, 60, 67, 60}},
        {kForwardReversePlus, kOneOctave, {67, 60, 64}, {67, 60, 64, 64, 60, 67, 67}},
        {kUp, kUp1, {64, 60}, {60, 64, 72, 76, 60}},
        {kDown, kDown1, {60, 64}, {64, 60, 52, 48, 64}},
        {kUpDown, kUp1, {64, 60}, {60, 64, 72, 76, 72, 64, 60, 64}},
        {kUpDownPlus, kOneOctave, {67, 60, 64}, {60, 64, 67, 67, 64, 60, 60, 64}},
        {kUpDown, kAround1, {60}, {60, 72, 60, 48, 60, 72}},
        {kUp, kUp3, {110}, {110, 122, 127, 127, 110}},
    };
    for (const auto& [pattern, range, keys, notes] : cases) {
        Player arp(kVornType_Arpeggiator);
        arp.set(kPattern, double(pattern));
        arp.set(kRange, double(range));
        for (const int key : keys) EXPECT_EQ(arp.press(key), KIV_OK_IGNORE_EVENT);
        EXPECT_EQ(arp.next(notes.size()), notes) << pattern;
        EXPECT_FLOAT_EQ(arp.notes[0].velocity, 0.6f);
        EXPECT_FLOAT_EQ(arp.notes[0].offVelocity, 0.5f);
    }
}

TEST(Generators, RandomOrdersReachEveryNoteAndNoOther) {
    Player arp(kVornType_Arpeggiator), sequencer(kVornType_StepSeq);
    arp.set(arpeggiator::kPattern, double(arpeggiator::kRandom));
    arp.set(arpeggiator::kRange, double(arpeggiator::kUp1));
    arp.press(64);
    sequencer.set(stepseq::kPattern, double(stepseq::kRandom));
    for (int step = 0; step < 5; ++step)
        sequencer.set(stepseq::stepParam(step, stepseq::kStepNote), std::array{0, 4, 12, 16, 1}[size_t(step)]);
    for (Player* player : {&arp, &sequencer}) {
        player->press(60);
        // Sixty draws from four notes miss one of them with a chance of about 4 * 0.75^60, one in
        // eight million, if the draws are even. The repeat asked for below shows that a note may
        // follow itself.
        const auto notes = player->next(60);
        EXPECT_EQ(std::set(notes.begin(), notes.end()), std::set({60, 64, 72, 76}));
        EXPECT_NE(std::ranges::adjacent_find(notes), notes.end());
    }
}

TEST(Arpeggiator, PlaysOnlyKeysThatAreDownWhateverChanges) {
    Player arp(kVornType_Arpeggiator);
    std::minstd_rand random;
    for (int round = 0; round < 200; ++round) {
        arp.set(arpeggiator::kPattern, double(random() % 9));
        for (int key = 60; key < 66; ++key) arp.press(key);
        arp.next(random() % 6);
        arp.set(kEnabled, round % 2);  // a key that goes up meanwhile is up
        for (int key = 60; key < 64; ++key) arp.lift(key);
        arp.set(kEnabled, 1);
        arp.set(arpeggiator::kPattern, double(random() % 9));
        for (const int note : arp.next(3)) ASSERT_TRUE(note == 64 || note == 65) << round;
    }
}

TEST(StepSequencer, PlaysEachDirection) {
    using namespace stepseq;
    const std::pair<Pattern, std::vector<int>> cases[]{{kForward, {61, 62, 63, 64, 61, 62}},
                                                       {kReverse, {64, 63, 62, 61, 64, 63}},
                                                       {kForwardReverse, {61, 62, 63, 64, 63, 62, 61, 62}}};
    for (const auto& [pattern, notes] : cases) {
        Player sequencer(kVornType_StepSeq);
        for (int step = 0; step < 4; ++step) sequencer.set(stepParam(step, kStepNote), step + 1);
        sequencer.set(kPattern, double(pattern));
        sequencer.press(60);
        EXPECT_EQ(sequencer.next(notes.size()), notes);
        // Cut to one step while the order is further along: with kForward the next note would have
        // been 63, and the place has to come back to the first step.
        sequencer.set(kSteps, 1);
        EXPECT_EQ(sequencer.next(2), std::vector({61, 61}));
        EXPECT_EQ(sequencer.generator->ParamCount(), 61);
    }
}

TEST(StepSequencer, TheDrivingKeyPassesOn) {
    Player sequencer(kVornType_StepSeq);
    sequencer.set(gendriven::kPlayOrder, 0);
    sequencer.set(gendriven::kPlayNotes, double(gendriven::kPlayNonSeq));
    sequencer.set(gendriven::kPlayBar0, 0);
    EXPECT_EQ(sequencer.press(60), KIV_OK_IGNORE_EVENT);
    EXPECT_EQ(sequencer.press(62), KIV_OK);
    sequencer.press(64);
    EXPECT_EQ(sequencer.next(1), std::vector{60});
    EXPECT_NEAR(sequencer.notes[0].on, kRate / 2, kSubBlock);
    sequencer.lift(60);
    EXPECT_EQ(sequencer.next(1), std::vector{64});
}

TEST(Metronome, AccentsTheBar) {
    Player clicks(kVornType_Metronome);
    clicks.set(metronome::kBeatSource, double(metronome::kEveryBeat));
    clicks.set(kTimeSigNum, 3);
    clicks.press(60);
    // Three beats to the bar: the first is accented, three semitones up, so seven clicks are two
    // bars and the start of a third. Plain clicks have 0.7 of the 0.5 pressed.
    EXPECT_EQ(clicks.next(7), std::vector({63, 60, 60, 63, 60, 60, 63}));
    EXPECT_FLOAT_EQ(clicks.notes[1].velocity, 0.35f);
}

TEST(Generators, AnAccentReachesTheRoutesBeyondAFullKey) {
    // A full key times 1.2 may go over 1; the product is kept between 0 and 2, so 1e9 gives 2 and
    // -1 gives 0.
    for (const auto& [factor, expected] : {std::pair{1.2, 1.2f}, {1e9, 2.0f}, {-1.0, 0.0f}}) {
        EngineRig engine;
        const auto state = engine.add({kVornSlot_VoiceMods}, kVornType_VoiceState);
        engine.setType(kVornSlot_Generator, kVornType_Arpeggiator);
        engine.set({kVornSlot_Generator}, arpeggiator::kVelocity, factor);
        engine.noteOn(60, 127);
        engine.render(256);
        EXPECT_FLOAT_EQ(engine.get(state, vctlstate::kOnVelocity), expected);

        VornNoteList held;
        engine.getProp({kVornSlot_System}, kVornPropID_HeldNotes, 0, &held);
        EXPECT_EQ(held.entries[0].value, expected > 0 ? 127 : 0);
    }
}

TEST(Generators, AnswerAGetBeyondTheirParameters) {
    float value = 1;
    VornText text;
    EXPECT_EQ(Player(kVornType_StepSeq).generator->pParamGet(0, 340, value, &text), KIV_ERR_INVALID_PARAM);
    EXPECT_EQ(Player(kVornType_Arpeggiator).generator->pParamGet(1, 45, value, &text), KIV_ERR_NOT_FOUND);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(text.view(), "err-range");
}

TEST(Generators, ANoteKeepsItsLengthWhenTheClockRewindsOrStands) {
    for (const int trigger : {kResetTrig, kFreezeGate}) {
        Player arp(kVornType_Arpeggiator);
        arp.press(60);
        arp.next(9);
        arp.set(trigger, 1);
        while (arp.now < 5 * kRate) arp.step();
        // notes[8] had just started when the row was set, so its end falls under a clock that was
        // rewound or stands still. An end that never came would leave `off` at -1 and the length
        // far below zero.
        EXPECT_NEAR(arp.notes[8].off - arp.notes[8].on, kRate / 4, kSubBlock) << trigger;
    }
}

// An eighth at 120 bpm is 11025 samples. Setting the trigger half way through one starts the next at once, but only as
// the trigger rises: setting it again while it is up leaves the clock alone.
TEST(Generators, TheResetTriggerRewindsTheClockAsItRises) {
    constexpr double kEighthNote = kRate / 4;
    // A rise is from below 0.5 to 0.5 or more: 0 to 0.5 rewinds, 0 to 0.4 and 1 to 1 do not.
    const struct {
        double before;
        std::vector<double> sets;
        bool rewinds;
    } cases[]{{0, {1}, true}, {1, {1}, false}, {1, {0, 1}, true}, {0, {0.4}, false}, {0, {0.5}, true}};
    for (const auto& [before, sets, rewinds] : cases) {
        Player arp(kVornType_Arpeggiator);
        arp.set(kTempo, 120);
        arp.set(kBeatXDiv, kEighth);
        arp.set(kResetTrig, before);
        arp.press(60);
        arp.next(2);
        const double due = arp.notes[1].on + kEighthNote;
        while (arp.now < due - kEighthNote / 2) arp.step();
        for (const double value : sets) arp.set(kResetTrig, value);
        const double setAt = arp.now;
        arp.next(1);
        EXPECT_NEAR(arp.notes[2].on, rewinds ? setAt : due, kSubBlock)
            << before << " then " << testing::PrintToString(sets);
    }
}

TEST(Generators, DeferredNotesWaitForThePingAndNoneIsLost) {
    Player direct(kVornType_Arpeggiator), deferred(kVornType_Arpeggiator);
    deferred.settings.deferTrakEvents = true;
    for (Player* arp : {&direct, &deferred}) {
        arp->set(kBeatXDiv, 0);
        arp->press(60);
        arp->step();
        EXPECT_EQ(arp->notes.size(), arp == &direct);
        while (arp->now < 10 * kRate) arp->step();
        // Disabling ends what still sounds, then one ping hands over ten seconds of kept notes,
        // each start with its end.
        arp->set(kEnabled, 0);
        arp->step();
        arp->generator->Event({.code = kEvent_ClockPing});
    }
    EXPECT_EQ(deferred.notes.size(), direct.notes.size());
    EXPECT_EQ(std::ranges::count(deferred.notes, -1, &Player::Note::off), 0);
}

TEST(GeneratorClock, DoesNotDriftInTenMinutes) {
    // Not a whole number of samples: an eighth is 9947.37. A clock that rounded each one would be
    // about 980 samples out after the 2,660 eighths of ten minutes.
    constexpr double kBpm = 133, kSamplesPerQuarter = kRate * 60 / kBpm;
    enum Source { kOwn, kHostTempo, kHostBeat };
    for (const Source source : {kOwn, kHostTempo, kHostBeat}) {
        Player arp(kVornType_Arpeggiator);
        arp.set(kBeatXDiv, kEighth);
        arp.set(arpeggiator::kDuration, kSixteenth);
        arp.set(kTempo, source == kOwn ? kBpm : 60);
        arp.set(kClockSource, source != kOwn);
        arp.set(kClockSync, source == kHostBeat);
        arp.transport.followsHost = arp.transport.syncsToBeat = true;
        arp.press(60);
        while (arp.now < 600 * kRate) {
            arp.transport.update({.dataA = kivPackTimeSignature(6, 8),
                                  .dataB = kTransport_Playing,
                                  .valueA = float(kBpm),
                                  .valueB = float(arp.now / kSamplesPerQuarter)});
            arp.step();
        }
        ASSERT_NEAR(double(arp.notes.size()), 600 * kBpm / 60 * 2, 1) << source;
        for (size_t i = 0; i + 1 < arp.notes.size(); ++i) {
            ASSERT_NEAR(arp.notes[i].on, double(i) * kSamplesPerQuarter / 2, 1) << source << " " << i;
            ASSERT_NEAR(arp.notes[i].off - arp.notes[i].on, kSamplesPerQuarter / 4, 2);
        }
    }
}

// At quarter 10,000 a float's step is 19 samples here. From a host that gives no more than that, the notes keep to
// the first float that it gave, with no sawtooth of the floats that follow.
TEST(GeneratorClock, FollowsAFloatPositionFarIntoASong) {
    constexpr double kBpm = 137.3, kSamplesPerQuarter = kRate * 60 / kBpm, kFirstQuarter = 10000.37;
    Player arp(kVornType_Arpeggiator);
    arp.set(kBeatXDiv, kEighth);
    for (const int follow : {kClockSource, kClockSync}) arp.set(follow, 1);
    arp.transport.followsHost = arp.transport.syncsToBeat = true;
    arp.press(60);
    // The host reports about every 333 samples while a step is at most 256, so the clock has to
    // run on by itself between reports.
    for (double nextBuffer = 0; arp.now < 60 * kRate;) {
        if (arp.now >= nextBuffer) {
            arp.transport.update({.dataB = kTransport_Playing,
                                  .valueA = float(kBpm),
                                  .valueB = float(kFirstQuarter + arp.now / kSamplesPerQuarter)});
            nextBuffer += 333;
        }
        arp.step();
    }
    ASSERT_GT(arp.notes.size(), 250u);
    // 10000.37 is followed by the eighth at ceil(20000.74) / 2 = 10000.5, so the first note is due
    // 0.13 quarters in, near sample 2505.
    const double firstEighth = std::ceil(kFirstQuarter * 2) / 2;
    // The first float may be half a step, about 9 samples, from the true position. That shifts the
    // whole row of notes alike, so their distances are held to 1 sample.
    const double halfAStep = (std::nextafter(float(kFirstQuarter), INFINITY) - float(kFirstQuarter)) / 2;
    for (size_t i = 0; i < arp.notes.size(); ++i) {
        const double onBeat = (firstEighth + double(i) / 2 - kFirstQuarter) * kSamplesPerQuarter;
        ASSERT_NEAR(arp.notes[i].on, onBeat, halfAStep * kSamplesPerQuarter + 1) << i;
        if (i > 0) {
            ASSERT_NEAR(arp.notes[i].on - arp.notes[i - 1].on, kSamplesPerQuarter / 2, 1) << i;
        }
    }
}

// The host's position in full comes beside the list, and counts only with the transport event whose float it rounds to:
// after a jump that the float tells, a detail left from before it is not taken.
TEST(GeneratorClock, TakesTheHostsFullPositionOnlyWithItsOwnEvent) {
    constexpr double kQuarter = 10000.37;
    VornTransport transport;
    transport.followsHost = transport.syncsToBeat = true;
    VornTransportDetailCell cell;
    const auto applyAt = [&](float valueB) {
        transport.update({.dataB = kTransport_Playing, .valueA = 120, .valueB = valueB}, cell.readFor(valueB));
    };
    EXPECT_FALSE(cell.readFor(0)) << "none given";

    ASSERT_TRUE(cell.write({.quarterNotes = kQuarter, .barStartQuarters = 10000}));
    applyAt(float(kQuarter));
    EXPECT_EQ(transport.position, kQuarter);
    EXPECT_EQ(transport.barStart, 10000);

    // 20 is not what kQuarter rounds to, so the detail is passed over; the start of the bar is
    // then unknown, which is NaN.
    applyAt(20);
    EXPECT_EQ(transport.position, 20);
    EXPECT_TRUE(std::isnan(transport.barStart));

    // Writers on two threads, and a reader that must never see half of one write and half of another. Every position
    // here is the same float. The writers let go of the core between writes, as a host does between buffers: two that
    // never paused would leave a reader no moment between their writes, and it would rightly take none.
    constexpr double kFar = 1e8;
    // One writer takes the even k and the other the odd ones; 1024 is even, so the wrap keeps them
    // apart. In each write the second offset is twice the first, and a mix of two writes breaks
    // that. Floats near 1e8 are 8 apart, so offsets below 1 leave the float the same.
    const auto writeFrom = [&](const std::stop_token& stop, int first) {
        for (int k = first; !stop.stop_requested(); k = (k + 2) % 1024) {
            cell.write({.quarterNotes = kFar + k / 1024.0, .barStartQuarters = kFar + 2 * k / 1024.0});
            std::this_thread::yield();
        }
    };
    // Declared after `cell`, so they are stopped and joined before it goes, also when an ASSERT
    // returns early.
    const std::jthread one(writeFrom, 0), other(writeFrom, 1);
    // Reads go on until many were whole, however late a loaded machine starts the writers; a reader that never sees a
    // whole write within a minute is a fault too.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int whole = 0;
    for (int read = 0; whole < 100'000 && (read % 1024 || std::chrono::steady_clock::now() < giveUp); ++read) {
        const auto detail = cell.readFor(float(kFar));
        if (!detail) continue;
        ++whole;
        ASSERT_EQ(detail->barStartQuarters - kFar, 2 * (detail->quarterNotes - kFar)) << read;
    }
    EXPECT_EQ(whole, 100'000);
}

TEST(GeneratorClock, FollowsAHostsLoopWithOneNoteForEachBeat) {
    Player arp(kVornType_Arpeggiator);
    for (const int follow : {kClockSource, kClockSync}) arp.set(follow, 1);
    arp.set(arpeggiator::kDuration, 8);  // as long as the beat
    arp.transport.followsHost = arp.transport.syncsToBeat = true;
    arp.press(60);
    while (arp.now < 59.9 * kRate) {
        // Beats 8 to 11 in a loop, so the jump from 11 to 8 falls on a beat: the end of the loop
        // and its start must give one note, not two. 59.9 seconds hold 120 beats.
        arp.transport.update({.dataB = kTransport_Playing | kTransport_Looping,
                              .valueA = 120,
                              .valueB = float(8 + std::fmod(arp.now / (kRate / 2), 3))});
        arp.step();
    }
    ASSERT_EQ(arp.notes.size(), 120);
    for (size_t i = 1; i < arp.notes.size(); ++i) {
        ASSERT_NEAR(arp.notes[i].on, double(i) * kRate / 2, 1);
        ASSERT_LE(arp.notes[i - 1].off, arp.notes[i].on) << i;
    }
}

TEST(Generators, LeaveNoVoiceSounding) {
    constexpr VornBlockAddress kGenerator{kVornSlot_Generator}, kSystem{kVornSlot_System};
    std::vector<EngineRig::Bytes> traks;
    EngineRig engine(48000, {.maxVoices = 8});
    for (const FourCC type : {kVornType_GenNone, kVornType_Arpeggiator, kVornType_StepSeq, kVornType_Metronome}) {
        engine.setType(kGenerator.slot, type);
        engine.set(kGenerator, kBeatXDiv, 0);
        engine.set(kGenerator, kClockSource, 1);
        traks.push_back(engine.save(kVornPropID_TrakBuffer));
    }

    int mostVoices = 0;
    // The seed is printed on failure, but the engine is kept from one seed to the next, so the
    // earlier seeds may be needed to repeat it.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::minstd_rand random(seed);
        const auto pick = [&](int count) { return int(random() % uint32_t(count)); };
        for (int step = 0; step < 150; ++step) {
            switch (pick(14)) {
                case 0: engine.midi(kMidi_Controller, kMidiCC_Sustain, pick(128)); break;
                case 1:
                    engine.set(kGenerator,
                               std::array{kEnabled, kClockState, kResetTrig, kClockSync, kFreezeGate}[size_t(pick(5))],
                               pick(2));
                    break;
                case 2: engine.set(kGenerator, kTrigMode, pick(4)); break;
                case 3: engine.load(traks[size_t(pick(4))], kVornPropID_TrakBuffer); break;
                case 4: engine.set(kSystem, sysblock::kTempo, 100 + pick(380)); break;
                case 5: engine.set(kSystem, sysblock::kTrakEvents, pick(2)); break;
                case 6: engine.post({.code = kEvent_ClockPing}); break;
                case 7:
                case 8: engine.render(size_t(pick(3000))); break;
                default: pick(2) ? engine.noteOn(60 + pick(6)) : engine.noteOff(60 + pick(6));
            }
            mostVoices = std::max(mostVoices, engine.voices());
        }
        for (int note = 60; note < 66; ++note) engine.noteOff(note);
        engine.midi(kMidi_Controller, kMidiCC_Sustain, 0);
        // Keys and pedal are up; the generator needs time to end its notes, the ping hands over
        // ends that were deferred, and the last second lets the voices fade.
        engine.render(24000);
        engine.post({.code = kEvent_ClockPing});
        engine.render(48000);
        ASSERT_EQ(engine.voices(), 0) << seed;
    }
    // Shows that the random play did fill the eight voices, so the zeros above mean something.
    EXPECT_EQ(mostVoices, 8);
}

}  // namespace
