#include "kivax_juce.h"

#if JUCE_LINUX
#include <dlfcn.h>
#endif

#include "kiv_log.h"

using Setup = juce::AudioDeviceManager::AudioDeviceSetup;

namespace {

constexpr FourCC kFirstSystemId = "AUJ0"_cc;
constexpr const char* kPreferredType = "Windows Audio (Exclusive Mode)";
constexpr double kLowestCredibleRate = 10;

// Takes the channels that are active and returns their number.
template <typename Sample>
int gather(Sample* (&channels)[KIVAX_AUDIO_BLOCK::kMaxChannels], Sample* const* device, int deviceCount) {
    int count = 0;
    for (int i = 0; i < deviceCount && count < KIVAX_AUDIO_BLOCK::kMaxChannels; ++i)
        if (device[i]) channels[count++] = device[i];
    return count;
}

// Each probe that finds no JACK server prints half a dozen lines to the terminal. They go to the log instead. JUCE
// loads the same library later and gets the same handle, so the setting holds for its probes; once it opens a client
// it puts its own function in place.
void sendJackMessagesToTheLog() {
#if JUCE_LINUX
    using Printer = void (*)(const char*);
    using Setter = void (*)(Printer);
    static void* const library = dlopen("libjack.so.0", RTLD_LAZY);  // kept: JUCE never closes it either
    if (!library) return;
    const Printer toLog = [](const char* message) { kivLogWriteLine(juce::String("JACK: ") + message); };
    for (const char* setter : {"jack_set_error_function", "jack_set_info_function"})
        if (const auto set = reinterpret_cast<Setter>(dlsym(library, setter))) set(toLog);
#endif
}

}  // namespace

// How inputs and outputs differ.
struct kivax_juce::Side {
    bool isInput;
    FourCC noneId;
    KivUserPref preference;
    juce::String Setup::*deviceName;
    KivArray<KIVAX_AUDIO_DEVICE> kivax_juce::*list;
};

const kivax_juce::Side kivax_juce::kInput{true, kAudioInputNone, kPrefAudioInputDevice, &Setup::inputDeviceName,
                                          &kivax_juce::inputs};
const kivax_juce::Side kivax_juce::kOutput{false, kAudioOutputNone, kPrefAudioOutputDevice, &Setup::outputDeviceName,
                                           &kivax_juce::outputs};

kivax_juce::~kivax_juce() { manager->removeAudioCallback(this); }

KivResultCode kivax_juce::open(int, KivAudioCallback audio, KivNotifyCallback notify, void* userData, int numInputs,
                               int numOutputs) {
    audioCallback = audio;
    notifyCallback = notify;
    callbackData = userData;

    sendJackMessagesToTheLog();
    manager->initialiseWithDefaultDevices(numInputs, numOutputs);
    // Windows refuses exclusive use where the user has forbidden it or another program has the card.
    const auto defaultType = manager->getCurrentAudioDeviceType();
    if (!openType(kPreferredType)) openType(defaultType);
    rebuildLists();
    for (const auto* side : {&kInput, &kOutput})
        if (const auto id = storedChoice(this->*side->list, side->preference)) choose(*side, *id);

    // Known now, so that the first buffers are already played at the right rate.
    auto* device = manager->getCurrentAudioDevice();
    if (device && device->getCurrentSampleRate() > kLowestCredibleRate)
        sampleRate = float(device->getCurrentSampleRate());
    return KIV_OK;
}

// Stays with the current type where there is none of that name. Tells whether a device is open.
bool kivax_juce::openType(const juce::String& typeName) {
    manager->setCurrentAudioDeviceType(typeName, true);
    if (auto* type = manager->getCurrentDeviceTypeObject()) type->scanForDevices();
    openOutputAloneIfNothingIsOpen();
    return manager->getCurrentAudioDevice() != nullptr;
}

// JUCE opens input and output as one device, so an input that is busy or forbidden would cost the sound too.
void kivax_juce::openOutputAloneIfNothingIsOpen() {
    const auto* type = manager->getCurrentDeviceTypeObject();
    if (!type || manager->getCurrentAudioDevice()) return;
    Setup setup;
    setup.outputDeviceName = type->getDeviceNames(false)[type->getDefaultDeviceIndex(false)];
    manager->setAudioDeviceSetup(setup, false);
}

KivResultCode kivax_juce::close() {
    stop();
    manager->closeAudioDevice();
    cancelPendingUpdate();
    return KIV_OK;
}

KivResultCode kivax_juce::start() {
    manager->addAudioCallback(this);
    return KIV_OK;
}

KivResultCode kivax_juce::stop() {
    manager->removeAudioCallback(this);
    return KIV_OK;
}

KivResultCode kivax_juce::getNumSystems(int& count) {
    count = manager->getAvailableDeviceTypes().size();
    return KIV_OK;
}

KivResultCode kivax_juce::getSystem(int index, KIVX_SYSTEM& system) {
    const auto* type = manager->getAvailableDeviceTypes()[index];
    if (!type) return KIV_ERR_INVALID_PARAM;
    system = {kFirstSystemId + FourCC(index), "JUCE : " + type->getTypeName()};
    return KIV_OK;
}

int kivax_juce::getCurSystemIndex() {
    return std::max(manager->getAvailableDeviceTypes().indexOf(manager->getCurrentDeviceTypeObject()), 0);
}

KivResultCode kivax_juce::setCurSystemIndex(int index) {
    if (index < 0 || index == getCurSystemIndex()) return KIV_OK;
    const auto* type = manager->getAvailableDeviceTypes()[index];
    if (!type) return KIV_ERR_OBJ_IS_NOT_FOUND;
    openType(type->getTypeName());
    rebuildLists();
    storeCurrent(kInput);
    storeCurrent(kOutput);
    return KIV_OK;
}

KivResultCode kivax_juce::choose(const Side& side, FourCC id) {
    const auto previous = manager->getAudioDeviceSetup();
    auto setup = previous;
    // An id outside the list gives the default entry, whose empty name closes the side like "< none >".
    setup.*side.deviceName = id == side.noneId ? juce::String() : (this->*side.list).getAt(int(id - side.noneId)).name;

    const bool opened = manager->setAudioDeviceSetup(setup, true).isEmpty();
    if (!opened) manager->setAudioDeviceSetup(previous, true);  // the failure has closed the other side too
    rebuildLists();
    if (opened) storeCurrent(side);
    return opened ? KIV_OK : KIV_ERR_AUDIO_FAILCREATE;
}

KivResultCode kivax_juce::reopenOutputDevice(FourCC) {
    const auto setup = manager->getAudioDeviceSetup();
    manager->closeAudioDevice();
    manager->setAudioDeviceSetup(setup, false);
    rebuildLists();
    return manager->getCurrentAudioDevice() ? KIV_OK : KIV_ERR_AUDIO_FAILCREATE;
}

void kivax_juce::rebuildLists() {
    const auto* type = manager->getCurrentDeviceTypeObject();
    const auto setup = manager->getCurrentAudioDevice() ? manager->getAudioDeviceSetup() : Setup();
    for (const auto* side : {&kInput, &kOutput}) {
        auto names = type ? type->getDeviceNames(side->isInput) : juce::StringArray();
        const int current = names.indexOf(setup.*side->deviceName) + 1;
        names.insert(0, kNoDeviceName);

        auto& list = this->*side->list;
        list.clear();
        for (int i = 0; i < names.size(); ++i)
            list.add({side->noneId + FourCC(i), i == current, side->isInput, names[i]});
        list.setCurItem(current);
    }
}

void kivax_juce::storeCurrent(const Side& side) {
    const auto current = (this->*side.list).getCurrent();
    if (current.id != side.noneId) storeChoice(side.preference, current.name);
}

void kivax_juce::audioDeviceIOCallbackWithContext(const float* const* in, int numIn, float* const* out, int numOut,
                                                  int frames, const juce::AudioIODeviceCallbackContext&) {
    KIVAX_AUDIO_BLOCK block{.frames = frames};
    block.numInputs = gather(block.inputs, in, numIn);
    block.numOutputs = gather(block.outputs, out, numOut);
    if (audioCallback)
        audioCallback(block, callbackData, nullptr, nullptr);
    else
        for (int i = 0; i < block.numOutputs; ++i) std::fill_n(block.outputs[i], frames, 0.f);
}

// A device chosen or restarted from the message thread starts there: the engine then has the new rate before the
// device's first buffer, which it would otherwise render at the old one. A driver's own thread must not wait for the
// engine, and leaves the news to the message thread's next turn.
void kivax_juce::audioDeviceAboutToStart(juce::AudioIODevice* device) {
    const auto rate = float(device->getCurrentSampleRate());
    if (!(rate > kLowestCredibleRate) || sampleRate.exchange(rate) == rate) return;
    triggerAsyncUpdate();
    if (juce::MessageManager::existsAndIsCurrentThread()) handleUpdateNowIfNeeded();
}

void kivax_juce::handleAsyncUpdate() {
    if (notifyCallback) notifyCallback(callbackData, kNoticeSampleRate, sampleRate);
}
