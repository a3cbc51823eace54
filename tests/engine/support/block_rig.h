// One block on the bench, without an engine instance.
#pragma once

#include <stdexcept>
#include <utility>

#include "core/registry.h"
#include "engine/support/signal.h"

// The block is made like an edit copy and then run as a running one, in a voice if the slot is a voice's.
class BlockRig {
public:
    static constexpr VornPortSlots kStereo{{kPortFilter3, kPortFilter3 + 1}, kSlotStereo};
    static constexpr VornPortSlots kMono{{kPortFilter1}, kSlotMono};

    explicit BlockRig(FourCC type, float sampleRate = 44100, const VornPortSlots& offered = kStereo,
                      FourCC slot = kVornSlot_Filter3) {
        vornwav_InitTables();
        // Port i owns the kVornMaxSubBlock floats that start at i * kVornMaxSubBlock, so no port
        // overlaps another.
        for (size_t i = 0; i < ports.size(); ++i) ports[i] = &memory[i * kVornMaxSubBlock];
        engine.transport.sampleRate = sampleRate;
        engine.ownsAudio = true;
        voice.stage = kStageStarted;
        place = {.engine = &engine, .slotID = slot, .sampleRate = sampleRate};
        // The block learns of the engine through place, so the transport's rate and the rest are
        // set before this.
        block = FIG::Create(type, place, offered);
        if (!block) throw std::invalid_argument(fourCCText(type) + " is not registered");
    }

    FIG* operator->() const { return block.get(); }

    int set(int index, double value, VornPath path = 0) { return block->pParamSet(path, index, float(value)); }

    float get(int index, VornPath path = 0) {
        // Stays NaN when the get writes nothing.
        float value = NAN;
        block->pParamGet(path, index, value, nullptr);
        return value;
    }

    std::string text(int index, VornPath path = 0) {
        float value;
        VornText shown;
        block->pParamGet(path, index, value, &shown);
        return shown.c_str();
    }

    int send(const kivMediaEvent& event) { return running().Event(event); }
    // In a voice, as in the engine, the render after it is the first of the voice's note.
    int noteOn(int note, int velocity = 127) {
        // Only remembered here: the next shred passes the flag on and clears it.
        if (place.scope() == VornScope::Voice) newVoice = kRunNewVoice;
        return send(kivMakeNoteEvent(kEvent_NoteOn, note, velocity));
    }
    int noteOff(int note) { return send(kivMakeNoteEvent(kEvent_NoteOff, note, 0)); }

    // One sub-block.
    void shred(int count = kVornMaxSubBlock, uint32_t flags = kRunVoice) {
        // The exchange lets the new voice flag reach one sub-block and no more. The transport
        // moves on afterwards, so the block sees the time at which its sub-block starts.
        running().Shred({ports, count, flags | std::exchange(newVoice, 0)});
        engine.transport.advance(count);
    }

    // Feeds the block's input ports and collects its output ports.
    StereoSignal process(const Signal& left, const Signal& right) {
        StereoSignal out{Signal(left.size()), Signal(left.size())};
        // With subBlock at 64, 100 samples run as 64 and then 36. subBlock must be above 0, or the
        // loop would not move on, and at most kVornMaxSubBlock, or a copy would run into the next
        // port's memory. The right signal must be at least as long as the left, whose length
        // rules.
        for (size_t done = 0; done < left.size(); done += size_t(subBlock)) {
            const int count = int(std::min(left.size() - done, size_t(subBlock)));
            const VornPortAssign& used = block->portAssign;
            // A negative index means that the block has no such port, so nothing is copied for it.
            if (used.inA >= 0) std::copy_n(&left[done], count, ports[size_t(used.inA)]);
            if (used.inB >= 0) std::copy_n(&right[done], count, ports[size_t(used.inB)]);
            shred(count);
            if (used.outA >= 0) std::copy_n(ports[size_t(used.outA)], count, &out.left[done]);
            if (used.outB >= 0) std::copy_n(ports[size_t(used.outB)], count, &out.right[done]);
        }
        return out;
    }

    Signal process(const Signal& in) { return process(in, in).left; }

    std::vector<std::byte> save() {
        VornChunkWriter chunk;
        block->SaveChunk(chunk);
        return chunk.bytes;
    }

    int load(std::span<const std::byte> bytes) {
        const int result = block->LoadChunk(VornChunkReader(bytes));
        // Finishing and the load-end event follow even when the chunk was refused; the caller
        // learns of that from the result.
        block->FinishLoad();
        block->Event({.code = kEvent_LoadEnd});
        return result;
    }

    VornContext engine;
    VornVoice voice;
    VornBufTable ports;
    // Declared after the engine and the voice that it is bound to, so it is destroyed before them.
    std::unique_ptr<FIG> block;
    int subBlock = kVornMaxSubBlock;

private:
    // It stays an edit copy until it is first played.
    FIG& running() {
        if (!block->isRunning()) {
            // Takes over what the block holds about its own place, then changes only the kind of
            // copy and, in a voice's slot, the voice. Later calls find the block running and skip
            // this, so it is bound once.
            place = *block;
            place.figLoca = VornCopy::Running;
            if (place.scope() == VornScope::Voice) place.voice = &voice;
            block->Bind(place);
        }
        return *block;
    }

    FIGOBJ place;
    uint32_t newVoice = 0;
    std::vector<float> memory = std::vector<float>(kPortCount * kVornMaxSubBlock);
};
