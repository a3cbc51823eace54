#include "core/run_tree.h"

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "dsp/buffer.h"
#include "dsp/wide.h"

namespace {

constexpr double kStealFadeSeconds = 0.005;

void clearPorts(const VornBufTable& table, int first, int end, int count) {
    for (int port = first; port < end; ++port) vorndsp_BufClear(table[size_t(port)], size_t(count));
}

// The extra pass of the scope's mixer that comes before a slot, if any.
uint32_t mixerPassBefore(FourCC slot) {
    if (slot == kVornSlot_Filter2 || slot == kVornSlot_KitEffect2) return kRunSecondPass;
    if (slot == kVornSlot_Filter3 || slot == kVornSlot_KitEffect3) return kRunThirdPass;
    return 0;
}

bool isSkipped(const FIG& block) { return block.figID() == kVornType_Null || block.portSlots.word & kSlotSkipped; }

// Whether every sample is smaller than kVornBlownUp, and none is NaN. A float's size orders as its bits do with the
// sign cleared, and NaN's bits lie above those of every number, so the largest of them as integers tells.
[[gnu::always_inline]] inline bool allBelowBlownUp(std::span<float* const> buffers, int count) {
    constexpr int32_t kLimit = std::bit_cast<int32_t>(kVornBlownUp), kSize = 0x7fffffff;
    int32_t largest = 0;
    for (const float* const samples : buffers)
        for (int i = 0; i < count; ++i) largest = std::max(largest, std::bit_cast<int32_t>(samples[i]) & kSize);
    return largest < kLimit;
}

bool allBelowBlownUpBaseline(std::span<float* const> buffers, int count) { return allBelowBlownUp(buffers, count); }
VORN_WIDE_TARGET bool allBelowBlownUpWide(std::span<float* const> buffers, int count) {
    return allBelowBlownUp(buffers, count);
}

// The shared ports of a lane's table, `delay` samples on; its own ports stand where they are.
static_assert(kVornLanePorts.size() == 2);
constexpr size_t kSharedBefore = kVornLanePorts[0].first, kSharedBetween = kVornLanePorts[0].end,
                 kSharedAnd = kVornLanePorts[1].first, kSharedAfter = kVornLanePorts[1].end;
[[gnu::always_inline]] inline void shiftShared(const VornBufTable& from, VornBufTable& to, int delay) {
    for (size_t port = 0; port < kSharedBefore; ++port) to[port] = from[port] + delay;
    for (size_t port = kSharedBetween; port < kSharedAnd; ++port) to[port] = from[port] + delay;
    for (size_t port = kSharedAfter; port < kPortCount; ++port) to[port] = from[port] + delay;
}

void shiftSharedBaseline(const VornBufTable& from, VornBufTable& to, int delay) { shiftShared(from, to, delay); }
VORN_WIDE_TARGET void shiftSharedWide(const VornBufTable& from, VornBufTable& to, int delay) {
    shiftShared(from, to, delay);
}

}  // namespace

VornRunTree::VornRunTree(const VornLayout& layout, VornContext& context)
    : layout(layout), context(context), slots(size_t(layout.size())), parts(size_t(layout.partCount)) {
    for (size_t port = 0; port < kPortCount; ++port) ports[port] = buffers[port].samples.data();
    lanePorts.fill(ports);
    laneWritten.fill(~0u);  // ports that no voice has, so that each lane is pointed at its first render
    float* next = laneSamples.data();
    for (VornBufTable& table : lanePorts)
        for (const auto [first, end] : kVornLanePorts)
            for (int port = first; port < end; ++port, next += kLaneStride) table[size_t(port)] = next;
    lateTables = lanePorts;
    for (int index = 0; index < layout.partCount; ++index) {
        Part& part = parts[size_t(index)];
        for (int voice = 0; voice < layout.maxVoices; ++voice) part.voices.push_back({.index = voice});
        const auto [first, end] = layout.range(VornScope::Voice, index);
        part.steps.reserve(size_t(end - first));
        part.written.resize(size_t(layout.maxVoices));
        for (int slot = first; slot < end; ++slot) {
            const VornSlot& row = layout.row(slot);
            if (row.mask & kMaskVoiceFilter) part.filterSlots.push_back(slot);
            if (!(row.mask & kMaskOsc)) continue;
            OscPorts& oscillator = part.oscillators.emplace_back(OscPorts{slot, row.ports.outputCount(), {}});
            for (int channel = 0; channel < oscillator.count; ++channel)
                oscillator.ports[size_t(channel)] = row.ports.output(channel);
        }
    }
    setSampleRate(context.transport.sampleRate);
}

void VornRunTree::exchange(std::unique_ptr<VornSlotCopies>& other) {
    const int slot = other->slot;
    slots[size_t(slot)].swap(other);
    if (layout.row(slot).scope() == VornScope::Voice) findVoiceSteps(layout.partOf(slot));
    copiesEdited();
}

void VornRunTree::findVoiceSteps(int part) {
    std::vector<VoiceStep>& steps = parts[size_t(part)].steps;
    steps.clear();
    const auto [first, end] = layout.range(VornScope::Voice, part);
    for (int slot = first; slot < end; ++slot) {
        const FourCC id = layout.row(slot).id;
        const bool filled = isFilled(slot), isOscMixer = filled && id == kVornSlot_OscMixer;
        const bool renders = filled && !isSkipped(*copies(slot).running[0]);
        const std::unique_ptr<FIG>* const running = renders || isOscMixer ? copies(slot).running.data() : nullptr;
        if (const uint32_t pass = mixerPassBefore(id); running || pass)
            steps.push_back({running, pass, renders, isOscMixer});
    }
}

void VornRunTree::setSampleRate(float rate) {
    // All that can fail comes before the first change.
    const auto fadeLength = size_t(kStealFadeSeconds * rate);
    fadeShape.reserve(fadeLength);
    for (Part& part : parts)
        for (auto& fade : part.fades) fade.reserve(fadeLength);
    feedback = std::make_unique<VornFeedbackLine>(rate);

    context.feedback = feedback.get();
    for (Part& part : parts) {
        for (auto& fade : part.fades) fade.assign(fadeLength, 0);
        part.fadeCount = 0;
    }
    // Half a cosine, from 1 down to where it would reach 0 one sample after the end. A straight line would bend
    // sharply at its start, and be heard as a click on a loud note.
    fadeShape.resize(fadeLength);
    for (size_t i = 0; i < fadeLength; ++i)
        fadeShape[i] = float(0.5 + 0.5 * std::cos(std::numbers::pi * double(i) / double(fadeLength)));
}

FIG& VornRunTree::running(int slot, const VornVoice* voice) const {
    const auto& blocks = copies(slot).running;
    return *blocks[voice && blocks.size() > 1 ? size_t(voice->index) : 0];
}

void VornRunTree::send(VornScope scope, int part, const kivMediaEvent& event, const VornVoice* voice) const {
    const auto [first, end] = layout.range(scope, part);
    for (int slot = first; slot < end; ++slot) running(slot, voice).Event(event);
}

// The trak, the kit or a patch. `renderInner` is called after the slot that precedes the scope inside this one.
template <class RenderInner>
void VornRunTree::renderScope(VornScope scope, int part, int count, uint32_t flags, RenderInner&& renderInner) {
    FIG* mixer = nullptr;
    const auto [first, end] = layout.range(scope, part);
    for (int slot = first; slot < end; ++slot) {
        FIG& block = running(slot);
        const FourCC id = block.slotID;
        if (id == kVornSlot_KitInputMixer) mixer = &block;
        if (const uint32_t extra = mixerPassBefore(id); extra && mixer)
            mixer->Shred({ports, count, kRunShared | extra});
        if (!isSkipped(block)) {
            const bool isFirst = !std::exchange(copies(slot).rendered, true);
            block.Shred({ports, count, kRunShared | flags | (isFirst ? uint32_t(kRunNewVoice) : 0u)});
        }
        if (id == kVornSlot_KitInputEffect || id == kVornSlot_PatchRoutes) renderInner();
    }
}

bool VornRunTree::render(int count) {
    for (size_t channel = 0; channel < 2; ++channel)
        feedback->channels[channel].read({ports[kPortFeedback + channel], size_t(count)});
    clearPorts(ports, kPortOutput, kPortOutput + 2, count);
    clearPorts(ports, kPortMix, kPortEffectBus, count);
    if (layout.engineType == kVornEngine_Sarel) clearPorts(ports, kPortSarelOsc, kPortSarelOsc + 3, count);

    // The buses are looked at before the effects too: a clipper further on could hide a voice that has blown up.
    constexpr int kBusPorts = kPortEffectBus - kPortMix;
    bool finite = true;
    bool inPieces = false;
    for (int part = 0; part < layout.partCount; ++part) {
        parts[size_t(part)].inPieces = context.tracesSources && rendersInPieces(part);
        inPieces = inPieces || parts[size_t(part)].inPieces;
    }
    renderScope(VornScope::Trak, 0, count, 0, [] {});
    renderScope(VornScope::Kit, 0, count, inPieces ? uint32_t(kRunTraced) : 0u, [&] {
        for (int part = 0; part < layout.partCount; ++part) renderPatch(part, count);
        finite = areFinite(kPortMix, kBusPorts, count);
    });
    return finite && areFinite(kPortMix, kBusPorts, count) && areFinite(kPortOutput, 2, count);
}

void VornRunTree::renderPatch(int part, int count) {
    clearPorts(ports, kPortPatchEffect, kPortPatchEffect + 2, count);
    renderScope(VornScope::Patch, part, count, parts[size_t(part)].inPieces ? uint32_t(kRunTraced) : 0u, [&] {
        std::array<VornVoice*, kLanes> group, fresh;
        size_t size = 0, freshSize = 0;
        bool someApart = false;
        const auto apart = [](const VornVoice& voice) { return voice.delay > 0 || voice.fadesInNow(); };
        for (VornVoice& voice : voices(part)) {
            if (!voice.isActive()) continue;
            if (voice.sounded >= kVornLeadIn && !voice.fadesInNow()) [[likely]] {  // it began before this sub-block
                group[size++] = &voice;
                if (size == kLanes) renderSteadily(part, {group.data(), std::exchange(size, 0)}, count);
                continue;
            }
            if (apart(voice)) {
                someApart = true;
                continue;
            }
            // Those that began together go on together.
            if (freshSize > 0 && fresh[0]->sounded != voice.sounded)
                renderInPieces(part, {fresh.data(), std::exchange(freshSize, 0)}, count);
            fresh[freshSize++] = &voice;
            if (freshSize == kLanes) renderInPieces(part, {fresh.data(), std::exchange(freshSize, 0)}, count);
        }
        if (size > 0) renderSteadily(part, {group.data(), size}, count);
        if (freshSize > 0) renderInPieces(part, {fresh.data(), freshSize}, count);
        // One that begins where the sub-block ends waits for the next.
        if (someApart) {
            for (VornVoice& voice : voices(part)) {
                if (!voice.isActive() || !apart(voice)) continue;
                if (voice.fadesInNow())
                    renderFadingIn(part, voice, count);
                else if (voice.delay < count)
                    renderInPieces(part, std::array{&voice}, count, voice.delay);
                voice.delay = std::max(0, voice.delay - count);
            }
        }
        mixFades(parts[size_t(part)], count);
    });
}

// Whether a voice of the part will render this step in pieces, and so read the patch's and the kit's modulators
// within it: one in its lead-in, one that begins part-way or fades in, one whose routes asked for shorter renders.
bool VornRunTree::rendersInPieces(int part) const {
    return std::ranges::any_of(parts[size_t(part)].voices, [](const VornVoice& voice) {
        return voice.isActive() && (voice.sounded < kVornLeadIn || voice.delay > 0 || voice.fadesInNow() ||
                                    voice.reckonWithin != std::numeric_limits<int>::max() || voice.asked > 0);
    });
}

// Voices that sounded before the step: most often the step is one render, which stays inside renderScope.
void VornRunTree::renderSteadily(int part, std::span<VornVoice* const> group, int count) {
    const auto asksNothing = [](const VornVoice* voice) {
        return voice->reckonWithin == std::numeric_limits<int>::max() && voice->asked == 0;
    };
    if (std::ranges::all_of(group, asksNothing)) [[likely]]
        renderVoices(part, group, count);
    else
        renderInPieces(part, group, count);
}

// A group of voices renders the step in pieces as long as its routes ask (VornVoice::reckonWithin), reading the
// patch's and the kit's modulators at each piece's end; where none asks, the step is one render. So a fast route
// shortens the renders of its own group alone.
//
// A new voice's first render is its first sample alone: its modulators then stand at the note's first values, which
// its ramps take at once. From there they glide to each render's last values, as in every voice. Two more renders, to
// its 4th and its 8th sample, give its routes a curve to measure (a plucked string hears even how its first samples
// are cut). From there, until kVornLeadIn samples of the note have sounded, a piece is never shorter than all that
// has sounded before it, so that the renders double where the routes curve fast, as a pluck's do. The voices of a
// group in its lead-in began together.
void VornRunTree::renderInPieces(int part, std::span<VornVoice* const> group, int count, int delay) {
    constexpr int kMeasured = 8;  // samples, in renders of 1, 3 and 4
    for (int at = delay; at < count;) {
        const int sounded = group[0]->sounded, rest = count - at;
        const bool steady = sounded >= kVornLeadIn;  // past the lead-in, which doubles its renders by a rule of its own
        int limit = std::numeric_limits<int>::max();
        for (const VornVoice* voice : group) {
            limit = std::min(limit, voice->reckonWithin);
            if (steady && voice->asked > 0) limit = std::min(limit, 2 * voice->asked);
        }
        int length = limit;
        if (sounded < kMeasured)
            length = sounded == 0 ? 1 : sounded < kMeasured / 2 ? kMeasured / 2 - sounded : kMeasured - sounded;
        else if (sounded < kVornLeadIn)
            length = std::max(length, sounded);
        length = std::min(length, rest);
        const int end = at + length;
        for (VornVoice* voice : group) {
            voice->reckonWithin = std::numeric_limits<int>::max();
            voice->pieceEnd = end < count ? end : 0;
            if (!steady || (length != limit && 2 * voice->asked >= kVornMaxSubBlock))
                voice->asked = 0;
            else if (length == limit)
                voice->asked = length;
        }
        renderVoices(part, group, end, at);
        if (sounded < kVornLeadIn)
            for (VornVoice* voice : group) voice->sounded = std::min(sounded + length, kVornLeadIn);
        at = end;
    }
}

// An oscillator writes the ports that it is assigned whole, unless it is bypassed; any other port of its slot, and
// those of an empty slot, read silence, where a lane would hold what another voice left there.
void VornRunTree::pointOscillatorPorts(int part, std::span<VornVoice* const> group) {
    Part& of = parts[size_t(part)];
    for (size_t lane = 0; lane < group.size(); ++lane) {
        const int voice = group[lane]->index;
        WrittenPorts& known = of.written[size_t(voice)];
        if (known.stamp != portsStamp) known = {portsStamp, writtenPorts(of, voice)};
        // The voices of a patch mostly write the same ports, so a lane seldom needs pointing anew.
        if (std::exchange(laneWritten[lane], known.ports) == known.ports) continue;
        for (const OscPorts& oscillator : of.oscillators) {
            for (const int port : std::span(oscillator.ports).first(size_t(oscillator.count))) {
                const bool written = known.ports >> (port - kPortOsc1) & 1;
                lanePorts[lane][size_t(port)] = lateTables[lane][size_t(port)] =
                    written ? &laneSamples[laneOffset(lane, port)] : silence.data();
            }
        }
    }
}

uint32_t VornRunTree::writtenPorts(const Part& part, int voice) const {
    uint32_t written = 0;
    for (const OscPorts& oscillator : part.oscillators) {
        const FIG& block = *copies(oscillator.slot).running[size_t(voice)];
        if (isSkipped(block) || block.bypassed) continue;
        for (const int port : std::span(oscillator.ports).first(size_t(oscillator.count)))
            if (block.portAssign.outA == port || block.portAssign.outB == port) written |= 1u << (port - kPortOsc1);
    }
    return written;
}

// A voice that begins late renders the rest of the sub-block, into the shared ports from its first sample on.
void VornRunTree::renderVoices(int part, std::span<VornVoice* const> group, int count, int delay) {
    count -= delay;
    pointOscillatorPorts(part, group);
    if (delay > 0) {
        // A note's lead-in comes here in most of its renders. The lanes' own ports are pointed in both tables at once
        // (pointOscillatorPorts), so only the shared ones move, in two plain runs of several pointers at a time.
        const bool wide = vorndsp_WideVectors();
        for (size_t lane = 0; lane < group.size(); ++lane) {
            if (wide)
                shiftSharedWide(lanePorts[lane], lateTables[lane], delay);
            else
                shiftSharedBaseline(lanePorts[lane], lateTables[lane], delay);
        }
    }
    const std::array<VornBufTable, kLanes>& tables = delay > 0 ? lateTables : lanePorts;
    std::array<uint32_t, kLanes> flags{};
    for (size_t lane = 0; lane < group.size(); ++lane) {
        VornVoice* const voice = group[lane];
        voice->pitchBend = context.parts[size_t(part)].pitchBend;
        voice->highestSourceStage = kStageStarted;
        voice->activeSources = 0;
        flags[lane] = kRunVoice | (std::exchange(voice->isNew, false) ? uint32_t(kRunNewVoice) : 0u);
    }

    const std::array<VornPass, kLanes> passes{{{tables[0], count, flags[0]},
                                               {tables[1], count, flags[1]},
                                               {tables[2], count, flags[2]},
                                               {tables[3], count, flags[3]}}};
    // The passes stand for the whole walk; each step points the calls at its own blocks.
    std::array<size_t, kLanes> indices{};
    std::array<VornVoicePass, kLanes> blocks{}, mixers{};
    for (size_t lane = 0; lane < group.size(); ++lane) {
        indices[lane] = size_t(group[lane]->index);
        blocks[lane].pass = &passes[lane];
    }
    for (const VoiceStep& step : parts[size_t(part)].steps) {
        if (step.mixerPass) {
            const std::array<VornPass, kLanes> mixerPasses{{{tables[0], count, flags[0] | step.mixerPass},
                                                            {tables[1], count, flags[1] | step.mixerPass},
                                                            {tables[2], count, flags[2] | step.mixerPass},
                                                            {tables[3], count, flags[3] | step.mixerPass}}};
            for (size_t lane = 0; lane < group.size(); ++lane) mixers[lane].pass = &mixerPasses[lane];
            mixers[0].block->ShredTogether({mixers.data(), group.size()});
        }
        if (!step.running) continue;
        for (size_t lane = 0; lane < group.size(); ++lane) blocks[lane].block = step.running[indices[lane]].get();
        if (step.isOscMixer)
            for (size_t lane = 0; lane < group.size(); ++lane) mixers[lane].block = blocks[lane].block;
        if (step.renders) blocks[0].block->ShredTogether({blocks.data(), group.size()});
    }
    for (const VornVoice* voice : group) someEnded = someEnded || !voice->isActive();

    if (layout.engineType != kVornEngine_Sarel) return;
    for (const VornBufTable& table : std::span(tables).first(group.size()))
        for (size_t osc = 0; osc < 3; ++osc)
            vorndsp_BufAdd(table[kPortOsc1 + osc], table[kPortSarelOsc + osc], size_t(count));
}

void VornRunTree::fadeOut(int index, VornVoice& voice) {
    Part& part = parts[size_t(index)];
    const auto length = int(part.fades[0].size());

    // For this render the amp sends to buffers of its own.
    VornBufTable& table = lanePorts[0];
    sendApart(table, true);
    voice.pieceEnd = 0;  // the renders ahead read what the patch's and the kit's modulators stand at now
    for (int done = 0; done < length && voice.isActive(); done += context.settings.subBlockSize) {
        const int count = std::min(length - done, context.settings.subBlockSize);
        clearPorts(table, kPortPatchEffect, kPortEffectBus, count);
        renderVoices(index, std::array{&voice}, count);
        for (size_t i = 0; i < kSendPorts; ++i) {
            float* const send = table[kPortPatchEffect + i];
            vorndsp_BufMul(send, &fadeShape[size_t(done)], size_t(count));
            // A note that is still coming in goes out from where it has come to.
            for (int k = 0; k < count; ++k) send[k] *= fadeInGain(voice, done + k);
            vorndsp_BufAdd(send, &part.fades[i][size_t(done)], size_t(count));
        }
    }
    sendApart(table, false);
    part.fadeCount = length;
}

// The new note of a voice that fades out its last one: it sends to buffers of its own, and comes in along the
// complement of the fade, so that the two sum to no more than the louder.
void VornRunTree::renderFadingIn(int part, VornVoice& voice, int count) {
    VornBufTable& table = lanePorts[0];
    sendApart(table, true);
    clearPorts(table, kPortPatchEffect, kPortEffectBus, count);
    renderInPieces(part, std::array{&voice}, count);
    sendApart(table, false);

    for (size_t i = 0; i < kSendPorts; ++i) {
        const float* const own = buffers[kPortCount + i].samples.data();
        float* const send = ports[kPortPatchEffect + i];
        for (int k = 0; k < count; ++k) send[k] += fadeInGain(voice, k) * own[k];
    }
    for (int& rest : voice.fadesIn) rest = std::max(0, rest - count);
}

// Points a lane's sends at the buffers of their own that a fade renders into, or back at the shared ones.
void VornRunTree::sendApart(VornBufTable& table, bool apart) {
    for (size_t i = 0; i < kSendPorts; ++i)
        table[kPortPatchEffect + i] = apart ? buffers[kPortCount + i].samples.data() : ports[kPortPatchEffect + i];
}

// The product of the fade-ins that still run, `k` samples from now: each is the complement of a fade-out that runs
// beside it, so that a fast run of notes sums to one note.
float VornRunTree::fadeInGain(const VornVoice& voice, int k) const {
    float gain = 1;
    for (const int rest : voice.fadesIn)
        if (k < rest) gain *= 1 - fadeShape[size_t(fadeLength() - rest + k)];
    return gain;
}

void VornRunTree::clearFilters(int part, const VornVoice& voice) const {
    for (const int slot : parts[size_t(part)].filterSlots) {
        if (isFilled(slot)) running(slot, &voice).ForEach([](FIG& block) { block.Reset(); });
    }
}

void VornRunTree::mixFades(Part& part, int count) {
    count = std::min(count, part.fadeCount);
    if (count == 0) return;
    for (size_t i = 0; i < kSendPorts; ++i) {
        auto& fade = part.fades[i];
        vorndsp_BufAdd(fade.data(), ports[kPortPatchEffect + i], size_t(count));
        std::fill(std::copy(fade.begin() + count, fade.end(), fade.begin()), fade.end(), 0.0f);
    }
    part.fadeCount -= count;
}

void VornRunTree::clearTails() {
    feedback->clear();
    for (Part& part : parts) {
        for (auto& fade : part.fades) std::ranges::fill(fade, 0.0f);
        part.fadeCount = 0;
    }
}

bool VornRunTree::areFinite(int firstPort, int portCount, int count) const {
    const auto checked = std::span(ports).subspan(size_t(firstPort), size_t(portCount));
    return vorndsp_WideVectors() ? allBelowBlownUpWide(checked, count) : allBelowBlownUpBaseline(checked, count);
}
