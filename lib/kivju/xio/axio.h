// The bridge: an application's one handle to its engine instance and to its devices or its host.
#pragma once

#include <memory>

#include "axio_messages.h"
#include "kiv_prefs.h"
#include "kivx_layer.h"

// What the creator gives the bridge. A layer may be missing: with neither, the bridge is an engine alone.
struct AxioSetup {
    std::unique_ptr<kivax> audio;
    std::unique_ptr<kivcx> midi;
    juce::String prefPrefix = kPrefPrefixStandalone;

    // The standalone program's: the machine's own audio and MIDI devices.
    static AxioSetup withDevices();
};

enum AxioSyncMode { kSyncInternal, kSyncExternal, kSyncExternalBeat };

inline constexpr int kAxioMaxFrames = 16384;  // longer buffers are rendered in slices
inline constexpr int kAxioChannels = 4;       // with a gain and a meter, on each side
inline constexpr float kAxioSilenceDb = -100;

// Called on the audio thread with what the engine has rendered, before the output gain.
using AxioRenderHook = void (*)(const KIVAX_AUDIO_BLOCK& block, void* context, kivMediaEventList* events);

// Equal power: at pan 0 each side lies 3 dB below `levelDb`. Returns the left gain.
float axioPanLaw(float levelDb, float pan, float& rightGain);

class axioobj;
class AxioProbe;
class AxioTap;

// Message thread, unless said otherwise. Before `create` and after `destroy` the engine calls answer
// KIV_ERR_INST_NOT_INITIALIZED and the device calls KIV_ERR_OBJ_NOT_INITIALIZED.
class axio {
public:
    axio();
    ~axio();

    // Opens the layers, passing on `hostId`, and creates the engine instance. Only the engine's failure counts.
    KivResultCode create(int hostId, AxioSetup setup = {});
    KivResultCode destroy();
    // Both end every voice first.
    KivResultCode startDevices();
    KivResultCode stopDevices();

    // The engine: vorn.h's calls on this bridge's instance, from any thread that those allow.
    int getInstanceIndex() const;  // -1: none
    KivResultCode dspParamGet(int part, FourCC slot, VornPath path, int index, float& value,
                              char* text = nullptr) const;
    KivResultCode dspParamSet(int part, FourCC slot, VornPath path, int index, float value);
    KivResultCode dspPropGet(int part, FourCC slot, VornPath path, FourCC property, int32_t& word,
                             void* data = nullptr) const;
    KivResultCode dspPropSet(int part, FourCC slot, VornPath path, FourCC property, int32_t word,
                             const void* data = nullptr);
    KivResultCode sendEvent(const kivMediaEvent& event);
    // The sounds that the engine's loads have left out since the last call, each logged as it is taken. It does not
    // wait for a load under way. Any thread but the audio thread.
    std::vector<VornRefusedSound> takeRefusedSounds();
    KivResultCode allNotesOff() { return sendEvent(kivMakeNoteKillEvent()); }
    // Switches the note generator and its clock. Any thread, the audio thread too.
    KivResultCode dspTrakGeenEnable(bool enable);

    // Engine settings.
    KivResultCode dspxSetFromPrefs_NumVoices();
    KivResultCode dspxSetFromPrefs_BufSize();
    KivResultCode dspxSetFromPrefs_MasterSync(int mode);  // an AxioSyncMode
    void reapplyEnginePrefs();                            // buffer size and voices
    void onPrefsChanged(FourCC message, int argument);

    // Levels in dB and pans from -1 to 1. Any thread, the audio thread too.
    void setInputLevelPan(float levelDb, float pan);
    void setOutputLevelPan(float levelDb, float pan);
    float getInputLevelPan(float* pan = nullptr) const;
    float getOutputLevelPan(float* pan = nullptr) const;

    // The channel's peak since the last call.
    float getInputMeterDb(int channel);
    float getOutputMeterDb(int channel);
    // The share of the time that the audio callback has taken since the last call; 0 when the device stands still.
    float getCpuLoad();

    // There is room for four. A removal waits for a running call, so the context may be freed right after it.
    KivResultCode addRenderHook(AxioRenderHook hook, void* context);
    KivResultCode removeRenderHook(AxioRenderHook hook, void* context);

    // The layers, or null.
    kivax* getAudioLayer() const;
    kivcx* getMidiLayer() const;

    // Their device lists: see kivx_layer.h.
    // clang-format off
    KivResultCode audioGetNumSystems(int& count)               { return counted(getAudioLayer(), &kivax::getNumSystems, count); }
    KivResultCode audioGetSystem(int index, KIVX_SYSTEM& out)  { return forward(getAudioLayer(), &kivax::getSystem, index, out); }
    int           audioGetCurSystemIndex()                     { return getAudioLayer() ? getAudioLayer()->getCurSystemIndex() : -1; }
    KivResultCode audioSetCurSystemIndex(int index)            { return forward(getAudioLayer(), &kivax::setCurSystemIndex, index); }
    KivResultCode axio_AudioGetNumInputs(int& count)           { return counted(getAudioLayer(), &kivax::getNumInputs, count); }
    KivResultCode axio_AudioGetNumOutputs(int& count)          { return counted(getAudioLayer(), &kivax::getNumOutputs, count); }
    KivResultCode axio_AudioGetInput(int i, KIVAX_AUDIO_DEVICE& out)  { return forward(getAudioLayer(), &kivax::getInput, i, out); }
    KivResultCode axio_AudioGetOutput(int i, KIVAX_AUDIO_DEVICE& out) { return forward(getAudioLayer(), &kivax::getOutput, i, out); }
    KivResultCode audioOpenInputDevice(FourCC id)              { return forward(getAudioLayer(), &kivax::openInputDevice, id); }
    KivResultCode audioOpenOutputDevice(FourCC id)             { return forward(getAudioLayer(), &kivax::openOutputDevice, id); }

    KivResultCode midiGetNumSystems(int& count)                { return counted(getMidiLayer(), &kivcx::getNumSystems, count); }
    KivResultCode midiGetSystem(int index, KIVX_SYSTEM& out)   { return forward(getMidiLayer(), &kivcx::getSystem, index, out); }
    int           midiGetCurSystemIndex()                      { return getMidiLayer() ? getMidiLayer()->getCurSystemIndex() : -1; }
    KivResultCode midiSetCurSystemIndex(int index)             { return forward(getMidiLayer(), &kivcx::setCurSystemIndex, index); }
    KivResultCode axio_MidiGetNumInputs(int& count)            { return counted(getMidiLayer(), &kivcx::getNumInputs, count); }
    KivResultCode axio_midiGetNumOutputs(int& count)           { return counted(getMidiLayer(), &kivcx::getNumOutputs, count); }
    KivResultCode axio_MidiGetInput(int i, KIVCX_MIDI_DEVICE& out)    { return forward(getMidiLayer(), &kivcx::getInput, i, out); }
    KivResultCode axio_MidiGetOutput(int i, KIVCX_MIDI_DEVICE& out)   { return forward(getMidiLayer(), &kivcx::getOutput, i, out); }
    KivResultCode midiInputOpenDevice(FourCC id)               { return forward(getMidiLayer(), &kivcx::openInputDevice, id); }
    KivResultCode midiOutputOpenDevice(FourCC id)              { return forward(getMidiLayer(), &kivcx::openOutputDevice, id); }
    // clang-format on
    // True where the layer lists outputs and none of them is open: the engine then plays to nothing. A host's layer
    // lists none.
    bool audioOutputIsMissing();

    // Debug builds only: see diagnostics/axio_debug.cpp.
    KivResultCode audioReopenInputDevice(FourCC id);
    KivResultCode audioReopenOutputDevice(FourCC id);
    float audioGetSampleRate() const;
    int audioGetBufferSize() const;
    // The highest and lowest buffer peak since the last reset, linear: of the inputs (0 to 3), then of the outputs.
    // Levels and the held load are measured from the first debug call that needs the audio thread.
    float getLevelMax(int channel, bool reset);
    float getLevelMin(int channel, bool reset);
    float getCpuLoadHeld();  // the highest load of one callback for a second after it, else the average
    void setMuteOutputs(bool on);
    bool getMuteOutputs();
    void setMonoOutputs(bool on);
    bool getMonoOutputs();
    // Called before the engine renders. There is room for two.
    KivResultCode addPreRenderHook(AxioRenderHook hook, void* context);
    KivResultCode removePreRenderHook(AxioRenderHook hook, void* context);
    // Sees each converted event on the MIDI thread, and keeps it from the engine by answering an error.
    KivResultCode setMidiClientCallback(KivMidiCallback callback, void* userData);
    // A matrix route, or a destination of one, and its level. The limits of a destination open to its whole range.
    KivResultCode setRouteSource(int part, FourCC slot, VornPath path, float amount, const VornRouteEnd& source);
    KivResultCode setRouteDestination(int part, FourCC slot, VornPath path, float amount, const VornRouteEnd& dest);

private:
    // A created bridge takes one tap, and keeps it until it is destroyed.
    AxioTap* getTap() const;
    void setTap(std::unique_ptr<AxioTap> tap);
    AxioProbe* probe();  // debug builds' tap, made at first use; null before `create`

    static KivResultCode forward(auto* layer, auto operation, auto&&... arguments) {
        return layer ? (layer->*operation)(arguments...) : KIV_ERR_OBJ_NOT_INITIALIZED;
    }

    static KivResultCode counted(auto* layer, auto operation, int& count) {
        count = 0;
        return forward(layer, operation, count);
    }

    KivResultCode onInstance(auto engineCall, auto&&... arguments) const;
    KivResultCode setSetting(const char* logContext, FourCC slot, int index, int value);

    std::unique_ptr<axioobj> record;
};
