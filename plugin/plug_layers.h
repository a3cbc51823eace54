// The bridge's two layers in a plug-in. The host owns the streams, so there are no devices: opening a layer finds the
// processor by its instance id, and that calls the bridge from then on.
#pragma once

#include "kivx_layer.h"

class jucePlugProcessor;

// Every list has one entry, which can be neither read nor opened.
template <typename Layer, typename Device>
class KivxPlugLayer : public Layer {
public:
    // The host starts and stops the sound, and has stopped it before the bridge closes.
    KivResultCode start() override { return KIV_OK; }
    KivResultCode stop() override { return KIV_OK; }
    KivResultCode close() override { return KIV_OK; }

    KivResultCode getNumSystems(int& count) override { return oneEntry(count); }
    KivResultCode getSystem(int, KIVX_SYSTEM&) override { return KIV_ERR_INVALID_PARAM; }
    int getCurSystemIndex() override { return 0; }
    KivResultCode setCurSystemIndex(int) override { return KIV_OK; }

    KivResultCode getNumInputs(int& count) override { return oneEntry(count); }
    KivResultCode getInput(int, Device&) override { return KIV_ERR_INVALID_PARAM; }
    KivResultCode openInputDevice(FourCC) override { return KIV_ERR_INST_NOT_INITIALIZED; }
    KivResultCode closeInputDevice() override { return KIV_ERR_INST_NOT_INITIALIZED; }

    KivResultCode getNumOutputs(int& count) override { return oneEntry(count); }
    KivResultCode getOutput(int, Device&) override { return KIV_ERR_INVALID_PARAM; }
    KivResultCode openOutputDevice(FourCC) override { return KIV_ERR_INST_NOT_INITIALIZED; }
    KivResultCode closeOutputDevice() override { return KIV_ERR_INST_NOT_INITIALIZED; }

private:
    static KivResultCode oneEntry(int& count) {
        count = 1;
        return KIV_OK;
    }
};

class kivax_juce_plug : public KivxPlugLayer<kivax, KIVAX_AUDIO_DEVICE> {
public:
    // Succeeds for an unknown id too: the layer then stays unattached.
    KivResultCode open(int hostId, KivAudioCallback, KivNotifyCallback, void* userData, int numInputs,
                       int numOutputs) override;
    float getSampleRate() override;
    int getBufferSize() override { return kDefaultBufferSize; }
    KivResultCode getCallbacks(KivAudioCallback&, KivNotifyCallback&, void*& userData) override;

private:
    KivAudioCallback audioCallback = nullptr;
    KivNotifyCallback notifyCallback = nullptr;
    void* callbackData = nullptr;
    jucePlugProcessor* processor = nullptr;
};

// A host's MIDI travels with the render call of its buffer, so nothing calls this layer's callback.
class kivcx_juce_plug : public KivxPlugLayer<kivcx, KIVCX_MIDI_DEVICE> {
public:
    KivResultCode open(int, KivMidiCallback, KivNotifyCallback, void*) override { return KIV_OK; }
    KivResultCode openInputDevice(FourCC) override { return KIV_ERR_INVALID_PARAM; }
};
