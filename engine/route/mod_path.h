// The way of a modulation: a source is read and normalised, then shaped and combined with a destination's value.
// That is one value for each sub-block. Audio thread; the settings are made on any copy.
#pragma once

#include <array>
#include <limits>

#include "core/common_rows.h"
#include "dsp/one_pole.h"
#include "params/routes.h"
#include "route/endpoint.h"

// A source's reading.
struct VornModValue {
    float value = 0;  // 0..1 of a unipolar parameter, -1..1 of a bipolar one
    float raw = 0;    // in the parameter's own units
    float range = 0;  // those units for a value of 1
};

struct VornModRange {
    float low = 0, high = 0;
};

float vornfmod_rte_LevelTaper(float level);

// The new value of a parameter that stands at `base`, held within `set`. `full` is the parameter's own range.
float vornfmod_rte_Combine(int mode, float base, float value, float raw, VornModRange full, VornModRange set);

// Scales an end of a route by a controller.
struct VornModModifier {
    bool selects() const { return select > routing::kNoModifier && select < routing::kModifierCount; }
    float factor(const VornPartState& part) const {
        if (!selects()) return 1;
        const float controllers[]{part.modWheel, part.pitchBend, part.pressure, float(part.sustain), velocity};
        const float x = controllers[select - routing::kModWheel] * scale;
        return x >= 0 ? x + bias : x - bias;
    }

    int select = routing::kNoModifier;
    float scale = 1, bias = 0;
    float velocity = kUnplayedVelocity;  // of the last note
};

// A one-pole follower that goes upwards and downwards at speeds of their own, in steps of 16 samples.
class VornModLag {
public:
    static constexpr int kStep = 16;  // samples

    // An amount of 0 or less is as fast as it goes; with two of them there is no lag.
    void set(float up, float down, float sampleRate);
    float follow(float target, int count) {
        if (!on) return target;
        state.pole = target > state.value ? rise : fall;
        state.target = target;
        return float(state.advance(count));
    }
    bool active() const { return on; }

private:
    bool on = false;
    double rise = 0, fall = 0;  // the poles of a step
    VornFollower<double, kStep> state;
};

// What the routes onto one parameter share. It lives in the destination of the first of them.
//
// The parameter is set once a pass, by the last of its routes to run, or at the end of the pass where that one is
// muted: a set may cost a filter its coefficients, and the values between are never heard. A value that is still
// pending lands before a route reads its block, and before another parameter of the block is set, so the block
// sees its sets in the order of their last writes.
struct VornModChain {
    void write(float result) {
        value = result;
        written = pending = true;
        if (sameBlock) stamp = ++*clock;  // the order of writes counts only among the chains onto one block
        if (++writes >= members) set();
    }
    // Most sets find the value in place: that test is made where the write is, and only a change goes further.
    void set() {
        pending = false;
        if (inPlace() != value) setChanged();
    }
    void setChanged();

    // The parameter's value in the running copy, and in the resting one, from which the first route onto it starts.
    float inPlace() const { return runningValue ? *runningValue : running->ParamValue(index); }
    float atRest() const { return restingValue ? *restingValue : resting->ParamValue(index); }

    // What a write, a reckoning, a route that stands and the end of a pass read come first and together.
    float value = 0;
    int index = 0;
    int members = 1;         // the routes that write it
    int writes = 0;          // in this pass
    bool written = false;    // in this pass, so the next route starts from `value`
    bool pending = false;    // `value` is still to be set
    bool modulated = false;  // since it was last restored
    uint32_t stamp = 0;      // of the last write
    float heard = 0;         // the running block's ParamStrayGain for the parameter
    VornModChain* next = nullptr;
    VornModChain* sameBlock = nullptr;  // a ring of the chains onto other parameters of `running`
    const float *runningValue = nullptr, *restingValue = nullptr;  // where the blocks keep it, if they give it so
    FIG *running = nullptr, *resting = nullptr;
    uint32_t* clock = nullptr;            // the cache's count of writes
    VornModChain* nextOnBlock = nullptr;  // the next after it in `next`'s order whose `running` is the same
};

class VornModDestCache;

// What a route knows of how its destinations took its last reading, so that a sub-block may leave out those that stood.
// A destination whose reading, base and scale stand sets what it set before: its feed comes down to its chain's
// write. While the route's reading stands, that write is made here, without reading the destination's end, once each
// thing that the write rests on is found as it was: the destination's version (its rows, as edited or as other routes
// set them, its bypass and its ends), its base, and its chain (VornContext::copyEdits, which rises whenever the
// chains are made anew). A destination scaled by a controller is always fed. Every voice has a copy of every route,
// and the renders find their lines out of the cache.
class VornModStanding {
public:
    static constexpr int kCapacity = 8;  // destinations; those after them are fed at every sub-block

    VornModStanding() = default;
    // A copy's chains would be those of the copy it came from.
    VornModStanding(const VornModStanding&) {}
    VornModStanding& operator=(const VornModStanding&) {
        known = false;
        return *this;
    }

    // What a reading is to what came before it.
    enum class Reading {
        Moved,  // since the last pass: fed as it comes, with nothing learnt, as it will most likely move again
        Stood,  // as in the last pass: fed, and every feed learnt from
        Known,  // as what was learnt, with nothing edited since: those that stood are left out
    };

    Reading follows(const VornModValue& reading, uint32_t edits) {
        if (reading.value != at.value || reading.raw != at.raw || reading.range != at.range) {
            at = reading;
            known = false;
            return Reading::Moved;
        }
        if (known && edits == seenEdits) return Reading::Known;
        known = true;
        seenEdits = edits;
        return Reading::Stood;
    }

    // Learns anew from the next reading, as a voice's first note does.
    void restart() {
        known = false;
        at = {};
    }

    // Does what the feed of the destination fed `n`th would do, where that is known; false if it must be fed.
    // `version` is the destination's own.
    bool passOver(int n, uint32_t version) {
        if (n >= kCapacity || versions[size_t(n)] != version) return false;
        if (kinds[size_t(n)] == Kind::Idle) return true;
        if (kinds[size_t(n)] != Kind::Stood) return false;
        VornModChain& chain = *chains[size_t(n)];
        if ((chain.written ? chain.value : chain.atRest()) != bases[size_t(n)]) return false;
        chain.write(results[size_t(n)]);
        return true;
    }

    // What the feed of the `n`th did, at the destination's `version`: nothing, a write of what it wrote before onto a
    // base, or something else.
    void idle(int n, uint32_t version) { learn(n, Kind::Idle, version); }
    void stood(int n, uint32_t version, VornModChain& chain, float base, float result) {
        if (n >= kCapacity) return;
        learn(n, Kind::Stood, version);
        chains[size_t(n)] = &chain;
        bases[size_t(n)] = base;
        results[size_t(n)] = result;
    }
    void moved(int n) { learn(n, Kind::Moved, 0); }

private:
    enum class Kind : uint8_t { Moved, Idle, Stood };

    void learn(int n, Kind kind, uint32_t version) {
        if (n >= kCapacity) return;
        kinds[size_t(n)] = kind;
        versions[size_t(n)] = version;
    }

    bool known = false;
    uint32_t seenEdits = 0;
    VornModValue at;
    std::array<Kind, kCapacity> kinds{};
    std::array<uint32_t, kCapacity> versions{};
    std::array<float, kCapacity> bases{}, results{};
    std::array<VornModChain*, kCapacity> chains{};
};

class VornModSource {
public:
    void resolve(const FIG& route);
    // Lets go of the block it read, which a new copy of its slot may have replaced: until it resolves again it reads
    // nothing, and a question asked before then is not answered from freed memory.
    void forget() {
        block = nullptr;
        pendingWrites = nullptr;
    }
    void read(const FIG& route);
    const FIG* resolvedBlock() const { return block; }
    bool readsKeys() const;  // the notes and velocities of the keys that the part holds
    // Whether the route's reading moves with the step rather than with the pieces of its voice: a route of the patch
    // or the kit, or a voice's route onto a shared block that keeps no trace of the step.
    bool followsStep() const { return stepClocked; }

    VornModEndpoint endpoint{VornEnd::Source};
    VornModModifier modifier;
    float level = 1;
    VornModValue reading;

    // Where routes that run before this one may have left a value for its block that is still to be set: the first
    // of the chains onto the block, which lead on to the others.
    VornModChain* pendingWrites = nullptr;

private:
    FIG* block = nullptr;
    float scale = 0, from = 0, below = 0;  // from a raw reading to a value: (raw - from) * scale - below
    bool traced = false;                   // a shared block read within the step (FIG::TraceSource)
    bool stepClocked = true;
};

class VornModDest {
public:
    // Applies a reading for a sub-block of `count` samples.
    void apply(const FIG& route, const VornModValue& reading, int count) {
        if (!setsAsBefore(route, reading)) reckon(route, reading, count);
    }

    // The same, and tells `standing` how it went, as the `n`th of its route's destinations to be fed.
    void applyStanding(const FIG& route, const VornModValue& reading, int count, VornModStanding& standing, int n,
                       uint32_t version) {
        if (!setsAsBefore(route, reading)) {
            reckon(route, reading, count);
            standing.moved(n);
        } else if (scaled) {
            standing.moved(n);  // a controller may move without an edit
        } else {
            standing.stood(n, version, *chain, lastBase, lastResult);
        }
    }

    // Whether its asks for shorter renders go to the engine's sub-blocks (VornModSource::followsStep) as well as to
    // its voice.
    void askOfStep(bool step) { stepClocked = step; }

    // A voice's new note: the curve that its last note left says nothing of the jump that begins this one, so the
    // note measures its own from the start, as a voice's first note does. Where it did not, a note after another asked
    // for shorter renders than the first note of a voice, and sounded apart from it.
    void restartCurve() {
        lastResult = lastSlope = 0;
        lastCount = 0;
        asked = std::numeric_limits<int>::max();
        started = recalled = false;
        high = low = strayed = fastSpan = 0;
        swept = quarters = 0;
    }

    // Its rows have changed, so a reading that stands may no longer give what it gave.
    void rowsChanged() {
        recalled = false;
        scaled = modifier.selects();
    }

private:
    friend class VornModDestCache;

    using Chain = VornModChain;

    // What a route that stands reads, first and together, and then what a reckoning reads: every voice has a copy of
    // every route, and the renders pass over them all at every sub-block, where they have long left the cache. What
    // neither reads in the usual case (the modifier, unless it selects a controller; the chain, which only the first
    // route onto a parameter owns) comes last.
    //
    // What the last result was made of. A route whose reading, base and scale stand as they were, and which draws no
    // random number and lags nothing, sets that result again without working it out: most routes stand most of the
    // time (a controller at rest, an envelope that holds).
    Chain* chain = nullptr;
    VornModValue lastReading;
    float lastBase = 0, lastFactor = 0, lastResult = 0;
    bool recalled = false;  // those hold what the rows would give now
    bool scaled = false;    // by a controller: the modifier selects one

    // The curve of the last results, which followCurve measures.
    float lastSlope = 0;
    int lastCount = 0;                            // 0 before the first result
    int asked = std::numeric_limits<int>::max();  // by the last render measured, for shorter renders
    bool started = false;                         // with two results, and so a slope
    float high = 0, low = 0, strayed = 0;         // in this quarter of a second: strays times samples
    float fastSpan = 0;                           // of the last whole quarter, if it was fast; 0 if not
    int swept = 0;                                // samples left of this quarter
    int quarters = 0;                             // since the route began to move, up to 2
    bool stepClocked = true;                      // see askOfStep

public:
    float level = 1, offset = 0;
    int polarity = routing::kBipolar, curve = 0, mode = routing::kSumRanged;
    VornModRange set;
    float output = 0;
    VornModEndpoint endpoint{VornEnd::Dest};  // its range
    VornModLag lag;                           // whether it is on
    VornModModifier modifier;

private:
    Chain ownChain;  // where this is the first route onto its parameter

    // How far a straight line from one reckoning to the next may stray from the curve of what the route sets, as a
    // share of the parameter's range: about 0.02 cents of a vibrato or of a cutoff's sweep. A fast sweep (one whose
    // straight lines over the longest render stray by more than kFast of its span on the mean, as a sine faster than
    // 4 Hz does) is held to kStrayOfSpan of its span as well: a target that the ear follows closely, such as a resonant
    // cutoff, is swept over a small part of its range, and its staircase stands as far below the sweep's own lines as
    // the stray below the span. A span is known once the route has moved for half a second; below kFloor of
    // the range nothing is heard.
    static constexpr float kStray = 2e-4f, kFast = 7e-4f, kStrayOfSpan = 2e-4f, kFloor = 1e-6f;

    // A route whose reading, base and scale stand as they were sets what it set before.
    bool setsAsBefore(const FIG& route, const VornModValue& reading) {
        if (!recalled || reading.value != lastReading.value || reading.raw != lastReading.raw ||
            reading.range != lastReading.range)
            return false;
        const float base = chain->written ? chain->value : chain->atRest();
        // Without a controller the factor is 1, as it was.
        if (base != lastBase || (scaled && modifier.factor(route.part()) != lastFactor)) return false;
        chain->write(lastResult);
        return true;
    }
    void reckon(const FIG& route, const VornModValue& reading, int count);

    // Asks for renders short enough that the next straight line strays less than that, from the curve of the last
    // three results.
    void followCurve(const FIG& route, float result, int count);
    void followSpan(const FIG& route, float result, float stray, int count);
    [[gnu::cold]] void endQuarter(float result, float sampleRate);

    static constexpr int kMeasured = 4;  // samples: two renders shorter on the mean are not measured
};

// The parameters that a route container modulates.
class VornModDestCache {
public:
    // Forgets them. The same destinations are then added again, in the same order.
    void clear() { first = nullptr; }
    void add(const FIG& route, VornModDest& dest);
    bool empty() const { return !first; }

    // The first of the chains onto `block`, null if it is not among the modulated ones.
    VornModChain* writes(const FIG* block) const;

    // Sets what is still to be set on the block of `first`, which `writes` gave, so that a route may read it.
    static void flush(VornModChain* first);

    // A parameter keeps the value that it was last given, also when its routes are muted.
    void endPass();

    // Gives each its unmodulated value back. The routes that still run write theirs again in the next pass.
    void restore();

private:
    VornModChain* first = nullptr;
    uint32_t clock = 0;
};
