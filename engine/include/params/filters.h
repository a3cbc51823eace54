// Parameters of the filter blocks. kCutoffS is the cutoff as a slider position, kCutoffF the same in Hz.
#pragma once

#include "params/audio_block.h"

// clang-format off
namespace xladder {
enum Param {
    kCutoffS = audioblock::kFirstOwnParam, kCutoffF, kResonance, kRes2Level, kResScale, kPoles, kMode, kFreqCalc,
    kKeyTrack, kTuneNote, kTuneOctave, kTuneSemi, kTuneCents, kParamCount
};
enum Mode { kLowPass, kHighPass };
}  // namespace xladder

namespace diodeladder {
enum Param {
    kCutoffS = audioblock::kFirstOwnParam, kCutoffF, kResonance, kGainComp,
    kKeyTrack = 13, kTuneNote, kTuneOctave, kTuneSemi, kTuneCents, kParamCount
};
}  // namespace diodeladder

namespace sk35 {
enum Param {
    kCutoffS = audioblock::kFirstOwnParam, kCutoffF, kMode, kResonance,
    kKeyTrack = 13, kTuneNote, kTuneOctave, kTuneSemi, kTuneCents, kParamCount
};
enum Mode { kLowPass, kHighPass };
}  // namespace sk35

namespace biquadblock {
enum Param {
    kCutoffS = audioblock::kFirstOwnParam, kCutoffF, kQ, kPeakGain, kKeyTrack, kMode,
    kTuneNote, kTuneOctave, kTuneSemi, kTuneCents, kParamCount
};
enum Mode { kLowPass, kHighPass, kBandPass, kNotch, kPeak, kLowShelf, kHighShelf };
}  // namespace biquadblock

namespace resonator {
enum Param {
    kCutoffS = audioblock::kFirstOwnParam, kCutoffF, kDamping, kDampFine, kKeyTrack, kResonatorType,
    kTuneNote, kTuneOctave, kTuneSemi, kTuneCents, kParamCount
};
}  // namespace resonator

// "1 pole", "1 pole va" and "2 pole". Only the last has a band pass.
namespace onepole {
enum Param {
    kCutoffS = audioblock::kFirstOwnParam, kCutoffF, kKeyTrack, kMode,
    kTuneNote, kTuneOctave, kTuneSemi, kTuneCents, kParamCount
};
enum Mode { kLowPass, kHighPass, kBandPass };
}  // namespace onepole

namespace onepoledual {
enum Param {
    kCutoffS1 = audioblock::kFirstOwnParam, kCutoffF1, kMode1, kCutoffS2, kCutoffF2, kMode2,
    kKeyTrack1 = 13, kKeyTrack2, kTuneNote1, kTuneNote2, kTuneOctave1, kTuneOctave2, kTuneSemi1, kTuneSemi2,
    kTuneCents1, kTuneCents2, kParamCount
};
}  // namespace onepoledual

namespace svf2pole {
enum Param {
    kCutoffS = audioblock::kFirstOwnParam, kCutoffF, kResonance, kRes2Level, kMode,
    kMixLow, kMixHigh, kMixBand, kMixNotch, kFreqCalc, kOversampling,
    kKeyTrack, kTuneNote, kTuneOctave, kTuneSemi, kTuneCents, kParamCount,
    kMorph = kMixLow  // in the two morph modes
};
enum Mode { kLowPass, kHighPass, kBandPass, kNotch, kMixed, kMorphLBH, kMorphLNH };
}  // namespace svf2pole

// Its modes are the first four of svf2pole.
namespace svfxpole {
enum Param {
    kCutoffS = audioblock::kFirstOwnParam, kCutoffF, kResonance, kRes2Level, kPoles, kMode, kFreqCalc, kOversampling,
    kKeyTrack, kTuneNote, kTuneOctave, kTuneSemi, kTuneCents, kParamCount
};
}  // namespace svfxpole

namespace allpass {
enum Param { kShift = audioblock::kFirstOwnParam, kOrder, kParamCount };
}  // namespace allpass

namespace dcblocker {
enum Param { kPole = audioblock::kFirstOwnParam, kParamCount };
}  // namespace dcblocker

namespace combblock {
enum Param { kDamping = audioblock::kFirstOwnParam, kFeedback, kDelayTime, kMode, kClipThresh, kKeyTrack, kParamCount };
enum Mode { kJuju, kFloi, kWirev, kWifwd };
}  // namespace combblock

namespace comblpf {
enum Param { kFeedback = audioblock::kFirstOwnParam, kDelayTime, kClipThresh = 8, kKeyTrack, kParamCount };
}  // namespace comblpf
// clang-format on
