// Parameters of the system block and of the patch block.
#pragma once

namespace sysblock {

enum Param {
    kVoices = 6,
    kProcBufSet = 10,  // a sub-block has 8 << this many samples
    kVoiceLimit = 12,
    kSampleRate = 14,
    kClockSource = 23,
    kSyncMode = 24,
    kTempo = 27,
    kTimeSigNumerator = 28,
    kTimeSigDenominator = 29,
    kTrakEvents = 62,
    kFirstUnroutable = 67,  // the MIDI settings from here on are no route's destination
    kKitMidiChan = 85,
    kCtlAMidiCc = 86,  // to H
    kParamCount = 94,
};

inline constexpr int kAssignedControllers = 8;

}  // namespace sysblock

namespace patchblock {

enum Param { kVoiceMode = 2, kStealMode, kStealOrder, kVoices, kParamCount };
enum VoiceMode { kPoly, kMono };
enum StealMode { kStealDirect, kStealRelease };
enum StealOrder { kStealByStage, kStealOldest, kStealNewest };

}  // namespace patchblock

// The two switches of a note generator that a host automates.
inline constexpr int kPrmID_trak_common_enabled = 9;
inline constexpr int kPrmID_trak_common_clkstate = 12;
