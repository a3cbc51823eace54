#include "axio_renderer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>

using juce::FloatVectorOperations;

namespace {

constexpr int kEngineOutputs = 2;
constexpr double kDeviceStoppedSeconds = 2.5;

// Takes the events before frame `end` off `pending` and rebases them to `start`. A list need not be sorted by
// offset, so they are rotated to its front, which keeps their order and needs no memory.
kivMediaEventList takeSliceEvents(std::span<kivMediaEvent>& pending, int start, int end) {
    auto firstLater = pending.begin();
    for (auto event = pending.begin(); event != pending.end(); ++event) {
        if (event->sampleOffset >= end) continue;
        // Written only where it moves: a buffer of one slice leaves most lists as they are.
        if (start > 0 || event->sampleOffset < 0) event->sampleOffset = std::max(event->sampleOffset, start) - start;
        // Nothing to move while no later event stands before it, as in a buffer of one slice.
        if (event != firstLater) std::rotate(firstLater, event, event + 1);
        ++firstLater;
    }
    const kivMediaEventList due{int32_t(firstLater - pending.begin()), pending.data()};
    pending = {firstLater, pending.end()};
    return due;
}

// This runs outside the engine's flush-to-zero scope, in whatever mode the host keeps, so a gain below 1 can make
// a subnormal of a tail's last normal samples, or of tiny input noise. None of them may reach the engine or the host.
// The gain, that guard and the peak take one pass, two vectors at a time: the guard is a compare and a mask in the
// pass that the gain needs anyway, so silence and a steady signal pay for it alike, next to nothing. The vectors are
// those of every x86-64 processor, or AVX2's where the processor has it: a multiply, compares and masks, the same
// samples either way. Answers the largest and the smallest sample, each 0 at the least and most.
using Quad = float __attribute__((vector_size(16)));
using QuadMask = int __attribute__((vector_size(16)));
using Oct = float __attribute__((vector_size(32)));
using OctMask = int __attribute__((vector_size(32)));

struct Extremes {
    float highest = 0, lowest = 0;
};

template <class Vector, class Mask>
[[gnu::always_inline]] inline Extremes scaleGuardedBody(const float* in, float* out, float gain, int frames) {
    constexpr size_t kLanes = sizeof(Vector) / sizeof(float);
    constexpr float kSmallest = std::numeric_limits<float>::min();
    constexpr int kStep = 2 * int(kLanes);
    std::array<Vector, 2> peaks{}, troughs{};
    int i = 0;
    for (; i + kStep <= frames; i += kStep) {
        for (size_t half = 0; half < 2; ++half) {
            Vector x;
            std::memcpy(&x, in + i + half * kLanes, sizeof x);
            x *= gain;
            const Mask isNormal = (x >= kSmallest) | (x <= -kSmallest);
            x = Vector(Mask(x) & isNormal);
            std::memcpy(out + i + half * kLanes, &x, sizeof x);
            peaks[half] = peaks[half] > x ? peaks[half] : x;
            troughs[half] = troughs[half] < x ? troughs[half] : x;
        }
    }
    Extremes found;
    for (size_t lane = 0; lane < kLanes; ++lane) {
        found.highest = std::max({found.highest, peaks[0][lane], peaks[1][lane]});
        found.lowest = std::min({found.lowest, troughs[0][lane], troughs[1][lane]});
    }
    for (; i < frames; ++i) {
        const float y = in[i] * gain;
        out[i] = std::abs(y) < kSmallest ? 0.0f : y;
        found.highest = std::max(found.highest, out[i]);
        found.lowest = std::min(found.lowest, out[i]);
    }
    return found;
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__clang__)
const bool kHasWideVectors = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

Extremes scaleGuarded(const float* in, float* out, float gain, int frames) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__clang__)
    if (kHasWideVectors) {
        return [](const float* from, float* to, float scale, int count) __attribute__((target("avx2"))) {
            return scaleGuardedBody<Oct, OctMask>(from, to, scale, count);
        }
        (in, out, gain, frames);
    }
#endif
    return scaleGuardedBody<Quad, QuadMask>(in, out, gain, frames);
}

bool carriesSound(const float* in, int frames) {
    return std::any_of(in, in + frames, [](float x) { return x != 0; });
}

}  // namespace

float axioPanLaw(float levelDb, float pan, float& rightGain) {
    const auto gain = [levelDb](float distance) {
        const float factor = std::cos(distance * juce::MathConstants<float>::halfPi);
        return std::pow(10.f, (levelDb + (factor > 0 ? 20 * std::log10(factor) : kAxioSilenceDb)) / 20);
    };
    const float position = (pan + 1) / 2;
    rightGain = gain(1 - position);
    return gain(position);
}

AxioLevels::AxioLevels(float initialDb, float initialGain) : levelDb(initialDb) {
    for (auto& channel : channels) channel.gain = channel.applied = channel.target = initialGain;
}

void AxioLevels::setLevelPan(float newLevelDb, float newPan) {
    float right;
    const float left = axioPanLaw(newLevelDb, newPan, right);
    if (!std::isfinite(left + right + newPan)) return;
    levelDb = newLevelDb;
    pan = newPan;
    channels[0].gain = left;
    channels[1].gain = right;
}

void AxioLevels::setSampleRate(float rate) {
    if (std::isfinite(rate) && rate > 0) glideFrames = framesAt(rate);
}

float AxioLevels::getLevelPan(float* panOut) const {
    if (panOut) *panOut = pan;
    return levelDb;
}

float AxioLevels::takeMeterDb(int channel) {
    if (!juce::isPositiveAndBelow(channel, kAxioChannels)) return kAxioSilenceDb;
    const float peak = channels[channel].peak;
    channels[channel].peakWasRead = true;
    return juce::Decibels::gainToDecibels(peak, kAxioSilenceDb);
}

void AxioLevels::process(int index, const float* in, float* out, int frames) {
    auto& channel = channels[index];
    if (const float gain = channel.gain; gain != channel.target) {
        channel.target = gain;
        // A gain that no sample has passed through since it was reached was never heard: the new one takes over at
        // once, so that a level set before the first sound (a restored state, a chosen program) is there from its
        // first sample. Across a sound the change glides.
        const int frames = channel.heard ? glideFrames.load() : 0;
        channel.step = frames > 0 ? (gain - channel.applied) / float(frames) : 0;
        channel.glideLeft = frames;
        if (frames == 0) channel.applied = gain;
    }
    if (!in || (channel.applied == 0 && channel.glideLeft == 0)) {
        FloatVectorOperations::clear(out, frames);
        channel.peak = 0;
        if (frames > 0) channel.heard = in && carriesSound(in, frames);
        return;
    }
    // A glide's samples are few: they take the plain path, with the same guard.
    const int gliding = std::min(channel.glideLeft, frames);
    Extremes found;
    for (int i = 0; i < gliding; ++i) {
        const float y = in[i] * (channel.applied += channel.step);
        out[i] = std::abs(y) < std::numeric_limits<float>::min() ? 0.0f : y;
        found.highest = std::max(found.highest, out[i]);
        found.lowest = std::min(found.lowest, out[i]);
    }
    if ((channel.glideLeft -= gliding) == 0) channel.applied = channel.target;
    const Extremes rest = scaleGuarded(in + gliding, out + gliding, channel.applied, frames - gliding);
    const float peak = std::max(found.highest, rest.highest);
    // A gain so small that every product was flushed still passed what the input carried.
    if (frames > 0) channel.heard = peak > 0 || std::min(found.lowest, rest.lowest) < 0 || carriesSound(in, frames);
    if (channel.peakWasRead.exchange(false) || peak > channel.peak) channel.peak = peak;
}

KivResultCode AxioHooks::add(AxioRenderHook hook, void* context) {
    if (!hook) return KIV_ERR_INVALID_PARAM;
    for (auto& slot : slots) {
        if (slot.state != kEmpty) continue;
        slot.hook = hook;
        slot.context = context;
        slot.state = kReady;
        return KIV_OK;
    }
    return KIV_ERR_NOMORE_INSTANCES;
}

KivResultCode AxioHooks::remove(AxioRenderHook hook, void* context) {
    for (auto& slot : slots) {
        if (slot.state == kEmpty || slot.hook != hook || slot.context != context) continue;
        while (!slot.moves(kReady, kEmpty)) std::this_thread::yield();
        return KIV_OK;
    }
    return KIV_ERR_NOT_FOUND;
}

void AxioHooks::call(const KIVAX_AUDIO_BLOCK& block, kivMediaEventList* events) {
    for (auto& slot : slots) {
        if (!slot.moves(kReady, kCalling)) continue;
        slot.hook(block, slot.context, events);
        slot.state = kReady;
    }
}

void AxioLoadMeter::callbackEnded(juce::int64 startTicks) {
    const auto now = juce::Time::getHighResolutionTicks();
    const auto previous = lastEnd.exchange(now);
    if (previous == 0) return;
    totalTicks += now - previous;
    busyTicks += now - startTicks;
}

float AxioLoadMeter::takeAverage() {
    const auto idleTicks = juce::Time::getHighResolutionTicks() - lastEnd;
    if (juce::Time::highResolutionTicksToSeconds(idleTicks) >= kDeviceStoppedSeconds) return 0;
    if (const auto total = totalTicks.exchange(0); total > 0) average = float(busyTicks.exchange(0)) / float(total);
    return average;
}

KivResultCode AxioRenderer::render(int instance, const KIVAX_AUDIO_BLOCK& device, kivMediaEventList* events,
                                   const kivTransportDetail* transport) {
    const auto startTicks = juce::Time::getHighResolutionTicks();
    std::span<kivMediaEvent> pending;
    if (events) pending = {events->events, size_t(events->count)};

    KivResultCode result = KIV_OK;
    if (transport && instance >= 0) result = std::min(result, VornSyn_HostTransport(instance, *transport));
    int start = 0;
    do {  // a buffer of no frames still carries events
        const int frames = std::clamp(device.frames - start, 0, kAxioMaxFrames);
        const bool isLast = start + frames >= device.frames;
        auto due = takeSliceEvents(pending, start, isLast ? std::numeric_limits<int>::max() : start + frames);
        result = std::min(result, renderSlice(instance, device, start, frames, events ? &due : nullptr));
        start += frames;
    } while (start < device.frames);

    load.callbackEnded(startTicks);
    if (AxioTap* const watcher = tap) watcher->callbackEnded(startTicks);
    return result;
}

KivResultCode AxioRenderer::renderSlice(int instance, const KIVAX_AUDIO_BLOCK& device, int start, int frames,
                                        kivMediaEventList* events) {
    const auto slice = [start](auto& channels, int count, int channel) {
        return channel < count && channels[channel] ? channels[channel] + start : nullptr;
    };

    KIVAX_AUDIO_BLOCK block{.frames = frames,
                            .numInputs = std::min(device.numInputs, kAxioChannels),
                            .numOutputs = std::min(device.numOutputs, kAxioChannels)};
    for (int channel = 0; channel < kAxioChannels; ++channel) {
        input.process(channel, slice(device.inputs, device.numInputs, channel), inputBuffers[channel], frames);
        block.inputs[channel] = inputBuffers[channel];
        block.outputs[channel] = slice(device.outputs, device.numOutputs, channel);
    }

    AxioTap* const watcher = tap;
    if (watcher) watcher->beforeEngine(block, events);

    const auto result =
        instance >= 0 && block.outputs[0] ? VornSyn_Shred(instance, block, events) : KIV_ERR_AUDIO_NOPROCESS;
    // Whatever the engine has not overwritten may be the raw input: a feedback path from a microphone.
    for (int channel = result < 0 ? 0 : kEngineOutputs; channel < KIVAX_AUDIO_BLOCK::kMaxChannels; ++channel)
        if (float* samples = slice(device.outputs, device.numOutputs, channel))
            FloatVectorOperations::clear(samples, frames);

    hooks.call(block, events);

    for (int channel = 0; channel < kAxioChannels; ++channel) {
        if (float* samples = block.outputs[channel])
            output.process(channel, samples, samples, frames);
        else
            output.mirrorFirstMeter(channel);
    }
    if (watcher) watcher->afterOutputGain(block);
    return result;
}
