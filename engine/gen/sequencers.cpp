// The step sequencer and the metronome: generators that one held key drives.
#include "gen/generator.h"

using namespace gendriven;

namespace {

constexpr std::array kPlayNotesNames{"none", "nonseq", "all"};

VornText showPlayNotes(float value) { return nameAt(kPlayNotesNames, toInt(value), "err"); }

// The "play len" row ends at 256 and has 256 as its default, so the top value stands for no limit:
// 255 shows a count in `Format`, 256 shows "inf".
template <VornLiteral Format>
VornText showPlayLength(float length) {
    return length >= 256 ? "inf" : showInt<Format>(length);
}

// clang-format off
constexpr auto drivenRows(double playOrder, VornShow showLength) {
    // The order of the rows fixes their indexes. Both generators put these rows straight after the
    // common ones, which lets the base class read kPlayOrder, kPlayNotes and kPlayBar0 for either.
    return join(kGeneratorRows, rows({
        kSpare,
        {"play order", 0, 1,   playOrder, 0.01, showSwitch<"first", "latest">},
        {"play len",   1, 256, 256,       1,    showLength},
        {"play notes", 0, 2.9, 0,         0.01, showPlayNotes},
        {"play bar0",  0, 1,   1,         0.01, showSwitch<"off", "on">},
    }));
}
// clang-format on

}  // namespace

// Keeps the held keys, the latest first, and picks one of them as the driver. The driver gives the
// pitch and velocity from which the subclasses make their notes in playTick; without one nothing
// plays.
class VornDrivenGenerator : public VornGenerator {
protected:
    using VornGenerator::VornGenerator;

    bool isDriven() const { return driver.has_value(); }
    bool mayPlay() const final { return isDriven(); }

    // Plays the driving note, moved and scaled by the three parameters from `first` on: note, velocity and duration.
    void playDriven(Unit unit, int first) {
        // The offset is limited here because the subclasses let their note rows take any value;
        // play() limits the other two.
        const int note = driver->note + std::clamp(toInt(stored(first)), -127, 127);
        play(unit, note, driver->velocity, stored(first + 1), stored(first + 2));
    }

    // May be lowered by a subclass but must not pass 32, the size of `keys`.
    size_t keyLimit = 32;

private:
    struct Key {
        int note;
        float velocity;
    };

    // A note is first taken out of the list, so pressing it again moves it to the front instead of
    // listing it twice. With 64, 60 held, pressing 67 gives 67, 64, 60.
    bool keyDown(int note, float velocity) final {
        forget(note);
        // At the limit the count stays, and the shift below pushes the oldest key out.
        keyCount = std::min(keyCount + 1, keyLimit);
        std::shift_right(keys.begin(), keys.begin() + long(keyCount), 1);
        keys.front() = {note, velocity};

        const bool drives = !driver || switchedOn(stored(kPlayOrder));
        if (drives) {
            // Must come before `driver` is set, since an empty driver is what marks the first key.
            retrigger(!driver);
            driver = keys.front();
        }
        // A key that drives reaches the voices only with "all", another one already with "nonseq".
        return stored(kPlayNotes) < float(drives ? kPlayAll : kPlayNonSeq);
    }

    // Releasing a key that does not drive only shortens the list. When the driver goes, the latest
    // key still held takes over, whatever the play order: with 60, 64, 67 pressed in turn and 60
    // driving, releasing 60 hands over to 67.
    void keyUp(int note) final {
        forget(note);
        if (!driver || driver->note != note) return;
        if (keyCount == 0) {
            driver.reset();
            releaseAll();
        } else {
            driver = keys.front();
            retrigger(false);
        }
    }

    // std::ranges::remove closes the gap in order and returns the leftover tail, whose size is the
    // number of keys removed: 0 if the note was not listed.
    void forget(int note) { keyCount -= std::ranges::remove(std::span(keys).first(keyCount), note, &Key::note).size(); }

    std::array<Key, 32> keys{};  // the latest first
    size_t keyCount = 0;
    // A copy, not a reference into `keys`, so it outlasts shifts and even the loss of its key at
    // the limit.
    std::optional<Key> driver;
};

struct vornfgen_stepseq : VornGeneratorBlock<vornfgen_stepseq, stepseq::kParamCount, VornDrivenGenerator> {
    static constexpr std::array kPatterns{"fwd", "rev", "fwdrev", "random"};
    static constexpr VornParam kBlank = VornParam("", 0, 0, 0, 0, showPlain, 0).disabled();
    static constexpr VornParam kStepSpare{"spare", 0, 0, 0, 0, showInt<"%+d">, 0, kParmNoDest};

    static constexpr VornBlockType kType =
        generatorType(kVornType_StepSeq, "step seq", kGeneratorVersion, kMixerErrors);
    // clang-format off
    static constexpr auto kParams = join(drivenRows(1, showPlayLength<"%d steps">), rows({
        kSpare, kSpare,
        {"num steps", 1, 32.9, 4, 1.09, showInt<>, kParmReadWrite},
        {"pattern",   0, 3.9,  0, 0.01, showNearestName<kPatterns>},
        kSpare, kSpare, kBlank, kBlank, kBlank, kBlank,
    }), repeat<stepseq::kStepCount>(join(rows({
        {"note", -36, 36,   0,   0.01, showInt<"%+d">},
        {"vel",  0,   2,    1,   0.01, showInt<"%+d">},
        {"dur",  0,   28.9, 6.5, 0.01, showInt<"%+d">},
    }), repeat<6>(rows({kStepSpare})))));
    // clang-format on

    int ParamCount() const override { return stepseq::stepParam(intParam(stepseq::kSteps), stepseq::kStepNote); }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = VornGenerator::ParamInfo(index);
        if (index >= stepseq::kFirstStepParam)
            vorn_StrFormat(info.name, "step.%d.%s", stepOf(index) + 1, row(index).name);
        return info;
    }

    VornParmExtra ParamExtra(int index) const override {
        constexpr int kCommonGroup = 30, kOwnGroup = 50, kUnusedGroup = 65000, kFieldGroups[]{100, 1000, 2000};
        const bool isStep = index >= stepseq::kFirstStepParam;
        const int order = isStep ? stepOf(index) : 0;
        // Must precede the group lookup: the six spare rows of a step have no entry in the three
        // kFieldGroups.
        if (row(index).rw == 0) return {.group = kUnusedGroup, .order = order};
        if (isStep)
            return {.group = kFieldGroups[index - stepseq::stepParam(order, stepseq::kStepNote)], .order = order};
        return {.group = index < gencommon::kParamCount ? kCommonGroup : kOwnGroup};
    }

private:
    // Holds only from kFirstStepParam on. With nine rows to a step, offset 10 gives step 1, field
    // 1.
    static int stepOf(int index) { return (index - stepseq::kFirstStepParam) / stepseq::kStepFieldCount; }

    bool takesAnyValue(int index) const override {
        return index >= stepseq::kFirstStepParam && index < stepseq::kParamCount;
    }

    // A random pattern goes on from where it is. `direction` needs no reset: at step 0, nextStep
    // turns a -1 round.
    void restartPattern() override {
        const int pattern = intParam(stepseq::kPattern);
        if (pattern != stepseq::kRandom) step = pattern == stepseq::kReverse ? intParam(stepseq::kSteps) - 1 : 0;
    }

    void playTick() override {
        // A first tick that is skipped does not advance the pattern, so its first step sounds on
        // the next tick.
        if (!isDriven() || !ticks(kBeatX) || (isFirstTick(kBeatX) && param(kPlayBar0) <= 0.5f)) return;
        const int steps = intParam(stepseq::kSteps);
        // "num steps" may have shrunk since the last tick. With step 6 and 4 steps left, forward
        // goes to 0, the others to 3.
        if (step >= steps) step = intParam(stepseq::kPattern) == stepseq::kForward ? 0 : steps - 1;
        playDriven(kBeatX, stepseq::stepParam(step, stepseq::kStepNote));
        // `step` is always the one to play next. A single step must bypass nextStep, where the
        // forward-reverse case would return -1.
        step = steps < 2 ? 0 : nextStep(steps);
    }

    int nextStep(int steps) {
        switch (intParam(stepseq::kPattern)) {
            case stepseq::kReverse: return (step + steps - 1) % steps;
            case stepseq::kForwardReverse:
                // Turning before the move plays the end steps once: 0 1 2 3 2 1 0 for 4 steps.
                if (step + direction < 0 || step + direction >= steps) direction = -direction;
                return step + direction;
            case stepseq::kRandom: return random.below(steps);
            default: return (step + 1) % steps;
        }
    }

    int step = 0, direction = 1;
};

struct vornfgen_metro : VornGeneratorBlock<vornfgen_metro, metronome::kParamCount, VornDrivenGenerator> {
    // In the order of kUnits in playTick, which the same parameter indexes.
    static constexpr std::array kBeatSources{"beatX", "beat", "bar"};

    static constexpr VornBlockType kType = generatorType(kVornType_Metronome, "metronome");
    // clang-format off
    static constexpr auto kParams = join(drivenRows(0, showPlayLength<"%d beats">), rows({
        {"beat source", 0,   2.9,  0,   0.01, showNearestName<kBeatSources>},
        kSpare, kSpare,
        {"bar.note",    -24, 24,   3,   0.01, showInt<"%+d">},
        {"bar.vel",     0,   2,    1.2, 0.01, showVelocityFactor},
        {"bar.dur",     0,   28.9, 7.5, 0.01, showDivision},
        {"beat.note",   -24, 24,   0,   0.01, showInt<"%+d">},
        {"beat.vel",    0,   2,    0.7, 0.01, showVelocityFactor},
        {"beat.dur",    0,   28.9, 6.5, 0.01, showDivision},
        kSpare, kSpare, kSpare,
    }));
    // clang-format on

    vornfgen_metro() {
        polyphony = 8;
        keyLimit = 16;
    }

    void Reset() override { clock.rewind(); }

private:
    bool takesAnyValue(int index) const override {
        return index >= kPlayOrder && index <= metronome::kBeatDuration && row(index).rw;
    }

    void playTick() override {
        constexpr std::array kUnits{kBeatX, kBeat, kBar};
        const auto source = size_t(intParam(metronome::kBeatSource));
        // The source row takes any value, so it is checked here; a negative one becomes a huge
        // size_t and fails the same test.
        if (!isDriven() || source >= kUnits.size() || (isFirstTick(kUnits[source]) && !isOn(kPlayBar0))) return;
        // The bar goes first, so its note replaces the beat note where both fall together. With
        // "bar" as the source the beat note never sounds.
        if (ticks(kBar))
            playDriven(kBar, metronome::kBarNote);
        else if (ticks(kUnits[source]))
            playDriven(kUnits[source], metronome::kBeatNote);
    }
};

template struct VornRegistered<vornfgen_stepseq>;
template struct VornRegistered<vornfgen_metro>;
