// JUCE's VST3 wrapper, with a component and a controller of our own derived from JUCE's. The edition's identity is
// compiled into it, so each plug-in has its own copy.
//
// The component renders a buffer longer than the host announced in slices of the announced length: JUCE's wrapper
// copies each buffer into scratch room of that length. It refuses a negative frame count.
//
// The controller tells the host of a value on the host's own thread while the host's call is under way. JUCE's does so
// only on its message thread, which on Linux is a thread of its own until a window opens: from any other thread it
// keeps the value until the next buffer hands it to the host. By then a program change may have moved the value again,
// and a host that takes the old one sends it back.
// A value that the controller tells the host of on the host's own thread (a program's, as the host selects it) may come
// back to the component only with the host's next buffer, and a state restored in between has replaced it: Ardour,
// opening a session, selects the saved program, sets the saved values and restores the state, and hands the component
// what it was told of the program only then. In the first buffer after a restore such a value is dropped, from every
// queue of the buffer that carries it, and the host is told of the restored one in its place. A host that heard of a
// value twice (as an edit, and again as it read the values anew once told that they had changed) may pass it on twice.
//
// A VST3 host sends the MIDI controllers, pitch bend and channel pressure as changes of parameters that the plug-in
// names for it, 130 on each of 16 channels. JUCE's controller would make an object for each of those 2,080
// parameters as it starts, some 1.8 MB and a tenth of an instance's start; ours answers for them from their number,
// and the component hands their changes to the processor as the MIDI that JUCE's would have made of them.
//
// JUCE's factory is renamed and kept inside the plug-in: only ours, below, is exported.
#define JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS 0
#include <pluginterfaces/base/fplatform.h>
#undef SMTG_EXPORT_SYMBOL
#define SMTG_EXPORT_SYMBOL
#define GetPluginFactory juceGetPluginFactory
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp>
#undef GetPluginFactory
#undef SMTG_EXPORT_SYMBOL

// What follows derives from JuceVST3Component and JuceVST3EditController, which JUCE keeps to itself, and leans on
// their members and on the order of their work as JUCE 7.0.5 has them. Another JUCE may change any of that unannounced.
static_assert(JUCE_MAJOR_VERSION == 7 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER == 5,
              "the VST3 component and controller here are built on JUCE 7.0.5's own: check each member and call that "
              "they use against the new JUCE's VST3 wrapper (JuceVST3Component::process, setupProcessing, setState, "
              "connect, notify; JuceVST3EditController's parameters and component handler), then allow its version");
#if JUCE_WINDOWS
#define SMTG_EXPORT_SYMBOL __declspec(dllexport)
#else
#define SMTG_EXPORT_SYMBOL __attribute__((visibility("default")))
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#include "plug_processor.h"
#include "vst3_events.h"

namespace juce {
namespace {

// Set while the host is in one of its calls on its own thread that may change the sound: there it may be told of
// values at once.
thread_local bool hostCallUnderWay = false;
// Set while the component restores a state: the host reads the controller's values afterwards, as JUCE's does.
thread_local bool restoringState = false;

// The processor's parameters whose reports are followed back; the kit's controls and levels, the bypass and the program
// are far fewer.
constexpr size_t kMaxToldValues = 64;

class QuorvelinVST3Controller final : public JuceVST3EditController {
public:
    using JuceVST3EditController::JuceVST3EditController;

    // --- The MIDI controllers' parameters, listed after the processor's own as JUCE's controller lists them. Each
    // keeps a value as a plain parameter of the SDK's would, and shows it with four decimals.

    struct MidiController {
        int channel = 0, number = 0;  // a channel from 0, a number of Vst::ControllerNumbers
    };

    // Safe on the audio thread.
    std::optional<MidiController> midiControllerOf(Vst::ParamID id) const {
        if (!controllersListed.load(std::memory_order_acquire) || id < controllerIDs ||
            id - controllerIDs >= Vst::ParamID(kControllerParameters))
            return std::nullopt;
        const int index = int(id - controllerIDs);
        return MidiController{index / Vst::kCountCtrlNumber, index % Vst::kCountCtrlNumber};
    }

    int32 PLUGIN_API getParameterCount() override {
        return parameters.getParameterCount() + (controllersListed ? kControllerParameters : 0);
    }

    tresult PLUGIN_API getParameterInfo(int32 index, Vst::ParameterInfo& info) override {
        const int32 controller = index - parameters.getParameterCount();
        if (controller < 0 || !controllersListed || controller >= kControllerParameters)
            return JuceVST3EditController::getParameterInfo(index, info);
        info = {};
        info.id = controllerIDs + Vst::ParamID(controller);
        info.unitId = Vst::kRootUnitId;
        titleOf(controller, info.title);
        return kResultTrue;
    }

    Vst::ParamValue PLUGIN_API getParamNormalized(Vst::ParamID id) override {
        if (midiControllerOf(id)) return controllerValues[id - controllerIDs];
        return JuceVST3EditController::getParamNormalized(id);
    }

    tresult PLUGIN_API getParamStringByValue(Vst::ParamID id, Vst::ParamValue value, Vst::String128 text) override {
        if (!midiControllerOf(id)) return JuceVST3EditController::getParamStringByValue(id, value, text);
        if (!UString(text, str16BufferSize(Vst::String128)).printFloat(value, kControllerDecimals)) text[0] = 0;
        return kResultTrue;
    }

    tresult PLUGIN_API getParamValueByString(Vst::ParamID id, Vst::TChar* text, Vst::ParamValue& value) override {
        if (!midiControllerOf(id)) return JuceVST3EditController::getParamValueByString(id, text, value);
        return UString(text, tstrlen(text)).scanFloat(value) ? kResultTrue : kResultFalse;
    }

    // A controller's plain value is its normalised one.
    Vst::ParamValue PLUGIN_API normalizedParamToPlain(Vst::ParamID id, Vst::ParamValue value) override {
        return midiControllerOf(id) ? value : JuceVST3EditController::normalizedParamToPlain(id, value);
    }

    Vst::ParamValue PLUGIN_API plainParamToNormalized(Vst::ParamID id, Vst::ParamValue value) override {
        return midiControllerOf(id) ? value : JuceVST3EditController::plainParamToNormalized(id, value);
    }

    tresult PLUGIN_API getMidiControllerAssignment(int32, int16 channel, Vst::CtrlNumber number,
                                                   Vst::ParamID& id) override {
        if (!controllersListed || channel < 0 || channel >= kMidiChannels || number < 0 ||
            number >= Vst::kCountCtrlNumber)
            return kResultFalse;
        id = controllerIDs + Vst::ParamID(channel * Vst::kCountCtrlNumber + number);
        return kResultTrue;
    }

    // --- The rest.

    // Hosts call this on their own thread, for a program change too.
    tresult PLUGIN_API setParamNormalized(Vst::ParamID id, Vst::ParamValue value) override {
        if (midiControllerOf(id)) {
            // A NaN is kept, as the SDK's parameter keeps it.
            controllerValues[id - controllerIDs] = value > 1 ? 1 : value < 0 ? 0 : value;
            return kResultTrue;
        }
        const ScopedValueSetter<bool> during(hostCallUnderWay, true);
        std::optional<std::scoped_lock<std::recursive_mutex>> changingProgram;
        if (isProgramParameter(id)) changingProgram.emplace(programLock);
        auto* instance = getPluginInstance();
        const int program = instance ? instance->getCurrentProgram() : 0;
        const auto result = JuceVST3EditController::setParamNormalized(id, value);
        if (instance && instance->getCurrentProgram() != program) refreshNames();
        return result;
    }

    // After the component's state: the host reads the values and names here.
    tresult PLUGIN_API setComponentState(IBStream* state) override {
        const auto result = JuceVST3EditController::setComponentState(state);
        refreshNames();
        return result;
    }

    void audioProcessorParameterChanged(AudioProcessor* processor, int index, float value) override {
        // Nor is the host told of its own change, which JUCE's wrapper is passing on.
        if (restoringState || inParameterChangedCallback) return;
        auto* parameter = parameters.getParameterByIndex(index);
        const bool onMessageThread = MessageManager::getInstance()->isThisTheMessageThread();
        // Either way the host hears of it at once, as an edit that it passes on to the component.
        if (parameter && (hostCallUnderWay || onMessageThread)) noteTold(index, parameter->getInfo().id, value);
        if (!hostCallUnderWay || onMessageThread || !parameter)
            return JuceVST3EditController::audioProcessorParameterChanged(processor, index, value);
        const auto id = parameter->getInfo().id;
        EditController::setParamNormalized(id, value);
        performEdit(id, value);
    }

    // --- What the host was told of and may still pass on.

    // On the host's thread, after the component restored a state: what has not come back belongs to the sound before.
    void stateRestored() {
        for (auto& entry : told) {
            auto stage = Told::kTold;
            entry.stage.compare_exchange_strong(stage, Told::kStale);
        }
        echoesDue.store(true, std::memory_order_release);
    }

    // On the audio thread, once a buffer: whether this is the first after a restore.
    bool takeRestore() { return echoesDue.exchange(false, std::memory_order_acq_rel); }

    // Whether any value told may still come back: most buffers need not look.
    bool awaitsAny() const { return awaited.load(std::memory_order_acquire) > 0; }

    // On the audio thread, for the last value of each of the host's queues: whether it is an echo to drop. A value
    // comes back once, but within a restore's first buffer an echo is dropped from each queue that carries it; after
    // that buffer nothing is an echo any more.
    bool passedOn(Vst::ParamID id, Vst::ParamValue value, bool afterRestore) {
        for (auto& entry : told) {
            if (entry.id.load(std::memory_order_relaxed) != id) continue;
            const bool same = std::abs(float(value) - entry.value.load(std::memory_order_relaxed)) <= kSameValue;
            auto stage = entry.stage.load(std::memory_order_acquire);
            if (stage == Told::kEchoed) return same;
            const bool echo = stage == Told::kStale && afterRestore && same;
            if (stage == Told::kNone || !entry.stage.compare_exchange_strong(stage, echo ? Told::kEchoed : Told::kNone))
                return false;
            if (!echo) awaited.fetch_sub(1, std::memory_order_acq_rel);
            return echo;
        }
        return false;
    }

    void afterRestoresBuffer() {
        for (auto& entry : told)
            for (auto ended : {Told::kStale, Told::kEchoed})
                if (entry.stage.compare_exchange_strong(ended, Told::kNone))
                    awaited.fetch_sub(1, std::memory_order_acq_rel);
    }

    // The value that stays, as the processor has it. Safe on the audio thread.
    std::optional<float> valueOf(Vst::ParamID id) {
        auto* instance = getPluginInstance();
        for (int32 i = 0; instance && i < int32(told.size()) && i < instance->getParameters().size(); ++i)
            if (told[size_t(i)].id.load(std::memory_order_relaxed) == id)
                return instance->getParameters()[i]->getValue();
        return std::nullopt;
    }

    // The host lets go on its own thread, while the plug-in's message thread may be telling it of a change (a restart
    // that JUCE's controller posted, an edit, a program). Each waits for the other, so that nothing reaches the host's
    // handler once it has gone, nor the controller once the host has released it.
    tresult PLUGIN_API setComponentHandler(Vst::IComponentHandler* handler) override {
        const MessageManagerLock messageThread;
        return JuceVST3EditController::setComponentHandler(handler);
    }

    tresult PLUGIN_API terminate() override {
        const MessageManagerLock messageThread;
        return JuceVST3EditController::terminate();
    }

    uint32 PLUGIN_API release() override {
        std::optional<MessageManagerLock> messageThread;
        if (refCount == 1 && MessageManager::getInstanceWithoutCreating()) messageThread.emplace();
        return JuceVST3EditController::release();
    }

    // The program is brought up to date without an edit. A host that hears of it as an edit from the message thread
    // may deliver it back later, after a newer program change, and so select the older program again.
    void audioProcessorChanged(AudioProcessor* processor, const ChangeDetails& details) override {
        // JUCE's controller reports its list of parameters once it has made it, as a processor is installed.
        if (details.parameterInfoChanged && !controllersListed && getPluginInstance()) listControllers();
        if (details.programChanged) followProgram();
        const bool defaultsMoved = details.parameterInfoChanged && processor && takeDefaults(*processor);
        JuceVST3EditController::audioProcessorChanged(processor, details.withProgramChanged(false));
        if (defaultsMoved && MessageManager::getInstance()->isThisTheMessageThread()) tellOfNewInfo();
    }

private:
    static constexpr int32 kMidiChannels = 16, kControllerParameters = kMidiChannels * Vst::kCountCtrlNumber;
    static constexpr int32 kControllerDecimals = 4;

    // JUCE's names, "MIDI CC 0|1" for the mod wheel on the first channel. Hosts ask for all of them as they start.
    static void titleOf(int32 controller, Vst::String128 title) {
        Vst::TChar* end = std::copy_n(u"MIDI CC ", 8, title);
        const auto append = [&](int number) {
            if (number >= 100) *end++ = Vst::TChar(u'0' + number / 100);
            if (number >= 10) *end++ = Vst::TChar(u'0' + number / 10 % 10);
            *end++ = Vst::TChar(u'0' + number % 10);
        };
        append(controller / Vst::kCountCtrlNumber);
        *end++ = u'|';
        append(controller % Vst::kCountCtrlNumber);
        *end = 0;
    }

    // Their ids follow the processor's, or start at JUCE's own base where the processor names its parameters by ids.
    void listControllers() {
        VSTComSmartPtr<JuceAudioProcessor> processor;
        processor.loadFrom(static_cast<Vst::IEditController*>(this));
        controllerIDs = processor && processor->isUsingManagedParameters()
                            ? Vst::ParamID(JuceAudioProcessor::paramMidiControllerOffset)
                            : Vst::ParamID(parameters.getParameterCount());
        controllerValues.assign(size_t(kControllerParameters), 0.0);
        controllersListed.store(true, std::memory_order_release);
    }

    std::atomic<bool> controllersListed = false;  // from the processor's installation on
    Vst::ParamID controllerIDs = 0;
    std::vector<Vst::ParamValue> controllerValues;

    // A kit names its controls and sets their ranges, in which a parameter's default lies: the names and defaults are
    // there before the host's call returns. JUCE's controller refreshes and tells of the names only.
    void refreshNames() {
        auto* instance = getPluginInstance();
        if (!instance) return;
        const bool defaultsMoved = takeDefaults(*instance);
        JuceVST3EditController::audioProcessorChanged(instance, ChangeDetails().withParameterInfoChanged(true));
        if (defaultsMoved) tellOfNewInfo();
    }

    bool takeDefaults(AudioProcessor& instance) {
        bool moved = false;
        const auto& own = instance.getParameters();
        for (int32 i = 0; i < parameters.getParameterCount() && i < own.size(); ++i) {
            auto& info = parameters.getParameterByIndex(i)->getInfo();
            if (const double value = own[i]->getDefaultValue(); info.defaultNormalizedValue != value) {
                info.defaultNormalizedValue = value;
                moved = true;
            }
        }
        return moved;
    }

    std::recursive_mutex programLock;  // held by a host's program change, taken by a report of one made here

    // Within a few steps of a float: a host may carry the value in double precision or as its plain value.
    static constexpr float kSameValue = 1e-6f;

    struct Told {
        // kEchoed: dropped in the buffer under way, the first after a restore
        enum Stage : uint8 { kNone, kTold, kStale, kEchoed };
        std::atomic<Vst::ParamID> id = Vst::kNoParamId;
        std::atomic<float> value = 0;
        std::atomic<Stage> stage = kNone;
    };
    std::array<Told, kMaxToldValues> told;
    std::atomic<bool> echoesDue = false;  // from a restore to the next buffer
    std::atomic<int> awaited = 0;         // entries told, stale or echoed

    void noteTold(int index, Vst::ParamID id, float value) {
        if (!isPositiveAndBelow(index, int(told.size()))) return;
        auto& entry = told[size_t(index)];
        entry.id.store(id, std::memory_order_relaxed);
        entry.value.store(value, std::memory_order_relaxed);
        if (entry.stage.exchange(Told::kTold, std::memory_order_acq_rel) == Told::kNone)
            awaited.fetch_add(1, std::memory_order_acq_rel);
    }

    void tellOfNewInfo() {
        if (auto* handler = getComponentHandler()) handler->restartComponent(Vst::kParamTitlesChanged);
    }

    bool isProgramParameter(Vst::ParamID id) {
        const auto* parameter = parameters.getParameter(id);
        return parameter && (parameter->getInfo().flags & Vst::ParameterInfo::kIsProgramChange) != 0;
    }

    // Only the value that the host reads moves: the program parameter's own setter selects the program it is given,
    // and the program read here may have been left behind by then. The host's program change and this take turns, so
    // that the value cannot fall behind a change that is under way either.
    void followProgram() {
        const std::scoped_lock followingProgram(programLock);
        auto* instance = getPluginInstance();
        for (int32 i = 0; instance && i < parameters.getParameterCount(); ++i) {
            auto* parameter = parameters.getParameterByIndex(i);
            if ((parameter->getInfo().flags & Vst::ParameterInfo::kIsProgramChange) == 0) continue;
            const auto id = parameter->getInfo().id;
            // Compared as programs: a host that selected this one gave its normalised value in single precision.
            const int program = instance->getCurrentProgram();
            if (std::lround(EditController::normalizedParamToPlain(id, parameter->getNormalized())) == program) return;
            parameter->Vst::Parameter::setNormalized(EditController::plainParamToNormalized(id, program));
            if (auto* handler = getComponentHandler();
                handler && MessageManager::getInstance()->isThisTheMessageThread())
                handler->restartComponent(Vst::kParamValuesChanged);
            return;
        }
    }
};

// A host's parameter changes without the values that the controller finds to be echoes of its reports.
class ChangesWithoutEchoes final : public Vst::IParameterChanges {
public:
    ChangesWithoutEchoes(QuorvelinVST3Controller& controller, Vst::IParameterChanges& all)
        : controller(controller), all(all) {
        const bool afterRestore = controller.takeRestore();
        for (int32 i = 0; controller.awaitsAny() && i < all.getParameterCount(); ++i) {
            auto* queue = all.getParameterData(i);
            int32 offset = 0;
            Vst::ParamValue value = 0;
            // JUCE's component takes the last point of each queue.
            if (!queue || queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultTrue) continue;
            if (count < int32(dropped.size()) && controller.passedOn(queue->getParameterId(), value, afterRestore))
                dropped[size_t(count++)] = {i, queue->getParameterId()};
        }
        if (afterRestore) controller.afterRestoresBuffer();
    }

    bool dropsAny() const { return count > 0; }

    // The host hears of the values that stay, as of a change that the processor made: once for each parameter.
    void tellHost(Vst::IParameterChanges* changes) const {
        for (int32 d = 0; changes && d < count; ++d) {
            const auto id = dropped[size_t(d)].id;
            if (std::any_of(dropped.begin(), dropped.begin() + d, [id](const Dropped& e) { return e.id == id; }))
                continue;
            const auto value = controller.valueOf(id);
            int32 queueIndex = 0, pointIndex = 0;
            if (auto* queue = value ? changes->addParameterData(id, queueIndex) : nullptr)
                queue->addPoint(0, *value, pointIndex);
        }
    }

    int32 PLUGIN_API getParameterCount() override { return all.getParameterCount() - count; }

    // The dropped queues are in the host's order, so the kept ones are counted past them.
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override {
        if (index < 0) return nullptr;
        for (int32 d = 0; d < count && dropped[size_t(d)].queue <= index; ++d) ++index;
        return all.getParameterData(index);
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID&, int32&) override { return nullptr; }
    tresult PLUGIN_API queryInterface(const TUID, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }  // it lives on the stack, for one call
    uint32 PLUGIN_API release() override { return 1; }

private:
    struct Dropped {
        int32 queue = 0;
        Vst::ParamID id = Vst::kNoParamId;
    };

    QuorvelinVST3Controller& controller;
    Vst::IParameterChanges& all;
    std::array<Dropped, kMaxToldValues> dropped;
    int32 count = 0;
};

class QuorvelinVST3Component final : public JuceVST3Component {
public:
    using JuceVST3Component::JuceVST3Component;

    // The controller is found as JUCE's component finds it: through the host's connection, or by its message.
    tresult PLUGIN_API connect(Vst::IConnectionPoint* other) override {
        if (other && !controller) controller.loadFrom(other);
        return JuceVST3Component::connect(other);
    }

    tresult PLUGIN_API disconnect(Vst::IConnectionPoint* other) override {
        controller = {};
        return JuceVST3Component::disconnect(other);
    }

    tresult PLUGIN_API notify(Vst::IMessage* message) override {
        if (int64 address = 0; message && !controller &&
                               message->getAttributes()->getInt("JuceVST3EditController", address) == kResultTrue)
            controller = VSTComSmartPtr<JuceVST3EditController>{
                reinterpret_cast<JuceVST3EditController*>(pointer_sized_int(address))};
        return JuceVST3Component::notify(message);
    }

    tresult PLUGIN_API setupProcessing(Vst::ProcessSetup& setup) override {
        const auto result = JuceVST3Component::setupProcessing(setup);
        if (result == kResultTrue) announcedFrames = std::max(setup.maxSamplesPerBlock, 1);
        return result;
    }

    tresult PLUGIN_API setState(IBStream* state) override {
        const auto result = [&] {
            const ScopedValueSetter<bool> during(restoringState, true);
            return JuceVST3Component::setState(state);
        }();
        if (auto* ours = dynamic_cast<QuorvelinVST3Controller*>(controller.get()); ours && result == kResultOk)
            ours->stateRestored();
        return result;
    }

    tresult PLUGIN_API activateBus(Vst::MediaType type, Vst::BusDirection direction, int32 index,
                                   TBool state) override {
        const auto result = JuceVST3Component::activateBus(type, direction, index, state);
        if (result == kResultTrue && type == Vst::kEvent && direction == Vst::kInput && index == 0)
            takesMidi.store(state != 0, std::memory_order_release);
        return result;
    }

    tresult PLUGIN_API process(Vst::ProcessData& hostData) override {
        if (hostData.numSamples < 0) return kInvalidArgument;
        auto* ours = dynamic_cast<QuorvelinVST3Controller*>(controller.get());
        if (!ours || !hostData.inputParameterChanges) return processInSlices(hostData);
        ChangesWithoutEchoes changes(*ours, *hostData.inputParameterChanges);
        if (!changes.dropsAny()) return processInSlices(hostData);
        Vst::ProcessData kept = hostData;
        kept.inputParameterChanges = &changes;
        const auto result = processInSlices(kept);
        changes.tellHost(hostData.outputParameterChanges);
        return result;
    }

private:
    static constexpr int32 kMaxBuses = 4, kMaxChannels = 8;
    // The MIDI of a call that is taken at once; a call with more is taken in turns. Its pages are touched only as a
    // call fills them.
    static constexpr size_t kRoom = size_t(1) << 15;
    // A queue for each MIDI controller's parameter.
    static constexpr size_t kMostQueues = size_t(vst3events::detail::kMidiChannels * Vst::kCountCtrlNumber);

    // The call's samples in slices of at most the announced length, each slice in turns where its MIDI is more than
    // the room holds. The MIDI is read once, as the turns go.
    tresult processInSlices(Vst::ProcessData& data) {
        if (data.numSamples > announcedFrames && (data.numInputs > kMaxBuses || data.numOutputs > kMaxBuses))
            return kInvalidArgument;
        const auto* ours = dynamic_cast<const QuorvelinVST3Controller*>(controller.get());
        const bool withMidi = processor && takesMidi.load(std::memory_order_acquire);
        if (withMidi && ours)
            reader.begin(*ours, data.inputParameterChanges, data.inputEvents);
        else
            reader.begin(NoControllers{}, nullptr, withMidi ? data.inputEvents : nullptr);
        tresult result = kResultTrue;
        vst3events::forEachTurn(reader, data.numSamples, announcedFrames, room, scratch,
                                [&](int32 start, int32 end, std::span<jucePlugMidi> midi) {
                                    result = processTurn(data, start, end, midi);
                                    return result == kResultTrue;
                                });
        return result;
    }

    struct Buses {
        std::array<Vst::AudioBusBuffers, kMaxBuses> buses;
        std::array<std::array<void*, kMaxChannels>, kMaxBuses> channels;

        // The host's buses from `start` on, or null when a bus has more channels than there is room for.
        Vst::AudioBusBuffers* from(Vst::AudioBusBuffers* host, int32 count, int32 start, bool isDouble) {
            for (int32 b = 0; b < count; ++b) {
                auto& bus = buses[size_t(b)];
                bus = host[b];
                void** hostChannels = isDouble ? reinterpret_cast<void**>(host[b].channelBuffers64)
                                               : reinterpret_cast<void**>(host[b].channelBuffers32);
                if (bus.numChannels > kMaxChannels || (bus.numChannels > 0 && !hostChannels)) return nullptr;
                const size_t sampleSize = isDouble ? sizeof(double) : sizeof(float);
                for (int32 c = 0; c < bus.numChannels; ++c)
                    channels[size_t(b)][size_t(c)] =
                        hostChannels[c] ? static_cast<char*>(hostChannels[c]) + size_t(start) * sampleSize : nullptr;
                if (isDouble)
                    bus.channelBuffers64 = reinterpret_cast<Vst::Sample64**>(channels[size_t(b)].data());
                else
                    bus.channelBuffers32 = reinterpret_cast<Vst::Sample32**>(channels[size_t(b)].data());
            }
            return buses.data();
        }
    };

    // The samples [start, end) of the host's call `data`, with their MIDI, handed to the processor beside JUCE's call
    // in parts where it is more than the processor takes at once. JUCE's component is given no events: it would put
    // them into its MidiBuffer at a cost that grows with their square.
    tresult processTurn(Vst::ProcessData& data, int32 start, int32 end, std::span<jucePlugMidi> midi) {
        tresult result = kResultTrue;
        const auto inPart = [&](int32 start, int32 end, size_t first, size_t last) {
            if (result != kResultTrue) return;
            const auto part = midi.subspan(first, last - first);
            // In the order of their offsets: none is early unless the first.
            if (start > 0 || (!part.empty() && part.front().offset < 0))
                for (jucePlugMidi& message : part) message.offset = std::max(message.offset - start, 0);
            Vst::ProcessData cutData = data;
            if (start == 0 && end == data.numSamples)
                cutData.inputEvents = nullptr;
            else if (!cut(cutData, start, end - start, cuts))
                result = kInvalidArgument;
            if (result != kResultTrue) return;
            if (processor) processor->giveMidi(part);
            result = JuceVST3Component::process(cutData);
            if (processor) processor->giveMidi({});
        };
        vst3events::forEachPart<jucePlugMidi>(midi, start, end, jucePlugEvents::kMidiAtOnce, inPart);
        return result;
    }

    // For a controller that is not ours: no parameter is a MIDI controller.
    struct NoControllers {
        struct MidiController {
            int channel = 0, number = 0;
        };
        std::optional<MidiController> midiControllerOf(Vst::ParamID) const { return std::nullopt; }
    };

    // Where a cut of a buffer reads and writes: the channels of its buses from `start` on.
    struct Cut {
        Buses inputs, outputs;
        Vst::ProcessContext context;
    };

    // Makes `data`, a copy of a call's, the call's samples [start, start + frames), with no events. The parameters'
    // changes take effect with the first cut; the transport moves on to the cut's start. False where a bus has more
    // channels than there is room for.
    static bool cut(Vst::ProcessData& data, int32 start, int32 frames, Cut& into) {
        const bool isDouble = data.symbolicSampleSize == Vst::kSample64;
        if (data.numInputs > kMaxBuses || data.numOutputs > kMaxBuses) return false;
        data.numSamples = frames;
        data.inputs = into.inputs.from(data.inputs, data.numInputs, start, isDouble);
        data.outputs = into.outputs.from(data.outputs, data.numOutputs, start, isDouble);
        if ((data.numInputs > 0 && !data.inputs) || (data.numOutputs > 0 && !data.outputs)) return false;
        if (start > 0) data.inputParameterChanges = nullptr;
        data.inputEvents = nullptr;
        if (data.processContext) {
            into.context = *data.processContext;
            advance(into.context, start);
            data.processContext = &into.context;
        }
        return true;
    }

    static void advance(Vst::ProcessContext& context, int32 frames) {
        context.projectTimeSamples += frames;
        context.continousTimeSamples += frames;
        const bool hasTempo = (context.state & Vst::ProcessContext::kTempoValid) != 0 && context.sampleRate > 0;
        if (hasTempo && (context.state & Vst::ProcessContext::kProjectTimeMusicValid) != 0)
            context.projectTimeMusic += frames / context.sampleRate * context.tempo / 60;
    }

    int32 announcedFrames = 1024;  // JUCE's own assumption until the host says
    Cut cuts;
    VSTComSmartPtr<JuceVST3EditController> controller;
    jucePlugProcessor* const processor = dynamic_cast<jucePlugProcessor*>(&getPluginInstance());
    std::atomic<bool> takesMidi = true;  // as JUCE's component, until the host turns the MIDI input off
    const std::unique_ptr<jucePlugMidi[]> roomOwner = std::make_unique_for_overwrite<jucePlugMidi[]>(kRoom),
                                          scratchOwner = std::make_unique_for_overwrite<jucePlugMidi[]>(kRoom);
    const std::span<jucePlugMidi> room{roomOwner.get(), kRoom}, scratch{scratchOwner.get(), kRoom};
    vst3events::Reader<jucePlugMidi> reader{kMostQueues};
};

FUnknown* createQuorvelinComponent(Vst::IHostApplication* host) {
    return static_cast<Vst::IAudioProcessor*>(new QuorvelinVST3Component(host));
}

FUnknown* createQuorvelinController(Vst::IHostApplication* host) {
    return static_cast<Vst::IEditController*>(new QuorvelinVST3Controller(host));
}

}  // namespace
}  // namespace juce

// The entry point, as JUCE's, but with our classes under JUCE's class ids.
extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory() {
    if (globalFactory) {
        globalFactory->addRef();
        return globalFactory;
    }
    globalFactory = new JucePluginFactory();
    static const PClassInfo2 componentClass(JuceVST3Component::iid, PClassInfo::kManyInstances, kVstAudioEffectClass,
                                            JucePlugin_Name, JucePlugin_Vst3ComponentFlags, JucePlugin_Vst3Category,
                                            JucePlugin_Manufacturer, JucePlugin_VersionString, kVstVersionString);
    globalFactory->registerClass(componentClass, createQuorvelinComponent);
    static const PClassInfo2 controllerClass(JuceVST3EditController::iid, PClassInfo::kManyInstances,
                                             kVstComponentControllerClass, JucePlugin_Name,
                                             JucePlugin_Vst3ComponentFlags, JucePlugin_Vst3Category,
                                             JucePlugin_Manufacturer, JucePlugin_VersionString, kVstVersionString);
    globalFactory->registerClass(controllerClass, createQuorvelinController);
    return globalFactory;
}
