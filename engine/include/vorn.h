// The engine's flat interface. A block is addressed by instance, part (the patch's index), slot and path.
//
// Every call may be made from any thread at any time, and answers a result code. Those marked "real-time" never
// allocate, free or wait, and are the only ones for the audio thread.
//
// When memory runs out, the load of a kit, a patch or a trak changes nothing. Another edit may have been made although
// it answers KIV_ERR_BUFFER_FAILALLOC; it is then heard after the next get or set that finds memory.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "kiv_result.h"
#include "vorn_event.h"
#include "vorn_ids.h"
#include "vorn_props.h"

inline constexpr int kVornMaxInstances = 256;
inline constexpr int kVornMaxParts = 16;
inline constexpr int kVornMaxVoices = 64;
inline constexpr int kVornOwnSeries = -1;  // VornInstConfig::randomSeries: the instance's index

// Asks the host to post kEvent_ClockPing to the instance. It comes from the audio thread.
inline constexpr FourCC kVornRequest_ClockPing = "hrPI"_cc;

// What a sound file may hold for the engine to take it, whatever its reader could decode: the first two channels
// sound, and a frame stays small enough for any reader to take one at a time.
inline constexpr int kVornMaxSoundChannels = 64;
inline constexpr int kVornMaxSoundSampleBits = 64;  // a double
inline constexpr int kVornMaxSoundFrameBytes = kVornMaxSoundChannels * kVornMaxSoundSampleBits / 8;
inline constexpr double kVornMinSoundRate = 1, kVornMaxSoundRate = 1e7;  // hertz

// A decoded sound file.
struct VornSoundData {
    float sampleRate = 0;
    std::vector<std::vector<float>> channels;  // one or two, equally long
};

// A sound that a load left out: the kit, patch or block loaded all the same, and keeps the path without the sound.
struct VornRefusedSound {
    std::string path;  // UTF-8
    int code = KIV_OK;
};

// What the host gives the engine. Any callback may be missing.
struct VornHost {
    void (*hostLog)(FourCC tag, void* context, const char* text) = nullptr;
    void (*hostError)(FourCC tag, void* context, int code, const char* text) = nullptr;
    void (*hostRequest)(FourCC request, int instance, void* context) = nullptr;
    // Decodes the WAVE, AIFF or AIFC file at a UTF-8 path, and answers a result code. Never on the audio thread.
    int (*hostReadSound)(const char* path, VornSoundData& sound) = nullptr;
    void* context = nullptr;
};

struct VornInstConfig {
    FourCC engineType = kVornEngine_Velto;
    int partCount = 1;
    int maxVoices = kVornMaxVoices;
    // The random draws of the n-th instance of a process are series n, so that two instances of one kit do not move
    // in lockstep. A tool that plays kits side by side, each as if alone, may give every instance series 0.
    int randomSeries = kVornOwnSeries;
    // A plug-in learns its rate only when its host prepares it. Such an instance makes its voices' copies of what it
    // loads meanwhile once, at the rate that it is then given (kVornPropID_SampleRate), and is silent until then.
    bool rateToCome = false;
};

// One buffer of a device or a host. An output may be the same memory as an input.
struct KIVAX_AUDIO_BLOCK {
    static constexpr int kMaxChannels = 16;

    int frames = 0;
    int numInputs = 0, numOutputs = 0;
    const float* inputs[kMaxChannels]{};
    float* outputs[kMaxChannels]{};
};

int VornSyn_Init(const VornHost& host);

// Frees the instances that are left.
void VornSyn_Destroy();

// Answers the index of a new instance, which holds a kit that plays.
int VornSyn_InstCreate(const VornInstConfig& config = {});

// Waits for the calls that are under way on the instance.
int VornSyn_InstFree(int instance);

// Takes the sounds that the instance's loads have left out since the last call: the first kVornMaxRefusedSounds of
// them, and answers how many there were. It does not wait for a load under way. Never on the audio thread.
inline constexpr int kVornMaxRefusedSounds = 16;
int VornSyn_TakeRefusedSounds(int instance, std::vector<VornRefusedSound>& sounds);

// What every other call does first, for a host to call now and then: frees the copies that the render has handed back
// (a load's old kit, some megabytes) and takes over what the other threads left. KIV_OK_NO_CHANGE, at once, while
// another call holds the instance. Never on the audio thread.
int VornSyn_Tidy(int instance);

// Real-time. The event takes effect at the start of the next render, in order with the sets.
int VornSyn_Event(int instance, const kivMediaEvent& event);

// Real-time. What the host tells of its transport beyond its kEvent_Transport, given before the render call whose list
// holds that event. The instance keeps the latest: the render takes it with the transport event whose valueB is its
// position narrowed to a float, and goes by that float alone otherwise. KIV_ERR_VALUE_OUTOFRANGE for a position that
// is not finite; KIV_OK_NO_CHANGE when another thread gave one at the same moment, which then stands.
int VornSyn_HostTransport(int instance, const kivTransportDetail& detail);

// Real-time. Overwrites the first two outputs.
int VornSyn_Shred(int instance, const KIVAX_AUDIO_BLOCK& block, kivMediaEventList* events = nullptr);

// Real-time for what a host automates: a control (kVornSlot_Controls, kVornPath_ControlId, the control's id) and the
// generator's "enabled" and "clk state".
int VornSyn_ParamSet(int instance, int part, FourCC slot, VornPath path, int index, float value);

// `text` takes kVornTextSize bytes.
int VornSyn_ParamGet(int instance, int part, FourCC slot, VornPath path, int index, float& value, char* text = nullptr);

// vorn_props.h says what `word` and `data` are for each property.
int VornSyn_PropGet(int instance, int part, FourCC slot, VornPath path, FourCC property, int32_t& word,
                    void* data = nullptr);
int VornSyn_PropSet(int instance, int part, FourCC slot, VornPath path, FourCC property, int32_t word,
                    const void* data = nullptr);

// Gets one of the four buffer properties, copies the bytes and releases the engine's. A failure leaves `bytes` alone.
int VornSyn_SaveBuffer(int instance, int part, FourCC slot, VornPath path, FourCC property,
                       std::vector<std::byte>& bytes);

// Sets one of them. A refused load changes nothing.
int VornSyn_LoadBuffer(int instance, int part, FourCC slot, VornPath path, FourCC property,
                       std::span<const std::byte> bytes);

struct VornTypeInfo {
    FourCC type;
    const char* name;
    uint32_t mask;  // a slot takes the types whose mask shares a bit with its own
};

// The registered block types.
std::vector<VornTypeInfo> VornSyn_BlockTypes();
