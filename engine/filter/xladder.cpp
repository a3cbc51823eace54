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

    void PrepareRate() {
        Settle();
        vorndsp_LadderSetSampleRate(ladder, sampleRate);
    }
    void Reset() override { ladder.Clear(); }
    Level::Rows InputLevel() const { return InLevelUnder(kResonance, kRes2Level); }

    // Routes move the cutoff of every voice at every sub-block, and its power and exponential wait on each other: a
    // running copy works it out when it next renders, where the four voices of a group take theirs one after
    // another and their waits overlap. Whatever reads the ladder or its glide settles it first.
    void SetCutoff(int, float hertz) {
        pendingCutoff = hertz;
        cutoffPending = true;
        if (!isRunning()) Settle();  // a copy that does not render stands at its cutoff at once
    }

    void Settle() {
        if (!std::exchange(cutoffPending, false)) return;
        vorndsp_LadderSetCutoff(ladder, pendingCutoff);
        glide.set(ladder.coefs, *this);
    }

    void ParamChanged(int index) override {
        Settle();
        switch (index) {
            case kResonance: vorndsp_LadderSetResonance(ladder, param(index)); break;
            case kResScale: vorndsp_LadderSetResScale(ladder, param(index)); break;
            case kPoles: vorndsp_LadderSetPoles(ladder, intParam(index)); break;
            case kFreqCalc: vorndsp_LadderSetWarp(ladder, intParam(index)); break;
            case kMode: ladder.highPass = intParam(index) == kHighPass; break;
            default: return Tuned::ParamChanged(index);  // which sets the cutoff
        }
        glide.set(ladder.coefs, *this);
        if (index == kPoles || index == kFreqCalc) Arrive();  // choices jump
    }

    void Arrive() {
        Settle();
        glide.jump();
        lastLength = 0;
    }
    // As glide.walk(pass).value, without the steps that the kernel works out for itself. A straight line from each
    // render's start to its end runs inside a curve of the modulation, and a fast one (a 23 Hz LFO across renders of
    // 64) leaves lines some 60 dB down: the kernel bends the glide along the parabola through the last render's
    // start as well, which follows the curve to its third power. A render shorter than a step is where a modulator
    // may have leapt (a note's first samples, where its envelopes pass a stage a sample; a step generator's step, a
    // saw's return), and its slope would bow the next render far past both ends: the kernel takes the render after one
    // straight. A render of one sample after a long one, though, where nothing leapt, is most often a host's buffer of
    // one frame, whose start is too near the next one's to give a slope: the next render bows through the start of the
    // long render before it instead. Taken straight, a 23 Hz sweep of a resonant cutoff in buffers of 1 and 255 frames
    // by turns left lines 60 dB down against a render in buffers of one frame; bowed so, 65.
    void BeginPass(const VornPass& pass) {
        Settle();
        if (pass.flags & kRunNewVoice) {
            glide.jump();
            lastLength = 0;
        }
        constexpr int kStep = int(kVornLadderGlideStep);
        const VornLadderCoefs start = glide.now();
        if (lastLength == 1 && beforeLength >= kStep && !reachedBack && followsOn(start, pass.count)) {
            beforeLength += lastLength;
            reachedBack = true;
        } else {
            before = from;
            beforeLength = lastLength;
            reachedBack = false;
        }
        from = start;
        lastLength = pass.count;
        glide.jump();
    }

    // Whether the render of one sample from `from` to `start` did not leap: where a curve bends one way, the slopes of
    // three renders in a row follow on from each other, and the middle one's lies between the other two. A leap's lies
    // far outside, and so, where the curve turns its bend, may a smooth one's, which then goes straight as a leap's
    // does.
    bool followsOn(const VornLadderCoefs& start, int count) const {
        const auto between = [&](double VornLadderCoefs::*coef) {
            const double earlier = (from.*coef - before.*coef) / beforeLength,
                         own = (start.*coef - from.*coef) / lastLength,
                         later = (ladder.coefs.*coef - start.*coef) / count;
            return std::min(earlier, later) <= own && own <= std::max(earlier, later);
        };
        return between(&VornLadderCoefs::c) && between(&VornLadderCoefs::k);
    }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        WithLevelGlides(in, out, [&](std::span<const float> in, std::span<float> out, Walk drive, Walk level) {
            vorndsp_LadderRender({&ladder, in.data(), out.data(), drive, level, channel, &from, &before, beforeLength},
                                 in.size());
        });
    }

    // The copies of a block have the same ports and the same bypass.
    void ShredTogether(std::span<const VornVoicePass> voices) override {
        if (voices.size() != kVornLadderLanes || bypassed || portAssign.inputCount != 1 || portAssign.outputCount != 1)
            return FIG::ShredTogether(voices);
        for (const VornVoicePass& voice : voices) static_cast<vornfflt_xladder&>(*voice.block).Settle();
        std::array<VornLadderJob, kVornLadderLanes> jobs;
        bool bends = false;
        std::ranges::transform(voices, jobs.begin(), [&](const VornVoicePass& voice) {
            auto& copy = static_cast<vornfflt_xladder&>(*voice.block);
            copy.BeginLevels(*voice.pass);
            copy.BeginPass(*voice.pass);
            bends = bends || copy.InLevelWalk().bends() || copy.OutLevelWalk().bends();
            return VornLadderJob{&copy.ladder,
                                 voice.pass->port(portAssign.inA).data(),
                                 voice.pass->port(portAssign.outA).data(),
                                 copy.InLevel(),
                                 copy.OutLevel(),
                                 0,
                                 &copy.from,
                                 &copy.before,
                                 copy.beforeLength};
        });
        // A level that bends along the render is applied in stretches, a voice at a time.
        if (!bends) return vorndsp_LadderRenderTogether(jobs, size_t(voices[0].pass->count));
        for (size_t k = 0; k < jobs.size(); ++k)
            static_cast<vornfflt_xladder&>(*voices[k].block)
                .ShredChannel(0, voices[k].pass->port(portAssign.inA), voices[k].pass->port(portAssign.outA));
    }

private:
    VornLadder ladder;
    VornRamp<VornLadderCoefs> glide;
    VornLadderCoefs from;                  // where this render begins
    VornLadderCoefs before;                // where the last one began, or the long one before one of a sample,
                                           // `beforeLength` samples before
    int beforeLength = 0, lastLength = 0;  // none where the glide starts afresh
    bool reachedBack = false;              // past a render of one sample, to `before`
    float pendingCutoff = 0;
    bool cutoffPending = false;
};

template struct VornRegistered<vornfflt_xladder>;
