// The render call: from a host's buffer to sub-blocks and back.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#ifdef __SSE__
#include <xmmintrin.h>
#endif

#include "core/audio_side.h"
#include "dsp/rails.h"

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

bool isNote(const kivMediaEvent& event) { return event.code == kEvent_NoteOn || event.code == kEvent_NoteOff; }

// A value that moves by degrees: pitch bend, pressure, and every controller but MIDI's switches (the pedals, 64 to 69)
// and its channel modes (120 up). One that falls inside a sub-block that began with another such value is taken before
// the sub-block renders: like a modulator's, its value stands at the render's end, and routes glide to it across the
// render, so that a stream of them, one a sample, costs no more sub-blocks than none.
bool isGradual(const kivMediaEvent& event) {
    constexpr int kFirstSwitch = kMidiCC_Sustain, kLastSwitch = 69;
    if (event.code != kEvent_Midi) return false;
    const int kind = event.dataA & 0xF0;
    if (kind == kMidi_Controller)
        return event.dataB < kFirstSwitch || (event.dataB > kLastSwitch && event.dataB < kMidiCC_AllSoundOff);
    return kind == kMidi_PitchBend || kind == kMidi_ChannelPressure || kind == kMidi_PolyPressure;
}

// What a gradual value sets: one of its part's values, and so the later of two alike leaves nothing of the first.
class GradualTarget {
public:
    static GradualTarget of(const kivMediaEvent& gradual) {
        const int kind = gradual.dataA & 0xF0;
        const bool numbered = kind != kMidi_PitchBend && kind != kMidi_ChannelPressure;
        return {gradual.channel, gradual.dataA, gradual.dataB, numbered ? ~0 : 0};
    }
    bool sets(const kivMediaEvent& event) const {
        return event.code == kEvent_Midi && event.dataA == status && event.channel == part &&
               ((event.dataB ^ number) & numberMask) == 0;
    }

private:
    GradualTarget(int32_t part, int32_t status, int32_t number, int32_t numberMask)
        : part(part), status(status), number(number), numberMask(numberMask) {}

    int32_t part, status, number, numberMask;  // the controller's or key's number, where there is one
};

struct NoteKey {
    static NoteKey of(const kivMediaEvent& event) { return {event.channel, event.dataA, event.sourceTag}; }
    bool operator==(const NoteKey&) const = default;

    int32_t part, note, source;
};

// The keys struck in one sub-block, and where; beyond them a note that ends where it starts may go unheard.
class StruckKeys {
public:
    bool holds(const NoteKey& key, int64_t frame) const {
        return std::find(keys.begin(), keys.begin() + count, std::pair(key, frame)) != keys.begin() + count;
    }
    void add(const NoteKey& key, int64_t frame) {
        if (count < keys.size()) keys[count++] = {key, frame};
    }

private:
    std::array<std::pair<NoteKey, int64_t>, 32> keys;
    size_t count = 0;
};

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
        if (awaitingRate)
            silence(block);
        else
            render(block, events);
        cutFade.follow({mapped(block.outputs, block.numOutputs, portMap.outputs, portMap.counts, 0),
                        mapped(block.outputs, block.numOutputs, portMap.outputs, portMap.counts, 1)},
                       block.frames);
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
                vorndsp_CopyToHost(samples, out + done);
        }
    }
    applyRest(progress);
    lateNoteOffs.advance(progress.engineFrames);
}

void VornAudioSide::renderInPlace(std::span<float> left, std::span<float> right, Progress& progress) {
    for (size_t done = 0; done < left.size();) {
        const int most = std::min(
            {settings.subBlockSize, int(left.size() - done), std::max(trakQuietFor, 1), std::max(reckonWithin, 1)});
        const int count = beginSubBlock(progress, most);
        reckonWithin = std::numeric_limits<int>::max();

        std::copy_n(&left[done], count, tree.port(kPortInput));
        std::copy_n(&right[done], count, tree.port(kPortInput + 1));
        trakQuietFor = std::numeric_limits<int>::max();
        if (!tree.render(count)) {
            recover();
            for (const int port : {kPortOutput + 0, kPortOutput + 1}) std::fill_n(tree.port(port), count, 0.0f);
        }
        std::copy_n(tree.port(kPortOutput), count, &left[done]);
        std::copy_n(tree.port(kPortOutput + 1), count, &right[done]);

        router.settleFinishedVoices();
        transport.advance(count);
        progress.engineFrames += count;
        done += size_t(count);
    }
}

// Time is exact to the sample. An event that acts on what already sounds ends the sub-block before it, so that the
// next one begins with it. A note that takes a free voice lets the sub-block run on: its voice begins part-way into
// it. A run of notes struck across a buffer therefore costs no more sub-blocks than a chord. A gradual value inside a
// sub-block that began with one is taken before it renders (see isGradual), unless a note has begun part-way since.
//
// The list is not sorted: a host's transport event has offset 0 and stands last. Events due at the same sample act
// in list order.
//
// A note that starts and ends at the same sample would never be heard. Its end is held back by one sub-block, and
// acts before that key's next event if this comes first.
int VornAudioSide::beginSubBlock(Progress& progress, int most) {
    const auto act = [this](const kivMediaEvent& event) { apply(event); };
    const int64_t start = progress.engineFrames;
    StruckKeys struck;
    const auto holdsBack = [&](const kivMediaEvent& event, int64_t frame) {
        return event.code == kEvent_NoteOff && struck.holds(NoteKey::of(event), frame) &&
               lateNoteOffs.hold(event, frame + settings.subBlockSize);
    };

    // What is due now. Every event before this sample has acted, so the order of time is the list's.
    lateNoteOffs.takeDue(start, act);
    bool gradual = false;
    for (kivMediaEvent* event; (event = nextEvent(progress)) && frameOf(*event) <= start; ++progress.next) {
        if (isNote(*event)) {
            lateNoteOffs.takeKeyOf(*event, act);
            if (event->code == kEvent_NoteOn) struck.add(NoteKey::of(*event), start);
        }
        gradual = gradual || isGradual(*event);
        if (!holdsBack(*event, start)) apply(*event);
        event->code = kEvent_Empty;
    }

    // What falls inside the sub-block, in the order of time.
    int64_t end = std::min(start + most, lateNoteOffs.nextDue());
    for (kivMediaEvent* next;; ++progress.next) {
        if (gradual) takeGradualValues(progress, end);
        if (!(next = nextEvent(progress))) break;
        const int64_t frame = frameOf(*next);
        if (frame >= end) break;
        if (holdsBack(*next, frame)) {
        } else if (next->code == kEvent_NoteOn && !lateNoteOffs.holdsKeyOf(*next) && router.takesFreeVoice(*next)) {
            struck.add(NoteKey::of(*next), frame);
            router.handle(*next, int(frame - start));
            gradual = false;  // the note must not hear a value that comes after it
        } else {
            end = frame;
            break;
        }
        next->code = kEvent_Empty;
    }
    return int(end - start);
}

int64_t VornAudioSide::frameOf(const kivMediaEvent& event) const {
    return converter.engineFrame(uint32_t(event.sampleOffset));
}

// Takes the gradual values that come next, before `end`. Each only sets a value of its part, which the render reads
// at the sub-block's end; so of a run of values for the same one (a stream of bends) only the last need be set.
void VornAudioSide::takeGradualValues(Progress& progress, int64_t end) {
    const int64_t endOffset = converter.firstDeviceFrameFrom(end);
    kivMediaEvent* pending = nullptr;
    GradualTarget target = GradualTarget::of({});  // the pending value's
    while (nextEvent(progress)) {
        kivMediaEvent* const events = progress.events.data();
        const uint32_t* const order = eventOrder.data();
        const size_t filled = progress.filled;
        const bool inListOrder = progress.inListOrder;
        size_t next = progress.next;
        for (; next < filled; ++next) {
            kivMediaEvent& event = events[inListOrder ? next : order[next]];
            if (uint32_t(event.sampleOffset) >= endOffset) break;
            if (pending && target.sets(event)) {
                pending->code = kEvent_Empty;
            } else {
                if (!isGradual(event)) break;
                if (pending) {
                    router.handle(*pending);
                    pending->code = kEvent_Empty;
                }
                target = GradualTarget::of(event);
            }
            pending = &event;
        }
        progress.next = next;
        if (next < filled) break;
    }
    if (pending) {
        router.handle(*pending);
        pending->code = kEvent_Empty;
    }
}

// The next event that is still to come, or null.
kivMediaEvent* VornAudioSide::nextEvent(Progress& progress) {
    if (progress.next == progress.filled && !progress.complete) orderNextWindow(progress);
    if (progress.next == progress.filled) return nullptr;
    return &progress.events[progress.inListOrder ? progress.next : eventOrder[progress.next]];
}

// The earliest events after the last window, as many as eventOrder holds, by (frame, index): each pass over the list
// keeps the earliest so far in a heap whose top is the latest of them. A list already in that order, with no empty
// event, is taken as it stands.
void VornAudioSide::orderNextWindow(Progress& progress) {
    const auto keyOf = [&](uint32_t index) { return std::pair(frameOf(progress.events[index]), index); };
    const auto earlier = [&](uint32_t a, uint32_t b) { return keyOf(a) < keyOf(b); };
    const std::span<kivMediaEvent> events = progress.events;
    const auto last = progress.last;
    const bool first = last.first < 0;  // nothing has been taken yet
    const size_t capacity = eventOrder.size();
    uint32_t* const order = eventOrder.data();
    size_t size = 0;
    uint32_t index = 0;

    // Whether the window, taken in list order, is in the order of time already: a host's list is nearly sorted (its
    // transport event, at offset 0, stands last), and the sort's first pass finds that. The engine's frame grows with
    // the host's offset, so offsets in order are frames in order.
    bool sorted = true;
    uint32_t latest = 0;
    // Most lists are their own window, which is looked for first; where one is not, what was found of it so far is.
    if (first) {
        const kivMediaEvent* event = events.data();
        for (const kivMediaEvent* const end = event + events.size(); event != end; ++event) {
            const auto offset = uint32_t(event->sampleOffset);
            if (event->code == kEvent_Empty || offset < latest) break;
            latest = offset;
        }
        index = uint32_t(event - events.data());
        if (index == events.size()) {
            progress.next = 0;
            progress.filled = events.size();
            progress.complete = progress.inListOrder = true;
            return;
        }
        size = std::min(size_t(index), capacity);
        std::iota(order, order + size, 0u);
        index = uint32_t(size);
        latest = size > 0 ? uint32_t(events[size - 1].sampleOffset) : 0;
    }
    const auto comes = [&](uint32_t i) { return events[i].code != kEvent_Empty && (first || keyOf(i) > last); };
    const auto add = [&](uint32_t i) {
        const auto offset = uint32_t(events[i].sampleOffset);
        sorted = sorted && offset >= latest;
        latest = offset;
        order[size++] = i;
    };
    // Each event adds one at the most, so the first `capacity` of the list fit.
    for (const size_t fits = std::min(events.size(), capacity); index < fits; ++index)
        if (comes(index)) add(index);

    bool more = false;
    for (; index < events.size(); ++index) {
        if (!comes(index)) continue;
        if (size < capacity) {
            add(index);
            continue;
        }
        if (!more) std::ranges::make_heap(eventOrder, earlier);
        more = true;
        if (!earlier(index, eventOrder.front())) continue;
        std::ranges::pop_heap(eventOrder, earlier);
        eventOrder.back() = index;
        std::ranges::push_heap(eventOrder, earlier);
    }
    const auto window = std::span(eventOrder).first(size);
    if (more || (!sorted && !std::ranges::is_sorted(window, earlier))) std::ranges::sort(window, earlier);
    progress.next = 0;
    progress.filled = size;
    progress.complete = !more;
    if (size > 0) progress.last = keyOf(window.back());
}

// After the last sub-block of a call: events beyond its end act at once, in list order.
void VornAudioSide::applyRest(Progress& progress) {
    const bool allTaken = progress.complete && progress.next == progress.filled;
    for (kivMediaEvent& event : allTaken ? std::span<kivMediaEvent>() : progress.events) {
        if (event.code == kEvent_Empty) continue;
        apply(event);
        event.code = kEvent_Empty;
    }
    progress.events = {};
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

    // A copy's tree stands until the copy goes, so its blocks are looked up again only when the newest voice changes.
    for (int slot = 0; slot < layout.size(); ++slot) {
        VornSlotCopies& copies = tree.copies(slot);
        if (copies.live.empty()) continue;
        FIG& newest = tree.running(slot, &router.newestVoice(layout.partOf(slot)));
        if (copies.liveFrom != &newest) {
            for (auto& live : copies.live) live.block = newest.Find(live.path);
            copies.liveFrom = &newest;
        }
        for (auto& live : copies.live) live.value.store(live.block->ParamValue(live.index), std::memory_order_relaxed);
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
