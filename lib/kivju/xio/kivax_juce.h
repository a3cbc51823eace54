// The standalone program's audio layer, on JUCE's device manager.
#pragma once

#include "kivx_juce_layer.h"

// Offers JUCE's audio device as two separate choices, input and output. Opening and closing either
// side both end in choose(), which gets the Side to act on and the id wanted, so there is one path
// for every change of device. The lists, the shared device manager and the stored preferences come
// from KivxJuceLayer. JUCE's callback interfaces are inherited privately: outside code sees only
// the kivax operations and cannot pass this object on as a JUCE callback.
class kivax_juce : public KivxJuceLayer<kivax, KIVAX_AUDIO_DEVICE>,
                   private juce::AudioIODeviceCallback,
                   private juce::AsyncUpdater {
public:
    using KivxJuceLayer::KivxJuceLayer;
    ~kivax_juce() override;

    // Succeeds without a device too: the lists then show "< none >" as current.
    KivResultCode open(int hostId, KivAudioCallback, KivNotifyCallback, void* userData, int numInputs,
                       int numOutputs) override;
    KivResultCode close() override;
    KivResultCode start() override;
    KivResultCode stop() override;

    float getSampleRate() override { return sampleRate; }
    int getBufferSize() override { return kDefaultBufferSize; }

    KivResultCode getNumSystems(int& count) override;
    KivResultCode getSystem(int index, KIVX_SYSTEM& system) override;
    int getCurSystemIndex() override;
    KivResultCode setCurSystemIndex(int index) override;

    KivResultCode openInputDevice(FourCC id) override { return choose(kInput, id); }
    KivResultCode openOutputDevice(FourCC id) override { return choose(kOutput, id); }
    // Closing a side is choosing its "< none >" entry, which is index 0 of the list and so has the
    // bare base id.
    KivResultCode closeInputDevice() override { return choose(kInput, kAudioInputNone); }
    KivResultCode closeOutputDevice() override { return choose(kOutput, kAudioOutputNone); }
    KivResultCode reopenOutputDevice(FourCC id) override;

private:
    struct Side;
    static const Side kInput, kOutput;

    KivResultCode choose(const Side& side, FourCC id);
    bool openType(const juce::String& typeName);
    void openOutputAloneIfNothingIsOpen();
    void rebuildLists();
    void storeCurrent(const Side& side);

    void audioDeviceIOCallbackWithContext(const float* const* in, int numIn, float* const* out, int numOut, int frames,
                                          const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override {}
    void handleAsyncUpdate() override;

    KivAudioCallback audioCallback = nullptr;
    KivNotifyCallback notifyCallback = nullptr;
    void* callbackData = nullptr;
    // Atomic, so that getSampleRate() may run while another thread stores a new rate. Reads 44100
    // until then.
    std::atomic<float> sampleRate = kDefaultSampleRate;
};
