// What the note generators share: 37 parameters, a clock, and the notes that they have started.
#pragma once

#include "core/block.h"
#include "dsp/xorshift.h"
#include "gen/beat_clock.h"
#include "params/generators.h"

inline constexpr uint32_t kGeneratorVersion = 0x7070;

constexpr VornBlockType generatorType(FourCC code, const char* name, uint32_t version = kGeneratorVersion,
                                      VornParamErrors errors = kModulatorErrors) {
    return {code, name, kMaskGenerator, kFigSource, version, errors};
}

inline VornText showTrakId(float id) { return id >= 1 ? showInt<>(id) : "-"; }
inline VornText showClockSource(float source) { return source >= 1 ? "master" : "internal"; }
inline VornText showClockSync(float sync) { return sync >= 1 ? "tempo+beat" : "tempo"; }
inline constexpr VornShow showDivision = showBy<VornTransport_DivName>;
inline constexpr VornShow showVelocityFactor = show<"%0.1f%%", 100>;

// clang-format off
inline constexpr auto kGeneratorRows = join(rows({
    // name         min max    def  step  text
    VornParam("output", -1, 1, 0,   0.01, show<"%0.3f", 0>).output(),
    {"reset trig",  0,  1,     0,   0.5,  showSwitch<"unset", "set">},
    {"freeze gate", 0,  1,     0,   0.5,  showSwitch<"unset", "set">},
    {"trak id",     0,  65535, 0,   1,    showTrakId, kParmReadWrite, kParmNoDest},
    {"trak grp",    0,  65535, 0,   1,    showTrakId, kParmReadWrite, kParmNoDest},
    {"trak name",   0,  1,     0,   1,    showTrakId, kParmText, kParmNoDest | kParmRefreshes, kVornPropID_Name},
    {"trig mode",   0,  3.9,   2.5, 0.5,  showBy<vornfig_RetrigModeName>},
    kSpare, kSpare,
    {"enabled",     0,  1,     1,   0.5,  showSwitch<"off", "on">},
    {"clk source",  0,  999,   0,   0.5,  showClockSource, kParmReadWrite, kParmRefreshes},
    {"clk sync",    0,  1.9,   0,   0.5,  showClockSync, kParmReadWrite, kParmRefreshes},
    {"clk state",   0,  1,     1,   0.5,  showSwitch<"idle", "active">, kParmReadWrite, kParmSource},
    {"tempo",       1,  480,   120, 0.01, show<"%0.1f">, kParmReadWrite, kParmSource},
    {"tmsig num",   2,  64,    4,   1,    showInt<>, kParmReadWrite, kParmSource},
    {"tmsig den",   2,  64,    4,   1,    showInt<>, kParmReadWrite, kParmSource},
    {"beat X div",  0,  28.9,  8,   1,    showDivision},
    kSpare, kSpare, kSpare, kSpare,
    {"cur bar",     0,  2048,  0,   0.01, show<"%0.3f">, kParmRead, kParmSource},
    {"cur beat",    0,  64,    0,   0.01, show<"%0.3f">, kParmRead, kParmSource},
    {"cur beat64",  0,  64,    0,   0.01, show<"%0.3f">, kParmRead, kParmSource},
    {"cur beatX",   0,  64,    0,   0.01, show<"%0.3f">, kParmRead, kParmSource},
    {"bar trig",    0,  1,     0,   0.01, show<"%0.1f">, kParmRead, kParmSource},
    {"beat trig",   0,  1,     0,   0.01, show<"%0.1f">, kParmRead, kParmSource},
    {"beat64 trig", 0,  1,     0,   0.01, show<"%0.1f">, kParmRead, kParmSource},
    {"beatX trig",  0,  1,     0,   0.01, show<"%0.1f">, kParmRead, kParmSource},
}), VornParams<8>{});
// clang-format on

class VornGenerator : public FIG {
public:
    void Init() override;
    int Event(const kivMediaEvent& event) override;
    void Shred(const VornPass& pass) override;

    int ParamSet(int index, float value) override;
    void ParamChanged(int index) override;
    VornParmInfo ParamInfo(int index) const override;
    int pParamGet(VornPath path, int index, float& value, VornText* text) override;

    int PropSet(FourCC property, int32_t word, const void* data) override;
    int PropGet(FourCC property, int32_t& word, void* data) override;
    void SaveChunk(VornChunkWriter& chunk) override { SaveNamedChunk(chunk, kMagic, trakName); }
    int LoadChunk(VornChunkReader chunk) override { return LoadNamedChunk(chunk, kMagic, trakName); }

protected:
    enum Unit { kBar, kBeat, k64th, kBeatX };

    VornGenerator(const VornBlockType& type, std::span<const VornParam> table) : FIG(type, table) {}

    // ---- For each type

    virtual bool keyDown(int /*note*/, float /*velocity*/) { return false; }  // true keeps the key from the voices
    virtual void keyUp(int /*note*/) {}
    virtual void restartPattern() {}
    virtual void playTick() {}                                         // in each sub-block in which a note may start
    virtual bool mayPlay() const { return false; }                     // whether playTick may start a note
    virtual bool takesAnyValue(int /*index*/) const { return false; }  // a row that is limited where it is used
    virtual float stored(int index) const = 0;

    // The value that a get shows: what the clock has in force, or else the stored one.
    float shown(int index) const;

    // Asks the next render to restart as "trig mode" says.
    void retrigger(bool isFirstKey);
    void releaseAll() { releasesAll = true; }

    bool ticks(Unit unit) const { return clock.tick(lengthOf(unit)).has_value(); }
    bool isFirstTick(Unit unit) const { return clock.count(lengthOf(kBar)) == 0 && counter(unit) == 0; }

    // Starts a note on the tick of `unit`. The factor is limited to 0..2, the division to its table.
    void play(Unit unit, int note, float keyVelocity, float velocityFactor, float division);

    VornBeatClock clock;
    VornXorShift random;
    int polyphony = 32;
    bool endsWithKeyVelocity = false;  // a note-off has the velocity of the key, without the factor

private:
    static constexpr uint32_t kMagic = 0x42E07C69;

    struct SoundingNote {
        bool active = false;
        kivMediaEvent noteOff;
        double offTime = 0;
    };

    bool isEnabled() const { return switchedOn(stored(gencommon::kEnabled)) && !bypassed; }
    VornPlaySlot playSlot() const;
    VornMeter meter() const { return engine->transport.meterOf(playSlot()); }
    double lengthOf(Unit unit) const;
    double counter(Unit unit) const;
    std::span<SoundingNote> notes() { return std::span(sounding).first(size_t(polyphony)); }
    double barOrigin() const;
    void advanceClock(int samples);
    int quietFor() const;
    void post(const kivMediaEvent& event);
    void deliver();

    VornText trakName;
    int keyChannel = 0;
    bool restarts = false, startsAtRandom = false, releasesAll = false;

    double now = 0;  // in samples; unlike the clock it never rewinds or stands
    std::array<SoundingNote, 32> sounding;
    std::array<kivMediaEvent, 128> queue;
    size_t queued = 0;
};

template <class Block, size_t ParamCount_, class Family = VornGenerator>
class VornGeneratorBlock : public VornBlock<Block, ParamCount_, Family> {
public:
    float ParamValue(int index) const final { return this->shown(index); }

protected:
    float stored(int index) const final { return this->param(index); }
};
