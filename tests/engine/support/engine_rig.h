// An engine instance, driven through the flat interface alone.
#pragma once

#include <bit>
#include <string>

#include "engine/support/signal.h"
#include "params/mixers.h"
#include "vorn.h"

// Owns one instance through its id. The helpers pass that id on and mostly return the interface's
// own result, where a negative number is an error. Copying is ruled out because two rigs would
// free the same instance.
class EngineRig {
public:
    using Bytes = std::vector<std::byte>;

    // The library stays initialised, with no host, unless the test has done that itself. A rate of 0 sets none.
    explicit EngineRig(float sampleRate = 48000, const VornInstConfig& config = {}) {
        VornSyn_Init({});
        id = VornSyn_InstCreate(config);
        if (sampleRate != 0) setRate(sampleRate);
    }

    ~EngineRig() { VornSyn_InstFree(id); }
    EngineRig(const EngineRig&) = delete;
    EngineRig& operator=(const EngineRig&) = delete;

    int setRate(float rate) {
        // A property carries a 32-bit word, so the rate travels as its bit pattern and not as a
        // rounded integer: 48000 goes as 0x473B8000.
        return setProp({kVornSlot_System}, kVornPropID_SampleRate, std::bit_cast<int32_t>(rate));
    }

    int set(VornBlockAddress block, int index, double value) {
        return VornSyn_ParamSet(id, 0, block.slot, block.path, index, float(value));
    }

    // NaN when the get fails.
    float get(VornBlockAddress block, int index) {
        float value;
        return VornSyn_ParamGet(id, 0, block.slot, block.path, index, value) < 0 ? NAN : value;
    }

    std::string text(VornBlockAddress block, int index) {
        float value;
        // Zeroed, so that the result is still a terminated string when the get writes no text.
        char shown[kVornTextSize]{};
        VornSyn_ParamGet(id, 0, block.slot, block.path, index, value, shown);
        return shown;
    }

    int setProp(VornBlockAddress block, FourCC property, int32_t word, const void* data = nullptr) {
        return VornSyn_PropSet(id, 0, block.slot, block.path, property, word, data);
    }

    // The answered word, or the error.
    int32_t getProp(VornBlockAddress block, FourCC property, int32_t word = 0, void* data = nullptr) {
        // The word goes in as the argument and is overwritten with the answer.
        const int result = VornSyn_PropGet(id, 0, block.slot, block.path, property, word, data);
        return result < 0 ? result : word;
    }

    int setType(FourCC slot, FourCC type) { return setProp({slot}, kVornPropID_ObjID, int32_t(type)); }
    FourCC typeOf(VornBlockAddress block) { return FourCC(getProp(block, kVornPropID_ObjID)); }
    int childCount(VornBlockAddress block) { return getProp(block, kVornPropID_GroupCount); }

    // The new child, or an address without a slot.
    VornBlockAddress add(VornBlockAddress container, FourCC type) {
        // The type travels by address as the property's data. The new child is then taken to be
        // the last one, and paths number children from 1: adding to a container of two gives child
        // 3.
        if (setProp(container, kVornPropID_GroupAdd, -1, &type) < 0) return {};
        return {container.slot, vornChildPath(container.path, childCount(container))};
    }

    int remove(VornBlockAddress child) {
        // A child is removed through its parent, so the path is split into the parent's path and
        // the child's own number.
        return setProp({child.slot, vornParentPath(child.path)}, kVornPropID_GroupDelete, vornLastChild(child.path));
    }

    // Opens the three levels on the way: the amp's master, its group 0 and the kit mixer's bus.
    // Other groups keep the levels they have.
    void sendVoicesToEffect1() {
        using namespace ampblock;
        set({kVornSlot_Amp}, kMasterLevel + int(kEffect1), 1);
        set({kVornSlot_Amp}, groupParam(0, kOutLevel + int(kEffect1)), 1);
        set({kVornSlot_KitMixer}, kitmixer::kBusLevel + int(kitbus::kEffect1), 1);
    }

    Bytes save(FourCC property = kVornPropID_KitBuffer, VornBlockAddress block = {kVornSlot_System}) {
        Bytes bytes;
        VornSyn_SaveBuffer(id, 0, block.slot, block.path, property, bytes);
        return bytes;
    }

    int load(std::span<const std::byte> bytes, FourCC property = kVornPropID_KitBuffer,
             VornBlockAddress block = {kVornSlot_System}) {
        return VornSyn_LoadBuffer(id, 0, block.slot, block.path, property, bytes);
    }

    int post(const kivMediaEvent& event) { return VornSyn_Event(id, event); }
    int noteOn(int note, int velocity = 100) { return midi(kMidi_NoteOn, note, velocity); }
    int noteOff(int note) { return midi(kMidi_NoteOff, note, 64); }

    int midi(int status, int data1, int data2 = 0) {
        // noteOn and noteOff come through here too, so notes start as MIDI messages and are
        // converted before they are posted.
        kivMediaEvent event = kivMakeMidiEvent(status, data1, data2);
        kivMediaEventConvert(event);
        return post(event);
    }

    // In buffers of `bufferSize`. The events go with the first; `input`, if any, is as long as the output.
    StereoSignal render(size_t frames, std::vector<kivMediaEvent> events = {}, const Signal& input = {}) {
        StereoSignal out{Signal(frames), Signal(frames)};
        // The list points into the by-value parameter, which lives until the last buffer is done.
        // All buffers are given this one list.
        kivMediaEventList list{int(events.size()), events.data()};
        for (size_t done = 0; done < frames; done += bufferSize) {
            // The last buffer takes what is left: 600 frames at a bufferSize of 256 run as 256,
            // 256 and 88.
            KIVAX_AUDIO_BLOCK block{.frames = int(std::min(bufferSize, frames - done)),
                                    .numOutputs = 2,
                                    .outputs = {&out.left[done], &out.right[done]}};
            if (!input.empty()) {
                // The one input signal feeds both channels, from the same position as the output.
                block.numInputs = 2;
                block.inputs[0] = block.inputs[1] = &input[done];
            }
            VornSyn_Shred(id, block, &list);
        }
        return out;
    }

    // As of the last render.
    int voices() {
        VornNoteList list;
        // The notes are written to the list passed as data, so the returned word is not needed.
        getProp({kVornSlot_System}, kVornPropID_VoiceNotes, 0, &list);
        return list.count;
    }

    int id = -1;
    // Tests may change it between renders, but it must stay above 0 or render would never move on.
    size_t bufferSize = 256;
};
