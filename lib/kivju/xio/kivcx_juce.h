// The standalone program's MIDI layer: one input at a time. Outputs are listed but cannot be opened.
#pragma once

#include "kivx_juce_layer.h"

class kivcx_juce : public KivxJuceLayer<kivcx, KIVCX_MIDI_DEVICE>, public juce::MidiInputCallback {
public:
    using KivxJuceLayer::KivxJuceLayer;
    ~kivcx_juce() override { disconnect(); }

    // Lists the devices, once, and reopens the stored input.
    KivResultCode open(int hostId, KivMidiCallback, KivNotifyCallback, void* userData) override;
    KivResultCode close() override;
    // MIDI keeps flowing while the audio is stopped.
    KivResultCode start() override { return KIV_OK; }
    KivResultCode stop() override { return KIV_OK; }

    KivResultCode getNumSystems(int& count) override;
    KivResultCode getSystem(int index, KIVX_SYSTEM& system) override;
    int getCurSystemIndex() override { return 0; }
    KivResultCode setCurSystemIndex(int) override { return KIV_OK; }

    KivResultCode openInputDevice(FourCC id) override;
    KivResultCode closeInputDevice() override { return KIV_ERR_INST_NOT_INITIALIZED; }
    KivResultCode openOutputDevice(FourCC) override { return KIV_ERR_INST_NOT_INITIALIZED; }
    KivResultCode closeOutputDevice() override { return KIV_ERR_INST_NOT_INITIALIZED; }

    // The MIDI thread.
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override;

protected:
    // The two steps that need real devices.
    virtual juce::Array<juce::MidiDeviceInfo> availableInputs() { return juce::MidiInput::getAvailableDevices(); }
    virtual bool enableInput(const juce::String& identifier);

private:
    void disconnect();
    void markOpen(FourCC id);

    KivMidiCallback midiCallback = nullptr;
    void* callbackData = nullptr;
    std::optional<juce::String> connected;  // the open input's identifier
};
