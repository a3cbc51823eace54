// Drives any processor as a host would: ours linked directly, or a built plug-in behind JUCE's host classes.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/support/signal.h"

class PluginPlayer : private juce::AudioPlayHead {
public:
    explicit PluginPlayer(juce::AudioProcessor& toPlay, double sampleRate = 48000, int frames = 256)
        : processor(toPlay) {
        processor.setPlayHead(this);
        prepare(sampleRate, frames);
    }

    ~PluginPlayer() override {
        processor.releaseResources();
        processor.setPlayHead(nullptr);
    }

    void prepare(double sampleRate, int frames) {
        rate = sampleRate;
        bufferSizes = {frames};
        processor.releaseResources();
        processor.setRateAndBufferSizeDetails(rate, frames);
        processor.prepareToPlay(rate, frames);
    }

    // These go out with the next buffer.
    void send(const juce::MidiMessage& message, int frame = 0) { midi.addEvent(message, frame); }
    void noteOn(int note) { send(juce::MidiMessage::noteOn(1, note, juce::uint8(100))); }
    void noteOff(int note) { send(juce::MidiMessage::noteOff(1, note)); }

    // Both channels get `input`, if there is one; it must be long enough.
    StereoSignal render(double seconds, const Signal& input = {}) {
        const auto length = size_t(std::lround(seconds * rate));
        StereoSignal sound{input, input};
        sound.left.resize(length);
        sound.right.resize(length);
        for (size_t done = 0, turn = 0; done < length; ++turn) {
            const int frames = int(std::min(size_t(bufferSizes[turn % bufferSizes.size()]), length - done));
            float* channels[] = {sound.left.data(), sound.right.data()};
            juce::AudioBuffer<float> buffer(channels, 2, int(done), frames);
            processor.processBlock(buffer, midi);
            midi.clear();
            advance(frames);
            done += size_t(frames);
        }
        return sound;
    }

    // False when there is none of that name.
    bool selectProgram(const juce::String& name) {
        for (int program = 1; program < processor.getNumPrograms(); ++program) {
            if (processor.getProgramName(program) != name) continue;
            processor.setCurrentProgram(program);
            return true;
        }
        return false;
    }

    // From here on, bars of this meter begin at `quarter`, and every bar length before it. A host that has been told
    // of no meter tells of none.
    struct Meter {
        double quarter;
        int numerator = 4, denominator = 4;
    };

    // Sets the transport running at a steady tempo, from the start or from a quarter note.
    void play(double tempo, double fromQuarter = 0, std::vector<Meter> song = {}) {
        position.emplace();
        position->setIsPlaying(true);
        position->setBpm(tempo);
        position->setTimeInSamples(0);
        firstQuarter = fromQuarter;
        meters = std::move(song);
        tellPosition();
    }

    std::vector<int> bufferSizes;  // taken in turn
    juce::Optional<PositionInfo> position;

private:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void advance(int frames) {
        if (!position || !position->getTimeInSamples()) return;
        position->setTimeInSamples(*position->getTimeInSamples() + frames);
        tellPosition();
    }

    void tellPosition() {
        const double quarter = firstQuarter + double(*position->getTimeInSamples()) / rate * *position->getBpm() / 60;
        position->setPpqPosition(quarter);
        if (meters.empty()) return;
        const auto after = std::ranges::find_if(meters, [&](const Meter& meter) { return meter.quarter > quarter; });
        const Meter& meter = after == meters.begin() ? meters.front() : *std::prev(after);
        const double bar = 4.0 * meter.numerator / meter.denominator;
        position->setTimeSignature(juce::AudioPlayHead::TimeSignature{meter.numerator, meter.denominator});
        position->setPpqPositionOfLastBarStart(meter.quarter + std::floor((quarter - meter.quarter) / bar) * bar);
    }

    juce::AudioProcessor& processor;
    juce::MidiBuffer midi;
    double rate = 0;
    double firstQuarter = 0;
    std::vector<Meter> meters;
};

inline juce::MemoryBlock stateOf(juce::AudioProcessor& processor) {
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    return state;
}

inline void restore(juce::AudioProcessor& processor, const juce::MemoryBlock& state) {
    processor.setStateInformation(state.getData(), int(state.getSize()));
}

// Whether there is a clear partial within half a hertz of `frequency`.
inline bool soundsAt(const Signal& signal, double frequency, double sampleRate) {
    const auto level = [&](double offset) { return amplitudeAt(signal, frequency + offset, sampleRate); };
    return level(0) > 0.01 && level(0) > level(-1) && level(0) > level(1);
}
