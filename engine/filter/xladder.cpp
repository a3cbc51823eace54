// "X pole ladder": a resonant ladder of 1 to 32 poles.
#include "dsp/ladder.h"
#include "filter/tuned_filter.h"

using namespace xladder;

struct vornfflt_xladder : VornTunedFilter<vornfflt_xladder, kParamCount> {
    static constexpr auto kType =
        processorType(kVornType_Ladder, "X pole ladder", kFigSource, kFirstChunkVersion, KIV_ERR_OBJ_NOT_INITIALIZED);
    static constexpr std::array kModeNames{"low pass", "high pass"};
    static constexpr std::array kWarpNames{"empirical", "sinepi", "kivwarp", "kivwhop"};
    // clang-format off
    static constexpr auto kParams = join(withLevelRows({
        cutoffSliderRow(),
        cutoffHertzRow(),
        VornParam("resonance", 0, 1,    0.1, 0.02, showWholePercent),
        VornParam("res2level", 0, 1,    0.3, 0.02, showWholePercent),
        VornParam("res scale", 0, 2,    1,   0.02, showWholePercent).noDest(),
        VornParam("poles",     1, 32.9, 4,   1,    showInt<"%d pole">).noDest().refreshes(),
        VornParam("mode",      0, 1.9,  0,   1,    showName<kModeNames>),
        VornParam("freq calc", 0, 3.9,  2.5, 1,    showName<kWarpNames>).noDest(),
        kKeyTrackRow,
    }), kTuneRows);
    // clang-format on
    static constexpr VornCutoffRows kCutoffRows[]{{kCutoffS, kKeyTrack, kTuneNote}};
    static constexpr bool kRefitsToRate = true;

    vornfflt_xladder() { vorndsp_LadderCoreInit(ladder); }

    void PrepareRate() { vorndsp_LadderSetSampleRate(ladder, sampleRate); }
    void SetCutoff(int, float hertz) { vorndsp_LadderSetCutoff(ladder, hertz); }
    void Reset() override { ladder.Clear(); }

    void ParamChanged(int index) override {
        switch (index) {
            case kResonance: return vorndsp_LadderSetResonance(ladder, param(index));
            case kResScale: return vorndsp_LadderSetResScale(ladder, param(index));
            case kPoles: return vorndsp_LadderSetPoles(ladder, intParam(index));
            case kFreqCalc: return vorndsp_LadderSetWarp(ladder, intParam(index));
            case kMode: ladder.highPass = intParam(index) == kHighPass; break;
            default: Tuned::ParamChanged(index);
        }
    }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        vorndsp_LadderRender(ladder, in.data(), out.data(), InGainUnder(kResonance, kRes2Level), outGain(), in.size(),
                             channel);
    }

    // The copies of a block have the same ports and the same bypass.
    void ShredTogether(std::span<const VornVoicePass> voices) override {
        if (voices.size() != kVornLadderLanes || bypassed || portAssign.inputCount != 1 || portAssign.outputCount != 1)
            return FIG::ShredTogether(voices);
        std::array<VornLadderJob, kVornLadderLanes> jobs;
        std::ranges::transform(voices, jobs.begin(), [&](const VornVoicePass& voice) {
            auto& copy = static_cast<vornfflt_xladder&>(*voice.block);
            return VornLadderJob{&copy.ladder, voice.pass->port(portAssign.inA).data(),
                                 voice.pass->port(portAssign.outA).data(), copy.InGainUnder(kResonance, kRes2Level),
                                 copy.outGain()};
        });
        vorndsp_LadderRenderTogether(jobs, size_t(voices[0].pass->count));
    }

    VornLadder ladder;
};

template struct VornRegistered<vornfflt_xladder>;
