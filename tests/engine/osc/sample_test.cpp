// The sample blocks. The host's decoder is stood in for by one that reads a rate and floats from the file's one chunk.
#include <bit>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/support/engine_rig.h"
#include "engine/support/hostile_sounds.h"
#include "osc/sample_set.h"
#include "osc_rig.h"

namespace {

namespace fs = std::filesystem;

// Runs on from test to test, so a test that checks it sets it to zero right before the calls it
// counts.
int soundsRead = 0;

// Takes the whole file as 32-bit words in the layout that soundBytes writes: five words of chunk
// headers, then the rate in word 5, then the samples from word 6 on. A file that gets here must
// have at least those six words. The cast to char8_t makes the path decode as UTF-8 instead of the
// platform's narrow encoding.
int readSound(const char* utf8, VornSoundData& sound) {
    ++soundsRead;
    const fs::path path = reinterpret_cast<const char8_t*>(utf8);
    Signal words(fs::file_size(path) / sizeof(float));
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(words.data()), std::ssize(words) * 4);
    sound = {words[5], {Signal(words.begin() + 6, words.end())}};
    return KIV_OK;
}

struct SampleRig : OscRig {
    explicit SampleRig(FourCC type, const Settings& settings = {}) : OscRig(type, settings) {
        engine.host.hostReadSound = readSound;
    }

    // Returns the code of the load itself, so a test can compare it with the refusal it expects.
    int open(const std::string& path) { return block->PropSet(property(), 0, path.c_str()); }

    // The buffer starts zeroed, so the result is a proper, empty string if nothing is written into
    // it.
    std::string path() {
        char text[kVornFilePathSize]{};
        int32_t word = 0;
        block->PropGet(property(), word, text);
        return text;
    }

    // The block names its own file property in the xflag of its file parameter. That lets one rig
    // serve both the single sound and the bank.
    FourCC property() const { return block->ParamInfo(sampler::kFile).xflag; }
};

class Samples : public testing::Test {
protected:
    Samples() { fs::create_directories(folder); }
    ~Samples() override { fs::remove_all(folder); }

    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before its path is handed out. Binary mode keeps line ends and chunk bytes as given.
    std::string write(const char* name, std::string_view bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    }

    // Builds a RIFF file with one data chunk that holds the rate and then the samples. Sizes are
    // integers whose bits are carried in floats, and the words left at 0 are overwritten with the
    // tags at the end. For 100 samples there are 106 words, 424 bytes: the RIFF size is 4 * 104 =
    // 416, which leaves out the first two words, and the data size is 4 * 101 = 404, the rate
    // included.
    static std::string soundBytes(const Signal& samples, float rate = kRate) {
        const auto bytes = [](size_t count) { return std::bit_cast<float>(uint32_t(4 * count)); };
        Signal words{0, bytes(samples.size() + 4), 0, 0, bytes(samples.size() + 1), rate};
        words.insert(words.end(), samples.begin(), samples.end());
        return std::string(reinterpret_cast<const char*>(words.data()), 4 * words.size())
            .replace(0, 4, "RIFF")
            .replace(8, 8, "WAVEdata");
    }

    // As many samples as the rate makes one second at whatever rate is given, so a tone of whole
    // hertz ends on a full cycle and can loop without a step.
    std::string writeTone(const char* name, double frequency, float rate = kRate) {
        return write(name, soundBytes(sine(size_t(rate), frequency, rate), rate));
    }

    // The random number keeps test processes that run side by side out of each other's files. As a
    // member it is set before the constructor's body, which creates the folder.
    const fs::path folder = fs::temp_directory_path() / ("quorvelin-samples-" + std::to_string(std::random_device()()));
};

TEST_F(Samples, PlayAtTheNotesPitchWithoutImages) {
    SampleRig rig(kVornType_OscSoundFile, {{sampler::kRootNote, 69}, {sampler::kTuneCents, 30}});
    ASSERT_EQ(rig.open(writeTone("a.wav", 440, 44100)), KIV_OK);
    // With the root at 69, the 440 Hz tone sounds at the pitch of the key that is played, and 30
    // cents of tuning add 0.3 of a semitone.
    for (const int note : {30, 69, 100}) EXPECT_NEAR(centsOff(pitchOf(rig.play(note, 6000)), note + 0.3), 0, 0.1);

    rig.set(sampler::kTuneCents, 0);
    ASSERT_EQ(rig.open(writeTone("high.wav", 17000, 44100)), KIV_OK);
    // Key 57 is an octave below the root, so 17000 Hz comes out at 8500. The tone's mirror image
    // in the file lies at 44100 - 17000 = 27100 Hz and would come out at 13550 if the
    // interpolation let it through.
    const Signal down = rig.play(57, 8192);
    EXPECT_NEAR(levelAt(down, 8500), 1, 0.01);
    EXPECT_LT(decibels(levelAt(down, (44100 - 17000) / 2)), -60);
    // An octave up the tone would be at 34000 Hz, too high for the output rate, and would fold
    // back to kRate - 34000. It has to be filtered out instead.
    EXPECT_LT(decibels(levelAt(rig.play(81, 8192), kRate - 34000)), -60);
}

TEST_F(Samples, EndOrLoop) {
    SampleRig rig(kVornType_OscSoundFile, {{sampler::kStart, 0.5}});
    ASSERT_EQ(rig.open(write("short.wav", soundBytes(sine(960, 1000, kRate)))), KIV_OK);
    EXPECT_GT(peak(rig.draw(0, 50).points), 0.99);
    const Signal once = rig.play(60, 1024);
    // Playing starts halfway, at sample 480 of 960, so 480 samples are left. The tone is still at
    // full level from 400 to 460, and from 500 on there is exact silence.
    EXPECT_GT(peak(std::span(once).subspan(400, 60)), 0.99);
    EXPECT_EQ(peak(std::span(once).subspan(500)), 0);
    EXPECT_EQ(rig.voice.highestSourceStage, kStageFinished);

    rig.set(sampler::kLoop, 1);
    const Signal looped = rig.play(60, 4000);
    // The comparison is with one unbroken sine, so a wrap that lost or repeated a sample would
    // show as a shift in phase.
    EXPECT_LT(peak(difference(looped, sine(4000, 1000, kRate))), 2e-3);
    EXPECT_EQ(rig->runState, kStageStarted);
}

// A pitch that a route sets once a sub-block glides across it. A staircase left lines a sub-block's rate from the tone.
TEST_F(Samples, APitchThatMovesGlides) {
    constexpr double kTone = 1000, kVibrato = 5;  // hertz
    // The file lasts one second and the test renders three, so the sound has to loop. Playing the
    // root key keeps the tone at its own 1000 Hz.
    SampleRig rig(kVornType_OscSoundFile, {{sampler::kRootNote, 69}, {sampler::kLoop, 1}});
    ASSERT_EQ(rig.open(writeTone("a.wav", kTone)), KIV_OK);
    rig.noteOn(69);
    Signal sound;
    // Renders one sub-block per turn, so that the tuning changes exactly once in each. The first
    // second is left out of the measurement.
    for (int block = 0; block < 3 * int(kRate) / rig.subBlock; ++block) {
        const double time = double(block * rig.subBlock) / kRate;
        rig.set(sampler::kTuneCents, 40 * std::sin(2 * std::numbers::pi * kVibrato * time));
        const Signal part = rig.render(size_t(rig.subBlock)).left;
        if (time >= 1) sound.insert(sound.end(), part.begin(), part.end());
    }
    const double reference = spreadAmplitudeAt(sound, kTone, kVibrato, kRate);
    // The limit below is relative to this level, so a silent or very weak sound must not get that
    // far.
    ASSERT_GT(reference, 0.5);
    const double lines = staircaseDb(sound, kTone, kVibrato, rig.subBlock, kRate, reference);
    RecordProperty("lines_dB", std::to_string(lines));
    EXPECT_LT(lines, -90);
}

TEST_F(Samples, ABadFileIsRefusedAndTheOldSoundStays) {
    SampleRig rig(kVornType_OscSoundFile);
    const std::string good = writeTone("good.wav", 440);
    ASSERT_EQ(rig.open(good), KIV_OK);
    // The files are written while the array is built, before the first is opened. In cut.wav the
    // data chunk claims 404 bytes but 200 - 20 = 180 are left; hollow.wav has a rate and no
    // samples. In wide second.wav the second format chunk is the wide one, 2881 channels of 2
    // bytes or 5762 bytes a frame, so a later format chunk counts too. The last case loads: four
    // stray bytes are too few for the eight of another chunk header.
    const std::pair<std::string, int> cases[] = {
        {(folder / "missing.wav").string(), KIV_ERR_FILE_NOTEXIST},
        {folder.string(), KIV_ERR_FILE_ISNOTFILE},
        {write("empty.wav", ""), KIV_ERR_FILE_UNKNOWNTYPE},
        {write("text.wav", "no sound in here at all"), KIV_ERR_FILE_UNKNOWNTYPE},
        {write("cut.wav", soundBytes(Signal(100)).substr(0, 200)), KIV_ERR_FILE_CHUNKSMISSING},
        {write("hollow.wav", soundBytes({})), KIV_ERR_FILE_CHUNKDATABAD},
        {write("rateless.wav", soundBytes(Signal(100), NAN)), KIV_ERR_FILE_CHUNKDATABAD},
        {write("cue.wav", hostile::cueFile()), KIV_ERR_FILE_CHUNKDATABAD},
        {write("bare cue.wav", hostile::bareCueFile()), KIV_ERR_FILE_CHUNKDATABAD},
        {write("sampler.wav", hostile::samplerFile()), KIV_ERR_FILE_CHUNKDATABAD},
        {write("wide.wav", hostile::waveOf(2881, 16)), KIV_ERR_FILE_FORMATNOTSUPPORTED},
        {write("wide.aif", hostile::aiffOf(1441, 32)), KIV_ERR_FILE_FORMATNOTSUPPORTED},
        {write("channels.wav", hostile::waveOf(65, 8)), KIV_ERR_FILE_FORMATNOTSUPPORTED},
        {write("no channels.aif", hostile::aiffOf(0, 16)), KIV_ERR_FILE_FORMATNOTSUPPORTED},
        {write("bits.wav", hostile::waveOf(1, 65)), KIV_ERR_FILE_FORMATNOTSUPPORTED},
        {write("align.wav", hostile::wave(hostile::waveFormat(1, 1, 44100, 16, 5761) + hostile::samples(10))),
         KIV_ERR_FILE_FORMATNOTSUPPORTED},
        {write("wide second.wav",
               hostile::wave(hostile::format() + hostile::waveFormat(1, 2881, 44100, 16, 5762) + hostile::samples(10))),
         KIV_ERR_FILE_FORMATNOTSUPPORTED},
        {write("rate.wav", hostile::waveOf(1, 16, 10, 10'000'001)), KIV_ERR_FILE_CHUNKDATABAD},
        {write("rate.aif", hostile::aiffOf(1, 16, 10, NAN)), KIV_ERR_FILE_CHUNKDATABAD},
        {write("short format.wav", hostile::wave(hostile::chunk("fmt ", "\1\0") + hostile::samples(10))),
         KIV_ERR_FILE_CHUNKDATABAD},
        {write("tail.wav", soundBytes(Signal(100)) + "data"), KIV_OK},
    };
    for (const auto& [path, code] : cases) EXPECT_EQ(rig.open(path), code) << path;
    // The pass above included tail.wav, which loads, so the count starts again for the files named
    // next.
    soundsRead = 0;
    for (const char* liar :
         {"cue.wav", "bare cue.wav", "sampler.wav", "wide.wav", "wide.aif", "channels.wav", "no channels.aif",
          "bits.wav", "align.wav", "wide second.wav", "rate.wav", "rate.aif", "short format.wav"})
        rig.open((folder / liar).string());
    EXPECT_EQ(soundsRead, 0) << "a file whose chunks or format the engine cannot take reaches no reader";
    ASSERT_EQ(rig.open(good), KIV_OK);
    EXPECT_EQ(rig.path(), good);
    EXPECT_NEAR(pitchOf(rig.play(60, 4000)), 440, 0.1);
}

TEST_F(Samples, ABankMapsNotesToSounds) {
    writeTone("low one.wav", 200), writeTone("high.wav", 1000);
    SampleRig rig(kVornType_OscSoundBank);
    // A line gives the lowest key, the highest key, the root key and the file, which is looked up
    // in the bank's own folder. This bank also has a byte order mark, a comment, an empty line,
    // both kinds of line end, a tab, a space within a file name and no line end after the last
    // zone.
    ASSERT_EQ(rig.open(write("a.kivb", "\xEF\xBB\xBF# two zones\r\n10 59 48 low one.wav\r\n\r\n60\t127 72 high.wav")),
              KIV_OK);
    // a.sxt has a good zone in it and is refused for its extension. In gone.kivb the first zone
    // could be loaded, but one missing sound refuses the whole bank.
    const std::pair<std::string, int> cases[] = {
        {write("a.sxt", "0 127 60 high.wav"), KIV_ERR_FILE_UNKNOWNTYPE},
        {write("empty.kivb", ""), KIV_ERR_FILE_PARSINGFAILED},
        {write("range.kivb", "0 128 60 high.wav"), KIV_ERR_FILE_PARSINGFAILED},
        {write("short.kivb", "0 127 60"), KIV_ERR_FILE_PARSINGFAILED},
        {write("gone.kivb", "0 9 60 high.wav\n10 127 60 gone.wav"), KIV_ERR_FILE_NOTEXIST},
    };
    for (const auto& [path, code] : cases) EXPECT_EQ(rig.open(path), code) << path;
    // The first bank still plays after the refusals. Key 36 is an octave below its root 48, so 200
    // Hz gives 100; key 60 is an octave below 72, so 1000 Hz gives 500. Key 9 lies below the
    // lowest zone and is silent.
    EXPECT_NEAR(pitchOf(rig.play(36, 6000)), 100, 0.1);
    EXPECT_NEAR(pitchOf(rig.play(60, 6000)), 500, 0.1);
    EXPECT_EQ(peak(rig.play(9, 256)), 0);
}

TEST_F(Samples, ASavedBlockKeepsThePathOfAMissingSound) {
    SampleRig saved(kVornType_OscSoundFile), found(kVornType_OscSoundFile), lost(kVornType_OscSoundFile);
    const std::string path = writeTone("a.wav", 440);
    ASSERT_EQ(saved.open(path), KIV_OK);
    ASSERT_EQ(found.load(saved.save()), KIV_OK);
    EXPECT_EQ(found.play(60, 500), saved.play(60, 500));

    // The third rig loads after the file is gone, so it has nothing but the path from the chunk.
    // The load still succeeds, and saving again gives the same bytes.
    fs::remove(path);
    ASSERT_EQ(lost.load(saved.save()), KIV_OK);
    EXPECT_EQ(peak(lost.play(60, 500)), 0);
    EXPECT_EQ(lost.save(), saved.save());
}

TEST_F(Samples, ThePoolSharesASoundUntilItsFileChanges) {
    VornSamplePool pool;
    const auto read = [&] {
        VornSampleSet set{.name = (folder / "a.wav").string()};
        EXPECT_EQ(pool.readFile({.hostReadSound = readSound}, set), KIV_OK);
        return set.entries[0].sound;
    };
    writeTone("a.wav", 440);
    // Held for the rest of the test, so that the second read can be compared with a sound that is
    // still alive.
    const auto first = read();
    EXPECT_EQ(read(), first);
    // The same path now has another rate and, being one second long, another length.
    writeTone("a.wav", 440, 22050);
    EXPECT_EQ(read()->sampleRate, 22050);
}

// Eight links to one sound hold it once; sounds beyond the budget are refused, and nothing is read for them.
TEST_F(Samples, TheSoundsInUseStayWithinTheBudget) {
    const std::string sound = soundBytes(Signal(1000));
    std::string bank;
    for (int i = 0; i < 8; ++i) {
        const fs::path link = folder / ("link " + std::to_string(i) + ".wav");
        // The target is relative to the link's folder and does not exist until a.wav is written
        // below, after the loop.
        fs::create_symlink("a.wav", link);
        bank += "0 127 60 " + link.filename().string() + "\n";
    }
    write("a.wav", sound);
    // A sound takes 4000 bytes, so the budget is 12100: the spare 100 bytes do not make room for a
    // fourth.
    VornSamplePool pool(3 * 1000 * sizeof(float) + 100);  // three sounds
    const VornHost host{.hostReadSound = readSound};
    VornSampleSet links{.name = write("links.kivb", bank)};
    soundsRead = 0;
    ASSERT_EQ(pool.readBank(host, links), KIV_OK);
    EXPECT_EQ(soundsRead, 1);
    EXPECT_EQ(links.entries.size(), 8u);

    for (const char* name : {"b.wav", "c.wav", "d.wav"}) write(name, sound);
    // The links still hold a.wav, so b.wav and c.wav bring the total to 12000 bytes and d.wav
    // would make it 16000. It is refused before it is read, which leaves the count at 1 + 2.
    VornSampleSet many{.name = write("many.kivb", "0 9 60 b.wav\n10 19 60 c.wav\n20 29 60 d.wav\n")};
    EXPECT_EQ(pool.readBank(host, many), KIV_ERR_SAMP_NULLSAMPLEMEMORY);
    EXPECT_EQ(soundsRead, 3);
    // Both sets must be emptied: without a.wav the three sounds of the bank come to 12000 bytes
    // and fit.
    links = {};
    many = {.name = many.name};
    EXPECT_EQ(pool.readBank(host, many), KIV_OK) << "the sounds let go of make room again";
}

// Each instance has a pool of its own, and all of them share one budget: a sound that one holds leaves less room for
// the others, until it lets go of it.
TEST_F(Samples, ThePoolsOfAProcessShareOneBudget) {
    const std::string sound = soundBytes(Signal(1000));
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) write(name, sound);
    constexpr size_t kTwoSounds = 2 * 1000 * sizeof(float) + 100;
    const VornHost host{.hostReadSound = readSound};
    VornSamplePool first(kTwoSounds), second(kTwoSounds);
    VornSampleSet a{.name = (folder / "a.wav").string()}, b{.name = (folder / "b.wav").string()},
        c{.name = (folder / "c.wav").string()};
    ASSERT_EQ(first.readFile(host, a), KIV_OK);
    ASSERT_EQ(first.readFile(host, b), KIV_OK);
    // The second pool holds nothing itself, yet the 8000 bytes in the first leave 100 of the 8100.
    // Once a is dropped, 4000 + 4000 fit.
    EXPECT_EQ(second.readFile(host, c), KIV_ERR_SAMP_NULLSAMPLEMEMORY);
    a = {};
    c = {.name = c.name};
    EXPECT_EQ(second.readFile(host, c), KIV_OK);
}

// A kit that names a sound that cannot be had loads without it, and says which and why.
TEST_F(Samples, ALoadTellsOfTheSoundsThatItLeftOut) {
    SampleRig saved(kVornType_OscSoundFile);
    const std::string good = writeTone("good.wav", 440);
    ASSERT_EQ(saved.open(good), KIV_OK);
    const auto chunk = saved.save();
    VornRefusedSounds refused;
    SampleRig loaded(kVornType_OscSoundFile);
    // The list is declared before the rig and so outlives the engine that points to it.
    loaded.engine.refusedSounds = &refused;
    std::vector<VornRefusedSound> taken;
    ASSERT_EQ(loaded.load(chunk), KIV_OK);
    EXPECT_EQ(refused.take(taken), 0);

    fs::remove(good);
    // The same path now leads to a file that exists but cannot be taken, so the reason reported is
    // the format and not a missing file.
    write("good.wav", hostile::waveOf(2881, 16));
    ASSERT_EQ(loaded.load(chunk), KIV_OK);
    ASSERT_EQ(refused.take(taken), 1);
    EXPECT_EQ(taken.at(0).path, good);
    EXPECT_EQ(taken.at(0).code, KIV_ERR_FILE_FORMATNOTSUPPORTED);
    // This rig had loaded the good sound before, so the silence shows that the second load does
    // not leave the earlier sound playing.
    EXPECT_EQ(peak(loaded.play(60, 500)), 0);
    EXPECT_EQ(loaded.save(), chunk) << "the path stays";
    EXPECT_EQ(refused.take(taken), 0) << "each is told once";
}

TEST_F(Samples, AnInstanceReadsASoundOnceAndPlaysItToItsEnd) {
    // The host is handed over at VornSyn_Init, so the engine is restarted with the counting reader
    // before the rig is made.
    VornSyn_Destroy();
    VornSyn_Init({.hostReadSound = readSound});
    EngineRig rig;
    const std::string path = writeTone("a.wav", 440);
    soundsRead = 0;
    for (const FourCC slot : {kVornSlot_Osc1, kVornSlot_Osc2}) {
        rig.setType(slot, kVornType_OscSoundFile);
        ASSERT_EQ(rig.setProp({slot}, kVornPropID_SoundFile, 0, path.c_str()), KIV_OK);
    }
    // Two oscillators use the file and the load sets both up once more, yet the file is read a
    // single time.
    ASSERT_EQ(rig.load(rig.save()), KIV_OK);
    EXPECT_EQ(soundsRead, 1);

    // Key 72 plays the 440 Hz tone an octave up, at 880, so its one second is over in half. The
    // two renders, 36000 samples together, run past that end.
    rig.noteOn(72);
    EXPECT_GT(levelAt(rig.render(12000).left, 880), 0.01);
    rig.render(24000);
    EXPECT_LT(peak(rig.render(256).left), 1e-5);
}

}  // namespace
