// The bridge's debug operations, which axio.h declares, and the tap that does their work on the audio and MIDI threads.
#include <juce_audio_basics/juce_audio_basics.h>

#include <deque>

#include "axio_renderer.h"
#include "params/routes.h"

namespace {

using juce::FloatVectorOperations;

constexpr int kMaxPreRenderHooks = 2;
constexpr float kMonoGain = 0.707f;
constexpr double kLoadHoldSeconds = 1;

// The highest and lowest buffer peak of a channel.
struct LevelRecord {
    // After a reset, buffers that peak at 0.4, 0.8 and 0.2 leave highest at 0.8 and lowest at 0.2,
    // so lowest belongs to the quietest buffer and is not the lowest sample. A missing or empty
    // buffer changes nothing and leaves a reset pending.
    void measure(const float* samples, int frames) {
        if (!samples || frames <= 0) return;
        const auto range = FloatVectorOperations::findMinAndMax(samples, frames);
        // The peak is a magnitude: samples from -0.8 to 0.3 count as 0.8.
        const float peak = std::max(range.getEnd(), -range.getStart());
        // The reader just arms the reset and the measuring thread carries it out here, so both
        // levels are written by that thread alone.
        const bool isFirst = resetArmed.exchange(false);
        if (isFirst || peak > highest) highest = peak;
        if (isFirst || peak < lowest) lowest = peak;
    }

    std::atomic<float> highest = 0, lowest = 0;
    std::atomic<bool> resetArmed = true;
};

void mixToMono(const KIVAX_AUDIO_BLOCK& block) {
    const std::span outputs(block.outputs, size_t(block.numOutputs));
    for (int frame = 0; frame < block.frames; ++frame) {
        // The sum is complete before the first output is overwritten, since each output also feeds
        // it. Two outputs at 0.5 both become 2 * 0.5 * 0.707 = 0.707.
        float sum = 0;
        for (const float* output : outputs) sum += output ? output[frame] * kMonoGain : 0;
        for (float* output : outputs)
            if (output) output[frame] = sum;
    }
}

}  // namespace

class AxioProbe final : public AxioTap {
public:
    // Channels count the inputs first and then the outputs, so the first output is channel
    // kAxioChannels. A reset restarts the highest and the lowest level together at the next
    // buffer; to read both over the same span, ask for it with the second read.
    float readLevel(std::atomic<float> LevelRecord::*which, int channel, bool reset) {
        if (!juce::isPositiveAndBelow(channel, levels.size())) return 0;
        LevelRecord& record = levels[size_t(channel)];
        const float level = record.*which;
        if (reset) record.resetArmed = true;
        return level;
    }

    std::optional<float> heldLoad() const {
        return isHolding(juce::Time::getHighResolutionTicks()) ? std::optional(highestLoad.load()) : std::nullopt;
    }

    KivResultCode addHook(AxioRenderHook hook, void* context) {
        // A third hook gets KIV_ERR_NOMORE_INSTANCES. The count follows successful calls alone,
        // and as a plain int it needs adding and removing to happen on one thread.
        const auto result = hookCount < kMaxPreRenderHooks ? hooks.add(hook, context) : KIV_ERR_NOMORE_INSTANCES;
        hookCount += result == KIV_OK;
        return result;
    }

    KivResultCode removeHook(AxioRenderHook hook, void* context) {
        const auto result = hooks.remove(hook, context);
        hookCount -= result == KIV_OK;
        return result;
    }

    void setMidiClient(KivMidiCallback callback, void* userData) {
        // The entry is filled before its address is stored, so the MIDI thread sees a callback
        // together with its own data. A deque does not move its entries when one is added at the
        // end. A call under way may still use the former callback after this returns, so the
        // former data must outlive it.
        midiClient = callback ? &midiClients.emplace_back(MidiClient{callback, userData}) : nullptr;
    }

    std::atomic<bool> mute = false, mono = false;

private:
    struct MidiClient {
        KivMidiCallback callback;
        void* userData;
    };

    void beforeEngine(const KIVAX_AUDIO_BLOCK& block, kivMediaEventList* events) override {
        // Measured before the hooks run, so that what a hook writes into the inputs does not show
        // in their levels.
        for (size_t channel = 0; channel < kAxioChannels; ++channel)
            levels[channel].measure(block.inputs[channel], block.frames);
        hooks.call(block, events);
    }

    void afterOutputGain(const KIVAX_AUDIO_BLOCK& block) override {
        // The order matters: mute overrides the mono mix, and the levels are taken last, so a
        // muted output measures 0.
        if (mono) mixToMono(block);
        for (size_t channel = 0; channel < kAxioChannels; ++channel) {
            float* const samples = block.outputs[channel];
            if (samples && mute) FloatVectorOperations::clear(samples, block.frames);
            levels[kAxioChannels + channel].measure(samples, block.frames);
        }
    }

    void callbackEnded(juce::int64 startTicks) override {
        const auto now = juce::Time::getHighResolutionTicks(), previousEnd = std::exchange(lastEnd, now);
        // The first call has no earlier end to measure from, and two equal ends would divide by
        // zero.
        if (previousEnd == 0 || now == previousEnd) return;
        // The time spent in the callback as a share of the time between two ends: 2 ms out of 10
        // ms gives 0.2.
        const float load = float(now - startTicks) / float(now - previousEnd);
        // A lower load has to wait until the held one is a second old. An equal or higher one
        // replaces it at once and starts the second anew.
        if (load < highestLoad && isHolding(now)) return;
        highestLoad = load;
        highestLoadTicks = now;
    }

    KivResultCode midiReceived(const kivMediaEvent& event) override {
        // Read once into a local, so that clearing the client between the check and the call
        // cannot make it null here.
        const MidiClient* const client = midiClient;
        return client ? client->callback(event, client->userData) : KIV_OK;
    }

    bool isHolding(juce::int64 now) const {
        return juce::Time::highResolutionTicksToSeconds(now - highestLoadTicks) < kLoadHoldSeconds;
    }

    std::array<LevelRecord, 2 * kAxioChannels> levels;
    AxioHooks hooks;
    int hookCount = 0;
    juce::int64 lastEnd = 0;
    std::atomic<float> highestLoad = 0;
    std::atomic<juce::int64> highestLoadTicks = 0;
    std::deque<MidiClient> midiClients;  // earlier ones stay: the MIDI thread may still be reading one
    std::atomic<const MidiClient*> midiClient = nullptr;
};

AxioProbe* axio::probe() {
    if (!record) return nullptr;
    // Made on first use, so even a getter such as getMuteOutputs() installs the tap. The cast
    // below relies on no other kind of AxioTap being set.
    if (!getTap()) setTap(std::make_unique<AxioProbe>());
    return static_cast<AxioProbe*>(getTap());
}

KivResultCode axio::audioReopenInputDevice(FourCC id) {
    return record ? forward(getAudioLayer(), &kivax::reopenInputDevice, id) : KIV_ERR_INST_NOT_INITIALIZED;
}

KivResultCode axio::audioReopenOutputDevice(FourCC id) {
    return record ? forward(getAudioLayer(), &kivax::reopenOutputDevice, id) : KIV_ERR_INST_NOT_INITIALIZED;
}

float axio::audioGetSampleRate() const {
    return getAudioLayer() ? getAudioLayer()->getSampleRate() : kDefaultSampleRate;
}

int axio::audioGetBufferSize() const { return getAudioLayer() ? getAudioLayer()->getBufferSize() : kDefaultBufferSize; }

float axio::getLevelMax(int channel, bool reset) {
    return probe() ? probe()->readLevel(&LevelRecord::highest, channel, reset) : 0;
}

float axio::getLevelMin(int channel, bool reset) {
    return probe() ? probe()->readLevel(&LevelRecord::lowest, channel, reset) : 0;
}

float axio::getCpuLoadHeld() {
    const auto held = probe() ? probe()->heldLoad() : std::nullopt;
    return held ? *held : getCpuLoad();
}

void axio::setMuteOutputs(bool on) {
    if (probe()) probe()->mute = on;
}

void axio::setMonoOutputs(bool on) {
    if (probe()) probe()->mono = on;
}

bool axio::getMuteOutputs() { return probe() && probe()->mute; }
bool axio::getMonoOutputs() { return probe() && probe()->mono; }

KivResultCode axio::addPreRenderHook(AxioRenderHook hook, void* context) {
    return probe() ? probe()->addHook(hook, context) : KIV_ERR_INST_NOT_INITIALIZED;
}

KivResultCode axio::removePreRenderHook(AxioRenderHook hook, void* context) {
    return probe() ? probe()->removeHook(hook, context) : KIV_ERR_INST_NOT_INITIALIZED;
}

KivResultCode axio::setMidiClientCallback(KivMidiCallback callback, void* userData) {
    if (!probe()) return KIV_ERR_INST_NOT_INITIALIZED;
    probe()->setMidiClient(callback, userData);
    return KIV_OK;
}

KivResultCode axio::setRouteSource(int part, FourCC slot, VornPath path, float amount, const VornRouteEnd& source) {
    const auto result = dspPropSet(part, slot, path, kVornPropID_RouteSource, 0, &source);
    dspParamSet(part, slot, path, modsource::kLevel, amount);
    return result;
}

KivResultCode axio::setRouteDestination(int part, FourCC slot, VornPath path, float amount, const VornRouteEnd& dest) {
    const auto openLimit = [&](int32_t index, float VornParmInfo::*bound) {
        VornParmInfo info;
        int32_t word = index;
        const auto result = dspPropGet(part, slot, path, kVornPropID_ParmInfo, word, &info);
        return result < 0 ? result : dspParamSet(part, slot, path, index, info.*bound);
    };
    // The limits follow the destination and are touched just when it was accepted. Each is opened
    // as far as the range that the block reports for it, while the amount is written in either
    // case.
    auto result = dspPropSet(part, slot, path, kVornPropID_RouteDest, 0, &dest);
    if (result >= 0) {
        openLimit(moddest::kSetMin, &VornParmInfo::min);
        result = openLimit(moddest::kSetMax, &VornParmInfo::max);
    }
    dspParamSet(part, slot, path, moddest::kLevel, amount);
    return result;
}
