// Plays every factory kit and pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <complex>
#include <numbers>
#include <numeric>

#include "compiler/audition.h"
#include "params/generators.h"
#include "params/system.h"

using namespace kitc;

namespace {

const Factory& factory() {
    static const Factory compiled = compileFactory(QUORVELIN_CONTENT_DIR);
    return compiled;
}

std::string titleOf(const Kit& kit) { return "bank" + std::to_string(kit.bank) + '/' + kit.name; }

const Kit& kitNamed(const std::string& name) { return *std::ranges::find(factory().kits, name, &Kit::name); }

void forEachKit(const std::function<void(size_t, const Kit&)>& check) {
    inParallel(factory().kits.size(), [&](size_t index) {
        const Kit& kit = factory().kits[index];
        SCOPED_TRACE(titleOf(kit));
        check(index, kit);
    });
}

using Spectrum = std::vector<std::complex<float>>;

// In place; the length is a power of two.
void transform(Spectrum& bins) {
    const size_t size = bins.size();
    for (size_t i = 1, reversed = 0; i < size; ++i) {
        size_t bit = size / 2;
        for (; reversed & bit; bit /= 2) reversed ^= bit;
        reversed ^= bit;
        if (i < reversed) std::swap(bins[i], bins[reversed]);
    }
    for (size_t half = 1; half < size; half *= 2) {
        for (size_t k = 0; k < half; ++k) {
            const auto turn = std::polar(1.0f, -std::numbers::pi_v<float> * float(k) / float(half));
            for (size_t i = k; i < size; i += 2 * half) {
                const auto odd = bins[i + half] * turn;
                bins[i + half] = bins[i] - odd;
                bins[i] += odd;
            }
        }
    }
}

// How a recording sounds, whatever its level: the dB in each sixth of an octave, for each channel and sixth of a
// second. What lies 50 dB under the whole counts as silent.
std::vector<float> fingerprintOf(Recording recording) {
    constexpr size_t kBands = 54, kSlices = 22, kSliceFrames = 8192, kLowestBin = 6;
    constexpr double kFloor = 1e-5;
    const auto binOf = [](size_t band) { return size_t(kLowestBin * std::exp2(double(band) / 6)); };
    std::vector<double> powers;
    for (auto& samples : recording.channels) {
        samples.resize(kSlices * kSliceFrames);
        for (auto start = samples.begin(); start != samples.end(); start += kSliceFrames) {
            Spectrum bins(start, start + kSliceFrames);
            for (size_t i = 0; i < kSliceFrames; ++i)
                bins[i] *= std::sin(std::numbers::pi_v<float> * float(i) / kSliceFrames);
            transform(bins);
            for (size_t band = 0; band < kBands; ++band) {
                powers.push_back(0);
                for (size_t bin = binOf(band); bin < binOf(band + 1); ++bin) powers.back() += std::norm(bins[bin]);
            }
        }
    }
    const double total = std::accumulate(powers.begin(), powers.end(), 0.0) / kSlices;
    std::vector<float> levels;
    for (const double power : powers) levels.push_back(float(10 * std::log10(power / total + kFloor)));
    return levels;
}

float largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0f, std::ranges::max,
                              [](float x, float y) { return std::abs(x - y); });
}

}  // namespace

TEST(Factory, TheBanksAreComplete) {
    for (const auto& [bank, size] : {std::pair{1, 30}, {2, 273}, {4, 50}, {129, 30}, {130, 33}})
        EXPECT_EQ(std::ranges::count(factory().kits, bank, &Kit::bank), size) << "bank " << bank;
    for (const auto& [bank, name] : {std::pair{1, "Ostrevan"}, {2, "INIT"}, {2, "Bare Saw"}, {2, "Three Saws"}})
        EXPECT_TRUE(std::ranges::count(factory().kits, "bank" + std::to_string(bank) + '/' + name, titleOf)) << name;
}

TEST(Factory, EveryKitPlaysAChordOfItsOwnAndFallsSilent) {
    constexpr double kQuietestLufs = -30, kDesignedLufs = -19, kLoudnessSpread = 3, kMostDcDb = -50;
    constexpr float kSmallestDifferenceDb = 3;
    const auto& kits = factory().kits;
    std::vector<std::vector<float>> fingerprints(kits.size());
    forEachKit([&](size_t index, const Kit& kit) {
        const Recording recording = record(factory(), kit);
        const Measures is = measure(recording);
        EXPECT_TRUE(is.finite);
        EXPECT_GT(is.loudness, kQuietestLufs);
        EXPECT_LT(is.peakDb, 0);
        EXPECT_LT(is.tail, kLongestTail - 1);
        if (kit.bank != kTemplateBank) {
            EXPECT_NEAR(is.loudness, kDesignedLufs, kLoudnessSpread);
            EXPECT_LT(is.dcDb, kMostDcDb);
        }
        fingerprints[index] = fingerprintOf(recording);
    });
    for (size_t a = 0; a < kits.size(); ++a) {
        for (size_t b = 0; b < a; ++b) {
            EXPECT_GT(largestDifference(fingerprints[a], fingerprints[b]), kSmallestDifferenceDb)
                << titleOf(kits[a]) << " sounds like " << titleOf(kits[b]);
        }
    }
}

TEST(Factory, KitsAnswerToTheWheelsVelocityAndInTheShowcaseToEveryControl) {
    forEachKit([](size_t, const Kit& kit) {
        for (const Gesture& gesture : tryGestures(factory(), kit, kit.bank == kShowcaseBank)) {
            if (gesture.name == "velocity" && kit.bank == kTemplateBank) continue;
            EXPECT_GT(gesture.changeDb, kAudibleChangeDb) << gesture.name;
            EXPECT_LT(gesture.peakDb, kit.bank == kShowcaseBank ? 0 : 6) << gesture.name;
        }
    });
}

// Those that were heard past full scale, at the keys where they were loudest: a noise that the filter follows, and a
// resonance that the notes of the seventh octave strike.
TEST(Factory, TheLoudestKeysStayUnderFullScale) {
    const std::pair<const char*, std::array<int, 3>> loudest[] = {{"Steam Engine", {108, 120, 127}},
                                                                  {"FX Twinsweep", {92, 96, 100}}};
    for (const auto& [name, notes] : loudest) {
        for (const int note : notes) {
            const Measures is = measure(record(factory(), kitNamed(name), {.notes = {note}, .velocity = 127}));
            EXPECT_LT(is.peakDb, -1) << name << " at " << note;
        }
    }
}

// Eight keys at once, struck as hard as a key goes, reach a converter at full scale or under.
TEST(Factory, AFullChordAtTheTopVelocityStaysUnderFullScale) {
    forEachKit([](size_t, const Kit& kit) {
        const Recording chord =
            record(factory(), kit, {.notes = {48, 52, 55, 59, 62, 65, 69, 72}, .velocity = 127, .hold = 2, .tail = 2});
        EXPECT_LE(truePeakOf(chord), 1.0);
    });
}

// A kit that plays the same samples at every strike of a key plays them at its first strike too: nothing in a voice
// holds what its last note left, neither a sound nor the way that its routes cut the note's renders ("Marching Tuba
// Bass" bent its pitch by an envelope in renders of other lengths after a first note). Each strike is 0.1 s long and
// followed by 8 s, over which every kit's echoes and rooms fall silent; 50 ms of each strike are compared, in the
// buffers of 512 frames that a host often uses. ("Config Ultracomb"'s combs jumped at a later note to the delay that
// the last note's sweep had left, and glided from there.)
TEST(Factory, AKitsFirstStrikeSoundsAsItsLaterOnes) {
    constexpr int kKey = 60, kBuffer = 512;
    constexpr size_t kHeard = kSampleRate / 20, kHeld = kSampleRate / 10, kGap = 8 * kSampleRate;
    const auto strike = [](Instance& engine) {
        const auto send = [&](int velocity) {
            kivMediaEvent event = kivMakeMidiEvent(kMidi_NoteOn, kKey, velocity);
            kivMediaEventConvert(event);
            VornSyn_Event(engine.id, event);
        };
        std::array<std::vector<float>, 2> heard{std::vector<float>(kHeld + kGap), std::vector<float>(kHeld + kGap)};
        send(100);
        for (size_t done = 0; done < kHeld + kGap; done += kBuffer) {
            if (done == kHeld / kBuffer * kBuffer) send(0);
            const int frames = int(std::min<size_t>(kBuffer, kHeld + kGap - done));
            KIVAX_AUDIO_BLOCK block{.frames = frames, .numOutputs = 2, .outputs = {&heard[0][done], &heard[1][done]}};
            VornSyn_Shred(engine.id, block, nullptr);
        }
        return heard;
    };
    // The power of the difference over that of `b`, in dB.
    const auto apart = [](const auto& a, const auto& b) {
        double difference = 0, power = 0;
        for (size_t channel = 0; channel < 2; ++channel) {
            for (size_t i = 0; i < kHeard; ++i) {
                difference += std::pow(double(a[channel][i]) - b[channel][i], 2);
                power += std::pow(double(b[channel][i]), 2);
            }
        }
        return 10 * std::log10(difference / (power + 1e-30) + 1e-30);
    };
    std::atomic<int> alike = 0;
    forEachKit([&](size_t, const Kit& kit) {
        if (kit.inputDb > Kit::kInputOff) return;
        Instance engine{16};
        Parameter{engine, kSystem, sysblock::kTempo}.set(kit.tempo);
        engine.load(kVornPropID_KitBuffer, kit.buffer);
        const auto first = strike(engine), second = strike(engine), third = strike(engine);
        if (apart(third, second) > -100) return;  // a kit of free phases, noise or random draws
        ++alike;
        EXPECT_LT(apart(first, second), -60);
    });
    EXPECT_GT(alike, 200);  // the check has kits to hold to it
}

TEST(Factory, BareSawIsAPlainSawAtConcertPitch) {
    const auto samples = record(factory(), kitNamed("Bare Saw"), {.notes = {69}, .hold = 1.5, .tail = 0}).channels[0];
    const auto levelAt = [&](double hertz) {
        std::complex<double> sum;
        for (size_t i = kSampleRate / 2; i < kSampleRate * 3 / 2; ++i)
            sum += std::polar(1.0, 2 * std::numbers::pi * hertz * double(i) / kSampleRate) * double(samples[i]);
        return std::abs(sum);
    };
    for (const int harmonic : {2, 3, 10, 25}) EXPECT_NEAR(levelAt(440 * harmonic) * harmonic / levelAt(440), 1, 0.03);
    EXPECT_LT(levelAt(441), levelAt(440) / 100);
}

TEST(Factory, PatternsFollowTheTempoAndEachPlaysItsOwnNotes) {
    std::map<FourCC, int> generators;
    Kit kit = kitNamed("Bare Saw");
    kit.arpeggiates = true;
    std::vector<std::vector<float>> heard;
    for (const Pattern& pattern : factory().patterns) {
        SCOPED_TRACE(pattern.name);
        Instance engine(1);
        engine.load(kVornPropID_TrakBuffer, pattern.trak);
        ++generators[engine.typeOf({kVornSlot_Generator})];
        EXPECT_EQ((Parameter{engine, {kVornSlot_Generator}, gencommon::kClockSource}.value()), 1);

        kit.pattern = pattern.name;
        const auto samples = record(factory(), kit, {.notes = {55, 48, 64}, .hold = 2.5, .tail = 0}).channels[0];
        EXPECT_GT(std::ranges::max(samples), 0.01);
        EXPECT_EQ(std::ranges::count(heard, samples), 0);
        heard.push_back(samples);
    }
    const std::map<FourCC, int> expected{
        {kVornType_GenNone, 1}, {kVornType_Arpeggiator, 50}, {kVornType_StepSeq, 1}, {kVornType_Metronome, 1}};
    EXPECT_EQ(generators, expected);
}
