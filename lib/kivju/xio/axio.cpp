/*
 * Joins one engine instance to an audio and a MIDI layer. An axio owns at most one axioobj, which
 * holds the layers, the renderer and the instance number; engine calls go through onInstance, and
 * the layers call back into static functions that get the axioobj as user data. The callbacks
 * leave their failures in latches, and a message-thread timer logs them, tidies the engine and
 * sends the pings it asks for. The instance number is atomic because several threads read it, and
 * it is -1 while there is no engine. Teardown has a fixed order: layers, timer, engine.
 */
#include "axio.h"

#include <bit>

#include "axio_engine.h"
#include "axio_renderer.h"
#include "kiv_log.h"
#include "kivax_juce.h"
#include "kivcx_juce.h"
#include "params/generators.h"
#include "params/system.h"

namespace {

constexpr int kDeviceChannels = 2;
constexpr int kLastBufferSizeIndex = 5;
constexpr KivResultCode kUnknownNotice = -9999;
// The bridge looks for the engine's requests this often while its generator's notes wait for a ping, and otherwise
// only to tidy: each look wakes the process.
constexpr int kPingMilliseconds = 10, kTidyMilliseconds = 100;

// A failure on a thread that must not log. A run of the same failure makes one line.
class LatchedError {
public:
    explicit LatchedError(const char* logContext) : context(logContext) {}

    // Only a change of result can queue a line. In the run 0, -5, -5, 0, -5 the second -5 is
    // dropped, while the 0 rearms the latch, so that the last -5 counts as new.
    KivResultCode note(KivResultCode result) {
        if (latest.exchange(result) != result && result < 0) unlogged = result;
        return result;
    }

    // Taking the code and clearing it are one step, so a failure noted meanwhile waits for the
    // next call. Of several different failures between two calls, only the last is logged.
    void log() { kivLogIfErr(context, unlogged.exchange(KIV_OK)); }

private:
    const char* context;
    std::atomic<KivResultCode> latest, unlogged;
};

}  // namespace

// What a created bridge holds, and what its layers call back into.
class axioobj : private juce::Timer {
public:
    explicit axioobj(AxioSetup given) : setup(std::move(given)) {}

    KivResultCode open(int hostId) {
        if (setup.audio)
            kivLogIfErr("axio-create audioxCreate", setup.audio->open(hostId, axioCoreAudioCB, axioNotifyCB, this,
                                                                      kDeviceChannels, kDeviceChannels));
        if (setup.midi)
            kivLogIfErr("axio-create midixCreate", setup.midi->open(hostId, midixSystemPacketCB, axioNotifyCB, this));

        // What is loaded before the rate comes is made ready for it once, at that rate.
        const float rate = setup.audio ? setup.audio->getSampleRate() : kDefaultSampleRate;
        // The argument is true while no rate is known. A layer that reports 0 gives true, and the
        // rate comes later through axioNotifyCB; one at 48000 gives false, and the rate is set
        // just below.
        const int created = kivLogIfErr("axio-create CreateDSPInstance", CreateDSPInstance(rate <= 0));
        if (created < 0) return created;
        // The layers are already open and may call back before this, while the instance is still
        // -1. A rate notice is refused then, so the rate has to be set from here.
        instance = created;
        if (rate > 0) dspxSampleRateChanged(rate);
        // Waking the message thread would cost the audio thread a lock and may allocate, so it looks by itself.
        startTimer(kPingMilliseconds);
        return KIV_OK;
    }

    // The instance goes last, when nothing can reach it any more.
    ~axioobj() override {
        // The sources of callbacks go first and the timer next, as they all use the instance.
        // logErrors comes after them to catch what was noted since the last tick.
        if (setup.midi) setup.midi->close();
        if (setup.audio) {
            setup.audio->stop();
            setup.audio->close();
        }
        stopTimer();
        logErrors();
        if (instance >= 0) kivLogIfErr("axio-destroy audioxDestroy", DestroyDSPInstance(instance.exchange(-1)));
    }

    int intPreference(KivUserPref key, int fallback) const {
        return kivPrefsGetInt(key.withPrefix(setup.prefPrefix), fallback);
    }

    const AxioSetup setup;
    std::atomic<int> instance = -1;
    AxioRenderer renderer;
    std::unique_ptr<AxioTap> ownedTap;
    LatchedError enabledError{"axio::dspTrakGeenEnable - kPrmID_trak_common_enabled"};
    LatchedError clockStateError{"axio::dspTrakGeenEnable - kPrmID_trak_common_clkstate"};

private:
    static KivResultCode axioCoreAudioCB(const KIVAX_AUDIO_BLOCK& block, void* userData, kivMediaEventList* events,
                                         const kivTransportDetail* transport) {
        auto& self = *static_cast<axioobj*>(userData);
        // The result stays on this side: failures go into the latch for the timer to log, and the
        // layer is told KIV_OK.
        const auto result = self.renderer.render(self.instance, block, events, transport);
        if (result != KIV_ERR_AUDIO_NOPROCESS) self.renderError.note(result);  // that one is a kit being loaded
        return KIV_OK;
    }

    static KivResultCode midixSystemPacketCB(kivMediaEvent event, void* userData) {
        auto& self = *static_cast<axioobj*>(userData);
        // Converted before the tap sees it. A tap that answers an error ends the event here; with
        // no engine the event is dropped and counts as handled.
        kivMediaEventConvert(event);
        if (AxioTap* const tap = self.renderer.tap)
            if (const auto result = tap->midiReceived(event); result < 0) return result;
        return self.instance < 0 ? KIV_OK : self.midiError.note(VornSyn_Event(self.instance, event));
    }

    static KivResultCode axioNotifyCB(void* userData, FourCC notice, float value) {
        if (notice == kNoticeSampleRate) return static_cast<axioobj*>(userData)->dspxSampleRateChanged(value);
        return notice == kNoticeNothing ? KIV_OK : kUnknownNotice;
    }

    KivResultCode dspxSampleRateChanged(float deviceRate) {
        if (instance < 0) return KIV_ERR_LIB_NOT_INITIALIZED;
        renderer.input.setSampleRate(deviceRate);
        renderer.output.setSampleRate(deviceRate);
        // The property call takes an integer word, so the float travels as its bit pattern: 48000
        // goes as 0x473B8000, not as the integer 48000.
        const auto bits = std::bit_cast<int32_t>(deviceRate);
        return kivLogIfErr("axioobj::dspxSampleRateChanged",
                           VornSyn_PropSet(instance, 0, kVornSlot_System, 0, kVornPropID_SampleRate, bits));
    }

    void timerCallback() override {
        if (axioTakePingRequest(instance)) VornSyn_Event(instance, {.code = kEvent_ClockPing});
        VornSyn_Tidy(instance);  // a kit change's old copies go now, not at the next edit
        logErrors();
        float deferred = 0;
        VornSyn_ParamGet(instance, 0, kVornSlot_System, 0, sysblock::kTrakEvents, deferred);
        if (const int period = deferred > 0 ? kPingMilliseconds : kTidyMilliseconds; getTimerInterval() != period)
            startTimer(period);
    }

    void logErrors() {
        for (auto* error : {&renderError, &midiError, &enabledError, &clockStateError}) error->log();
    }

    LatchedError renderError{"axio: axioCoreAudioCB VornSyn_Shred ERROR"};
    LatchedError midiError{"axio: midixSystemPacketCB VornSyn_Event ERROR"};
};

AxioSetup AxioSetup::withDevices() { return {std::make_unique<kivax_juce>(), std::make_unique<kivcx_juce>()}; }

axio::axio() = default;
axio::~axio() = default;

KivResultCode axio::onInstance(auto engineCall, auto&&... arguments) const {
    // The index is read once, so the check and the call use the same number. The arguments go on
    // as lvalues, so that references such as value and word are filled in for the caller.
    const int instance = getInstanceIndex();
    return instance < 0 ? KIV_ERR_INST_NOT_INITIALIZED : engineCall(instance, arguments...);
}

KivResultCode axio::create(int hostId, AxioSetup setup) {
    if (record) return KIV_ERR_INST_ALREADY_INITIALIZED;
    record = std::make_unique<axioobj>(std::move(setup));
    // A failed open leaves the record in place with instance -1, so destroy has to come before
    // another create.
    auto result = record->open(hostId);
    if (result >= 0) {
        reapplyEnginePrefs();
        dspxSetFromPrefs_MasterSync(kSyncInternal);
        const VornPortMap firstTwoChannels;
        result = dspPropSet(0, kVornSlot_System, 0, kVornPropID_PortMap, 0, &firstTwoChannels);
    }
    return kivLogIfErr("axio-create dspxCreate", result);
}

KivResultCode axio::destroy() {
    if (!record) return KIV_ERR_INST_NOT_INITIALIZED;
    record.reset();
    return KIV_OK;
}

KivResultCode axio::startDevices() {
    if (!record) return KIV_ERR_INST_NOT_INITIALIZED;
    allNotesOff();
    forward(getAudioLayer(), &kivax::start);
    forward(getMidiLayer(), &kivcx::start);
    return KIV_OK;
}

KivResultCode axio::stopDevices() {
    if (!record) return KIV_ERR_INST_NOT_INITIALIZED;
    allNotesOff();
    forward(getAudioLayer(), &kivax::stop);
    forward(getMidiLayer(), &kivcx::stop);
    return KIV_OK;
}

kivax* axio::getAudioLayer() const { return record ? record->setup.audio.get() : nullptr; }
kivcx* axio::getMidiLayer() const { return record ? record->setup.midi.get() : nullptr; }
bool axio::audioOutputIsMissing() {
    int count = 0;
    // No layer, a failed count and an empty list all answer false. Otherwise the first entry
    // marked current decides, and entries that can't be read are skipped. If none is current, the
    // output is missing.
    if (axio_AudioGetNumOutputs(count) < KIV_OK || count == 0) return false;
    KIVAX_AUDIO_DEVICE device;
    for (int i = 0; i < count; ++i)
        if (axio_AudioGetOutput(i, device) >= KIV_OK && device.current) return device.id == kAudioOutputNone;
    return true;
}

int axio::getInstanceIndex() const { return record ? record->instance.load() : -1; }

AxioTap* axio::getTap() const { return record->ownedTap.get(); }

void axio::setTap(std::unique_ptr<AxioTap> tap) {
    // The owner is set first, so renderer.tap goes from null to a living tap. A second tap would
    // free the first while that pointer still names it, hence one for each bridge.
    record->ownedTap = std::move(tap);
    record->renderer.tap = getTap();
}

KivResultCode axio::dspParamGet(int part, FourCC slot, VornPath path, int index, float& value, char* text) const {
    return onInstance(VornSyn_ParamGet, part, slot, path, index, value, text);
}

KivResultCode axio::dspParamSet(int part, FourCC slot, VornPath path, int index, float value) {
    return onInstance(VornSyn_ParamSet, part, slot, path, index, value);
}

KivResultCode axio::dspPropGet(int part, FourCC slot, VornPath path, FourCC property, int32_t& word, void* data) const {
    return onInstance(VornSyn_PropGet, part, slot, path, property, word, data);
}

KivResultCode axio::dspPropSet(int part, FourCC slot, VornPath path, FourCC property, int32_t word, const void* data) {
    return onInstance(VornSyn_PropSet, part, slot, path, property, word, data);
}

KivResultCode axio::sendEvent(const kivMediaEvent& event) { return onInstance(VornSyn_Event, event); }

std::vector<VornRefusedSound> axio::takeRefusedSounds() {
    std::vector<VornRefusedSound> sounds;
    const int instance = getInstanceIndex();
    const int count = instance < 0 ? 0 : VornSyn_TakeRefusedSounds(instance, sounds);
    for (const VornRefusedSound& sound : sounds)
        kivLogErr("axio sound left out of a load : " + juce::String::fromUTF8(sound.path.c_str()), sound.code);
    // The count can exceed what the list holds: with 40 counted and 32 returned, 32 lines are
    // logged and then 8 more are reported. A negative count adds no line.
    if (count > int(sounds.size())) kivLogPrintf("axio %d more sounds left out", count - int(sounds.size()));
    return sounds;
}

KivResultCode axio::dspTrakGeenEnable(bool enable) {
    if (getInstanceIndex() < 0) return KIV_ERR_INST_NOT_INITIALIZED;
    // Noted instead of logged, because the audio thread may call this; the timer writes the line.
    // The caller gets the clock's result alone, so a failure of this first set shows only in the
    // log.
    record->enabledError.note(dspParamSet(0, kVornSlot_Generator, 0, kPrmID_trak_common_enabled, enable));
    return record->clockStateError.note(dspParamSet(0, kVornSlot_Generator, 0, kPrmID_trak_common_clkstate, enable));
}

KivResultCode axio::setSetting(const char* logContext, FourCC slot, int index, int value) {
    if (getInstanceIndex() < 0) return KIV_ERR_OBJ_NOT_INITIALIZED;
    return kivLogIfErr(logContext, dspParamSet(0, slot, 0, index, float(value)));
}

KivResultCode axio::dspxSetFromPrefs_NumVoices() {
    if (!record) return KIV_ERR_OBJ_NOT_INITIALIZED;
    const int voices = std::clamp(record->intPreference(kPrefNumVoices, kPrefDefaultNumVoices), 1, kVornMaxVoices);
    return setSetting("axio-dspxSetFromPrefs_NumVoices", kVornSlot_System, sysblock::kVoiceLimit, voices);
}

KivResultCode axio::dspxSetFromPrefs_BufSize() {
    if (!record) return KIV_ERR_OBJ_NOT_INITIALIZED;
    // The preference counts from the largest size, the engine from the smallest.
    const int index =
        std::clamp(record->intPreference(kPrefBufferSize, kPrefDefaultBufferSize), 0, kLastBufferSizeIndex);
    // Preference 0 becomes engine index 5, and 5 becomes 0. A stored 9 is first cut to 5 and so
    // gives 0, the smallest.
    return setSetting("axio-dspxSetFromPrefs_BufSize", kVornSlot_System, sysblock::kProcBufSet,
                      kLastBufferSizeIndex - index);
}

KivResultCode axio::dspxSetFromPrefs_MasterSync(int mode) {
    constexpr const char* kSourceStep = "axio-dspxSetFromPrefs_MasterSync - clk_source";
    constexpr const char* kSyncStep = "axio-dspxSetFromPrefs_MasterSync - clk_syncmode";
    // The modes are ordered, so comparisons are enough: internal gives false and false, external
    // true and false, external on the beat true and true.
    const bool external = mode >= kSyncExternal, onBeat = mode >= kSyncExternalBeat;
    setSetting(kSourceStep, kVornSlot_System, sysblock::kClockSource, external);
    setSetting(kSyncStep, kVornSlot_System, sysblock::kSyncMode, onBeat);
    // The generator always follows the master clock.
    setSetting(kSyncStep, kVornSlot_Generator, gencommon::kClockSource, true);
    return setSetting(kSyncStep, kVornSlot_Generator, gencommon::kClockSync, onBeat);
}

void axio::reapplyEnginePrefs() {
    dspxSetFromPrefs_BufSize();
    dspxSetFromPrefs_NumVoices();
}

void axio::onPrefsChanged(FourCC message, int argument) {
    if (message == kAxioMsgSyncMode) dspxSetFromPrefs_MasterSync(argument);
    // The argument counts for the sync mode alone. Buffer size and voices are read from the
    // preferences again, so the new value must be stored before the message is sent.
    if (message == kAxioMsgBufferSize) dspxSetFromPrefs_BufSize();
    if (message == kAxioMsgVoiceCount) dspxSetFromPrefs_NumVoices();
}

void axio::setInputLevelPan(float levelDb, float pan) {
    if (record) record->renderer.input.setLevelPan(levelDb, pan);
}

void axio::setOutputLevelPan(float levelDb, float pan) {
    if (record) record->renderer.output.setLevelPan(levelDb, pan);
}

float axio::getInputLevelPan(float* pan) const {
    if (pan) *pan = 0;
    return record ? record->renderer.input.getLevelPan(pan) : 0;
}

float axio::getOutputLevelPan(float* pan) const {
    if (pan) *pan = 0;
    return record ? record->renderer.output.getLevelPan(pan) : 0;
}

float axio::getInputMeterDb(int channel) {
    // Reading takes the peak, so two callers on one channel would split it between them. Without a
    // bridge the answer is -100, since 0 dB would show as a loud signal.
    return record ? record->renderer.input.takeMeterDb(channel) : kAxioSilenceDb;
}
float axio::getOutputMeterDb(int channel) {
    return record ? record->renderer.output.takeMeterDb(channel) : kAxioSilenceDb;
}
float axio::getCpuLoad() { return record ? record->renderer.load.takeAverage() : 0; }

KivResultCode axio::addRenderHook(AxioRenderHook hook, void* context) {
    // Hooks live in the renderer and go with the record, so they have to be added again after a
    // destroy and a new create.
    return record ? record->renderer.hooks.add(hook, context) : KIV_ERR_INST_NOT_INITIALIZED;
}

KivResultCode axio::removeRenderHook(AxioRenderHook hook, void* context) {
    return record ? record->renderer.hooks.remove(hook, context) : KIV_ERR_INST_NOT_INITIALIZED;
}
