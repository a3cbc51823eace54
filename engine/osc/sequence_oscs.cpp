// 'FOSR' "quorvelin" and 'FOTK' "quorvelinEU": the wave sequence under its two parameter maps.
#include "osc/osc_block.h"
#include "osc/wave_sequence.h"

using namespace oscrows;

namespace {

// clang-format off
constexpr std::array kWaveTypeNames{"shape", "audio in L", "audio in R", "audio in L+R"};
constexpr std::array kTrackModeNames{"main osc", "self", "off"};
constexpr std::array kSyncNames{"none", "cycle", "wave", "step"};
constexpr std::array kTrigOutputNames{"off", "cycle", "step"};

// The row holds one less than the count, as Configure() reads it: 0 shows "1", 7 shows "8".
VornText showStepCount(float steps) { return VornText::format("%d", toInt(steps) + 1); }
VornText showStepCycle(float cycles) { return cycles < 1 ? "off" : showInt<>(cycles); }
// Below 1 the wave takes the main velocity curve, the same fallback that StepLevel() makes.
VornText showWaveCurve(float curve) { return curve < 1 ? "main osc" : vornwav_CurveName(toInt(curve)); }

// The whole part is a power of two, the same exponent that Configure() hands to ldexp: -3 shows
// "1/8", 0 "x1" and 3 "x8". The shift stops at 30, so that it stays inside an int whatever value
// comes in.
VornText showStepSize(float size) {
    const int octaves = toInt(size);
    return VornText::format(octaves < 0 ? "1/%d" : "x%d", 1 << std::min(std::abs(octaves), 30));
}

// The top stays just under `waves`, so that its whole part plus one is at most `waves`: for 16
// waves it is 15.9, which reads as 15 and counts 16.
constexpr VornParam stepCountRow(int waves) {
    return VornParam("num steps", 0, waves - 0.1, 0, 1, showStepCount).refreshes();
}

// Size gives whole octaves from 1/16 to x4096. Frac then adds or takes up to a half of that and
// fine up to a hundredth, so the factor beside the octaves never falls below 0.49 and a pass
// always has a positive length.
constexpr VornParam
    kStepSizeRow  {"step size",  -4.9, 12.9,  0, 1, showStepSize},
    kStepFracRow  {"step frac",  -1,   1,     0, 0.01},
    kStepCycleRow {"step cycle", 0,    64,    0, 1, showStepCycle},
    kStepFineRow  {"step fine",  -1,   1,     0, 0.001, show<"%0.3f">},
    kShapeRow     {"shape",      -1,   126.9, 0, 1, showBy<vornosc_FormName>},
    kWindowDutyRow = renamed(kDutyRow, "window duty"),
    kWavePhaseRow  = renamed(kPhaseRow, "phase"),
    kWaveCentsRow  = renamed(kCentsRow, "cents"),
    kWaveSemiRow   = renamed(kSemiRow, "semi"),
    kWaveOctaveRow = renamed(kOctaveRow, "octave");
// clang-format on

constexpr auto treskRows() {
    using namespace shapetresk;
    VornParams<kFirstWave> main;
    put(main, kTrigger, {kTriggerRow, kLevelRow, kPanRow});
    // From "num steps" on, the order is fixed: Main::steps points at that row and Configure()
    // reads count, size, frac, cycle and fine by their distance from it.
    put(main, kNumWaves,
        {VornParam("num waves", 1, kMaxWaves + 0.9, 1, 1, showInt<>).noDest(), stepCountRow(kMaxWaves), kStepSizeRow,
         kStepFracRow, kStepCycleRow, kStepFineRow});
    put(main, kBendRange, {kBendRangeRow, kBendAddUpRow, kBendAddDownRow});
    // Main::tuning points at the first of these, and the enum that starts with kTracking = 3
    // counts from there. A row put in between would shift all that follow.
    put(main, kTuneCents,
        {kCentsRow, kSemiRow, kOctaveRow, renamed(kTrackingRow, "key track"), kVelScaleRow, kVelCurveRow, kPolarityRow,
         kWindowDutyRow});
    put(main, kKeyTrackOn, {toggle("key track on", true), toggle("wave tracking", true)});

    VornParams<kWaveFieldCount> wave;
    put(wave, kWaveType, {choice<kWaveTypeNames>("type"), kShapeRow, kLevelRow});
    put(wave, kWaveVelCurve, {{"velcurve", 0, 64.9, 0, 1, showWaveCurve}, renamed(kVelScaleRow, "velscale")});
    put(wave, kWavePhase,
        {kWavePhaseRow, renamed(kDutyRow, "duty"), bipolar("dc"), toggle("constpol", false), toggle("bend on", true)});
    put(wave, kWaveKeyTrack, {renamed(kTrackingRow, "key track"), choice<kTrackModeNames>("track mode")});
    // Cents, semi and octave must stay neighbours in this order, since TuneCents() gets only the
    // address of the first and RetunesOnly() tests a range of three.
    put(wave, kWaveCents,
        {kWaveCentsRow, kWaveSemiRow, kWaveOctaveRow, choice<kSyncNames>("sync", oscmodes::kSyncCycle)});

    // The waves follow the main rows as equal blocks, which is what lets RetunesOnly() find a
    // row's field with a remainder.
    auto table = join(main, repeat<kMaxWaves>(wave));
    table[waveParam(1, kWaveShape)].def = shapes::kSawUp;
    return table;
}

constexpr auto euRows() {
    using namespace quorvelin_eu;
    VornParams<kFirstWave> main;
    put(main, kLevel, {kLevelRow, gateRow("reset phases")});
    put(main, kNumSteps,
        {stepCountRow(kMaxWaves), kStepSizeRow, kStepFracRow, kStepCycleRow, kStepFineRow,
         renamed(kBendRangeRow, "m.bend range"), renamed(kBendAddUpRow, "m.bend add up"),
         renamed(kBendAddDownRow, "m.bend add dn")});
    // Sync stands among the main rows here, and ReadWave() gives the one value to every wave.
    put(main, kTuneCents,
        {kCentsRow, kSemiRow, kOctaveRow, renamed(kTrackingRow, "key tracking"), kVelScaleRow, kVelCurveRow,
         kPolarityRow, kWindowDutyRow, choice<kSyncNames>("wave sync", oscmodes::kSyncCycle)});
    put(main, kKeyTrackOn,
        {toggle("key track", true), toggle("wave track", true), toggle("wave cv trk", true),
         toggle("tresk cv trk", true), choice<kTrigOutputNames>("trig output"), toggle("step clk ext", false),
         VornParam("ext clk div", 1, 64.9, 1, 1, showInt<>)});

    VornParams<kWaveFieldCount> wave;
    // The top of 1.9 leaves only the first two names in reach, "shape" and "audio in L".
    put(wave, kWaveType, {{"type", 0, 1.9, 0, 1, showName<kWaveTypeNames>}, kShapeRow, kLevelRow});
    put(wave, kWavePhase, {kWavePhaseRow});
    put(wave, kWaveDc,
        {bipolar("dc"), toggle("constpol", false), toggle("p.bend on", true), renamed(kTrackingRow, "key tracking"),
         choice<kTrackModeNames>("key trk mode")});
    put(wave, kWaveCents, {kWaveCentsRow, kWaveSemiRow, kWaveOctaveRow});

    // One more block of wave rows goes behind the real waves. ParamChanged() copies a change in it
    // to the same field of each wave, so these rows are marked as refreshing, except places whose
    // `rw` is unset.
    auto allWaves = wave;
    for (VornParam& row : allWaves) row = row.rw ? row.refreshes() : row;
    auto table = join(main, repeat<kMaxWaves>(wave), allWaves);
    table[waveParam(1, kWaveShape)].def = shapes::kSawUp;
    return table;
}

}  // namespace

// A type reads its rows into the two records, and this does the rest.
class VornSequenceOsc : public VornOscBlock {
protected:
    using VornOscBlock::VornOscBlock;

    // The pointers lead into the block's own values and are not copies. Configure() keeps only
    // their distance from the first value, so that Retune() can read the current rows without
    // another ReadMain(). The defaults serve a type that has no such row.
    struct Main {
        const float* steps;   // the rows count, size, frac, cycle, fine
        const float* tuning;  // the rows cents, semi, octave, tracking, vel scale, vel curve, polarity, window duty
        const float* bending;
        float level, pan = 0;
        bool tracks, wavesTrack, bends = true, wavesBend = true;
    };

    // A type without rows for duty or velocity leaves the defaults: a duty in the middle, and a
    // curve of 0, which StepLevel() takes as the main curve.
    struct Wave {
        const float* form;    // the rows type, shape, level
        const float* tuning;  // the rows cents, semi, octave
        float phase, duty = 0.5f, dc, velCurve = 0, velScale = 0, keyTrack;
        int trackMode, sync;
        bool constantPolarity, bends;
    };

    // Must not exceed VornWaveSequence::kMaxSteps, the size of the arrays in `laws` that
    // Configure() fills up to the step count.
    virtual int MaxWaves() const = 0;
    virtual int TriggerMode() const = 0;
    virtual Main ReadMain() = 0;
    virtual Wave ReadWave(int number) = 0;

    // Derives everything from the rows and leaves in `laws` what Renote() and Retune() need to do
    // their smaller share later. The laws and `passBase` have to stand before Retune() is called,
    // as it works from them.
    void Configure() override {
        enum { kCount, kSize, kFrac, kCycle, kFine };
        const Main main = ReadMain();
        auto& settings = sequence.settings;
        settings.stepCount = toInt(main.steps[kCount]) + 1;
        settings.restartCycles = toInt(main.steps[kCycle]);
        settings.windowDuty = main.tuning[kWindowDuty];
        const float* rows = Values().data();
        // The distance from the first value is the row's index, which holds good for later calls
        // where a pointer from this ReadMain() need not.
        laws.bending = int(main.bending - rows);
        // Tracking that is switched off is stored as an amount of 0, so Pitch() needs no switch
        // for it.
        laws.main = {int(main.tuning - rows), main.tracks ? main.tuning[kTracking] : 0, main.bends};
        // Only the steps in use are derived. Those past the count keep what they last had, and
        // Renote() and Retune() stop at the same count.
        for (int i = 0; i < settings.stepCount; ++i) {
            const Wave wave = ReadWave(i + 1);
            laws.steps[i] = StepLaw(main, wave, rows);
            settings.steps[i] = MakeStep(main, wave, laws.steps[i]);
            laws.stepLevels[i] = StepLevel(main, wave);
        }
        // The power is worked out again only when one of its three rows has moved.
        if (const std::array<float, 3> passRows{main.steps[kSize], main.steps[kFrac], main.steps[kFine]};
            passRows != lastPassRows) {
            lastPassRows = passRows;
            // The length is in cycles of the main pitch: size 2 with frac 0.5 and fine 0 gives
            // 1.25 * 4 = 5 cycles, size -1 alone gives half a cycle.
            passBase = std::ldexp(1 + main.steps[kFrac] / 2.0 + main.steps[kFine] / 100.0, toInt(main.steps[kSize]));
        }
        Retune();

        // With polarity off the level is negated before the taper. What is stored is already
        // tapered, so a new note only has to multiply it by its velocity gain.
        laws.level = {vorn_TaperPow8(switchedOn(main.tuning[kPolarity]) ? main.level : -main.level),
                      main.tuning[kVelScale], main.tuning[kVelCurve]};
        laws.pan = main.pan;
        // Kept as a member because Draw() scales the picture by it as well.
        gain = laws.level.gain(*this);
        SetGains(gain, laws.pan);
    }

    // Of all that Configure() derives, the levels follow the velocity and the pitches the note.
    void Renote() override {
        auto& settings = sequence.settings;
        // The levels come from `laws`, so Configure() must have run since the last change of a
        // level or velocity row.
        for (int i = 0; i < settings.stepCount; ++i) settings.steps[i].wave.gain = laws.stepLevels[i].gain(*this);
        Retune();
        gain = laws.level.gain(*this);
        SetGains(gain, laws.pan);
    }

    // Reads only the rows of cents, semitones and octaves and the bend: a vibrato's route sets one of them every
    // sub-block, and the rest of what the pitches follow from stands in `laws` since the last Configure().
    void Retune() override {
        const float* rows = Values().data();
        // The main cents and the bend are added up once here and shared by all steps.
        const double mainCents = TuneCents(rows + laws.main.tuning), bent = BendCents(rows + laws.bending);
        auto& settings = sequence.settings;
        settings.increment = Pitch(laws.main, 0, mainCents, bent);
        for (int i = 0; i < settings.stepCount; ++i) {
            const PitchLaw& law = laws.steps[i];
            // Most waves play at the main pitch, which Pitch() would give them again. Their rows are mostly zero, and
            // rows that are plainly zero need not be read as whole numbers and added up.
            const float* tuning = rows + law.tuning;
            // With equal tracking and bend switch, a step without cents of its own would get
            // exactly the main pitch. The exact comparison works because StepLaw() copies the main
            // tracking amount unless the wave tracks by itself.
            const bool followsMain = law.tracking == laws.main.tracking && law.bends == laws.main.bends;
            // Cents count with their fraction and must be exactly zero. Semitones and octaves
            // count by their whole part, so anything between -1 and 1 adds nothing.
            if (followsMain && tuning[0] == 0 && std::abs(tuning[1]) < 1 && std::abs(tuning[2]) < 1) {
                settings.steps[i].increment = settings.increment;
                continue;
            }
            // Rows can still cancel out here: 12 semitones and -1 octave make 1200 - 1200 = 0
            // cents, and the main increment is used again.
            const double own = TuneCents(tuning);
            settings.steps[i].increment =
                own == 0 && followsMain ? settings.increment : Pitch(law, own, mainCents, bent);
        }
        // Passes far above hearing come down by octaves, which bounds the work.
        settings.passLength = passBase;
        // Doubles until at most two steps fall on a sample or the length reaches 0.75. With 16
        // steps, an increment of 0.02 and a base of 0.0625, the product is 0.32: the length goes
        // to 0.125 and 0.25, then stops as 0.32 is below 0.5. Each call starts from `passBase`, so
        // a lower pitch gets its full range of steps back.
        while (settings.passLength < 0.75 && settings.stepCount * settings.increment > 2 * settings.passLength)
            settings.passLength *= 2;
        // Comes last, when all increments and the pass length are in place.
        sequence.retune();
    }

    // StartPhase() decides from the mode and the reason whether there is a phase to start from;
    // without one the sequence runs on. An update stops after that restart. Other onsets settle
    // the sequence too, and silence it only if it was restarted, so that a note that runs on is
    // not cut.
    void Start(Onset why) override {
        const auto phase = StartPhase(TriggerMode(), why);
        if (phase) sequence.restart(*phase);
        if (why == Onset::Update) return;
        sequence.settle();
        if (phase) sequence.silence();
    }

    // Before each render, whichever way it goes.
    virtual void BeforeRender() {}

    Second Render(const Buffers& buffers) override {
        BeforeRender();
        // The pulses take the right buffer, and the answer tells the caller what is in it.
        float* pulses = sequence.settings.trigger != oscmodes::kTrigOff ? buffers.right : nullptr;
        sequence.render(buffers.inLeft, buffers.inRight, buffers.left, pulses, buffers.count);
        return pulses ? Second::Pulses : Second::Nothing;
    }

    // Writes both sides with their gains in one go. That needs the right buffer for sound, so it
    // declines while pulses are wanted, and does so before BeforeRender() so that nothing has
    // happened yet.
    bool RenderScaled(const Buffers& buffers, VornGainPair steady) override {
        if (sequence.settings.trigger != oscmodes::kTrigOff) return false;
        BeforeRender();
        sequence.render(buffers.inLeft, buffers.inRight, buffers.left, nullptr, buffers.count, steady.left,
                        buffers.right, steady.right);
        return true;
    }

    double CycleIncrement() const override { return sequence.settings.increment; }

    // The drawings up to and including kDrawNoDuty show the sequence, then comes one for each wave
    // and last the bare shape. If kDrawNoDuty is 2 and there are 16 waves, that makes 20: 0 to 2,
    // 3 to 18, and 19.
    int DrawingCount() const override { return oscmodes::kDrawNoDuty + MaxWaves() + 2; }

    VornText DrawingName(int drawing) const override {
        // Tested first, as the last drawing is also above kDrawNoDuty and would be named as a wave
        // part.
        if (drawing == DrawingCount() - 1) return "wave shape";
        if (drawing > oscmodes::kDrawNoDuty) return VornText::format("wave part %d", drawing - oscmodes::kDrawNoDuty);
        return nameAt(std::array{"wave cycle", "wave single", "wave (no duty)"}, drawing);
    }

    void Draw(int drawing, VornDrawRequest& request) override {
        const std::span points(request.samples, size_t(request.count));
        if (drawing > oscmodes::kDrawNoDuty) return DrawWave(drawing - oscmodes::kDrawNoDuty, points, request);

        // A copy, so that the changes below do not reach the sound that is playing.
        auto settings = sequence.settings;
        if (drawing == oscmodes::kDrawNoDuty) {
            settings.windowDuty = 0.5f;
            // Puts each wave's duty back in the middle but keeps its start phase, which has to be
            // read from the rows again.
            for (int i = 0; i < settings.stepCount; ++i) settings.steps[i].wave.setTiming(0.5f, ReadWave(i + 1).phase);
        }
        // At least one whole cycle is drawn, even when a pass is shorter. A restart caps it: a
        // pass of 8 cycles that restarts after 4 draws 4.
        double cycles = drawing == oscmodes::kDrawCycle ? 1 : std::max(settings.passLength, 1.0);
        if (settings.restartCycles) cycles = std::min<double>(cycles, settings.restartCycles);
        VornWaveSequence::draw(settings, cycles, points, request.waveMasks);
        for (float& point : points) point *= gain;
        request.divisions = int(std::lround(cycles));
        request.split = settings.windowDuty;
    }

    VornWaveSequence sequence;

private:
    // Places in Main::tuning; 0 to 2 are cents, semitones and octaves, which TuneCents() reads.
    enum { kTracking = 3, kVelScale, kVelCurve, kPolarity, kWindowDuty };

    // What a pitch follows from besides the rows of cents, semitones and octaves and the bend.
    struct PitchLaw {
        int tuning = 0;  // the row of cents; semitones and octaves follow it
        float tracking = 0;
        bool bends = true;
    };

    // `cents` of its own on top of the main rows' `mainCents` and the bend's `bent`.
    double Pitch(const PitchLaw& law, double cents, double mainCents, double bent) const {
        // With 1200 cents of its own, 100 from the main rows and a bend of 50, a wave gets 1350,
        // or 1300 if it does not bend.
        cents += mainCents + (law.bends ? bent : 0);
        return std::min(Increment(law.tracking, cents), kMaxIncrement);
    }

    // A level and how the velocity scales it.
    struct LevelLaw {
        float level = 1, scale = 0, curve = 0;

        float gain(const VornSequenceOsc& block) const { return level * block.VelocityGain(scale, curve); }
    };

    static PitchLaw StepLaw(const Main& main, const Wave& from, const float* rows) {
        // Either the main switch for the waves or the wave's own mode can turn tracking off.
        const bool tracks = main.wavesTrack && from.trackMode != oscmodes::kTrackOff;
        // A wave that follows the main oscillator takes the amount of the main row, not the
        // switched amount in `laws.main`. So it still tracks when only the main tracking is off,
        // and Retune() then gives it a pitch of its own.
        const float tracking = from.trackMode == oscmodes::kTrackSelf ? from.keyTrack : main.tuning[kTracking];
        return {int(from.tuning - rows), tracks ? tracking : 0, main.wavesBend && from.bends};
    }

    VornWaveSequence::Step MakeStep(const Main& main, const Wave& from, const PitchLaw& law) const {
        enum { kType, kShape, kLevel };
        VornWaveSequence::Step step{
            .type = toInt(from.form[kType]), .sync = from.sync, .constantPolarity = from.constantPolarity};
        // Replaces the whole wave, so setTiming() has to come after it or the duty and phase would
        // be lost.
        step.wave = {.form = toInt(from.form[kShape]), .gain = StepLevel(main, from).gain(*this), .dc = from.dc};
        step.wave.setTiming(from.duty, from.phase);
        // DrawWave() uses a step without a Retune(); in Configure() the Retune() that follows sets
        // this again.
        step.increment = Pitch(law, TuneCents(from.tuning), TuneCents(main.tuning), BendCents(main.bending));
        return step;
    }

    static LevelLaw StepLevel(const Main& main, const Wave& from) {
        enum { kLevel = 2 };
        // A curve below 1 means the main one: 0.5 takes the main curve, 3 stays 3.
        return {from.form[kLevel], from.velScale, from.velCurve >= 1 ? from.velCurve : main.tuning[kVelCurve]};
    }

    // One cycle of a wave; the number after the last stands for the bare shape of the first.
    void DrawWave(int number, std::span<float> points, VornDrawRequest& request) {
        // The bare shape has no rows of its own and borrows the form of wave 1.
        const bool bare = number > MaxWaves();
        if (bare) number = 1;
        const Main main = ReadMain();
        // Read from the rows and not from `laws`, which may not hold a wave past the step count.
        const Wave wave = ReadWave(number);
        auto step = MakeStep(main, wave, StepLaw(main, wave, Values().data()));
        // An audio input has no shape to show, so it is drawn as silence.
        if (step.type != oscmodes::kShape) step.wave.form = shapes::kSilence;
        // Keeps the form alone; level, dc, duty and phase go back to their defaults.
        if (bare) step.wave = {.form = step.wave.form};
        // The end of the cycle is left out, as it is the start of the next: four points lie at 0,
        // 0.25, 0.5 and 0.75.
        for (size_t i = 0; i < points.size(); ++i) points[i] = step.wave.valueAt(double(i) / double(points.size()));
        // One bit for each wave, from the lowest: wave 3 gives 4.
        if (request.waveMasks) std::fill_n(request.waveMasks, points.size(), 1 << (number - 1));
        request.split = step.wave.duty;
    }

    float gain = 1;  // before the pan
    struct {
        PitchLaw main;
        std::array<PitchLaw, VornWaveSequence::kMaxSteps> steps;
        int bending = 0;  // the row of the bend range; add up and add down follow it
        LevelLaw level;   // the main level after its taper
        std::array<LevelLaw, VornWaveSequence::kMaxSteps> stepLevels;
        float pan = 0;
    } laws;
    // The pass's length before it comes down by octaves, and the rows of size, frac and fine that it follows from.
    double passBase = 1;
    // NAN is unequal to everything, itself included, so the first Configure() always works out
    // `passBase`.
    std::array<float, 3> lastPassRows{NAN, NAN, NAN};
};

struct vornfosc_shapetresk : VornBlock<vornfosc_shapetresk, shapetresk::kCount, VornSequenceOsc> {
    using enum shapetresk::Param;
    using enum shapetresk::WaveField;
    static constexpr VornBlockType kType{kVornType_OscQuorvelin, "quorvelin", kMaskOsc};
    static constexpr auto kParams = treskRows();

    void ParamChanged(int index) override {
        // Two rows show one number, and "num steps" is the one that counts: at 3 it sets "num
        // waves" to 4. A change to "num waves" alone is replaced by that value.
        if (index == kNumWaves || index == kNumSteps) param(kNumWaves) = float(intParam(kNumSteps) + 1);
        VornSequenceOsc::ParamChanged(index);
    }

    int MaxWaves() const override { return shapetresk::kMaxWaves; }
    int TriggerMode() const override { return intParam(kTrigger); }

    // The cents, semitones and octaves of the main phase and of each wave.
    bool RetunesOnly(int index) const override {
        if (index < kFirstWave) return index >= kTuneCents && index <= kTuneCents + 2;
        // Takes away the wave's number and leaves the field, so one test serves all waves.
        const int field = (index - kFirstWave) % shapetresk::kWaveFieldCount;
        return field >= kWaveCents && field <= kWaveCents + 2;
    }

    Main ReadMain() override {
        return {.steps = &param(kNumSteps),
                .tuning = &param(kTuneCents),
                .bending = &param(kBendRange),
                .level = param(kLevel),
                .pan = param(kPan),
                .tracks = isOn(kKeyTrackOn),
                .wavesTrack = isOn(kWaveTracking)};
    }

    // `number` counts from 1, as in waveParam().
    Wave ReadWave(int number) override {
        const float* field = &param(shapetresk::waveParam(number, 0));
        return {.form = &field[kWaveType],
                .tuning = &field[kWaveCents],
                .phase = field[kWavePhase],
                .duty = field[kWaveDuty],
                .dc = field[kWaveDc],
                .velCurve = field[kWaveVelCurve],
                .velScale = field[kWaveVelScale],
                .keyTrack = field[kWaveKeyTrack],
                .trackMode = toInt(field[kWaveTrackMode]),
                .sync = toInt(field[kWaveSync]),
                .constantPolarity = switchedOn(field[kWaveConstPol]),
                .bends = switchedOn(field[kWaveBendOn])};
    }
};

struct vornfosc_quorvelin_eu : VornBlock<vornfosc_quorvelin_eu, quorvelin_eu::kCount, VornSequenceOsc> {
    using enum quorvelin_eu::Param;
    using enum quorvelin_eu::WaveField;
    static constexpr VornBlockType kType{kVornType_OscQuorvelinEU, "quorvelinEU", kMaskOsc};
    static constexpr auto kParams = euRows();

    void ParamChanged(int index) override {
        // Only notes the gate; BeforeRender() acts on it at the next render.
        if (index == kResetPhases) reset.set(param(index));
        // A row of the all-waves block overwrites the same field in each wave, whatever the waves
        // held before. While `replaying` is set this is skipped and the waves keep their own
        // values.
        if (index >= kAllWaves && !replaying) {
            for (int wave = 1; wave <= MaxWaves(); ++wave)
                param(quorvelin_eu::waveParam(wave, index - kAllWaves)) = param(index);
        }
        VornSequenceOsc::ParamChanged(index);
    }

    // ParamChanged() has spread the all-waves value to the waves, so going back to rest must reach
    // each of their rows too.
    void Unmodulate(int index, const FIG& resting) override {
        FIG::Unmodulate(index, resting);
        if (index < kAllWaves) return;
        for (int wave = 1; wave <= MaxWaves(); ++wave)
            FIG::Unmodulate(quorvelin_eu::waveParam(wave, index - kAllWaves), resting);
    }

    void Configure() override {
        VornSequenceOsc::Configure();
        sequence.settings.trigger = intParam(kTrigOutput);
        // A divider of 0 stands for the external clock being off, which is why the row itself
        // begins at 1.
        sequence.settings.clockDivider = isOn(kStepClockExt) ? intParam(kExtClockDiv) : 0;
    }

    void BeforeRender() override {
        if (reset.take()) sequence.restart(0);
    }

    int MaxWaves() const override { return quorvelin_eu::kMaxWaves; }
    // There is no trigger row here; restarts on demand come from the "reset phases" gate.
    int TriggerMode() const override { return oscmodes::kLegato; }

    Main ReadMain() override {
        return {.steps = &param(kNumSteps),
                .tuning = &param(kTuneCents),
                .bending = &param(kBendRange),
                .level = param(kLevel),
                .tracks = isOn(kKeyTrackOn),
                .wavesTrack = isOn(kWaveTracking),
                .bends = isOn(kMainBend),
                .wavesBend = isOn(kWaveBend)};
    }

    // Duty and the velocity fields are left at their defaults, so each wave has a duty of 0.5 and
    // the main velocity curve.
    Wave ReadWave(int number) override {
        const float* field = &param(quorvelin_eu::waveParam(number, 0));
        return {.form = &field[kWaveType],
                .tuning = &field[kWaveCents],
                .phase = field[kWavePhase],
                .dc = field[kWaveDc],
                .keyTrack = field[kWaveKeyTrack],
                .trackMode = toInt(field[kWaveTrackMode]),
                .sync = intParam(kWaveSync),
                .constantPolarity = switchedOn(field[kWaveConstPol]),
                .bends = switchedOn(field[kWaveBendOn])};
    }

    VornTrigger reset;
};

template struct VornRegistered<vornfosc_shapetresk>;
template struct VornRegistered<vornfosc_quorvelin_eu>;
