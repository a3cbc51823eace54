// The running blocks of an instance, and the order in which they render. Audio side only.
#pragma once

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "core/feedback_line.h"
#include "core/lanes.h"
#include "core/slots.h"

// A function that the compiler neither inlines nor specialises for the values of its callers, where it can say so.
#if __has_cpp_attribute(gnu::noipa)
#define VORN_UNSPECIALISED [[gnu::noipa]]
#else
#define VORN_UNSPECIALISED [[gnu::noinline]]
#endif

// No chain of gains gets here: a sample of this size comes from a filter on its way to infinity.
inline constexpr float kVornBlownUp = 1e12f;

// The audio side's copies of one top-level block. The edit side makes and frees them.
struct VornSlotCopies {
    // A value that only a running copy knows. The edit side may read `value` at any time.
    struct Live {
        VornPath path = 0;
        int index = 0;
        std::atomic<float> value = 0;
        const FIG* block = nullptr;  // audio side: the one at `path` in `liveFrom`
    };

    int slot = 0;
    std::unique_ptr<FIG> resting;
    std::vector<std::unique_ptr<FIG>> running;  // one for each voice in a voice slot, else one
    std::vector<Live> live;
    const FIG* liveFrom = nullptr;  // the running copy that the live values were last looked up in
    // Until the first render, a shared block's values have had no sound to glide from.
    bool rendered = false;
};

class VornRunTree {
public:
    VornRunTree(const VornLayout& layout, VornContext& context);

    // Allocates, so only while the audio side is claimed.
    void setSampleRate(float rate);

    VornSlotCopies& copies(int slot) const { return *slots[size_t(slot)]; }
    bool isFilled(int slot) const { return slots[size_t(slot)] != nullptr; }
    FIG& running(int slot, const VornVoice* voice = nullptr) const;
    FIG& running(FourCC id, int part, const VornVoice* voice = nullptr) const {
        return running(layout.find(id, part), voice);
    }

    // Puts these in their slot, and hands back those that were there.
    void exchange(std::unique_ptr<VornSlotCopies>& other);

    // A set or a property has reached running copies, and may have bypassed a block or moved its ports.
    void copiesEdited() { ++portsStamp; }

    // The addresses never change, so the edit side may take them.
    std::span<VornVoice> voices(int part) { return parts[size_t(part)].voices; }

    // To every block of a scope.
    void send(VornScope scope, int part, const kivMediaEvent& event, const VornVoice* voice = nullptr) const;

    // Reads ports 0 and 1 and writes the output ports. False when the output, or a bus, is not finite.
    bool render(int count);
    float* port(int number) const { return ports[size_t(number)]; }

    // Renders the next 5 ms of a voice ahead, fading, to be mixed into the coming sub-blocks. The voice is then free
    // for another note.
    void fadeOut(int part, VornVoice& voice);
    int fadeLength() const { return int(fadeShape.size()); }

    // Empties the memories of a voice's filter slots, so that a new note begins from silence as in a fresh voice: a
    // voice stops rendering when it ends, and they would still hold the last note, at its level before the amp.
    void clearFilters(int part, const VornVoice& voice) const;

    // Silences the feedback line and the fades.
    void clearTails();

    // Whether a voice has been rendered to its end since the last time this was asked.
    bool takeEnded() { return std::exchange(someEnded, false); }

private:
    static constexpr int kSendPorts = kPortEffectBus - kPortPatchEffect;  // what an amp adds to

    // A voice slot that its voices walk in every render: one whose block renders, or one that a pass of the
    // oscillator mixer comes before. Slots of no type and no pass are left out, so that a render touches only the
    // blocks that it needs.
    struct VoiceStep {
        // The slot's running copies, one for each voice, or null for a pass alone: the walk reaches a voice's block in
        // one load rather than through the slot's copies. Only an exchange replaces them, and it finds the steps again.
        const std::unique_ptr<FIG>* running;
        uint32_t mixerPass;  // the mixer's extra pass before this slot, or 0
        bool renders;
        bool isOscMixer;
    };

    // An oscillator slot's output ports, from the layout.
    struct OscPorts {
        int slot;
        int count;
        std::array<int, 2> ports;
    };

    // Which of a voice's oscillator ports its blocks write, a bit for each from kPortOsc1. It is worked out again when
    // a set, a property or new copies may have bypassed a block or moved its ports, which moves the stamp.
    struct WrittenPorts {
        uint64_t stamp = 0;
        uint32_t ports = 0;
    };

    struct Part {
        std::vector<VornVoice> voices;
        std::array<std::vector<float>, kSendPorts> fades;
        int fadeCount = 0;             // the samples of `fades` that are still to be heard
        std::vector<VoiceStep> steps;  // in run order; its capacity is the voice scope's, so that no change allocates
        std::vector<OscPorts> oscillators;
        std::vector<int> filterSlots;       // from the layout
        std::vector<WrittenPorts> written;  // by voice
        bool inPieces = false;              // a voice renders the present step in pieces (rendersInPieces)
    };

    // A few voices render together, slot by slot, each in a lane with its own oscillator, filter and envelope ports
    // (kVornLanePorts). Nothing clears a lane: each of its ports has one first writer, which writes it whole (an
    // oscillator its outputs, the oscillator mixer every filter's input, an envelope its shape), and a port whose
    // oscillator writes nothing reads `silence` instead.
    static constexpr size_t kLanes = kVornLanes;
    static constexpr size_t kLanePorts = []() {
        size_t ports = 0;
        for (const auto [first, end] : kVornLanePorts) ports += size_t(end - first);
        return ports;
    }();
    // Where a lane's oscillator or filter port lies in `laneSamples`: they come first among the lane's own.
    static size_t laneOffset(size_t lane, int port) {
        return (lane * kLanePorts + size_t(port - kPortOsc1)) * kLaneStride;
    }
    static constexpr size_t kLaneStride = kVornMaxSubBlock + 16;  // an odd number of cache lines

    template <class RenderInner>
    void renderScope(VornScope scope, int part, int count, uint32_t flags, RenderInner&& renderInner);
    bool rendersInPieces(int part) const;
    void renderPatch(int part, int count);
    void renderVoices(int part, std::span<VornVoice* const> group, int count, int delay = 0);
    void renderFadingIn(int part, VornVoice& voice, int count);
    float fadeInGain(const VornVoice& voice, int k) const;
    void renderSteadily(int part, std::span<VornVoice* const> group, int count);
    // Out of line and not specialised, so that the compiler keeps the steady render of a group inside renderScope.
    VORN_UNSPECIALISED void renderInPieces(int part, std::span<VornVoice* const> group, int count, int delay = 0);
    void pointOscillatorPorts(int part, std::span<VornVoice* const> group);
    uint32_t writtenPorts(const Part& part, int voice) const;
    void findVoiceSteps(int part);
    void sendApart(VornBufTable& table, bool apart);
    void mixFades(Part& part, int count);
    bool areFinite(int firstPort, int portCount, int count) const;

    const VornLayout& layout;
    VornContext& context;
    std::vector<std::unique_ptr<VornSlotCopies>> slots;
    std::vector<Part> parts;
    std::vector<float> fadeShape;  // the gain on a voice that fades out, as long as `Part::fades`
    std::unique_ptr<VornFeedbackLine> feedback;
    bool someEnded = false;

    // The padding keeps equal offsets of different ports out of one cache set.
    struct alignas(64) Buffer {
        std::array<float, kVornMaxSubBlock + 16> samples{};
    };
    std::array<Buffer, kPortCount + kSendPorts> buffers;
    alignas(64) std::array<float, kLanes * kLanePorts * kLaneStride> laneSamples{};
    alignas(64) std::array<float, kVornMaxSubBlock> silence{};  // read by all, written by none
    VornBufTable ports;
    std::array<VornBufTable, kLanes> lanePorts;
    std::array<VornBufTable, kLanes> lateTables;  // for voices that begin part-way into a sub-block

    std::array<uint32_t, kLanes> laneWritten;  // the ports of `WrittenPorts` that each lane's table points at now
    uint64_t portsStamp = 1;
};
