// Sound files, through the bridge's reader, and sound banks.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include "axio.h"
#include "engine/support/hostile_sounds.h"
#include "fuzzer.h"

namespace {

// The bridge installs the reader, and the folder holds a good sound for the banks to name.
struct Bench {
    Bench() {
        folder.createDirectory();
        bridge.create(0);
    }
    ~Bench() { folder.deleteRecursively(); }

    std::string path(const char* name) const { return folder.getChildFile(name).getFullPathName().toStdString(); }

    juce::File folder = juce::File::createTempFile("fuzz");
    juce::ScopedJuceInitialiser_GUI messageThread;
    axio bridge;
};

Bench& bench() {
    static Bench one;
    return one;
}

EngineRig::Bytes encode(juce::AudioFormat&& format, int channels, int bits) {
    const Signal sound = sine(64, 1000, 44100, 0.5f);
    const float* const samples[]{sound.data(), sound.data()};
    juce::MemoryBlock file;
    std::unique_ptr<juce::AudioFormatWriter>(
        format.createWriterFor(new juce::MemoryOutputStream(file, false), 44100, unsigned(channels), bits, {}, 0))
        ->writeFromFloatArrays(samples, channels, int(sound.size()));
    const auto bytes = std::as_bytes(std::span(file.begin(), file.end()));
    return {bytes.begin(), bytes.end()};
}

}  // namespace

std::vector<EngineRig::Bytes> makeSeeds() {
    const auto bank = std::as_bytes(std::span("0 59 48 good.wav\n60 127 72 good.wav\n"));
    std::vector seeds{encode(juce::WavAudioFormat(), 1, 16), encode(juce::WavAudioFormat(), 2, 32),
                      encode(juce::AiffAudioFormat(), 2, 24), EngineRig::Bytes(bank.begin(), bank.end() - 1)};
    writeFile(bench().path("good.wav"), seeds[0]);
    // Files whose chunks lie about their size and their counts, which once held the reader up for minutes.
    // And frames wider than a reader takes at once, which once held it for good: 2,881 channels of 16 bits and one
    // frame of them, and the same frame behind a format that fits.
    for (const std::string& liar :
         {hostile::cueFile(), hostile::bareCueFile(), hostile::samplerFile(), hostile::waveOf(2881, 16),
          hostile::wave(hostile::format() + hostile::waveFormat(1, 2881, 44100, 16, 5762) + hostile::samples(2881))}) {
        const auto bytes = std::as_bytes(std::span(liar));
        seeds.emplace_back(bytes.begin(), bytes.end());
    }
    return seeds;
}

void fuzz(FuzzInput input) {
    static EngineRig engine(44100, kFuzzConfig);
    for (const auto& [type, property, name] : {std::tuple{kVornType_OscSoundFile, kVornPropID_SoundFile, "sound.wav"},
                                               {kVornType_OscSoundBank, kVornPropID_SoundBank, "bank.kivb"}}) {
        const std::string path = bench().path(name);
        writeFile(path, input);
        engine.setType(kVornSlot_Osc1, type);
        if (engine.setProp({kVornSlot_Osc1}, property, 0, path.c_str()) >= 0)
            playChecked(engine, int(input.size() % 128));
    }
}
