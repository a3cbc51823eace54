// The machine inside 'FOSR' and 'FOTK': a main phase that drives a sequence of waves, one of which is heard at a time.
// It knows nothing of parameters or notes: the block fills in the settings. One thread at a time.
#pragma once

#include <array>
#include <span>

#include "osc/osc_wave.h"

class VornWaveSequence {
public:
    static constexpr int kMaxSteps = 16;

    struct Step {
        VornOscWave wave;  // for an audio input only its gain and dc count
        double increment = 0;
        int type = oscmodes::kShape;
        int sync = oscmodes::kSyncCycle;
        bool constantPolarity = false;
    };

    struct Settings {
        double increment = 0;   // of the main phase
        double passLength = 1;  // main cycles
        int stepCount = 1;
        int restartCycles = 0;  // the pass starts over after this many main cycles; 0 for never
        float windowDuty = 0.5f;
        int clockDivider = 0;  // above 0, the left input moves the steps in place of the main phase
        int trigger = oscmodes::kTrigOff;
        std::array<Step, kMaxSteps> steps;
    } settings;

    // Back to the start of a pass, plus the fraction of `phase` in main cycles. Its whole part goes to the waves.
    void restart(double phase);

    // Drops what is left of the last note.
    void silence();

    // The waves and the pitches take their settings at once, without gliding.
    void settle();

    // Says that the settings' increments may have changed: they glide there across the next render.
    void retune() { retuned = true; }

    // `pulses` may be null. The audio input is heard VornPen::kLead samples late. `out` gets the wave under `gain`, and
    // `second`, unless null, gets it under `secondGain`.
    void render(const float* left, const float* right, float* out, float* pulses, int count, float gain = 1,
                float* second = nullptr, float secondGain = 1);

    // Draws the first `cycles` main cycles as they are. `masks`, unless null, gets the bit of each point's step.
    static void draw(Settings settings, double cycles, std::span<float> values, int* masks);

private:
    // Where everything stands. It moves from event to event, so that every jump has its exact time.
    struct Motion {
        // Calls visit(from, until) for each stretch without an event.
        template <class Visit>
        void run(const Settings& settings, double from, double until, Visit&& visit);

        double findStep(const Settings& settings);
        // Goes on by `elapsed` samples, up to an event at the most.
        void move(const Settings& settings, double elapsed);
        void beginCycle(const Settings& settings);
        void beginPass(const Settings& settings);
        void clockStep(const Settings& settings);
        void sync(const Settings& settings, int mode);
        float sign(const Step& of) const;

        double main = 0, pass = 0;  // 0..1
        int cycles = 0;             // since the last restart of the pass
        int step = 0;
        bool cycleBegins = true, stepBegins = true;  // for the coming stretch
        VornReciprocal mainPeriod;
        std::array<double, kMaxSteps> phases{};  // after the rest, which a render reads with the first
    };

    struct Buffers {
        const float *left, *right;
        float* pulses;
        int count;
    };

    // The increments of the main phase and of each step.
    struct Pitches {
        void approach(const Pitches& target, int count, float share);
        double distance(const Pitches& to, int count) const;  // the largest change of the first `count` steps and main

        double main = 0;
        std::array<double, kMaxSteps> steps{};
    };
    Pitches pitches() const;
    bool glides();  // whether the settings' increments differ from those heard
    void playAt(const Pitches& pitch);

    double mainCyclesLeft() const;
    bool mayBeOnePiece(int count);
    void followCurve(int count);                             // in a render whose pitch glides, before it draws
    void endCurve();                                         // after it
    bool renderAlone(const VornPen::Output& to, int count);  // after mayBeOnePiece()
    void drawSteadily(VornPen& pen, const Buffers& buffers, double from, double until);
    double drawGliding(VornPen& pen, const Buffers& buffers, double mainTarget, double ownTarget, double from,
                       double until);
    void advance(VornPen& pen, const Buffers& buffers, double from, double until);
    void play(VornPen& pen, const Buffers& buffers, double from, double until);
    void playInput(VornPen& pen, const Buffers& buffers, double from, double until) const;
    bool marks(const Buffers& buffers) const;  // whether a pulse begins the coming stretch
    void pulseAt(const Buffers& buffers, double time);
    bool clockTicks(float sample);

    // In the order in which a render of a lone wave reads them, so that it touches few cache lines: the first wave's
    // phase, form and memo lie at the start of their arrays.
    VornPen::Memory penMemory;
    bool retuned = false;               // since the last render
    float lastLeft = 0, lastRight = 0;  // the input before this buffer
    uint32_t latePulses = 0;            // a bit for each sample of the next buffer
    int crossings = 0;
    bool clockHigh = false;
    Motion motion;
    std::array<VornOscWave, kMaxSteps> waves;  // on their way to the settings
    std::array<VornOscWave::Memo, kMaxSteps> memos;
    Pitches heard;         // where the last render left them, on their way to the settings
    int heardSteps = 1;    // of them
    Pitches lastPitches;   // where the last render began
    int lastCount = 0;     // its samples, where its pitch glided too; none after a jump or a pitch that stood
    Pitches targets;       // the curve's own, while a render's line lies off its chord
    bool curving = false;  // while it does
    Pitches lastCurves;    // c of the curve through the last render's ends and the one's before
};
