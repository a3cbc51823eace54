// One voice of 'FOSW', 'FOSX' and 'FOA4': a wave that morphs into a second, with a sine at its root and a wavefolder.
// It knows nothing of parameters or notes: the block fills in the settings. One thread at a time.
#pragma once

#include "osc/osc_wave.h"

// A stretch of a sub-block, at the oversampled rate.
struct VornChunkOfTime {
    int count;  // at most VornPen::kMaxCount
    int oversampling = 1;
    float share = 1;  // of the rest of the sub-block; settings that move go this part of their way
};

// A value that moves along a line over each chunk.
struct VornChunkRamp {
    // The line for this chunk.
    struct Line {
        float operator[](int i) const { return start + float(i) * slope; }
        bool isZero() const { return start == 0 && slope == 0; }
        float start, slope;
    };

    Line toward(float target, const VornChunkOfTime& chunk) {
        const float start = value;
        value = chunk.share >= 1 ? target : start + chunk.share * (target - start);
        return {start, (value - start) / float(chunk.count)};
    }

    float value = 0;
};

// White noise as 48 kHz has it, at any rate: as much power in each hertz, and at a higher rate a fourth-order
// Butterworth low pass at 23.4 kHz, whose noise bandwidth is 24 kHz, so that the whole holds as much as at 48 kHz.
// (Its gain is 1.1 dB down at 20 kHz.) Unfiltered, a kit of noise lost 6 dB below 20 kHz at 192 kHz.
struct VornNoiseBand {
    static constexpr float kReferenceRate = 48000;

    // At the rate of the samples that the operator draws: the block's times its oversampling.
    void set(float sampleRate, int oversampling);

    float density = 1;  // the variance against that which 48 kHz draws
    bool filters = false;
    std::array<std::array<float, 5>, 2> sections{};  // b0, b1, b2, a1, a2 of each
};

class VornOperator {
public:
    enum Layer { kFirst, kSecond, kRoot, kLayerCount };

    struct Settings {
        // Gives the layers their forms. The root takes only the start phase.
        void setWaves(int first, int second, float duty, float degrees, float quantize);

        // `root` joins the first wave, and fades out with it, if `rootMorphs`.
        void setMix(float morph, float root, bool rootMorphs);

        std::array<VornOscWave, kLayerCount> waves;
        std::array<float, kLayerCount> levels{1, 0, 0};
        float fold = 0;
        double increment = 0;      // cycles for each sample of the output
        double syncIncrement = 0;  // of a master that restarts the phase with each of its cycles; 0 for none
        bool frozen = false;
        VornNoiseBand noise;
    } settings;

    void restart(double newPhase) { phases.own = newPhase; }
    void restartMaster(double newPhase) { phases.master = newPhase - std::floor(newPhase); }
    void silence();  // drops what is left of the last note
    void settle();   // takes the settings at once, without gliding; otherwise the pitch glides across each chunk

    // Before a render of `count` samples whose pitch glides: the line's ends move to where the curve through them and
    // the last render's start has its mean, so that the phase keeps the curve's at every render's end however the
    // renders are cut. After the render, endCurve() gives the settings back the curve's own targets.
    void followCurve(int count) {
        if (heard.own == settings.increment && heard.master == settings.syncIncrement) [[likely]]
            lastCount = 0;
        else
            followGlide(count);
    }
    void endCurve();

    // Free of aliases, but for the fold.
    void render(const VornChunkOfTime& chunk, float* out);

    // With `modulation` added to the phase (in cycles) or to the speed (1 doubles it, -1 stops it). The waves are
    // band-limited; the sidebands are left to the oversampling.
    enum class Target { Phase, Speed };
    void renderModulated(const VornChunkOfTime& chunk, Target target, const float* modulation, float* out);

private:
    struct Phases {
        double own = 0, master = 0;
    };

    // The increments of the own phase and of the master's.
    struct Pitch {
        bool operator==(const Pitch&) const = default;
        double own = 0, master = 0;
    };

    // A chunk's pitches: from where the last chunk left them to its share of the way to the settings.
    struct Glide {
        Pitch from, to;
        bool moves() const { return from != to; }
    };
    Glide glideOf(const VornChunkOfTime& chunk) const;

    // Calls play(until, share, own step, master step) for the chunk's slices from `time`, as drawInSlices() does, each
    // at one speed.
    template <class Play>
    void forSlices(const VornChunkOfTime& chunk, const Glide& glide, double time, double end, bool moving,
                   Play&& play) const;

    Phases trace(int layer, const VornChunkOfTime& chunk, const Glide& glide, float* out);
    // The bodies of render() and renderModulated(), and the same in the wide vectors with the baseline's roundings.
    void renderIn(const VornChunkOfTime& chunk, float* out);
    VORN_WIDE_EXACT_TARGET void renderWide(const VornChunkOfTime& chunk, float* out);
    void renderModulatedIn(const VornChunkOfTime& chunk, Target target, const float* modulation, float* out);
    VORN_WIDE_EXACT_TARGET void renderModulatedWide(const VornChunkOfTime& chunk, Target target,
                                                    const float* modulation, float* out);
    void fold(const VornChunkOfTime& chunk, float* samples);

    void followGlide(int count);

    template <class Play>
    void mixLayers(const VornChunkOfTime& chunk, float* out, Play&& play);

    Phases phases;
    Pitch heard;                                 // on its way to the settings
    Pitch before, curves, targets;               // of the curve: the last render's start, its bend, its ends' own
    int lastCount = 0;                           // its samples, where its pitch glided; none after a jump or a stand
    bool curving = false;                        // the settings hold the line's end rather than the targets
    std::array<VornOscWave, kLayerCount> waves;  // on their way to the settings
    std::array<VornChunkRamp, kLayerCount> levels;
    std::array<VornPen::Memory, kLayerCount> pens;
    VornChunkRamp folding;
    uint32_t noiseCounter = 0;
    std::array<std::array<float, 2>, 2> noiseMemory{};  // of each section of the noise's low pass
    bool ahead = false;                                 // the phases have the pens' lead
};
