// The two layers through which the bridge reaches its devices or its host: kivax for audio, kivcx for MIDI.
// Their operations belong to the message thread.
#pragma once

#include <juce_core/juce_core.h>

#include "vorn.h"

inline constexpr const char* kNoDeviceName = "< none >";

// Every device list opens with "< none >". An entry's id is that entry's id plus its index.
inline constexpr FourCC kAudioInputNone = "aiJ0"_cc, kAudioOutputNone = "aoJ0"_cc, kMidiDeviceNone = "miJ0"_cc;

// What a layer tells the notify callback, on the message thread.
inline constexpr FourCC kNoticeNothing = "axN0"_cc, kNoticeSampleRate = "axN1"_cc;

// What holds until a device or a host says otherwise.
inline constexpr float kDefaultSampleRate = 44100;
inline constexpr int kDefaultBufferSize = 256;

// A type of device: a driver model.
struct KIVX_SYSTEM {
    FourCC id = kFourCCNone;
    juce::String name;
};

struct KIVAX_AUDIO_DEVICE {
    FourCC id = kFourCCNone;
    bool current = false;
    bool isInput = false;
    juce::String name;
};

struct KIVCX_MIDI_DEVICE {
    FourCC id = kFourCCNone;
    bool open = false;
    juce::String name;
};

// `transport` is what a host tells of its transport beyond the list's transport event; a device has none.
using KivAudioCallback = KivResultCode (*)(const KIVAX_AUDIO_BLOCK& block, void* userData, kivMediaEventList* events,
                                           const kivTransportDetail* transport);
using KivMidiCallback = KivResultCode (*)(kivMediaEvent event, void* userData);
using KivNotifyCallback = KivResultCode (*)(void* userData, FourCC notice, float value);

// What both layers offer. Those that have no devices to list leave the list operations as they are.
template <typename Device>
class KivxLayer {
public:
    virtual ~KivxLayer() = default;

    virtual KivResultCode start() = 0;
    virtual KivResultCode stop() = 0;
    // Once this has returned, no callback may be running or follow: the bridge then frees what they use.
    virtual KivResultCode close() = 0;

    virtual KivResultCode getNumSystems(int& count) { return noEntries(count); }
    virtual KivResultCode getSystem(int /*index*/, KIVX_SYSTEM&) { return KIV_ERR_NOT_IMPLEMENTED; }
    virtual int getCurSystemIndex() { return KIV_ERR_NOT_IMPLEMENTED; }
    virtual KivResultCode setCurSystemIndex(int /*index*/) { return KIV_ERR_NOT_IMPLEMENTED; }

    virtual KivResultCode getNumInputs(int& count) { return noEntries(count); }
    virtual KivResultCode getInput(int /*index*/, Device&) { return KIV_ERR_NOT_IMPLEMENTED; }
    // Closes the input that was open, and stores the choice in the preferences. "< none >" only closes.
    virtual KivResultCode openInputDevice(FourCC /*id*/) { return KIV_ERR_NOT_IMPLEMENTED; }
    virtual KivResultCode closeInputDevice() { return KIV_ERR_NOT_IMPLEMENTED; }

    virtual KivResultCode getNumOutputs(int& count) { return noEntries(count); }
    virtual KivResultCode getOutput(int /*index*/, Device&) { return KIV_ERR_NOT_IMPLEMENTED; }
    virtual KivResultCode openOutputDevice(FourCC /*id*/) { return KIV_ERR_NOT_IMPLEMENTED; }
    virtual KivResultCode closeOutputDevice() { return KIV_ERR_NOT_IMPLEMENTED; }

private:
    static KivResultCode noEntries(int& count) {
        count = 0;
        return KIV_ERR_NOT_IMPLEMENTED;
    }
};

class kivax : public KivxLayer<KIVAX_AUDIO_DEVICE> {
public:
    virtual KivResultCode open(int hostId, KivAudioCallback, KivNotifyCallback, void* userData, int numInputs,
                               int numOutputs) = 0;
    // 0 while it is still to come: a plug-in learns it when its host prepares it, and then gives notice of it.
    virtual float getSampleRate() = 0;
    virtual int getBufferSize() = 0;

    // Close the device and open it again with the stored set-up, whatever the id.
    virtual KivResultCode reopenOutputDevice(FourCC /*id*/) { return KIV_ERR_INST_NOT_INITIALIZED; }
    KivResultCode reopenInputDevice(FourCC id) { return reopenOutputDevice(id); }  // both sides are one device

    // What `open` was given, for a layer whose callbacks somebody else calls.
    virtual KivResultCode getCallbacks(KivAudioCallback&, KivNotifyCallback&, void*& /*userData*/) {
        return KIV_ERR_NOT_IMPLEMENTED;
    }
};

class kivcx : public KivxLayer<KIVCX_MIDI_DEVICE> {
public:
    virtual KivResultCode open(int hostId, KivMidiCallback, KivNotifyCallback, void* userData) = 0;
};
