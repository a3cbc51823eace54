// Modulators on the bench.
#pragma once

#include <gtest/gtest.h>

#include <bit>

#include "engine/support/block_rig.h"
#include "mod/output_binding.h"
#include "params/modulators.h"

struct Setting {
    int index;
    double value;
};

// A note as MIDI delivers it: always marked as legato.
inline kivMediaEvent midiNote(int note, FourCC code = kEvent_NoteOn, int velocity = 127) {
    kivMediaEvent event = kivMakeNoteEvent(code, note, velocity, kSource_Midi);
    event.dataC = velocity;
    return event;
}

struct ModRig : BlockRig {
    explicit ModRig(FourCC type, std::initializer_list<Setting> settings = {}, float rate = 44100,
                    FourCC slot = kVornSlot_VoiceMods)
        : BlockRig(type, rate, {}, slot) {
        for (const auto& [index, value] : settings) EXPECT_EQ(set(index, value), KIV_OK) << "parameter " << index;
    }

    // The samples of a block that can be bound.
    Signal render(size_t length) {
        Signal out(length);
        for (size_t done = 0; done < length; done += size_t(subBlock)) {
            block->PropSet(kVornPropID_OutputBuffer, 0, &out[done]);
            shred(int(std::min(length - done, size_t(subBlock))));
        }
        block->PropSet(kVornPropID_OutputUnbind, 0, nullptr);
        return out;
    }

    // A parameter after each sub-block.
    Signal watch(int index, int subBlocks) {
        Signal seen;
        for (int i = 0; i < subBlocks; ++i) {
            shred(subBlock);
            seen.push_back(get(index));
        }
        return seen;
    }

    // A running copy, as a voice has it.
    std::unique_ptr<FIG> newVoice() const {
        auto copy = block->Clone();
        copy->figLoca = VornCopy::Running;
        return copy;
    }

    // Runs voices side by side, in renders of `count` samples, and answers the last one's output: its value at the
    // last sample. A voice's first render in the engine is one sample long.
    float run(std::initializer_list<FIG*> voices, int subBlocks = 1, int count = 0) {
        for (int i = 0; i < subBlocks; ++i)
            for (FIG* copy : voices) copy->Shred({ports, count > 0 ? count : subBlock, kRunVoice});
        return std::rbegin(voices)[0]->ParamValue(modcommon::kOutput);
    }
};

inline double countOn(const Signal& gate) { return double(std::ranges::count(gate, 1.0f)); }
