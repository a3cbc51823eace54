// The LFO: any wave shape as a control signal.
#include "dsp/mod_osc.h"
#include "mod/cycle.h"

using namespace modlfo;

namespace {

// The row counts the other way round: 0 loops.
VornText showLoop(float value) { return value >= 1 ? "OFF" : "ON"; }

// A shape that is new in each cycle is drawn as its steady twin.
int steadyShape(int shape) {
    const bool anew = shape >= shapes::kRandS0 && VornRandomShape(shape).anew;
    return anew ? shape - (shapes::kRandR0 - shapes::kRandS0) : shape;
}

}  // namespace

// All rendering state sits in osc: ParamChanged() writes the rows into it, Event() sets its phase
// and seed when a note starts, and Shred() runs it and then publishes the phase.
struct vornfmod_lfo final : VornBlock<vornfmod_lfo, kParamCount, VornCycleModulator<Param>> {
    // PropGet() uses the position in this list both for the name and as the number given to
    // Draw(), so the order must agree with the kDraw constants.
    static constexpr std::array kDrawings{"wave cycle", "wave (no duty)", "wave (shape)"};

    static constexpr VornBlockType kType{kVornType_Lfo, "lfo", kMaskNone, kFigSource, 0x01050000};
    // clang-format off
    static constexpr auto kParams = join(
        headerRows(kParmMainOutput),
        rows({kRetrigModeRow, kSpare, kSpare, shapeRow("shape"), levelRow("level", 1)}),
        rateRows(100.9),
        rows({
            // name                min   max   def  step  text
            phaseRow("st.phase"),
            VornParam("quantizor",  0,    1,    0,   0.01, showTenthPercent).refreshes(),
            VornParam("loop",       0,    1.9,  0,   0.01, showLoop).refreshes(),
            kSpare,
            VornParam("mode",       0,    2.9,  0,   1,    showBy<vornwav_PolarityName>),
            VornParam("polarity",   0,    1,    1,   0.5,  showSwitch<"-", "+">),
            VornParam("duty cycle", 0.05, 0.95, 0.5, 0.01, showTenthPercent),
            kSpare, kSpare,
        }),
        kClockRows, kHoldRows, rows({gateOutRow("gate output")}));
    // clang-format on

    void Init() override {
        vorndsp_ModOscSetRate(osc, sampleRate);
        VornCycleModulator::Init();
        ParamSet(kSpeedF, row(kSpeedF).def);  // Here the speed in hertz leads.
    }

    void RateChanged() override {
        vorndsp_ModOscSetRate(osc, sampleRate);
        UpdateRate();
    }

    void Reset() override {
        osc.seed += osc.cycles;
        vorndsp_ModOscRestart(osc);
    }

    void ParamChanged(int index) override {
        switch (index) {
            case modcommon::kFreezeGate: osc.hold = isOn(index); break;
            case kShape: osc.shape = intParam(index); break;
            case kLevel:
            // Level and polarity share one field, so a change of either row works out both again.
            // With polarity off the amplitude is negative, which turns the wave over.
            case kPolarity: osc.amplitude = vorn_TaperPow8(param(kLevel)) * (isOn(kPolarity) ? 1.0f : -1.0f); break;
            case kStartPhase: vorndsp_ModOscSetPhase(osc, param(index)); break;
            case kQuantizor: osc.morph = param(index); break;
            case kMode: osc.polarity = intParam(index); break;
            case kLoop:
                // The count starts over only when looping is switched on, so freeRun must be
                // tested before it is updated. Values from 0 to below 1 loop: a move from 0 to 0.5
                // leaves the count alone.
                if (!osc.freeRun && intParam(index) == 0) osc.cycles = 0;
                osc.freeRun = intParam(index) == 0;
                break;
            case kDutyCycle:
                osc.pulseWidth = param(index);
                // Sets the same frequency again so that the new width is taken in; UpdateRate()
                // would skip it as unchanged.
                vorndsp_ModOscSetFreq(osc, osc.freq);
                break;
            default: VornCycleModulator::ParamChanged(index);
        }
    }

    float ParamValue(int index) const override {
        switch (index) {
            case modcommon::kOutput:
            case kHoldOutput: return unlessBypassed(param(index));
            // The gate is read off the oscillator at each call, not from the stored row.
            case kGateOutput: return unlessBypassed(osc.inFirstHalf());
            default: return param(index);
        }
    }

    // Routes read the output at every sub-block.
    float ReadSource(int index) override { return ParamValue(index); }

    int Event(const kivMediaEvent& event) override {
        if (!startsNote(event)) return KIV_OK;
        const Retrigger retrigger = retriggerFor(event);
        switch (retrigger) {
            case Retrigger::kContinue: break;
            case Retrigger::kRestart: osc.phase = 0; break;
            case Retrigger::kTakeOver: osc.phase = vornwav_WrapPhase(runner()->value); break;
            case Retrigger::kRandom: vorndsp_ModOscRandomPhase(osc, engine->noise.next()); break;
        }
        // Continuing keeps the sum of seed and cycles: 1000 and 7 become 1007 and 0. That is why
        // cycles is cleared only afterwards.
        osc.seed = retrigger == Retrigger::kContinue ? osc.seed + osc.cycles : engine->noise.nextDraw();
        osc.cycles = 0;
        runState = kStageStarted;
        return KIV_OK;
    }

    // A free one runs on through a key as if it had not come.
    bool HearsKeys() const override { return !bypassed && intParam(kTrigMode) != kRetrigFree; }

    void Shred(const VornPass& pass) override {
        if (synced()) UpdateRate();
        // What routes read is its value at the render's last sample.
        float& last = param(modcommon::kOutput);
        // Without a buffer the oscillator still moves on by `count` samples, so its phase does not
        // depend on whether the samples are wanted. Both branches leave the last sample in `last`.
        binding.render(pass, trace, last, [&](float* out, int count) {
            if (out) {
                vornwav_RenderCycle(osc, {out, size_t(count)});
                last = out[count - 1];
            } else {
                last = vornwav_SkipAndReadCycle(osc, count);
            }
            return last;
        });
        // Comes after the render, so that a voice taking over gets the phase at the end of this
        // pass.
        publish(pass, osc.phase);
    }

private:
    void UpdateRate() override {
        if (const float target = rate(); target != osc.freq) vorndsp_ModOscSetFreq(osc, target);
    }

    VornText LongNameSuffix() const override {
        return VornText::format(" (%s)", VornText(vornwav_ShapeName(osc.shape)).c_str());
    }

    std::span<const char* const> DrawingNames() const override { return kDrawings; }

    void Draw(int drawing, VornDrawRequest& request) const override {
        // Works on a copy, because rendering moves the oscillator on and the running one must not
        // be disturbed.
        VornModOsc drawn = osc;
        drawn.shape = steadyShape(osc.shape);
        if (drawing != kDrawNoDuty) drawn.phase = 0;
        if (drawing == kDrawNoDuty || drawing == kDrawShape) {
            drawn.phaseOffset = 0;
            drawn.pulseWidth = 0.5f;
        }
        // One cycle spans count - 1 steps, so the last point falls on the phase of the first: 101
        // points at 48000 Hz give 480 Hz, which is 100 steps. PropGet() refuses counts below 2,
        // and a count of 1 would divide by zero here.
        vorndsp_ModOscSetFreq(drawn, sampleRate / float(request.count - 1));
        vornwav_RenderCycle(drawn, {request.samples, size_t(request.count)});
    }

    int ReadChunk(VornChunkReader chunk, uint32_t version) override {
        constexpr uint32_t kWithFullHeader = 0x01010000;
        // There are three layouts: a name from kVersionWithName on, the plain parameter list from
        // 0x01010000 up to that, and the short header before.
        if (version >= kVersionWithName) return VornModulator::ReadChunk(chunk, version);
        return version >= kWithFullHeader ? LoadParams(chunk) : ReadShortHeaderChunk(chunk);
    }

    void ChunkRead(uint32_t version) override {
        constexpr uint32_t kWithQuantizor = 0x01030000, kWithHold = 0x01040000, kWithLoop = 0x01050000;
        // Runs after the rows are read and sets those newer than the chunk to 0. A chunk of
        // version 0x01030000 keeps its quantizor but gets 0 for the hold trigger and the loop, and
        // a loop row of 0 means looping.
        if (version < kWithQuantizor) ParamSet(kQuantizor, 0);
        if (version < kWithHold) ParamSet(kHoldTrig, 0);
        if (version < kWithLoop) ParamSet(kLoop, 0);
        RateChanged();
    }

    VornModOsc osc;
};

template struct VornRegistered<vornfmod_lfo>;
