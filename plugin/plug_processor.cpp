#include "plug_processor.h"

#include "kiv_log.h"
#include "kivapp.h"
#include "plug_editor.h"
#include "plug_layers.h"
#include "plug_registry.h"

namespace {

constexpr bool kIs64Bit = sizeof(void*) == 8;
constexpr int kInstrumentBuildNumber = kIs64Bit ? 9355 : 9351, kEffectBuildNumber = kIs64Bit ? 9363 : 9359;

constexpr int kMaxBusChannels = 2;
// Waking the message thread would cost the audio thread a lock and may allocate, so it looks by itself.
constexpr int kRateCheckMilliseconds = 20;

// Held while an instance comes or goes, since all instances share the services and a host may use any thread.
class LifeLock {
#if JUCE_LINUX
    // Until a window opens, JUCE runs a message thread of its own here, beside the host's.
    const juce::MessageManagerLock messageThread;
#endif
    static inline std::mutex mutex;
    const std::scoped_lock<std::mutex> otherInstances{mutex};
};

}  // namespace

jucePlugProcessor::jucePlugProcessor(juce::String editionName, bool isEffect)
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo())
                         .withOutput("Output", juce::AudioChannelSet::stereo())),
      name(std::move(editionName)) {
    const LifeLock lock;
    kivLogInit();
    instanceId = jucePlugInstanceRegistry::add(*this);
    app = std::make_unique<kivapp>(
        zuxAppBuild{kZuxUIPlugin, isEffect ? kEffectBuildNumber : kInstrumentBuildNumber, isEffect});
    app->zuxaSysCreate(instanceId, this,
                       {std::make_unique<kivax_juce_plug>(), std::make_unique<kivcx_juce_plug>(), kPrefPrefixPlugin});
    startTimer(kRateCheckMilliseconds);
}

jucePlugProcessor::~jucePlugProcessor() {
    const LifeLock lock;
    stopTimer();
    attachAudioLayer(nullptr);
    app->zuxaSysDestroy();
    app.reset();
    jucePlugInstanceRegistry::remove(instanceId);
    kivLogExit();
}

void jucePlugProcessor::attachAudioLayer(kivax* layer) {
    audioCallback = nullptr;
    notifyCallback = nullptr;
    callbackData = nullptr;
    if (layer) layer->getCallbacks(audioCallback, notifyCallback, callbackData);
}

void jucePlugProcessor::prepareToPlay(double hostRate, int) {
    checkSampleRate(hostRate);
    announceSampleRate();
}

void jucePlugProcessor::checkSampleRate(double hostRate) {
    // Compared in single precision, or a rate that no float holds would be news after every buffer.
    const auto rate = float(hostRate);
    if (std::isfinite(rate) && rate > 0 && sampleRate.exchange(rate) != rate) rateIsNews = true;
}

void jucePlugProcessor::announceSampleRate() {
    const std::scoped_lock lock(announcing);
    if (rateIsNews.exchange(false) && notifyCallback) notifyCallback(callbackData, kNoticeSampleRate, sampleRate);
}

void jucePlugProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    if (buffer.getNumSamples() < 0) return;  // a wrapper may pass on what a host gives it
    checkSampleRate(getSampleRate());
    auto list = events.collect(std::exchange(given, {}), midi, getPlayHead());
    midi.clear();
    if (audioCallback)
        render(buffer, list);
    else
        buffer.clear();
}

void jucePlugProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    events.skip(std::exchange(given, {}), midi);
    midi.clear();
    AudioProcessor::processBlockBypassed(buffer, midi);
}

void jucePlugProcessor::render(juce::AudioBuffer<float>& buffer, kivMediaEventList& list) {
    const int channels = std::min(buffer.getNumChannels(), KIVAX_AUDIO_BLOCK::kMaxChannels);
    KIVAX_AUDIO_BLOCK block{.frames = buffer.getNumSamples(), .numInputs = channels, .numOutputs = channels};
    for (int channel = 0; channel < channels; ++channel) {
        float* samples = buffer.getArrayOfWritePointers()[channel];
        // Beyond the input bus, the host's memory may hold anything.
        if (channel >= getTotalNumInputChannels()) std::fill_n(samples, block.frames, 0.f);
        block.inputs[channel] = block.outputs[channel] = samples;
    }
    audioCallback(block, callbackData, &list, events.transportDetail());
}

bool jucePlugProcessor::isBusesLayoutSupported(const BusesLayout& layout) const {
    return layout.getMainInputChannels() <= kMaxBusChannels && layout.getMainOutputChannels() <= kMaxBusChannels;
}

int jucePlugProcessor::getNumPrograms() { return app->zuxaGetNumPrograms(); }
int jucePlugProcessor::getCurrentProgram() { return app->zuxaGetCurrentProgram(); }
void jucePlugProcessor::setCurrentProgram(int program) { app->zuxaSetCurrentProgram(program); }
const juce::String jucePlugProcessor::getProgramName(int program) { return app->zuxaGetProgramName(program); }

void jucePlugProcessor::getStateInformation(juce::MemoryBlock& destination) { app->zuxaGetStateData(destination); }

void jucePlugProcessor::setStateInformation(const void* data, int size) {
    app->zuxaSetStateData(data, size_t(std::max(size, 0)));
}

// Asked when a host first wants to know of a window, not when the plug-in is made: finding the displays builds JUCE's
// desktop, which asks the system's theme of a child process and waits for it, some 5 to 9 ms of every start.
bool jucePlugProcessor::displayIsThere() {
    static const bool there = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    return there;
}

// A VST2 wrapper asks for one whatever hasEditor() said.
juce::AudioProcessorEditor* jucePlugProcessor::createEditor() {
    return displayIsThere() ? new jucePlugEditor(*this, *app) : nullptr;
}
