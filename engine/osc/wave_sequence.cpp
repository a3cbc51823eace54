#include "osc/wave_sequence.h"

#include <limits>
#include <utility>

namespace {

// Events this close, in cycles or passes, happen together.
constexpr double kTogether = 1e-9;

}  // namespace

using namespace oscmodes;

template <class Visit>
void VornWaveSequence::Motion::run(const Settings& settings, double from, double until, Visit&& visit) {
    const double period = mainPeriod.of(settings.increment);
    while (from < until) {
        const double stepEnd = findStep(settings);
        const Step& current = settings.steps[step];
        if (stepBegins && current.sync == kSyncStep) phases[step] = restartedPhase(phases[step]);

        double mainCycles = (sign(current) > 0 ? 0.5 : 1) - main;
        if (!settings.clockDivider) mainCycles = std::min(mainCycles, (stepEnd - pass) * settings.passLength);
        const double to = std::min(from + mainCycles * period, until);
        visit(from, to);
        cycleBegins = stepBegins = false;

        move(settings, to < until ? mainCycles * period : to - from);
        from = to;
    }
}

inline void VornWaveSequence::Motion::move(const Settings& settings, double elapsed) {
    for (int i = 0; i < settings.stepCount; ++i)
        phases[i] = foldedPhase(phases[i] + elapsed * settings.steps[i].increment);
    main += elapsed * settings.increment;
    if (!settings.clockDivider)
        pass += settings.passLength == 1 ? elapsed * settings.increment
                                         : elapsed * settings.increment / settings.passLength;
    if (main >= 1 - kTogether) beginCycle(settings);
    if (pass >= 1 - kTogether) beginPass(settings);
}

// Sets the step, and answers where in the pass it ends.
double VornWaveSequence::Motion::findStep(const Settings& settings) {
    const int count = settings.stepCount;
    int found = std::min(step, count - 1);
    double end = count;
    if (!settings.clockDivider) {
        const double place = (pass + kTogether) * count;
        found = std::min(int(place), count - 1) & ~1;
        if (found + 1 < count) {  // a last step without a partner keeps its plain share
            end = found + 2.0 * settings.windowDuty;
            if (place >= end) end = ++found + 1;
        }
    }
    stepBegins |= found != step;
    step = found;
    return count == 1 ? end : end / count;  // one step is the usual case, and needs no division
}

void VornWaveSequence::Motion::beginCycle(const Settings& settings) {
    main = 0;
    cycleBegins = true;
    sync(settings, kSyncCycle);

    const double length = settings.passLength;
    if (settings.restartCycles && ++cycles >= settings.restartCycles) {
        cycles = 0;
        pass = 1;
    } else if (!settings.clockDivider) {
        // A pass that fits the main cycles falls back into step with them, wherever other lengths have left it.
        const double ratio = length > 1 ? length : 1 / length;
        if (ratio == int(ratio)) pass = length > 1 ? int(pass * length + 0.5) / length : 1;
    }
}

void VornWaveSequence::Motion::beginPass(const Settings& settings) {
    pass = 0;
    step = 0;
    stepBegins = true;
    sync(settings, kSyncWave);
}

void VornWaveSequence::Motion::clockStep(const Settings& settings) {
    stepBegins = true;
    if (++step >= settings.stepCount) beginPass(settings);
}

void VornWaveSequence::Motion::sync(const Settings& settings, int mode) {
    for (int i = 0; i < settings.stepCount; ++i)
        if (settings.steps[i].sync == mode) phases[i] = restartedPhase(phases[i]);
}

float VornWaveSequence::Motion::sign(const Step& of) const {
    return !of.constantPolarity ? 0 : main < 0.5 - kTogether ? 1 : -1;
}

void VornWaveSequence::restart(double phase) {
    const double whole = std::floor(phase);
    motion = {.main = phase - whole, .pass = std::fmod((phase - whole) / settings.passLength, 1)};
    for (int i = 0; i < kMaxSteps; ++i) {
        constexpr int kPatternSpacing = 4001;  // so that two "(R)" waves differ
        motion.phases[i] = whole + i * kPatternSpacing + motion.main * settings.steps[i].increment / settings.increment;
    }
    crossings = 0;
}

void VornWaveSequence::silence() {
    penMemory = {};
    lastLeft = lastRight = 0;
    latePulses = 0;
}

void VornWaveSequence::settle() {
    for (int i = 0; i < settings.stepCount; ++i) waves[i] = settings.steps[i].wave;
    heard = pitches();
    heardSteps = settings.stepCount;
    retuned = false;
    lastCount = 0;
}

VornWaveSequence::Pitches VornWaveSequence::pitches() const {
    Pitches pitch{settings.increment};
    for (int i = 0; i < settings.stepCount; ++i) pitch.steps[i] = settings.steps[i].increment;
    return pitch;
}

bool VornWaveSequence::glides() {
    // Steps that were not played until now start at their pitch.
    for (int i = heardSteps; i < settings.stepCount; ++i) heard.steps[i] = settings.steps[i].increment;
    heardSteps = settings.stepCount;
    bool moves = heard.main != settings.increment;
    for (int i = 0; i < settings.stepCount; ++i) moves |= heard.steps[i] != settings.steps[i].increment;
    return moves;
}

void VornWaveSequence::playAt(const Pitches& pitch) {
    settings.increment = pitch.main;
    for (int i = 0; i < settings.stepCount; ++i) settings.steps[i].increment = pitch.steps[i];
}

double VornWaveSequence::Pitches::distance(const Pitches& to, int count) const {
    double most = std::abs(to.main - main);
    for (int i = 0; i < count; ++i) most = std::max(most, std::abs(to.steps[i] - steps[i]));
    return most;
}

void VornWaveSequence::Pitches::approach(const Pitches& target, int count, float share) {
    if (share >= 1) {
        *this = target;
        return;
    }
    main += share * (target.main - main);
    for (int i = 0; i < count; ++i) steps[i] += share * (target.steps[i] - steps[i]);
}

// What is left of the main cycle, in main cycles, where the pass does not end it sooner.
inline double VornWaveSequence::mainCyclesLeft() const {
    return std::min(1 - motion.main, (1 - motion.pass) * settings.passLength);
}

// Whether the main cycle goes on past the render at the pitch's target, where the pitch stands unless it glides. Most
// renders that are not one piece end a main cycle, and this is the first thing to ask them.
inline bool VornWaveSequence::mayBeOnePiece(int count) {
    const double from = VornPen::kLead, until = from + count;  // where a pen that has started goes on
    return from + mainCyclesLeft() * motion.mainPeriod.of(settings.increment) >= until;
}

// A pitch's targets are moments of its modulation at the renders' ends, and a straight line between two of them plays
// the mean of their ends where the modulation's own mean lies off that chord wherever it curves. How far off follows
// the square of the render's length, so renders of changing lengths (as a host's cuts and a fast route's asks give)
// would leave the phase behind by a pattern that follows the cuts, and lines beside every partial at their rate. The
// curve through this render's ends and the last render's start puts the line where its mean is that curve's own mean:
// the phase is the curve's at every render's end, whatever the lengths. A curve is taken where the one before bent the
// same way, as it is up to twice as far and as far as that one beyond: a jump, or the corner where a move starts or
// stops, is no curve (a parabola through a jump would overshoot it by a twelfth), and a glide that follows no gliding
// render keeps its chord.
void VornWaveSequence::followCurve(int count) {
    if (curving) return;  // a render that found no one way to glide has followed it already
    curving = true;
    const int behindCount = std::exchange(lastCount, count), steps = settings.stepCount;
    if (behindCount == 0) {
        lastPitches.main = heard.main, lastCurves.main = 0, targets.main = settings.increment;
        for (int i = 0; i < steps; ++i)
            lastPitches.steps[i] = heard.steps[i], lastCurves.steps[i] = 0,
            targets.steps[i] = settings.steps[i].increment;
        return;
    }
    // The curve is the chord and c t (t - count), c = (slope ahead - slope behind) / (behind + ahead), whose mean
    // across the render is -c count^2 / 6.
    const double behind = behindCount, ahead = count;
    const double toCurve = 1 / (behind * ahead * (behind + ahead)), toMean = -ahead * ahead / 6;
    const auto shift = [&](double& before, double& from, double& to, double& target, double& last) {
        const double curve = ((to - from) * behind - (from - before) * ahead) * toCurve;
        const double taken = curve * last > 0 ? (std::abs(curve) <= 2 * std::abs(last) ? curve : last) : 0;
        before = from, target = to, last = curve;
        from += taken * toMean, to += taken * toMean;
    };
    shift(lastPitches.main, heard.main, settings.increment, targets.main, lastCurves.main);
    for (int i = 0; i < steps; ++i)
        shift(lastPitches.steps[i], heard.steps[i], settings.steps[i].increment, targets.steps[i], lastCurves.steps[i]);
}

// The line's targets go back to the curve's own, where the render has taken the pitch.
void VornWaveSequence::endCurve() {
    curving = false;
    heard.main = settings.increment = targets.main;
    for (int i = 0; i < settings.stepCount; ++i) heard.steps[i] = settings.steps[i].increment = targets.steps[i];
}

void VornWaveSequence::render(const float* left, const float* right, float* out, float* pulses, int count, float gain,
                              float* second, float secondGain) {
    if (pulses) {
        for (int i = 0; i < count; ++i, latePulses >>= 1) pulses[i] = float(latePulses & 1);
    } else if (mayBeOnePiece(count) && renderAlone({out, gain, second, secondGain}, count)) {
        lastLeft = left[count - 1];
        lastRight = right[count - 1];
        return;
    }
    bool moving = false;
    for (int i = 0; i < settings.stepCount; ++i) moving |= waves[i] != settings.steps[i].wave;
    // A pitch that moves glides across the render in slices, each at one speed, since the motion finds every event
    // from a steady speed; the slices' increments stand in the settings while they are drawn. A lone wave of straight
    // pieces, the usual case, glides without them.
    bool gliding = std::exchange(retuned, false) && glides();
    if (gliding)
        followCurve(count);
    else
        lastCount = 0;

    const Buffers buffers{left, right, pulses, count};
    VornPen pen(penMemory, count);
    double time = penMemory.start();
    if (gliding && !moving) {
        // A lone wave of straight pieces glides on its own, the usual vibrato; slices draw whatever it leaves.
        const double main = settings.increment, own = settings.steps[0].increment;
        time = drawGliding(pen, buffers, main, own, time, pen.end());
        settings.increment = main, settings.steps[0].increment = own;
        if (time == pen.end()) endCurve(), gliding = false;
    }
    if (moving || gliding) {
        const Pitches target = pitches();
        int slices = moving ? movingSlices(time, pen.end()) : 1;
        if (gliding)
            slices = std::max(slices, glidingSlices(heard.distance(target, settings.stepCount), time, pen.end()));
        drawInSlices(time, pen.end(), slices, [&](double until, float share, float middle) {
            for (int i = 0; i < settings.stepCount && moving; ++i) waves[i].approach(settings.steps[i].wave, share);
            if (gliding) heard.approach(target, settings.stepCount, middle), playAt(heard);
            drawSteadily(pen, buffers, time, until);
            time = until;
        });
        if (gliding) endCurve();
    } else if (time < pen.end()) {
        drawSteadily(pen, buffers, time, pen.end());
    }
    pen.finish(out, gain, second, secondGain);
    lastLeft = left[count - 1];
    lastRight = right[count - 1];
}

// The usual render: a lone wave that goes on as one piece to the render's end, straight at a steady pitch or a parabola
// as drawGliding() draws it, with no event on the way. It takes the arithmetic of drawSteadily() or drawGliding() and
// of the pen, without their loops and buffers; false, with nothing done, for any other render.
bool VornWaveSequence::renderAlone(const VornPen::Output& to, int count) {
    Step& step = settings.steps[0];
    if (settings.stepCount != 1 || settings.clockDivider || step.type != kShape || step.constantPolarity ||
        !penMemory.started || motion.step != 0 || (motion.stepBegins && step.sync == kSyncStep) ||
        waves[0] != step.wave)
        return false;
    const double from = penMemory.start(), until = from + count;
    // A second look at the glide, by the general way, finds it as this one did. A pitch that stands has been found by
    // mayBeOnePiece() to go on past the render.
    if (!retuned || !glides()) {
        if (!waves[0].drawStraight(penMemory, count, motion.phases[0], step.increment, memos[0], to)) return false;
        retuned = false;
        lastCount = 0;
        motion.cycleBegins = motion.stepBegins = false;
        motion.move(settings, until - from);
        return true;
    }

    // drawGliding()'s first stretch, when it reaches the end.
    followCurve(count);
    const double mainTarget = settings.increment, ownTarget = step.increment;
    const double start = from, perSample = 1 / (until - start), mainGlide = (mainTarget - heard.main) * perSample,
                 stepGlide = (ownTarget - heard.steps[0]) * perSample;
    const double main = heard.main + mainGlide * (from - start), own = heard.steps[0] + stepGlide * (from - start);
    const double rest = until - from;
    if (rest * (main + 0.5 * rest * mainGlide) >= mainCyclesLeft() ||
        !waves[0].drawBent(penMemory, count, motion.phases[0], own, stepGlide, memos[0], to))
        return false;
    retuned = false;
    // The motion moves at the mean speed of the render, and the pitch stands at its targets after it.
    const double elapsed = until - from;
    settings.increment = main + 0.5 * mainGlide * elapsed;
    step.increment = own + 0.5 * stepGlide * elapsed;
    motion.cycleBegins = motion.stepBegins = false;
    motion.move(settings, elapsed);
    endCurve();
    return true;
}

// As advance() for a lone wave whose sign is free, for as long as there is no pulse to mark and no step to restart: the
// usual case, which needs no search for the step. advance() does the rest.
void VornWaveSequence::drawSteadily(VornPen& pen, const Buffers& buffers, double from, double until) {
    const Step& step = settings.steps[0];
    if (settings.stepCount == 1 && !settings.clockDivider && step.type == kShape && !step.constantPolarity) {
        const double period = motion.mainPeriod.of(settings.increment);
        while (from < until && motion.step == 0 && !marks(buffers) && !(motion.stepBegins && step.sync == kSyncStep)) {
            // What Motion::run() finds for a step that fills the pass.
            const double mainCycles = std::min(1 - motion.main, (1 - motion.pass) * settings.passLength);
            const double to = std::min(from + mainCycles * period, until);
            waves[0].trace(pen, motion.phases[0], step.increment, from, to, 0, &memos[0]);
            motion.cycleBegins = motion.stepBegins = false;
            motion.move(settings, to < until ? mainCycles * period : to - from);
            from = to;
        }
    }
    if (from < until) advance(pen, buffers, from, until);
}

// As drawSteadily() while the pitch glides from `heard` at `from` to these targets at `until`, for as far as a lone
// wave of straight pieces goes without an event: every stretch at its exact time, the wave as parabolas. Answers where
// it stopped, `heard` having got there, and leaves the rest for slices of one speed each; the settings' increments are
// left at the mean speed of its last stretch, for the caller to set.
double VornWaveSequence::drawGliding(VornPen& pen, const Buffers& buffers, double mainTarget, double ownTarget,
                                     double from, double until) {
    const Step& step = settings.steps[0];
    if (settings.stepCount != 1 || settings.clockDivider || step.type != kShape || step.constantPolarity) return from;
    const double start = from, perSample = 1 / (until - start), mainGlide = (mainTarget - heard.main) * perSample,
                 stepGlide = (ownTarget - heard.steps[0]) * perSample;
    const auto at = [&](double time) {
        const double elapsed = time - start;
        return std::pair{heard.main + mainGlide * elapsed, heard.steps[0] + stepGlide * elapsed};
    };
    while (from < until && motion.step == 0 && !marks(buffers) && !(motion.stepBegins && step.sync == kSyncStep)) {
        const auto [main, own] = at(from);
        const double mainCycles = std::min(1 - motion.main, (1 - motion.pass) * settings.passLength);
        // Most renders end before the main cycle does, which needs no root.
        const double rest = until - from;
        const double length = rest * (main + 0.5 * rest * mainGlide) < mainCycles
                                  ? std::numeric_limits<double>::infinity()
                                  : glidingTime(mainCycles, main, mainGlide);
        const double to = std::min(from + length, until);
        if (!waves[0].traceGliding(pen, motion.phases[0], own, stepGlide, from, to, memos[0])) break;
        // The motion moves at the mean speed of the stretch, which takes it exactly as far as the glide does.
        const double elapsed = to < until ? length : to - from;
        settings.increment = main + 0.5 * mainGlide * elapsed;
        settings.steps[0].increment = own + 0.5 * stepGlide * elapsed;
        motion.cycleBegins = motion.stepBegins = false;
        motion.move(settings, elapsed);
        from = to;
    }
    const auto [main, own] = at(from);
    heard.main = main, heard.steps[0] = own;
    return from;
}

// `from` and `until` are whole samples.
void VornWaveSequence::advance(VornPen& pen, const Buffers& buffers, double from, double until) {
    const auto runTo = [&](double time) {
        motion.run(settings, from, time, [&](double start, double end) { play(pen, buffers, start, end); });
        from = time;
    };
    if (settings.clockDivider) {
        for (int time = std::max(int(from), VornPen::kLead); time < until; ++time) {
            if (!clockTicks(buffers.left[time - VornPen::kLead])) continue;
            runTo(time);
            motion.clockStep(settings);
        }
    }
    runTo(until);
}

bool VornWaveSequence::clockTicks(float sample) {
    const bool rises = sample > 0 && !clockHigh;
    clockHigh = sample > 0;
    if (!rises || ++crossings < settings.clockDivider) return false;
    crossings = 0;
    return true;
}

void VornWaveSequence::play(VornPen& pen, const Buffers& buffers, double from, double until) {
    if (marks(buffers)) pulseAt(buffers, from);
    const Step& step = settings.steps[motion.step];
    if (step.type != kShape) return playInput(pen, buffers, from, until);
    waves[motion.step].trace(pen, motion.phases[motion.step], step.increment, from, until, motion.sign(step),
                             &memos[motion.step]);
}

void VornWaveSequence::playInput(VornPen& pen, const Buffers& buffers, double from, double until) const {
    const Step& step = settings.steps[motion.step];
    const VornOscWave& wave = waves[motion.step];
    const float sign = motion.sign(step);
    const auto valueAt = [&](int time) {
        const int i = time - VornPen::kLead;
        const float left = i < 0 ? lastLeft : buffers.left[i], right = i < 0 ? lastRight : buffers.right[i];
        const float input = step.type == kInputLeft ? left : step.type == kInputRight ? right : (left + right) / 2;
        const float value = input * wave.gain + wave.dc;
        return sign == 0 ? value : sign * std::abs(value);
    };
    // Both ends take the sample before them, so that two stretches of the same input meet without a step.
    int time = int(std::ceil(from));
    pen.curve(until, {valueAt(time - 1), 0}, {valueAt(int(std::ceil(until)) - 1), 0},
              [&](double, std::span<float> out) {
                  for (float& sample : out) sample = valueAt(time++);
              });
}

// A buffer for pulses with the trigger off marks none, and draws as a render without one.
bool VornWaveSequence::marks(const Buffers& buffers) const {
    return buffers.pulses && settings.trigger != kTrigOff &&
           (settings.trigger == kTrigCycle ? motion.cycleBegins : motion.stepBegins);
}

void VornWaveSequence::pulseAt(const Buffers& buffers, double time) {
    const int sample = int(time + 0.5);
    if (sample < buffers.count)
        buffers.pulses[sample] = 1;
    else
        latePulses |= 1u << (sample - buffers.count);
}

void VornWaveSequence::draw(Settings settings, double cycles, std::span<float> values, int* masks) {
    // Time counts points here.
    const double scale = cycles / double(values.size()) / settings.increment;
    settings.increment *= scale;
    for (Step& step : settings.steps) step.increment *= scale;
    settings.clockDivider = 0;

    Motion motion;
    size_t point = 0;
    motion.run(settings, 0, double(values.size()), [&](double from, double until) {
        const Step& step = settings.steps[motion.step];
        const float sign = motion.sign(step);
        for (; point < values.size() && double(point) < until - 1e-6; ++point) {
            const double phase = motion.phases[motion.step] + std::max(double(point) - from, 0.0) * step.increment;
            const float value = step.type == kShape ? step.wave.valueAt(phase) : step.wave.dc;
            values[point] = sign == 0 ? value : sign * std::abs(value);
            if (masks) masks[point] = 1 << motion.step;
        }
    });
}
