// What the oscillator blocks share: the note, pitch and level laws, the output stage, the drawings, and common rows.
#pragma once

#include <optional>
#include <utility>

#include "core/block.h"
#include "core/common_rows.h"
#include "dsp/taper.h"
#include "params/oscillators.h"

class VornOscBlock : public FIG {
public:
    void Init() override;
    void RateChanged() override { changed = true; }
    void PortsChanged() override { changed = true; }
    void ParamChanged(int index) override { (RetunesOnly(index) ? retuned : changed) = true; }
    void Reset() override { onset = Onset::Note; }
    int Event(const kivMediaEvent& event) override;
    void Shred(const VornPass& pass) override;
    VornParmInfo ParamInfo(int index) const override;
    int PropGet(FourCC property, int32_t& word, void* data) override;
    int LoadChunk(VornChunkReader chunk) override;

    // Edit side. The cycles a sample of what drawing 0 spans, and one cycle at any such rate as a copy of the block
    // plays it.
    double DrawnIncrement() { return Configure(), CycleIncrement(); }
    void DrawPlayed(double increment, std::span<float> points) const;

protected:
    using FIG::FIG;

    // Why a sound begins.
    enum class Onset { None, Update, Note, Drawing };

    struct Buffers {
        const float *inLeft, *inRight;
        float *left, *right;  // `right` is null in a mono slot
        int count;
    };

    // What a render has left in `right`.
    enum class Second { Nothing, Right, Pulses };

    // Parameters, note and bend only mark a change; this derives all that follows from them, and sets `gains`. So a
    // sub-block costs the same however many routes write to the block.
    virtual void Configure() = 0;
    // Whether a row moves the pitch alone, as a vibrato's route does in every sub-block; then Retune() derives only
    // what follows from the pitch, which must give what Configure() would.
    virtual bool RetunesOnly(int /*index*/) const { return false; }
    virtual void Retune() { Configure(); }
    // A new note or velocity and no other change since the last Configure(): a type that can derives only what follows
    // from them, which must give what Configure() would.
    virtual void Renote() { Configure(); }

    // Before the first render of a note, when the routes have already written.
    virtual void Start(Onset onset) = 0;

    virtual Second Render(const Buffers& buffers) = 0;

    // The same, straight into the ports and under `steady` gains, where a type can do that in passing; false, with
    // nothing done, where it cannot.
    virtual bool RenderScaled(const Buffers& /*buffers*/, VornGainPair /*steady*/) { return false; }

    virtual int DrawingCount() const { return 1; }
    virtual VornText DrawingName(int) const { return "wave cycle"; }
    virtual void Draw(int drawing, VornDrawRequest& request);
    virtual double CycleIncrement() const { return Increment(0, 0); }

    // Where a trigger mode restarts a phase, if it does. The whole part picks the pattern of the "(R)" shapes.
    std::optional<double> StartPhase(int trigger, Onset onset) const;

    // Cycles a sample. `tracking` is in percent.
    double Increment(float tracking, double cents) const;

    // From the rows cents, semi, octave and from the rows range, add up, add down, which follow each other everywhere.
    static double TuneCents(const float* rows) { return rows[0] + toInt(rows[1]) * 100.0 + toInt(rows[2]) * 1200.0; }
    double BendCents(const float* rows) const { return bend * double(rows[0] + rows[bend < 0 ? 2 : 1]); }

    float VelocityGain(float scale, float curve) const;
    void SetGains(float gain, float pan);
    bool IsStereo() const { return portAssign.outputCount > 1; }

    int note = kTrackingCentreNote;
    VornGainPair gains;
    bool replaying = false;  // a load is under way

private:
    void Prepare();

    float velocity = 1, bend = 0;
    uint32_t velocityDraw = 0;
    VornGainPair lastGains;
    Onset onset = Onset::Note;
    bool changed = true;
    bool retuned = false;  // only the pitch has changed
    bool renoted = false;  // only the note, the velocity and the pitch have changed
    // What Increment() worked out last: the main phase and its waves mostly share one pitch.
    struct LastIncrement {
        float tracking = 0;
        double cents = 0;
        int note = -1;
        float tuneRef = 0, sampleRate = 0;
        double reference = 0;  // the reference note's cycles a sample
        double increment = 0;
    };
    mutable LastIncrement last;
};

// A row that acts when it goes up.
struct VornTrigger {
    void set(float value) {
        fired |= risingEdge(last, value);
        last = value;
    }

    // A note that sets the phase itself takes it too: it may have fired while the voice was idle.
    bool take() { return std::exchange(fired, false); }

    float last = 0;
    bool fired = false;
};

// clang-format off
namespace oscrows {


constexpr VornParam toggle(const char* name, bool on) { return {name, 0, 1, double(on), 1, showSwitch<>}; }
constexpr VornParam share(const char* name, double def = 0) { return {name, 0, 1, def, 0.01, showTenthPercent}; }
constexpr VornParam bipolar(const char* name, double def = 0) { return {name, -1, 1, def, 0.01, showTenthPercent}; }

// 0 up to the last name.
template <const auto& Names>
constexpr VornParam choice(const char* name, int def = 0) {
    return {name, 0, double(std::size(Names)) - 0.1, double(def), 1, showName<Names>};
}

// Puts rows into a table from `index` on.
template <size_t N>
constexpr void put(VornParams<N>& table, int index, std::initializer_list<VornParam> list) {
    std::ranges::copy(list, table.begin() + index);
}

inline constexpr VornParam
    kLevelRow       = bipolar("level", 1),
    kPanRow         = bipolar("pan"),
    kTriggerRow     = VornParam("trig mode", 0, 3.9, 0, 1, showBy<vornfig_RetrigModeName>).noDest(),
    kBendRangeRow   {"bend range",  -2400, 2400, 200, 1,    showCents},
    kBendAddUpRow   {"bend add up", -2400, 2400, 0,   1,    showAddedCents},
    kBendAddDownRow {"bend add dn", -2400, 2400, 0,   1,    showAddedCents},
    kCentsRow       {"tune cents",  -100,  100,  0,   1,    showCents},
    kSemiRow        {"tune semi",   -12.9, 12.9, 0,   0.01, showInt<>},
    kOctaveRow      {"tune octave", -4.9,  6.9,  0,   1,    showInt<>},
    kTrackingRow    {"tracking",    -200,  200,  100, 0.01},
    kVelScaleRow    {"vel scale",   -2,    2,    0,   0.01, showTenthPercent},
    kVelCurveRow    = curveRow("vel curve"),
    kPolarityRow    {"polarity",    0,     1,    1,   1,    showSwitch<"-", "+">},
    kDutyRow        {"duty cycle",  0.05,  0.95, 0.5, 0.01, show<"%2.4f%%", 100>},
    kPhaseRow       = phaseRow("st.phase");

}  // namespace oscrows
// clang-format on
