// Ports: the buffers through which blocks hand audio to each other within one sub-block.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "params/audio_block.h"

inline constexpr int kVornMaxSubBlock = 256;

// Where a name stands for a pair, the right channel is the next port.
enum VornPort : int {
    kPortNone = -1,
    kPortInput = 0,
    kPortOutput = 16,  // to 19 for the sarel mixer
    kPortFeedback = 32,
    kPortSarelOsc = 34,  // to 36
    kPortOsc1 = 41,
    kPortOsc2 = 42,
    kPortOsc3 = 43,
    kPortFilter1 = 45,
    kPortFilter2 = 46,
    kPortFilter3 = 47,
    kPortPatchEffect = 49,
    kPortMix = 51,
    kPortEffect1 = 53,
    kPortEffect2 = 55,
    kPortEffect3 = 57,
    kPortEffectBus = 59,  // to 62, for the effect containers
    kPortFilterBus = 63,  // to 66, for the filter containers
    kPortScratch = 67,    // to 70, for any block within its own render
    kPortCount = 75,
};

// Every port has a buffer of kVornMaxSubBlock samples.
using VornBufTable = std::array<float*, kPortCount>;

enum VornRunFlags : uint32_t {
    kRunVoice = 4,
    kRunShared = 8,          // in a patch, the kit or the trak
    kRunUnpublished = 0x10,  // modulators leave their free runner alone
    kRunNewVoice = 0x20,     // the first render of a voice's note, or of a shared block's copies: ramps start at values
    kRunTraced = 0x40,       // in a patch or the kit: a voice renders this step in pieces, and reads it at their ends
    kRunSecondPass = 0x100,  // of a mixer, before the second filter or effect
    kRunThirdPass = 0x200,
};

// One call of a block's render.
struct VornPass {
    // Empty for kPortNone.
    std::span<float> port(int number) const {
        return unsigned(number) < kPortCount ? std::span(ports[size_t(number)], size_t(count)) : std::span<float>();
    }

    const VornBufTable& ports;
    int count;  // 1 to kVornMaxSubBlock
    uint32_t flags;
};

// Slot words. Nibbles from the lowest: the number of inputs and their two places in `ports`; the same for the outputs.
enum : uint32_t {
    kSlotMonoOut = 0x1000,
    kSlotStereoOut = 0x102000,
    kSlotMono = 0x1001,
    kSlotMonoToStereo = 0x102001,
    kSlotStereo = 0x102102,
    kSlotMonoApart = 0x11001,     // input, output
    kSlotStereoApart = 0x322102,  // inputs, outputs
    kSlotSkipped = 0x2000000,
};

// The ports that a block is offered.
struct VornPortSlots {
    int inputCount() const { return nibble(0); }
    int outputCount() const { return nibble(3); }
    int input(int channel) const { return portAt(nibble(1 + channel)); }
    int output(int channel) const { return portAt(nibble(4 + channel)); }

    std::array<int, 6> ports{kPortNone, kPortNone, kPortNone, kPortNone, kPortNone, kPortNone};
    uint32_t word = 0;

private:
    int nibble(int place) const { return int(word >> 4 * place & 15); }
    int portAt(int place) const { return size_t(place) < ports.size() ? ports[size_t(place)] : kPortNone; }
};

// The ports that it uses.
struct VornPortAssign {
    // Counts and mode follow from the ports that are given.
    static constexpr VornPortAssign of(int inA, int inB, int outA, int outB) {
        using namespace audioblock;
        constexpr int kModes[3][3]{{kNop, kFromA, kFromAB}, {kToA, kAToA, kAToA}, {kToAB, kAToAB, kABToAB}};
        const int inputs = inA < 0 ? 0 : inB < 0 ? 1 : 2, outputs = outA < 0 ? 0 : outB < 0 ? 1 : 2;
        return {kModes[outputs][inputs], inputs, inA, inB, outputs, outA, outB};
    }

    constexpr bool isStereo() const { return inputCount > 1 && outputCount > 1; }

    int mode = audioblock::kNop;
    int inputCount = 0, inA = kPortNone, inB = kPortNone;
    int outputCount = 0, outA = kPortNone, outB = kPortNone;
};
