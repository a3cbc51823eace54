// Gain: input gain, a clip stage and output gain with pan. The gains glide across each render: the input's along the
// level law, the output's along the balance law of its level and pan.
#include "params/gain.h"

#include "core/ramp.h"
#include "dsp/one_pole.h"
#include "filter/processor.h"

using namespace audioblock;
using namespace gainblock;

namespace {

// Bounds the loops of wrap and fold. At the lowest threshold, -48 dB or about 0.004, an input of 1
// would otherwise take some 250 passes for one sample.
constexpr int kMaxPasses = 32;

// The clip shapes, for a threshold c.
float chop(float v, float c) { return std::clamp(v, -c, c); }
float zero(float v, float c) { return std::abs(v) > c ? 0 : v; }
// With c = 0.5, an input of 0.7 gives 0.3, and from 1 upwards the output stays at 0.
float foldToZero(float v, float c) {
    return std::abs(v) > c ? std::copysign(std::max(0.0f, 2 * c - std::abs(v)), v) : v;
}

// With c = 0.5, an input of 1.2 goes to 0.7 and then 0.2. The sign is put back at the end, and a
// size of exactly c is left as it is.
float wrap(float v, float c) {
    float size = std::abs(v);
    for (int pass = 0; pass < kMaxPasses && size > c; ++pass) size -= c;
    // Matters when the passes run out with the size still above c.
    return std::copysign(std::min(size, c), v);
}

// Reflects between the threshold and zero, on the side that it came from.
float fold(float v, float c) {
    float size = std::abs(v);
    // With c = 0.5, 0.7 reflects to 0.3, while 1.2 reflects to -0.2 and then off zero to 0.2.
    for (int pass = 0; pass < kMaxPasses && (size > c || size < 0); ++pass) size = size > c ? 2 * c - size : -size;
    // The chop catches a size that is still out of range after the last pass.
    return chop(v < 0 ? -size : size, c);
}

}  // namespace

struct vornfflt_gain : VornAudioBlock<vornfflt_gain, kParamCount> {
    // In the order of the enumerators that ShredChannel switches on.
    static constexpr std::array kClipModes{"chop", "wrap", "fold", "foldZ", "zero"};
    static constexpr uint32_t kVersionWithPan = 0x01000100;

    static constexpr auto kType =
        processorType(kVornType_Gain, "gain", 0, kVersionWithPan, KIV_ERR_OBJ_NOT_INITIALIZED);
    // clang-format off
    static constexpr auto kParams = withLevelRows({
        // name         min  max  def step  text
        {"clip thresh", -48, 48,  6,  0.02, show<"%3.2f dB">},
        {"clip mode",   0,   4.9, 0,  0.02, showName<kClipModes>},
        {"out pan",     -1,  1,   0,  0.02, showPercent, kParmReadWrite, 0, kVornParmKind_StereoOut},
    }, kHighestBoost);
    // clang-format on

    void PortsChanged() override {
        Frame::PortsChanged();
        // The pan counts only with more than one output, so a change of ports can change the
        // output gains.
        updateGains();
    }

    void ParamChanged(int index) override {
        switch (index) {
            case kIoMode: Frame::ParamChanged(index); break;
            // The threshold has no glide: a new one applies in full from the next stretch of
            // samples to read it.
            case kClipThresh: clipLevel = dbToGain(param(index)); break;
            // Nothing to prepare, as ShredChannel reads the mode on each call.
            case kClipMode: break;
            default: updateGains();
        }
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = FIG::ParamInfo(index);
        if (index == kOutPan) info.ena = portAssign.outputCount > 1;
        return info;
    }

    int LoadChunk(VornChunkReader chunk) override {
        const int result = LoadParams(chunk);
        // Chunks from before the pan row get a centred pan. A failed load is returned as it is.
        if (result >= 0 && chunk.peekWord() < kVersionWithPan) ParamSet(kOutPan, 0);
        return result;
    }

    // Both walks are taken once per pass and only read by ShredChannel, so every channel follows
    // the same glide.
    void BeginPass(const VornPass& pass) {
        inWalk = inLevel.walk(pass);
        outWalk = outLevel.walk(pass);
    }

    // The shape is chosen once per call and compiled into the loop, which spares a branch on each
    // sample.
    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) const {
        switch (intParam(kClipMode)) {
            case kWrap: return shred<wrap>(channel, in, out);
            case kFold: return shred<fold>(channel, in, out);
            case kFoldZ: return shred<foldToZero>(channel, in, out);
            case kZero: return shred<zero>(channel, in, out);
            default: return shred<chop>(channel, in, out);
        }
    }

private:
    // Each stretch of the render, where both gains go straight.
    template <auto Clip>
    void shred(int channel, std::span<const float> in, std::span<float> out) const {
        const float level = clipLevel;
        for (const auto [start, length] : VornStretches(int(in.size()), inWalk.bends() || outWalk.bends())) {
            auto before = inWalk.stretch(start, length);
            const auto [left, right] = outWalk.stretch(start, length);
            // Channel 0 takes the left gain and any other the right.
            auto after = channel ? right : left;
            // The clip sits between the gains: the input gain decides how much is clipped, and the
            // output gain scales the result without moving the threshold.
            for (int i = start; i < start + length; ++i) out[i] = Clip(in[i] * before.next(), level) * after.next();
        }
    }

    void updateGains() {
        // With a single output the pan is taken as 0, whatever the row holds.
        const float pan = portAssign.outputCount > 1 ? param(kOutPan) : 0;
        inLevel.set(inLevelRows(), *this);
        outLevel.set({param(kOutLevel) * param(kOutBoost), pan}, *this);
    }

    VornRowGlide<VornLevelLaw> inLevel;
    VornRowGlide<VornBalanceLaw> outLevel;
    VornRowGlide<VornLevelLaw>::Walk inWalk;
    VornRowGlide<VornBalanceLaw>::Walk outWalk;
    float clipLevel = 1;
};

template struct VornRegistered<vornfflt_gain>;
