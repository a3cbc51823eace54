/*
 * Renders the two envelopes, buffer by buffer. run() asks a machine for its course(): if the stage
 * only travels or holds, hold() or glide() serves the whole buffer, otherwise inStretches() calls
 * next() until the buffer is full, and next() sets stages up, moves along them and picks what
 * follows. Both routes work on the same stage, position and value, so course() may call steady
 * only what next() would merely travel or hold.
 */
#include "mod/envelope_machine.h"

#include <algorithm>

// Scales the way already covered, so a position of 0 stays at 0: at 0.2 of the segment, a factor
// of 0.5 leads to 0.3. Zero and negative factors do nothing.
void EnvelopeMachine::hurry(float factor) {
    constexpr float kEndAtOnce = 10;
    if (factor >= kEndAtOnce)
        stage = kStageFadedOut;
    else if (factor > 0)
        position = std::min(position * (1 + factor), kSegmentLength);
}

float EnvelopeMachine::crossfaded() {
    constexpr float kFadeStep = 0.005f;  // Summed in single precision, it takes 201 samples to reach 1.
    // The first sample is exactly fadeStart, because fade moves on afterwards. With fadeStart 0.8,
    // value 0.2 and fade 0.5 the output is 0.5, while value itself stays unmixed.
    const float output = fadeStart + fade * (value - fadeStart);
    fade += kFadeStep;
    return output;
}

namespace {

constexpr float kLowest = -10;

}  // namespace

template <class Machine>
float EnvelopeMachine::run(Machine& machine, float* out, int count) {
    if (const Course course = machine.course(); course.steady && !machine.fading()) {
        if (!course.along) return std::max(kLowest, machine.hold(out, count));
        // glide() never changes the stage, so a buffer that would reach the segment's end, even
        // exactly, goes to inStretches(), where next() handles the arrival.
        if (machine.position + double(count) * course.along->increment < kSegmentLength)
            return std::max(kLowest, machine.glide(*course.along, out, count));
    }
    return inStretches(machine, out, count);
}

template <class Machine>
float EnvelopeMachine::inStretches(Machine& machine, float* out, int count) {
    float last = kLowest;
    for (int done = 0; done < count;) {
        const Stretch stretch = machine.next(machine.fading() ? 1 : count - done);
        // Asked again because next() may just have begun a fade or, on a fresh start, ended one.
        // Those steps are one sample long, which the single out[done] relies on.
        if (machine.fading()) {
            last = machine.crossfaded();
            if (out) out[done] = last;
        } else {
            if (out) machine.write(stretch, out + done);
            last = machine.value;
        }
        done += stretch.length;
    }
    // The result is the level of the last sample, at least kLowest; a count of 0 gives kLowest
    // itself.
    return std::max(kLowest, last);
}

float EnvelopeMachine::hold(float* out, int count) const {
    if (out) std::fill_n(out, count, value);
    return value;
}

// What travel() and write() make of the same stretch; the written samples give the value.
float EnvelopeMachine::glide(const Segment& along, float* out, int count) {
    const Stretch stretch{count, &along, float(position)};
    position += double(count) * along.increment;
    if (!out) {
        // The last sample lies count - 1 increments on, while position already stands at the next
        // buffer's first: for a count of 4, that is 3 and 4 increments past the start.
        value = vornwav_CurveSegment(along.curve, stretch.position + float(count - 1) * along.increment, along.from,
                                     along.to, draw);
        return value;
    }
    write(stretch, out);
    value = out[count - 1];
    return value;
}

StageMachine::Stretch EnvelopeMachine::begin(int first) {
    if (stage == kStageStarted) fade = 1;
    if (stage == kStageRestart) fadeFrom(value);
    // The next round starts at the level where the last one ended, so a loop makes no jump and
    // needs no fade.
    if (stage == kStageLoop) attack.from = value;
    value = attack.from;
    // A restart ignores `first`, so an ADSR does not wait out its delay again.
    enter(stage == kStageRestart ? kStageAttack : first);
    return {1};
}

float AsrMachine::render(float* out, int count) { return run(*this, out, count); }

EnvelopeMachine::Course AsrMachine::course() const {
    if (beginning() || (stage == kStageSustain && !frozen && !held())) return {};
    const Segment* along = stage == kStageAttack ? &attack : stage == kStageReleased ? &release : nullptr;
    return {true, frozen ? nullptr : along};
}

StageMachine::Stretch AsrMachine::next(int limit) {
    switch (stage) {
        case kStageStarted:
        case kStageRestart:
        case kStageLoop: return begin(kStageAttack);
        case kStageTakeOver:
            // A release that is taken over becomes a sustain; if nothing holds it, the next call
            // releases it from attack.to.
            if (takenStage > kStageSustain) position = 0;
            stage = std::min(takenStage, int(kStageSustain));
            value = stage == kStageSustain ? attack.to : attack.from;
            fadeFrom(attack.from);
            return {1};
    }
    if (frozen) return {limit};

    Stretch stretch{limit};
    if (stage == kStageAttack) {
        stretch = travel(attack, limit);
        if (arrived()) stage = kStageSustain;
    } else if (stage == kStageSustain && !held()) {
        stretch = {1};
        releaseNow();
    } else if (stage == kStageReleased) {
        stretch = travel(release, limit);
        if (arrived()) leaveRelease();
    }
    return stretch;
}

float AdsrMachine::render(float* out, int count) { return run(*this, out, count); }

EnvelopeMachine::Course AdsrMachine::course() const {
    if (beginning()) return {};
    const Segment* along = nullptr;
    switch (stage) {
        case kStageEnterSustain: return {};
        case kStageDelay:
        case kStageHold:
            if (!frozen) return {};
            break;
        case kStageAttack: along = &attack; break;
        case kStageDecay: along = &decay; break;
        case kStageSustain:
            if (!frozen && !held()) return {};
            if (sustainDecays) along = &sustainDecay;
            break;
        case kStageReleased: along = &release; break;
    }
    return {true, frozen ? nullptr : along};
}

// Leaves position alone, so that resume() can carry on in a sustain that has sunk part of the way;
// next() sets it to 0 before it calls this.
void AdsrMachine::enterSustain() {
    sustainDecay.from = value;
    sustainDecay.to = release.to;
    stage = kStageSustain;
}

// Joins the stage that was taken over, at the level at which that stage begins.
void AdsrMachine::resume() {
    stage = takenStage;
    if (stage <= kStageAttack) {
        value = attack.from;
    } else if (stage <= kStageDecay) {
        // Normally the end of the hold sets decay.from, but a voice that joins in the decay never
        // passes through it.
        value = decay.from = attack.to;
    } else {
        if (stage != kStageSustain) position = 0;
        value = decay.to;
        enterSustain();
    }
    fadeFrom(attack.from);
}

void AdsrMachine::finishStage() {
    switch (stage) {
        case kStageDelay: enter(kStageAttack); break;
        case kStageAttack:
            value = attack.to;
            enter(kStageHold);
            break;
        case kStageHold:
            decay.from = value;
            enter(kStageDecay);
            break;
        case kStageDecay:
            value = decay.to;
            stage = loop == Loop::kAfterDecay ? kStageLoop : kStageEnterSustain;
            break;
        // The stage stays the same; without the decay, it holds the value reached.
        case kStageSustain: sustainDecays = false; break;
        case kStageReleased:
            value = release.to;
            leaveRelease();
            break;
    }
}

StageMachine::Stretch AdsrMachine::next(int limit) {
    switch (stage) {
        case kStageStarted:
        case kStageRestart:
        case kStageLoop: return begin(kStageDelay);
        case kStageTakeOver: resume(); return {1};
        case kStageEnterSustain:
            position = 0;
            enterSustain();
            return {1};
    }
    if (frozen) return {limit};

    Stretch stretch;
    switch (stage) {
        case kStageDelay: stretch = wait(delayIncrement, limit); break;
        case kStageAttack: stretch = travel(attack, limit); break;
        case kStageHold: stretch = wait(holdIncrement, limit); break;
        case kStageDecay: stretch = travel(decay, limit); break;
        case kStageSustain:
            if (!held()) {
                releaseNow();
                return {1};
            }
            if (!sustainDecays) return {limit};
            stretch = travel(sustainDecay, limit);
            break;
        case kStageReleased: stretch = travel(release, limit); break;
        default: return {limit};
    }
    if (arrived()) finishStage();
    return stretch;
}
