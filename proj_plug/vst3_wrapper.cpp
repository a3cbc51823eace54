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
// JUCE's factory is renamed and kept inside the plug-in: only ours, below, is exported.
#include <pluginterfaces/base/fplatform.h>
#undef SMTG_EXPORT_SYMBOL
#define SMTG_EXPORT_SYMBOL
#define GetPluginFactory juceGetPluginFactory
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp>
#undef GetPluginFactory
#undef SMTG_EXPORT_SYMBOL
#if JUCE_WINDOWS
#define SMTG_EXPORT_SYMBOL __declspec(dllexport)
#else
#define SMTG_EXPORT_SYMBOL __attribute__((visibility("default")))
#endif

#include <array>
#include <cmath>
#include <mutex>
#include <optional>

namespace juce {
namespace {

// Set while the host is in one of its calls on its own thread that may change the sound: there it may be told of
// values at once.
thread_local bool hostCallUnderWay = false;
// Set while the component restores a state: the host reads the controller's values afterwards, as JUCE's does.
thread_local bool restoringState = false;

class QuorvelinVST3Controller final : public JuceVST3EditController {
public:
    using JuceVST3EditController::JuceVST3EditController;

    // Hosts call this on their own thread, for a program change too.
    tresult PLUGIN_API setParamNormalized(Vst::ParamID id, Vst::ParamValue value) override {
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
        if (!hostCallUnderWay || MessageManager::getInstance()->isThisTheMessageThread() || !parameter)
            return JuceVST3EditController::audioProcessorParameterChanged(processor, index, value);
        const auto id = parameter->getInfo().id;
        EditController::setParamNormalized(id, value);
        performEdit(id, value);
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
        if (details.programChanged) followProgram();
        const bool defaultsMoved = details.parameterInfoChanged && processor && takeDefaults(*processor);
        JuceVST3EditController::audioProcessorChanged(processor, details.withProgramChanged(false));
        if (defaultsMoved && MessageManager::getInstance()->isThisTheMessageThread()) tellOfNewInfo();
    }

private:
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

// The events of one slice of a buffer, with offsets from the slice's start.
class SliceEvents final : public Vst::IEventList {
public:
    SliceEvents(Vst::IEventList& all, int32 start, int32 end, bool takesTheRest)
        : all(all), start(start), end(end), takesTheRest(takesTheRest) {}

    int32 PLUGIN_API getEventCount() override {
        int32 count = 0;
        Vst::Event event;
        for (int32 i = 0; i < all.getEventCount(); ++i)
            if (all.getEvent(i, event) == kResultOk && holds(event)) ++count;
        return count;
    }

    tresult PLUGIN_API getEvent(int32 index, Vst::Event& event) override {
        for (int32 i = 0; i < all.getEventCount(); ++i) {
            if (all.getEvent(i, event) != kResultOk || !holds(event) || index-- > 0) continue;
            event.sampleOffset = std::max(event.sampleOffset - start, 0);
            return kResultOk;
        }
        return kInvalidArgument;
    }

    tresult PLUGIN_API addEvent(Vst::Event&) override { return kNotImplemented; }
    tresult PLUGIN_API queryInterface(const TUID, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }  // it lives on the stack, for one call
    uint32 PLUGIN_API release() override { return 1; }

private:
    // The first slice takes what comes early, the last what comes late.
    bool holds(const Vst::Event& event) const {
        return (event.sampleOffset >= start || start == 0) && (event.sampleOffset < end || takesTheRest);
    }

    Vst::IEventList& all;
    const int32 start, end;
    const bool takesTheRest;
};

class QuorvelinVST3Component final : public JuceVST3Component {
public:
    using JuceVST3Component::JuceVST3Component;

    tresult PLUGIN_API setupProcessing(Vst::ProcessSetup& setup) override {
        const auto result = JuceVST3Component::setupProcessing(setup);
        if (result == kResultTrue) announcedFrames = std::max(setup.maxSamplesPerBlock, 1);
        return result;
    }

    tresult PLUGIN_API setState(IBStream* state) override {
        const ScopedValueSetter<bool> during(restoringState, true);
        return JuceVST3Component::setState(state);
    }

    tresult PLUGIN_API process(Vst::ProcessData& data) override {
        if (data.numSamples < 0) return kInvalidArgument;
        if (data.numSamples <= announcedFrames) return JuceVST3Component::process(data);
        if (data.numInputs > kMaxBuses || data.numOutputs > kMaxBuses) return kInvalidArgument;
        for (int32 start = 0; start < data.numSamples; start += announcedFrames)
            if (const auto result = processSlice(data, start); result != kResultTrue) return result;
        return kResultTrue;
    }

private:
    static constexpr int32 kMaxBuses = 4, kMaxChannels = 8;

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

    tresult processSlice(Vst::ProcessData& data, int32 start) {
        const int32 frames = std::min(announcedFrames, data.numSamples - start);
        const bool isDouble = data.symbolicSampleSize == Vst::kSample64;
        Vst::ProcessData slice = data;
        slice.numSamples = frames;
        slice.inputs = inputs.from(data.inputs, data.numInputs, start, isDouble);
        slice.outputs = outputs.from(data.outputs, data.numOutputs, start, isDouble);
        if ((data.numInputs > 0 && !slice.inputs) || (data.numOutputs > 0 && !slice.outputs)) return kInvalidArgument;
        // The changes take effect with the first slice; a host's events keep their frames.
        if (start > 0) slice.inputParameterChanges = nullptr;
        std::optional<SliceEvents> events;
        if (data.inputEvents)
            slice.inputEvents =
                &events.emplace(*data.inputEvents, start, start + frames, start + frames >= data.numSamples);
        Vst::ProcessContext context;
        if (data.processContext) {
            context = *data.processContext;
            advance(context, start);
            slice.processContext = &context;
        }
        return JuceVST3Component::process(slice);
    }

    static void advance(Vst::ProcessContext& context, int32 frames) {
        context.projectTimeSamples += frames;
        context.continousTimeSamples += frames;
        const bool hasTempo = (context.state & Vst::ProcessContext::kTempoValid) != 0 && context.sampleRate > 0;
        if (hasTempo && (context.state & Vst::ProcessContext::kProjectTimeMusicValid) != 0)
            context.projectTimeMusic += frames / context.sampleRate * context.tempo / 60;
    }

    int32 announcedFrames = 1024;  // JUCE's own assumption until the host says
    Buses inputs, outputs;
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
