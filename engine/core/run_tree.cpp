#include "core/run_tree.h"

#include "dsp/buffer.h"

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

}  // namespace

VornRunTree::VornRunTree(const VornLayout& layout, VornContext& context)
    : layout(layout), context(context), slots(size_t(layout.size())), parts(size_t(layout.partCount)) {
    for (size_t port = 0; port < kPortCount; ++port) ports[port] = buffers[port].samples.data();
    fadePorts = ports;
    for (size_t i = 0; i < kSendPorts; ++i) fadePorts[kPortPatchEffect + i] = buffers[kPortCount + i].samples.data();
    for (Part& part : parts)
        for (int index = 0; index < layout.maxVoices; ++index) part.voices.push_back({.index = index});
    setSampleRate(context.transport.sampleRate);
}

void VornRunTree::setSampleRate(float rate) {
    feedback = std::make_unique<VornFeedbackLine>(rate);
    context.feedback = feedback.get();
    for (Part& part : parts) {
        for (auto& fade : part.fades) fade.assign(size_t(kStealFadeSeconds * rate), 0);
        part.fadeCount = 0;
    }
}

FIG& VornRunTree::running(int slot, const VornVoice* voice) const {
    const auto& blocks = copies(slot).running;
    return *blocks[voice && blocks.size() > 1 ? size_t(voice->index) : 0];
}

void VornRunTree::send(VornScope scope, int part, const kivMediaEvent& event, const VornVoice* voice) const {
    const auto [first, end] = layout.range(scope, part);
    for (int slot = first; slot < end; ++slot) running(slot, voice).Event(event);
}

// `renderInner` is called after the slot that precedes the scope inside this one.
template <class RenderInner>
void VornRunTree::renderScope(VornScope scope, int part, const VornPass& pass, const VornVoice* voice,
                              RenderInner&& renderInner) {
    FIG* mixer = nullptr;
    const auto [first, end] = layout.range(scope, part);
    for (int slot = first; slot < end; ++slot) {
        FIG& block = running(slot, voice);
        const FourCC id = block.slotID;
        if (id == kVornSlot_OscMixer || id == kVornSlot_KitInputMixer) mixer = &block;
        if (const uint32_t extra = mixerPassBefore(id); extra && mixer)
            mixer->Shred({pass.ports, pass.count, pass.flags | extra});
        if (!(block.portSlots.word & kSlotSkipped)) block.Shred(pass);
        if (id == kVornSlot_KitInputEffect || id == kVornSlot_PatchRoutes || id == kVornSlot_Osc3) renderInner();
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
    const VornPass pass{ports, count, kRunShared};
    renderScope(VornScope::Trak, 0, pass, nullptr, [] {});
    renderScope(VornScope::Kit, 0, pass, nullptr, [&] {
        for (int part = 0; part < layout.partCount; ++part) renderPatch(part, count);
        finite = areFinite(kPortMix, kBusPorts, count);
    });
    return finite && areFinite(kPortMix, kBusPorts, count) && areFinite(kPortOutput, 2, count);
}

void VornRunTree::renderPatch(int part, int count) {
    clearPorts(ports, kPortPatchEffect, kPortPatchEffect + 2, count);
    renderScope(VornScope::Patch, part, {ports, count, kRunShared}, nullptr, [&] {
        for (VornVoice& voice : voices(part))
            if (voice.isActive()) renderVoice(part, voice, ports, count);
        mixFades(parts[size_t(part)], count);
    });
}

void VornRunTree::renderVoice(int part, VornVoice& voice, const VornBufTable& table, int count) {
    voice.pitchBend = context.parts[size_t(part)].pitchBend;
    voice.highestSourceStage = kStageStarted;
    voice.activeSources = 0;
    clearPorts(table, kPortOsc1, kPortPatchEffect, count);
    renderScope(VornScope::Voice, part, {table, count, kRunVoice}, &voice, [&] {
        if (layout.engineType != kVornEngine_Sarel) return;
        for (size_t osc = 0; osc < 3; ++osc)
            vorndsp_BufAdd(table[kPortOsc1 + osc], table[kPortSarelOsc + osc], size_t(count));
    });
}

void VornRunTree::fadeOut(int index, VornVoice& voice) {
    Part& part = parts[size_t(index)];
    const auto length = int(part.fades[0].size());
    for (int done = 0; done < length && voice.isActive(); done += context.settings.subBlockSize) {
        const int count = std::min(length - done, context.settings.subBlockSize);
        clearPorts(fadePorts, kPortPatchEffect, kPortEffectBus, count);
        renderVoice(index, voice, fadePorts, count);
        for (size_t i = 0; i < kSendPorts; ++i) {
            float* const send = fadePorts[kPortPatchEffect + i];
            vorndsp_BufRamp(send, 1 - float(done) / float(length), 1 - float(done + count) / float(length),
                            size_t(count));
            vorndsp_BufAdd(send, &part.fades[i][size_t(done)], size_t(count));
        }
    }
    part.fadeCount = length;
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
    int bad = 0;
    for (int number = firstPort; number < firstPort + portCount; ++number) {
        const float* const samples = port(number);
        for (int i = 0; i < count; ++i) bad |= !(std::abs(samples[i]) < kVornBlownUp);
    }
    return !bad;
}
