// The render call: from a host's buffer to sub-blocks and back.
#include <algorithm>
#include <cmath>
#include <limits>

#ifdef __SSE__
#include <xmmintrin.h>
#endif

#include "core/audio_side.h"

namespace {

// Subnormal numbers count as zero while one of these lives. Decaying tails would otherwise cost many times more.
class FlushSubnormals {
public:
    FlushSubnormals() { setMode(hostMode | kFlush); }
    ~FlushSubnormals() { setMode(hostMode); }
    FlushSubnormals(const FlushSubnormals&) = delete;
    FlushSubnormals& operator=(const FlushSubnormals&) = delete;

private:
#if defined(__SSE__)
    static constexpr unsigned kFlush = 0x8040;  // flush to zero, denormals are zero
    static unsigned mode() { return _mm_getcsr(); }
    static void setMode(unsigned bits) { _mm_setcsr(bits); }
#elif defined(__aarch64__)
    static constexpr unsigned kFlush = 1 << 24;
    static unsigned mode() { return __builtin_aarch64_get_fpcr(); }
    static void setMode(unsigned bits) { __builtin_aarch64_set_fpcr(bits); }
#else
#error "Say how this processor flushes subnormal numbers. On 32-bit x86, build with -msse2."
#endif

    const unsigned hostMode = mode();
};

// The host's buffer for one of the engine's two channels, or null.
template <class Sample>
Sample* mapped(Sample* const* buffers, int bufferCount, const int32_t* map, uint32_t mapCount, size_t channel) {
    const bool exists = channel < (mapCount & 0xFF) && map[channel] >= 0 &&
                        map[channel] < std::min(bufferCount, KIVAX_AUDIO_BLOCK::kMaxChannels);
    return exists ? buffers[map[channel]] : nullptr;
}

void silence(const KIVAX_AUDIO_BLOCK& block) {
    for (int channel = 0; channel < std::min(block.numOutputs, 2); ++channel)
        if (block.outputs[channel]) std::fill_n(block.outputs[channel], block.frames, 0.0f);
}

}  // namespace

int VornAudioSide::shred(const KIVAX_AUDIO_BLOCK& block, kivMediaEventList* list) {
    if (block.frames < 0 || (block.frames > 0 && (block.numOutputs < 1 || !block.outputs[0])))
        return KIV_ERR_INVALID_PARAM;
    const auto events =
        list && list->count > 0 ? std::span(list->events, size_t(list->count)) : std::span<kivMediaEvent>();

    if (!tryClaim()) {
        silence(block);
        for (const kivMediaEvent& event : events)
            if (event.code != kEvent_NoteOn && event.code != kEvent_Empty && !queue.push(event)) lostEvent = true;
        return KIV_OK;
    }
    {
        const FlushSubnormals flushing;
        takeMessages();
        render(block, events);
        publish();
    }
    lastRenderThread = std::this_thread::get_id();
    lastRenderTime = Clock::now();
    ++renderCount;
    release();
    return KIV_OK;
}

void VornAudioSide::render(const KIVAX_AUDIO_BLOCK& block, std::span<kivMediaEvent> events) {
    constexpr size_t kStep = VornRateConverter::kMaxFrames;
    static_assert(kStep % kVornMaxSubBlock == 0, "a step must not split a sub-block");

    Progress progress{events};
    std::array<std::array<float, kStep>, 2> buffers;
    for (size_t done = 0; done < size_t(block.frames); done += kStep) {
        const size_t count = std::min(kStep, size_t(block.frames) - done);
        std::array<std::span<float>, 2> work;
        for (size_t channel = 0; channel < 2; ++channel) {
            const auto samples = std::span(buffers[channel]).first(count);
            const float* const in =
                mapped(block.inputs, block.numInputs, portMap.inputs, portMap.counts >> 16, channel);
            if (in)
                std::transform(in + done, in + done + count, samples.begin(),
                               [](float x) { return std::abs(x) < kVornBlownUp ? x : 0; });
            else
                std::ranges::fill(samples, 0.0f);
            work[channel] = converter.isNeeded() ? converter.toEngine(channel, samples) : samples;
        }

        renderInPlace(work[0], work[1], progress);

        for (int channel = 0; channel < std::min(block.numOutputs, 2); ++channel)
            if (block.outputs[channel]) std::fill_n(block.outputs[channel] + done, count, 0.0f);
        for (size_t channel = 0; channel < 2; ++channel) {
            const auto samples = std::span(buffers[channel]).first(count);
            if (converter.isNeeded()) converter.toDevice(channel, samples);
            if (float* out = mapped(block.outputs, block.numOutputs, portMap.outputs, portMap.counts, channel))
                std::ranges::copy(samples, out + done);
        }
    }
    applyDue(progress, std::numeric_limits<double>::infinity());
}

void VornAudioSide::renderInPlace(std::span<float> left, std::span<float> right, Progress& progress) {
    for (size_t done = 0; done < left.size();) {
        const size_t count = std::min(size_t(settings.subBlockSize), left.size() - done);
        progress.engineFrames += int(count);
        applyDue(progress, progress.engineFrames / converter.ratio());

        std::copy_n(&left[done], count, tree.port(kPortInput));
        std::copy_n(&right[done], count, tree.port(kPortInput + 1));
        if (!tree.render(int(count))) {
            recover();
            for (const int port : {kPortOutput + 0, kPortOutput + 1}) std::fill_n(tree.port(port), count, 0.0f);
        }
        std::copy_n(tree.port(kPortOutput), count, &left[done]);
        std::copy_n(tree.port(kPortOutput + 1), count, &right[done]);

        router.settleFinishedVoices();
        transport.advance(int(count));
        done += count;
    }
}

// The list is not sorted: a host's transport event has offset 0 and stands last.
//
// A note that would start and end before the same sub-block would never be heard, since its voice would be released
// before it rendered a sample. Its end, and every later event of that key, waits for the next sub-block. The last call
// of a buffer (an infinite frame) applies everything.
void VornAudioSide::applyDue(Progress& progress, double deviceFrame) {
    struct Key {
        int32_t part, note, source;
        bool operator==(const Key&) const = default;
    };
    const auto keyOf = [](const kivMediaEvent& event) { return Key{event.channel, event.dataA, event.sourceTag}; };
    const auto isNote = [](const kivMediaEvent& event) {
        return event.code == kEvent_NoteOn || event.code == kEvent_NoteOff;
    };
    constexpr size_t kTracked = 32;  // keys struck in one sub-block; beyond them a short note may go unheard
    std::array<Key, kTracked> struck, waiting;
    size_t struckCount = 0, waitingCount = 0;
    const auto holds = [](const auto& keys, size_t count, const Key& key) {
        return std::find(keys.begin(), keys.begin() + count, key) != keys.begin() + count;
    };
    const bool last = std::isinf(deviceFrame);

    for (kivMediaEvent& event : progress.events) {
        if (event.code == kEvent_Empty || uint32_t(event.sampleOffset) >= deviceFrame) continue;
        if (!last && isNote(event)) {
            const Key key = keyOf(event);
            const bool endsTooSoon = event.code == kEvent_NoteOff && holds(struck, struckCount, key);
            if (holds(waiting, waitingCount, key)) continue;
            if (endsTooSoon && waitingCount < kTracked) {
                waiting[waitingCount++] = key;
                continue;
            }
            if (event.code == kEvent_NoteOn && struckCount < kTracked) struck[struckCount++] = key;
        }
        apply(event);
        event.code = kEvent_Empty;
    }
    while (!progress.events.empty() && progress.events.front().code == kEvent_Empty)
        progress.events = progress.events.subspan(1);
}

// ---- What the render tells the other threads

void VornAudioSide::publish() {
    soundingVoices = 0;
    for (int part = 0; part < layout.partCount; ++part) {
        auto& [keys, voices, newestNote] = published[size_t(part)];
        newestNote.store(parts[size_t(part)].rememberedNote, std::memory_order_relaxed);
        int count = 0;
        for (const auto& key : router.keys(part))
            if (count < VornNoteList::kCapacity)
                keys.set(count++, key.noteOn.dataA, toInt(std::min(key.noteOn.valueA, 1.0f) * 127 + 0.5f));
        keys.count = count;

        count = 0;
        for (const VornVoice& voice : tree.voices(part)) {
            const kivMediaEvent& note = router.noteOf(part, voice);
            if (voice.isActive()) voices.set(count++, note.dataA, note.code == kEvent_NoteOn);
        }
        voices.count = count;
        soundingVoices += count;
    }

    for (int slot = 0; slot < layout.size(); ++slot) {
        auto& live = tree.copies(slot).live;
        if (live.empty()) continue;
        FIG& newest = tree.running(slot, &router.newestVoice(layout.partOf(slot)));
        for (auto& [path, index, value] : live)
            value.store(newest.Find(path)->ParamValue(index), std::memory_order_relaxed);
    }

    publishedTempo = transport.hostMeter.tempo;
    publishedTimeSignature = kivPackTimeSignature(transport.hostMeter.numerator, transport.hostMeter.denominator);
}

VornMeter VornAudioSide::hostMeter() const {
    const int32_t signature = publishedTimeSignature;
    return VornMeter::of(publishedTempo, signature >> 16, signature & 0xFFFF);
}

void VornAudioSide::PublishedNotes::read(int part, VornNoteList& list) const {
    list.count = count;
    for (size_t i = 0; i < size_t(list.count); ++i) {
        const int entry = entries[i].load(std::memory_order_relaxed);
        list.entries[i] = {part, entry >> 16, entry & 0xFFFF};
    }
}
