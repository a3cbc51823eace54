// The null block, the system block, and the blocks that head a trak, a kit and a patch.
#include "core/block.h"

// Defines blocks that are mainly compile-time data: a type descriptor and a table of parameter
// rows, handed to VornRegistered at the end. Only the system block adds behaviour. Its rows are
// the stored settings, and apply() copies them into the engine's settings and transport after a
// change or an event. Reading goes the other way for a few rows, where ParamValue() answers from
// the engine's live state instead.
struct vornfsys_null : VornBlock<vornfsys_null, 0> {
    // The run tree's isSkipped() tests for this type, so a slot that holds it is not rendered.
    static constexpr VornBlockType kType{kVornType_Null, "[ none ]", kMaskOsc | kMaskProcessor,
                                         kFigNoBypass | kFigNoDest};
    static constexpr VornParams<0> kParams{};
};

struct vornftrak_root : VornBlock<vornftrak_root, 0> {
    static constexpr VornBlockType kType{kVornType_Trak, "trak", kMaskNone, kFigNoBypass | kFigNoDest};
    static constexpr VornParams<0> kParams{};
};

struct vornfkit_root : VornBlock<vornfkit_root, 0> {
    static constexpr VornBlockType kType{kVornType_Kit, "kit", kMaskNone, kFigNoBypass | kFigNoDest};
    static constexpr VornParams<0> kParams{};
};

// The voice allocator reads these.
struct vornfpch_root : VornBlock<vornfpch_root, patchblock::kParamCount> {
    // A mode is stored as its position here. The rows' tops, 1.9 and 2.9, stay below the number of
    // names.
    static constexpr std::array kVoiceModes{"poly", "mono"};
    static constexpr std::array kStealModes{"direct", "release"};
    static constexpr std::array kStealOrders{"stage", "oldest", "newest"};

    static constexpr VornBlockType kType{kVornType_Patch, "patch", kMaskNone, kFigNoBypass | kFigNoDest};
    // Rows are found by position: the two spares keep "voice mode" at index 2 and "voices" at 5.
    static constexpr auto kParams = rows({
        kSpare,
        kSpare,
        VornParam("voice mode", 0, 1.9, 0, 1, showName<kVoiceModes>).noDest(),
        VornParam("steal mode", 0, 1.9, 0, 1, showName<kStealModes>).noDest(),
        VornParam("steal order", 0, 2.9, 0, 1, showName<kStealOrders>).noDest(),
        VornParam("voices", 1, kVornMaxVoices, kVornMaxVoices, 1, showInt<>).noDest(),
    });
};

namespace {

// apply() goes by position: 0 keeps the transport on its own clock, anything above makes it follow
// the host.
constexpr std::array kClockSources{"internal", "external"};
constexpr std::array kSyncModes{"off", "beat sync"};

// Code 0 shows 8, 3 shows 64 and 5 shows 256. The clamp keeps the shift within that range.
VornText showSubBlock(float code) { return VornText::format("%d", 8 << std::clamp(toInt(code), 0, 5)); }
// Channels are stored from 0 and shown from 1; apply() passes on the stored number.
VornText showChannel(float channel) { return VornText::format("%d", toInt(channel) + 1); }

// Rows are placed by index, so their order here is free, but the noDest() loops must come last: a
// row assigned after them would lose the mark.
constexpr auto systemRows() {
    using namespace sysblock;
    VornParams<kParamCount> table;
    table[kVoices] = VornParam("voices", 0, kVornMaxVoices, 0, 1, showInt<>).output();
    table[kProcBufSet] = {"proc buf set", 0, 5.9, 5, 1, showSubBlock};
    table[kVoiceLimit] = {"voice limit", 0, 999, kVornMaxVoices, 1, showInt<>};
    table[kSampleRate] = VornParam("sample rate", 40000, 200000, 44100, 1, show<"%0.0fHz">).readOnly();
    table[kClockSource] = {"clock source", 0, 1.9, 0, 1, showName<kClockSources>};
    table[kSyncMode] = {"sync mode", 0, 1.9, 0, 1, showName<kSyncModes>};
    table[kTempo] = VornParam("tempo", 1, 480, 120, 0.01, show<"%0.1f">).source();
    table[kTimeSigNumerator] = {"tmsig num", 1, 64, 4, 1, showInt<>};
    table[kTimeSigDenominator] = {"tmsig den", 1, 64, 4, 1, showInt<>};
    table[kTrakEvents] = {"trak events", 0, 1, 0, 1, showSwitch<"off", "on">};
    table[kKitMidiChan] = {"kit midi chan", 0, kVornMaxParts - 0.1, 0, 1, showChannel};

    // Entry i fills row kCtlAMidiCc + i, so the eight rows must stay adjacent and in this order; i
    // = 2 gives "ctl C midi cc" a default of 16. apply() reads them back by the same offset.
    constexpr std::pair<const char*, int> kAssigned[kAssignedControllers]{
        {"ctl A midi cc", 12}, {"ctl B midi cc", 13}, {"ctl C midi cc", 16}, {"ctl D midi cc", 17},
        {"ctl E midi cc", 18}, {"ctl F midi cc", 19}, {"ctl G midi cc", 70}, {"ctl H midi cc", 71}};
    for (size_t i = 0; i < kAssignedControllers; ++i)
        table[kCtlAMidiCc + i] = {kAssigned[i].first, 0, 119, double(kAssigned[i].second), 1, showInt<>};

    // Routes may play the settings below 67, except those that read back the transport's meter rather than the row:
    // a route adds to what it reads.
    for (const size_t index : {kTempo, kTimeSigNumerator, kTimeSigDenominator}) table[index] = table[index].noDest();
    for (size_t index = kFirstUnroutable; index < kParamCount; ++index) table[index] = table[index].noDest();
    return table;
}

}  // namespace

// Each copy keeps the settings of its own context.
struct vornfsys_system : VornBlock<vornfsys_system, sysblock::kParamCount> {
    using enum sysblock::Param;
    // Without kFigNoDest, unlike the other blocks here, so routes are barred row by row in
    // systemRows().
    static constexpr VornBlockType kType{kVornType_System, "system", kMaskNone, kFigSource | kFigNoBypass};
    static constexpr auto kParams = systemRows();

    // These two rows report engine state, so a write is refused before it reaches the stored
    // values.
    int ParamSet(int index, float value) override {
        return index == kVoices || index == kSampleRate ? KIV_ERR_PARAM_NOT_WRITEABLE : FIG::ParamSet(index, value);
    }

    // A block that is still being loaded may yet be refused.
    void ParamChanged(int) override {
        // What is skipped during a load takes effect at kEvent_LoadEnd, when Event() calls
        // apply().
        if (!engine->loading) apply();
    }

    int Event(const kivMediaEvent& event) override {
        if (event.code == kEvent_VoiceUpdate || event.code == kEvent_LoadEnd) apply();
        return KIV_OK;
    }

    float ParamValue(int index) const override {
        const VornMeter meter = engine->transport.meter();
        switch (index) {
            case kVoices: return float(engine->soundingVoices);
            case kSampleRate: return sampleRate;
            case kTempo: return meter.tempo;
            case kTimeSigNumerator: return float(meter.numerator);
            case kTimeSigDenominator: return float(meter.denominator);
            default: return param(index);
        }
    }

    // Copies every setting whichever row changed, so repeating it does no harm.
    void apply() {
        VornSettings& settings = engine->settings;
        settings.subBlockSize = 8 << intParam(kProcBufSet);
        // The row goes down to 0, but the engine gets a limit of at least 1.
        settings.voiceLimit = std::max(1, intParam(kVoiceLimit));
        settings.deferTrakEvents = isOn(kTrakEvents);
        settings.kitMidiChannel = intParam(kKitMidiChan);
        for (int i = 0; i < sysblock::kAssignedControllers; ++i)
            settings.assignedControllers[size_t(i)] = intParam(kCtlAMidiCc + i);

        VornTransport& transport = engine->transport;
        // Takes the tempo from the stored row with param(), since ParamValue() would feed the
        // transport's current meter back in as its own.
        transport.ownMeter = VornMeter::of(param(kTempo), intParam(kTimeSigNumerator), intParam(kTimeSigDenominator));
        transport.followsHost = intParam(kClockSource) > 0;
        transport.syncsToBeat = intParam(kSyncMode) > 0;
    }
};

// Explicit instantiation emits the template's members here without any other use of them; a new
// block needs its own line.
template struct VornRegistered<vornfsys_null>;
template struct VornRegistered<vornfsys_system>;
template struct VornRegistered<vornftrak_root>;
template struct VornRegistered<vornfkit_root>;
template struct VornRegistered<vornfpch_root>;
