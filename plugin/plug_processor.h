// What a host loads, in either edition: one whole copy of the application, fed with the host's audio, MIDI and
// transport.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>

#include "kivx_layer.h"
#include "plug_events.h"

class kivapp;

class jucePlugProcessor : public juce::AudioProcessor, public juce::VSTCallbackHandler, private juce::Timer {
public:
    // Starts the application, which adds the host parameters.
    explicit jucePlugProcessor(juce::String editionName, bool isEffect = false);
    ~jucePlugProcessor() override;

    kivapp& getApp() { return *app; }
    int getInstanceId() const { return instanceId; }

    // The tail that a host is told of: a bound on what any factory kit needs, after its hardest chord is let go, to
    // fall below -60 dBFS, with its arpeggiator off or on. The longest measure 11.7 s (a chord of eight keys at
    // velocity 127, held 0.3 to 6 s), so this leaves a quarter more.
    static constexpr double kTailSeconds = 15;

    // --- For the audio layer.

    // Not while the host renders. Without a layer the output is silent.
    void attachAudioLayer(kivax* layer);
    float getCachedSampleRate() const { return sampleRate; }  // 0 until the host prepares it or renders

    // --- Audio thread.

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // For a wrapper that reads its host's events itself (the VST3's): the MIDI of the next processBlock or
    // processBlockBypassed, in the order of its offsets and at most jucePlugEvents::kMidiAtOnce, taken before the
    // MidiBuffer's. It must last until that call returns; the wrapper takes it back with an empty span.
    void giveMidi(std::span<const jucePlugMidi> midi) { given = midi; }
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;

    // --- Any other thread. The patch library serialises programs and state, and posts the news to the views.

    // The engine has the rate when this returns.
    void prepareToPlay(double hostRate, int maximumFrames) override;
    void releaseResources() override {}

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int program) override;
    const juce::String getProgramName(int program) override;
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int size) override;

    const juce::String getName() const override { return name; }
    double getTailLengthSeconds() const override { return kTailSeconds; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    const juce::String getInputChannelName(int channel) const override { return juce::String(channel + 1); }
    const juce::String getOutputChannelName(int channel) const override { return juce::String(channel + 1); }
    bool isInputChannelStereoPair(int) const override { return true; }
    bool isOutputChannelStereoPair(int) const override { return true; }

    // --- Message thread.

    // None without a display to show it on (a render server, or DISPLAY naming no server): a host that is given one
    // would embed it in a window on a connection that never opened.
    bool hasEditor() const override { return displayIsThere(); }
    juce::AudioProcessorEditor* createEditor() override;

    // --- For a VST2 wrapper, which calls this once, when it is built around the processor: it may then guard its
    // own entry points. Set before any instance is made.
    static inline void (*afterVst2Wrapping)(jucePlugProcessor&) = nullptr;

    void handleVstHostCallbackAvailable(std::function<VstHostCallbackType>&&) override {
        if (afterVst2Wrapping) afterVst2Wrapping(*this);
    }
    juce::pointer_sized_int handleVstManufacturerSpecific(juce::int32, juce::pointer_sized_int, void*, float) override {
        return 0;
    }

private:
    void checkSampleRate(double hostRate);
    void announceSampleRate();
    void timerCallback() override { announceSampleRate(); }
    void render(juce::AudioBuffer<float>& buffer, kivMediaEventList& list);

    const juce::String name;
    int instanceId = 0;
    std::unique_ptr<kivapp> app;

    static bool displayIsThere();  // as the process finds it when first asked

    KivAudioCallback audioCallback = nullptr;
    KivNotifyCallback notifyCallback = nullptr;
    void* callbackData = nullptr;
    jucePlugEvents events;
    std::span<const jucePlugMidi> given;

    std::atomic<float> sampleRate = 0;  // until the host names one
    std::atomic<bool> rateIsNews = false;
    std::mutex announcing;  // keeps prepareToPlay from returning while the timer is half-way through a notice
};
