// Arpeggiator: plays the held keys one at a time, in one of nine orders, over a range of octaves.
#include "gen/generator.h"

using namespace arpeggiator;

// Keeps the held keys in two lists, one by arrival and one by pitch, and at a tick of kBeatX plays
// one of them, shifted by whole octaves. keyDown() and keyUp() maintain both lists, whose first
// count entries are valid and hold no note twice. The place in the pattern is position, octave and
// rising. A restart resets position and octave, and nextNote() fits the place to the keys and
// range now in force before it steps on.
struct vornfgen_arp : VornGeneratorBlock<vornfgen_arp, kParamCount> {
    static constexpr std::array kRanges{"0oct",  "+-1oct", "+-2oct", "+-3oct", "+1oct",
                                        "+2oct", "+3oct",  "-1oct",  "-2oct",  "-3oct"};
    static constexpr std::array kPatterns{"fwd",    "rev",    "fwdrev",  "up",     "down",
                                          "updown", "random", "fwdrev+", "updown+"};

    static constexpr VornBlockType kType = generatorType(kVornType_Arpeggiator, "arpeggiator");
    // clang-format off
    static constexpr auto kParams = join(kGeneratorRows, rows({
        kSpare,
        {"range",    0, 9.9,  0,   0.01, showNearestName<kRanges>},
        {"pattern",  0, 8.9,  0,   0.01, showNearestName<kPatterns>},
        {"beat.vel", 0, 2,    1.2, 0.01, showVelocityFactor},
        {"beat.dur", 0, 28.9, 6.5, 0.01, showDivision},
        kSpare, kSpare, kSpare,
    }));
    // clang-format on

    vornfgen_arp() { endsWithKeyVelocity = true; }

private:
    bool takesAnyValue(int index) const override { return index >= kRange && index <= kDuration; }

    bool keyDown(int note, float velocity) override {
        if (velocity <= 0) return false;
        // Asked before the key is added, so that a count of 0 marks the first key. The restart
        // itself waits for the next render, when the new key is already counted.
        retrigger(count == 0);
        // A note already held keeps its place and its first velocity. Listed twice, it could push
        // count past the 128 entries.
        if (std::ranges::count(arrivals(), note) == 0) {
            velocities[size_t(note)] = velocity;
            byArrival[size_t(count++)] = note;
            sortByPitch();
        }
        return true;
    }

    void keyUp(int note) override {
        count -= int(std::ranges::remove(arrivals(), note).size());
        sortByPitch();
    }

    void restartPattern() override {
        const int pattern = intParam(kPattern);
        if (pattern == kRandom) return;
        const bool backwards = pattern == kReverse || pattern == kDown;
        position = backwards ? count - 1 : 0;
        octave = backwards ? highOctave() : lowOctave();
    }

    bool mayPlay() const override { return count > 0; }

    void playTick() override {
        if (count == 0 || !ticks(kBeatX)) return;
        const int note = nextNote();
        play(kBeatX, note + 12 * octave, velocities[size_t(note)], param(kVelocity), param(kDuration));
    }

    // Keys come and go and the range may change, so the place in the pattern is brought back into it first.
    int nextNote() {
        const int low = lowOctave(), high = highOctave(), pattern = intParam(kPattern);
        octave = std::clamp(octave, low, high);
        int step = 1;
        switch (pattern) {
            case kReverse:
            case kDown:
                step = -1;
                if (position < 0) moveTo(count - 1, octave > low ? octave - 1 : high);
                break;
            case kForwardReverse:
            case kUpDown:
            case kForwardReversePlus:
            case kUpDownPlus:
                bounce(low, high, pattern >= kForwardReversePlus);
                step = rising ? 1 : -1;
                break;
            case kRandom:
                step = 0;
                octave = low + int(random.next() * float(high - low) + 0.5f);
                position = random.below(count);
                break;
            default:
                if (position >= count) moveTo(0, octave < high ? octave + 1 : low);
        }
        const bool sorted = pattern == kUpDownPlus || (pattern >= kUp && pattern <= kRandom);
        // After keys are released, a falling pattern may still stand past the last one: position 5
        // with three keys left becomes 2.
        position = std::clamp(position, 0, count - 1);
        // The step may leave position one past either end. The wrap waits for the next call, so
        // that playTick() still reads the octave that belongs to the note returned.
        return (sorted ? byPitch : byArrival)[size_t(std::exchange(position, position + step))];
    }

    void bounce(int low, int high, bool repeatsEnds) {
        if (count < 2) {
            // A single key moves through the octaves and turns without repeating an end: -1, 0, 1,
            // 0, -1. The clamp holds it still where low equals high.
            if (octave == (rising ? high : low)) rising = !rising;
            moveTo(0, std::clamp(octave + (rising ? 1 : -1), low, high));
        } else if (rising && position >= count) {
            // Below the top octave the pattern goes on from the first key, one octave up; at the
            // top it turns. Three keys in one octave give 0 1 2 1 0 1, or 0 1 2 2 1 0 0 with the
            // ends repeated.
            rising = octave < high;
            rising ? moveTo(0, octave + 1) : moveTo(count - (repeatsEnds ? 1 : 2), high);
        } else if (!rising && position < 0) {
            rising = octave == low;
            rising ? moveTo(repeatsEnds ? 0 : 1, low) : moveTo(count - 1, octave - 1);
        }
    }

    void moveTo(int newPosition, int newOctave) {
        position = newPosition;
        octave = newOctave;
    }

    int lowOctave() const { return -octavesFrom(kAround1) - octavesFrom(kDown1); }
    int highOctave() const { return octavesFrom(kAround1) + octavesFrom(kUp1); }

    // The ranges come in threes: of one, two and three octaves.
    int octavesFrom(Range first) const {
        // For "+2oct" only the call with kUp1 answers other than 0, with 2, so the octaves run
        // from 0 to 2.
        const int range = intParam(kRange);
        return range >= first && range < first + 3 ? range - first + 1 : 0;
    }

    std::span<int> arrivals() { return std::span(byArrival).first(size_t(count)); }
    void sortByPitch() { std::ranges::partial_sort_copy(arrivals(), byPitch); }

    std::array<int, 128> byArrival{}, byPitch{};
    std::array<float, 128> velocities{};  // by note
    int count = 0, position = 0, octave = 0;
    bool rising = true;
};

template struct VornRegistered<vornfgen_arp>;
