// "ring math": combines its input with an oscillator of its own, by ring modulation or by comparing magnitudes.
#include "dsp/buffer.h"
#include "dsp/one_pole.h"
#include "dsp/shaping.h"
#include "filter/processor.h"
#include "params/shapers.h"

using namespace ringmath;

namespace {

// Indexed by the math mode, so its order must stay that of the mode numbers and of the entries in
// kMathKernels.
constexpr std::array kMathNames{"none",    "multiply", "mult abs", "abs mult",
                                "mag max", "mag min",  "mag2 max", "mag2 min"};
constexpr std::array kClipNames{"clip", "wrap"};

// The wet signal, from the input before and after its gain, the oscillator and the depth.
template <int Mode>
float combine(float raw, float x, float osc, float m) {
    // At depth 0 `rest` is x itself, and every mode with a case below then returns x unchanged; at
    // depth 1 `rest` is 0 and `wide` is the plain oscillator.
    const float rest = (1 - m) * x, wide = (2 - m) * osc;
    switch (Mode) {
        // With m = 0.5, x = 0.8 and osc = 0.5 this is 0.2 of product plus 0.4 of `rest`, so 0.6.
        case kMultiply: return m * osc * x + rest;
        case kMultAbs: return m * std::abs(osc) * x + rest;
        // The magnitude comes from the input before its gain, so in this term `in` of MathGains
        // has no say; it still scales `rest`.
        case kAbsMult: return m * std::abs(raw) * osc + rest;
        case kMagMax: return std::abs(m * osc) > std::abs(x) ? m * osc : x;
        // At depth 1 this picks the smaller magnitude, and a tie goes to x. Below that the
        // oscillator is weighed heavier and the input lighter: m = 0.5, x = 0.8, osc = 0.2
        // compares 0.3 with 0.4 and returns 0.1.
        case kMagMin: return std::abs(wide) >= std::abs(m * x) ? x : m * osc;
        case kMag2Max: return std::max(m * osc, 0.0f) > std::max(x, 0.0f) ? x : rest + m * m * osc;
        case kMag2Min: return std::max(wide, 0.0f) >= std::max(m * x, 0.0f) ? x : rest + m * wide;
        // kNone lands here: the wet part is silent, and only the dry and oscillator levels are
        // heard.
        default: return 0;
    }
}

// Serves both for the gains and for their steps per sample. Combine fills it by position, so a
// field added or moved here must be moved there as well.
struct MathGains {
    float in, osc, depth, wet, dry, oscMix;
};

// While the gains glide, each sample adds `steps` first, as a ramp's walk does; the input gain stands.
template <int Mode, bool Glides>
void renderMath(MathGains gains, MathGains steps, const float* in, const float* wave, std::span<float> out) {
    for (size_t i = 0; i < out.size(); ++i) {
        // Decided at compile time, so the loop for standing gains carries no additions.
        if constexpr (Glides) {
            gains.osc += steps.osc;
            gains.depth += steps.depth;
            gains.wet += steps.wet;
            gains.dry += steps.dry;
            gains.oscMix += steps.oscMix;
        }
        const float x = in[i] * gains.in, osc = wave[i] * gains.osc;
        // Both inputs are read at i before out[i] is written, so rendering in place works. The dry
        // path takes x after the input gain, and the oscillator path takes osc after its side's
        // gain.
        out[i] = combine<Mode>(in[i], x, osc, gains.depth) * gains.wet + x * gains.dry + osc * gains.oscMix;
    }
}

// The mode is picked once per render by indexing this table, not once per sample. The math mode
// row ends at 7.9, whose whole part, 7, is the last entry; a new mode needs a kernel here, a name
// and a wider row.
template <bool Glides>
constexpr std::array kMathKernels{renderMath<kNone, Glides>,    renderMath<kMultiply, Glides>,
                                  renderMath<kMultAbs, Glides>, renderMath<kAbsMult, Glides>,
                                  renderMath<kMagMax, Glides>,  renderMath<kMagMin, Glides>,
                                  renderMath<kMag2Max, Glides>, renderMath<kMag2Min, Glides>};

}  // namespace

// Each pass renders one oscillator buffer, combines it with each input under gliding gains,
// removes the offset, clips and applies the output level. The tuning is kept twice, as one sum in
// cents and as octave, semitone and cent parts, and a change to either rewrites the other.
struct vornfflt_ringmath : VornPortBlock<vornfflt_ringmath, kParamCount> {
    static constexpr auto kType =
        processorType(kVornType_RingMath, "ring math", 0, kFirstChunkVersion, KIV_ERR_OBJ_NOT_INITIALIZED);
    // clang-format off
    static constexpr auto kParams = withLevelRows({
        VornParam("dry level",       -1,    1,     0,   0.02, showPercent),
        VornParam("wet level",       -1,    1,     1,   0.02, showPercent),
        VornParam("osc level",       -1,    1,     0,   0.02, showPercent),
        VornParam("math level",      0,     1,     1,   0.02, showPercent),
        VornParam("math mode",       0,     7.9,   1.5, 0.02, showName<kMathNames>).refreshes(),
        VornParam("clip mode",       0,     1.9,   0,   0.02, showName<kClipNames>),
        VornParam("clip thresh",     -48,   48,    6,   0.02, show<"%3.2f dB">),
        VornParam("dc blocker",      0,     1,     1,   1,    showSwitch<>),
        kSpare, kSpare, kSpare, kSpare,
        shapeRow("osc.shape").time(),
        VornParam("{#}osc.trigger",  0,     2.9,   0,   1,    showBy<vornfig_RetrigModeName>).time().noDest(),
        VornParam("osc.level",       -1,    1,     1,   0.01, showTenthPercent),
        VornParam("osc.pan",         -1,    1,     0,   0.01, showTenthPercent),
        VornParam("osc.bend range",  -2400, 2400,  0,   1,    showCents),
        VornParam("osc.bend add up", -2400, 2400,  0,   1,    showAddedCents),
        VornParam("osc.bend add dn", -2400, 2400,  0,   1,    showAddedCents),
        VornParam("osc.tuning",      -6100, 8500,  0,   1,    showCents).refreshes(),
        VornParam("osc.tune cents",  -100,  100,   0,   1,    showCents).refreshes(),
        VornParam("osc.tune semi",   -12.9, 12.9,  0,   0.01, showInt<>).refreshes(),
        VornParam("osc.tune octave", -4.9,  6.9,   -1,  1,    showInt<>).refreshes(),
        VornParam("osc.tracking",    -200,  200,   0,   0.01),
        VornParam("osc.vel scale",   -2,    2,     0,   0.01, showTenthPercent),
        curveRow("osc.vel curve"),
        VornParam("osc.polarity",    0,     1,     1,   1,    showSwitch<"-", "+">),
        VornParam("osc.duty cycle",  0.05,  0.95,  0.5, 0.01, show<"%2.4f%%", 100>),
        phaseRow("osc.st.phase"),
        gateRow("osc.reset trig"),
        gateRow("osc.freeze trig"),
    }, kHighestBoost);
    // clang-format on

    // The defaults are read from the table, because the tuning overwrites the rows that follow it.
    void Init() override {
        // Fixed here for the life of the block: Shred and ParamInfo rely on it, whatever ports a
        // later pass brings.
        stereo = portSlots.outputCount() > 1;
        vorndsp_DcBlockerSetSampleRate(dcBlocker, sampleRate);
        // Ascending order decides the start tuning: the tuning row's 0 comes first, then the
        // octave row's -1 has JoinTuning store -1200 cents.
        for (int index = 0; index < kParamCount; ++index) ParamSet(index, row(index).def);
    }

    // A note starts from silence, as in a fresh copy: the blocker follows the signal before the amp, which a note
    // that died away leaves at its full level.
    void Reset() override { dcBlocker.Clear(); }

    // The oscillator's increments are reckoned from the sample rate as well, so without
    // UpdatePitch the pitch would shift with the rate.
    void RateChanged() override {
        vorndsp_DcBlockerSetSampleRate(dcBlocker, sampleRate);
        UpdatePitch();
    }

    // The parts of the tuning are replayed after it and know whole cents only.
    int LoadChunk(VornChunkReader chunk) override {
        const int result = VornPortBlock::LoadChunk(chunk);
        const float tuning = storedValues<kParamCount>(chunk)[kOscTuning];
        // A stored 150.4 comes back from its parts as 150; the two are less than a cent apart, so
        // the fraction is restored. With a wider gap the parts win. The write goes past
        // ParamChanged, which would split the value again.
        if (result >= 0 && std::abs(tuning - param(kOscTuning)) < 1) param(kOscTuning) = tuning;
        // Needed even when nothing was restored above, and it makes the increments match the final
        // tuning row.
        UpdatePitch();
        return result;
    }

    int Event(const kivMediaEvent& event) override {
        if (!startsNote(event)) return KIV_OK;
        note = event.dataA;
        velocity = event.valueA;
        UpdatePitch();
        // Other events that start a note retune the oscillator and take the velocity, but leave
        // the phase running.
        if (event.code == kEvent_NoteOn || event.code == kEvent_KeyOn) {
            osc.phase = 0;
            runState = kStageStarted;
        }
        return KIV_OK;
    }

    // A key restarts the oscillator and tunes it.
    bool HearsKeys() const override { return !bypassed; }

    void ParamChanged(int index) override {
        switch (index) {
            case kClipThresh: clipLevel = dbToGain(param(index)); break;
            case kOscShape: osc.shape = intParam(index); break;
            // SplitTuning and JoinTuning write through param(), which does not come back here, so
            // the two cannot call each other in a circle.
            case kOscTuning: return SplitTuning();
            case kOscTuneCents:
            case kOscTuneSemi:
            case kOscTuneOctave:
            case kOscTracking:
            // Tracking and duty are no part of the sum, but they enter UpdatePitch, which they
            // reach by way of JoinTuning.
            case kOscDuty: return JoinTuning();
            case kOscBendRange:
            case kOscBendUp:
            case kOscBendDown: return UpdatePitch();
            // Degrees become steps of the cycle: 90 gives a quarter of it, and the remainder turns
            // 360 into 0.
            case kOscStartPhase: osc.phaseOffset = int(param(index) / 360 * kVornCycleSteps) % kVornCycleSteps; break;
            case kOscFreezeTrig: osc.hold = isOn(index); break;
            case kOscResetTrig:
                // Only the change from off to on resets the phase. Without resetHeld, each further
                // change that leaves the trigger on would restart the cycle.
                if (isOn(index) && !resetHeld) osc.phase = 0;
                resetHeld = isOn(index);
                break;
            default: VornPortBlock::ParamChanged(index);
        }
    }

    VornText ParamText(int index, float value) const override {
        // From osc.shape on, the text comes from the stored value and the `value` passed in is
        // ignored.
        return VornPortBlock::ParamText(index, index >= kOscShape ? param(index) : value);
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = VornPortBlock::ParamInfo(index);
        // Without a mode the wet signal is 0, so neither its level nor the depth can be heard.
        if (index == kWetLevel || index == kMathLevel) info.ena = intParam(kMathMode) != kNone;
        if (index == kOscPan) info.ena = stereo;
        return info;
    }

    // Unlike other processors this one also sounds without an input.
    void Shred(const VornPass& pass) override {
        if (bypassed) return;
        BeginLevels(pass);
        // Must come before the oscillator is rendered, or a bend would be heard one pass late.
        FollowBend();
        const auto inA = pass.port(portAssign.inA), inB = pass.port(portAssign.inB);
        const auto outA = pass.port(portAssign.outA), outB = pass.port(portAssign.outB);
        if (outA.empty()) return;
        const auto wave = pass.port(kPortScratch);
        // Rendered once for both sides, so left and right share one phase and differ only in gain.
        vornwav_RenderWave(osc, wave);

        // If one of these is absent, the mono path runs: it reads only inA, and the second output
        // gets a copy.
        const bool twoSides = stereo && !inA.empty() && !inB.empty() && !outB.empty();
        // Combine only reads the walks, so they must be set for this pass before it is called.
        WalkGains(pass, twoSides);
        if (twoSides) {
            Combine(inA, wave, kOscLeft, outA);
            Combine(inB, wave, kOscRight, outB);
            // A product of two waves of equal frequency has a constant part: a sine times itself
            // averages 0.5. The blocker runs ahead of the clip, so that whatever it lets through
            // is still limited.
            if (isOn(kDcBlocker)) vorndsp_DcBlockStereo(dcBlocker, outA.data(), outB.data(), outA.size());
            Clip(outA);
            Clip(outB);
        } else {
            Combine(inA, wave, kOscLeft, outA);
            if (isOn(kDcBlocker)) vorndsp_DcBlock(dcBlocker, outA.data(), outA.size());
            Clip(outA);
            // The length is that of outB, so an absent second output copies nothing.
            vorndsp_BufCopy(outA.data(), outB.data(), outB.size());
        }
    }

private:
    // Integer division truncates towards zero, so all parts carry the sign of the whole: -1350
    // gives octave -1, semitone -1 and cents -50, which add up to -1350 again.
    void SplitTuning() {
        const int cents = intParam(kOscTuning);
        param(kOscTuneOctave) = float(cents / kCentsPerOctave);
        param(kOscTuneSemi) = float(cents % kCentsPerOctave / kCentsPerSemi);
        param(kOscTuneCents) = float(cents % kCentsPerSemi);
        UpdatePitch();
    }

    void JoinTuning() {
        const int whole = intParam(kOscTuneOctave) * kCentsPerOctave + intParam(kOscTuneSemi) * kCentsPerSemi;
        // The ends of the parts meet those of the tuning row: 6 octaves, 12 semitones and 100
        // cents make 8500, and -4, -12 and -100 make -6100.
        param(kOscTuning) = std::clamp(float(whole) + param(kOscTuneCents), row(kOscTuning).min, row(kOscTuning).max);
        UpdatePitch();
    }

    void UpdatePitch() {
        // The extra range for the bend's direction adds to the common one: range 200 and up 100
        // give 300 cents at full bend up, while a half bend down with no extra gives -100.
        const float cents =
            param(kOscTuning) + bend * (param(bend < 0 ? kOscBendDown : kOscBendUp) + param(kOscBendRange));
        vornwav_NoteToIncrement(note, param(kOscTracking), param(kOscDuty), cents, tuneRef, sampleRate, osc.inc1,
                                osc.inc2);
    }

    void FollowBend() {
        // Without a voice the last bend stays in force. A value that is not finite is dropped,
        // since it would spoil the cents and with them the increments.
        if (!voice || voice->pitchBend == bend || !std::isfinite(voice->pitchBend)) return;
        bend = voice->pitchBend;
        UpdatePitch();
    }

    float OscLevel() const {
        const float level = vorn_TaperPow8(param(kOscLevel));
        return vornwav_ShapeMorph(intParam(kOscVelCurve), param(kOscVelScale), velocity,
                                  isOn(kOscPolarity) ? level : -level);
    }

    // The gains of the mix, which glide: the oscillator's to each side, then the math's depth, wet, dry and
    // oscillator levels.
    enum Gain { kOscLeft, kOscRight, kDepth, kWet, kDry, kOscMix, kGainCount };

    // The first gains are where a copy starts; later ones glide.
    void WalkGains(const VornPass& pass, bool twoSides) {
        const auto gain = [this](int index) { return vorn_TaperPow8(param(index)); };
        const float oscLevel = OscLevel();
        // The pan counts only with two sides; in mono both gains are the plain oscillator level.
        const VornGainPair sides =
            twoSides ? vorndsp_BalanceGains(oscLevel, param(kOscPan)) : VornGainPair{oscLevel, oscLevel};
        const std::array<float, kGainCount> to{sides.left,      sides.right,     gain(kMathLevel),
                                               gain(kWetLevel), gain(kDryLevel), gain(kOscMixLevel)};
        for (size_t k = 0; k < kGainCount; ++k) gains[k].set(to[k], *this);
        // Jumping must follow set(), as it goes to the targets just given. gainsPlaced turns true
        // on the first pass, so later passes glide.
        if (!std::exchange(gainsPlaced, true)) std::ranges::for_each(gains, &VornRamp<>::jump);
        glides = false;
        for (size_t k = 0; k < kGainCount; ++k) {
            walks[k] = gains[k].walk(pass);
            // One moving gain is enough to send the whole render to the gliding kernel.
            glides = glides || walks[k].step != 0;
        }
    }

    void Combine(std::span<const float> in, std::span<const float> wave, Gain side, std::span<float> out) const {
        const VornRamp<>::Walk oscGain = walks[side];
        // With no input only the oscillator at its side's gain is written; the math, wet, dry and
        // oscillator mix levels do not apply.
        if (in.empty()) {
            if (oscGain.step == 0) return vorndsp_BufCopyScaled(wave.data(), out.data(), oscGain.value, out.size());
            return vorndsp_BufMixGlide({{{wave.data(), oscGain.value, oscGain.step}}}, out.data(), out.size());
        }
        float inGain = InLevel().value;
        if (InLevelWalk().moves()) {  // a moving input level takes a loop of its own
            in = ScaleByLevel(InLevelWalk(), in, out);
            // The input now carries its level in the samples, so a gain other than 1 would apply
            // it twice.
            inGain = 1;
        }
        const auto value = [&](Gain k) { return walks[k].value; };
        const auto step = [&](Gain k) { return walks[k].step; };
        const MathGains from{inGain, oscGain.value, value(kDepth), value(kWet), value(kDry), value(kOscMix)};
        const MathGains steps{0, oscGain.step, step(kDepth), step(kWet), step(kDry), step(kOscMix)};
        (glides ? kMathKernels<true> : kMathKernels<false>)[size_t(intParam(kMathMode))](from, steps, in.data(),
                                                                                         wave.data(), out);
    }

    // The output level comes after the clip.
    void Clip(std::span<float> out) const {
        // A standing level is handed to the clipper; a moving one is replaced by 1 there and
        // applied afterwards, so the level never counts twice.
        const bool moves = OutLevelWalk().moves();
        vorndsp_ClipWrap(out.data(), clipLevel, intParam(kClipMode) == kWrap, moves ? 1 : OutLevel().value, out.size());
        if (moves) ScaleByLevel(OutLevelWalk(), out, out);
    }

    VornWaveOsc osc;
    VornDcBlocker dcBlocker;
    std::array<VornRamp<>, kGainCount> gains;
    // Valid for the current pass only; WalkGains rewrites them and Combine reads them.
    std::array<VornRamp<>::Walk, kGainCount> walks{};
    bool gainsPlaced = false, glides = false;
    // A gain, not decibels. Init replaces it with the row's 6 dB, about 1.995.
    float clipLevel = 2;
    int note = kUnplayedNote;
    // `bend` is the last bend taken from the voice, so FollowBend can skip the pitch when nothing
    // moved.
    float velocity = kUnplayedVelocity, bend = 0;
    bool stereo = false;  // it was made for two outputs; if not, it stays mono
    bool resetHeld = false;
};

template struct VornRegistered<vornfflt_ringmath>;
