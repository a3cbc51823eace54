/*
 * Builds the item lists of the block editor's menus on first use and hands out read-only views of
 * them. Short text families are expanded to full lists, each text is numbered by its position, and
 * the result is stored under its Menu value. The position serves as both id and value, so the
 * order of the texts matters: one inserted or removed early in a list renumbers all that follow.
 * Extra choices such as "off" stand in front with ids of their own. The shape menu is built apart
 * and has its own accessor.
 */
#include "blk/ved_menus.h"

#include <map>

namespace ved {
namespace {

using Items = std::vector<zuxListItemRecord>;
using Texts = std::vector<std::string>;

// Texts in order. "Exp 1-9" stands for the nine from "Exp 1" to "Exp 9".
Texts expand(std::initializer_list<std::string_view> families) {
    Texts texts;
    for (const std::string_view family : families) {
        if (!family.ends_with("-9")) {
            texts.emplace_back(family);
            continue;
        }
        // The last three characters are the first digit, the hyphen and the 9. For "Rand S0-9" the
        // stem is 6 characters long, so the loop starts at '0' and gives ten texts, "Rand S0" to
        // "Rand S9".
        const size_t stem = family.size() - 3;
        for (char digit = family[stem]; digit <= '9'; ++digit) texts.push_back(std::string(family, 0, stem) + digit);
    }
    return texts;
}

// Each text gets its position for id and value; the `leading` items stand before them.
Items numbered(const Texts& texts, Items leading = {}) {
    // The count covers the texts alone, so leading items do not shift it: with "None" in front of
    // the curves, "Linear" is still 0. The ids of leading items must therefore stay clear of the
    // positions.
    for (size_t i = 0; i < texts.size(); ++i) leading.push_back(zuxItem(int32_t(i), texts[i], float(i)));
    return leading;
}

// clang-format off
Texts curves() {
    // These make 65 texts: "Exp 1" is 3, "Square" 39, "Fixed" 44 and "Rand R9" 64. The menus that
    // put extra items in front share this numbering.
    return expand({"Linear", "Sine", "SineInv", "Exp 1-9", "Log 1-9", "ExLog 1-9", "LogEx 1-9", "Square", "Pulse",
                   "Boolean", "BoolSoft", "BoolSftr", "Fixed", "Rand S0-9", "Rand R0-9"});
}

Texts waves() {
    // These make 127 texts, numbered independently of the curves: "Sine" is 0 here but 1 there,
    // and "Square" is 85 instead of 39. A number from one list must not be looked up in the other.
    return expand({"Sine", "SineInv", "SineEx", "SineLog", "Triangle", "Exp 1-9", "Log 1-9", "ExLog 1-9", "LogEx 1-9",
                   "SawUp", "ExpSawUp 1-9", "LogSawUp 1-9", "Saw Down", "ExpSawDn 1-9", "LogSawDn 1-9",
                   "RipSawUp", "RipSawDown", "Chop Saw", "Chop Sin", "SawTri Up", "SawTri Dn", "Square", "Pulse",
                   "Rand S0-9", "Rand R0-9", "Noise S0-9", "Noise R0-9"});
}

std::map<Menu, Items> makeTables() {
    // Runs from the smallest to the largest with unity in the middle, at position 8. PrefixUp and
    // PrefixDown are cut from the two ends, so they depend on this order and on there being eight
    // on either side.
    const Texts prefixes = {
        "[a]  atto  (10^-18)", "[f]  femto (10^-15)", "[p]  pico  (10^-12)", "[n]  nano  (10^-9)", "[u]  micro (10^-6)",
        "[m]  milli (10^-3)", "[c]  centi (10^-2)", "[d]  deci  (10^-1)", "[-]  unity (10^0)", "[da] deca  (10^1)",
        "[h]  hecto (10^2)", "[k]  kilo  (10^3)", "[M]  mega  (10^6)", "[G]  giga  (10^9)", "[T]  tera  (10^12)",
        "[P]  peta  (10^15)", "[E]  exa   (10^18)"};
    constexpr int kEachWay = 8;  // prefixes on either side of unity
    const Texts effects = {"None", "Delay", "PingPong", "Chorus", "Flanger", "Reverb"};
    const Texts timeSources = {"Time", "Tuned", "Tempo"};
    // These ids lie well above the positions in the lists they precede, and -1 cannot be the value
    // of a numbered text.
    const auto off = zuxItem(1001, "off", -1), noCurve = zuxItem(4001, "None", -1);

    using enum Menu;
    // Each row becomes a menu whose values count from 0. Rows that look alike need not agree:
    // "SK35 LPF" is 9 in FilterLumo but 7 in FilterConfig, which has no 6-pole or 32-pole ladder.
    // "Tuned" is 1 in TimeSync, TapTime and TimeOrTuned alike, because the last only drops the
    // final choice.
    const struct {
        Menu table;
        Texts texts;
    } plain[] = {
        {Curves,           curves()},
        {Waves,            waves()},
        {OscTrigger,       {"Reset", "Free", "Legato", "Random"}},
        {ShapeType,        {"Shape Wave", "Harmonic Preve", "Noise"}},
        {MorphType,        {"None", "Shape Wave", "Harmonic Preve", "Noise"}},
        {Harmonics,        {"E.Bass", "Organ 1", "Organ 2", "Cluster", "Pipe Org", "Bell", "Chime", "Tenor", "Bari",
                            "Hybrid"}},
        {Noises,           {"White Noise"}},
        {TrigOutput,       {"Off", "Cycle", "Step"}},
        {TrackMode,        {"Main Osc", "Self", "Off"}},
        {WaveSync,         {"None", "Cycle", "Wave", "Step"}},
        {EnvTrigger,       {"Reset", "Legato"}},
        {EnvRunMode,       {"Normal", "Freerun"}},
        {AdsrLoop,         {"None", "Dly-Sus", "Dly-Rel"}},
        {AsrLoop,          {"None", "Atk-Rel"}},
        {GlideTrigger,     {"Normal", "First", "LegatoX", "Reset", "ResetX", "RandOct", "RandFull", "Octave", "Octave+",
                            "Octave-"}},
        {Clock,            {"Self", "System"}},
        {TimeSync,         timeSources},
        {TimeOrTuned,      {"Time", "Tuned"}},
        {TapTime,          timeSources},
        {CvMode,           {"CV 1 Dual", "CV 1 Dual 2", "CV 1 : CV 2", "CV 1:2 Mux", "CV 1:2 Sum"}},
        {CvScale,          {"Volt/Oct - Exp", "Hz/Volt - Lin", "Unity - Exp", "Unity - Lin", "Zero - Exp", "Zero - Lin"}},
        {RoutePolarity,    {"bi-polar", "unipolar", "rectified", "recti-chop", "recti-flip"}},
        {RouteMode,        {"sum.direct", "sum.scaled", "sum.ranged", "mult.direct", "mult.scaled", "mult.ranged",
                            "sum(-)scaled", "sum(+)scaled", "sum(-)ranged", "sum(+)ranged",
                            "set.direct", "set.scaled", "set.ranged"}},
        {RouteModifier,    {"none", "mod wheel", "pitch wheel", "aftertouch", "sus.pedal", "velocity"}},
        {FilterLumo,       {"None", "Diode LPF + HPF", "Bi-Quad LPF + HPF", "SVF Classic", "SVF Modern",
                            "4-Pole Ladder LPF", "4-Pole Ladder HPF", "6-Pole Ladder LPF", "32-Pole Ladder LPF",
                            "SK35 LPF", "SK35 Dual", "Wavefolder", "Resonator", "Resofold", "Destroyer", "Digitize",
                            "Ultracomb", "Ultracomb2", "Splitcomb", "Singletap", "Multitap", "Megatap", "Ultratap"}},
        {FilterConfig,     {"None", "Diode LPF + HPF", "Bi-Quad LPF + HPF", "SVF Classic", "SVF Modern",
                            "4-Pole Ladder LPF", "4-Pole Ladder HPF", "SK35 LPF", "SK35 Dual"}},
        {FilterBlockOrder, {"Serial", "Parallel", "Pre A|B", "A|B Post"}},
        {FilterBankOrder,  {"Serial", "Parallel", "A | B", "I-A|B-O"}},
        {EffectBankOrder,  {"Serial", "Parallel", "A|B Stereo", "A|B m/split", "I-A|B-O", "I-A|B|C|D-O"}},
        {EffectLumo,       effects},
        {EffectConfig,     effects},
        {VoiceMode,        {"Poly", "Mono"}},
        {StealMode,        {"direct", "release"}},
        {StealOrder,       {"stage", "oldest", "newest"}},
        {ClipLevel,        {"OFF", "0.0 dB", "1.5 dB", "3.5 dB", "6.0 dB", "9.5 dB", "14.0 dB"}},
        {Sweep,            {"CENTERED", "CENTER LO", "CENTER HI", "FULL LO", "FULL HI"}},
        {ClipMode,         {"CLIP", "WRAP"}},
        {ControlFill,      {"Normal", "UnFill", "Split", "Point", "Point.W", "Point.W2", "Butterfly", "Clusterfly",
                            "DogTail", "Reverse", "R.UnFill", "R.Split", "R.Point", "R.Point.W", "R.Point.W2",
                            "R.Butterfly", "R.Clusterfly", "R.Dogtail", "No Fill"}},
        {ControlType,      {"Control", "On/Off", "Momentary"}},
        {ControlPolarity,  {"Unipolar", "Bipolar"}},
        {ControlDisplay,   {"Control Val", "Target Val", "Range", "Range Bipolar", "Range Split"}},
        {NumberFormat,     {"float.5", "float.4", "float.3", "float.2", "float.1", "integer",
                            "hex", "hex.2", "hex.4", "hex.6", "hex.8"}},
        {UnitOrder,        {"vmt", "v(1)mt", "v(2)mt", "v(3)mt", "vm(1)t", "vm(2)t", "vm(3)t", "tvm", "t(1)vm", "t(2)vm",
                            "t(3)vm", "mtv", "mt(1)v", "mt(2)v", "mt(3)v", "tmv", "tm(1)v", "tm(2)v", "tm(3)v"}},
        {Prefix,           prefixes},
    };

    // These menus have items in front, so they do not fit the plain rows. PrefixUp takes the last
    // eight prefixes, from deca at 0 to exa at 7. PrefixDown reads the first eight backwards, from
    // deci at 0 to atto at 7. In both the number grows with the distance from unity: kilo and
    // milli are each 2.
    std::map<Menu, Items> tables = {
        {CurvesOrMainOsc,  numbered(curves(), {zuxItem(3001, "Main Osc", 0)})},
        {ShaperCurve,      numbered(curves(), {noCurve})},
        {ShaperCurveBelow, numbered(curves(), {zuxItem(4002, "- - -", -2), noCurve})},
        {ReverbPreset,     numbered({"Default", "Small", "Medium", "Large", "Tunnel", "Cavern"}, {zuxItem(-1, "-", -1)})},
        {PrefixUp,         numbered(Texts(prefixes.end() - kEachWay, prefixes.end()), {off})},
        {PrefixDown,       numbered(Texts(prefixes.rend() - kEachWay, prefixes.rend()), {off})},
    };
    // No menu is in both lists; if one were, its plain row would replace the table built above.
    for (const auto& [table, texts] : plain) tables[table] = numbered(texts);
    return tables;
}
// clang-format on

Items makeShapeItems() {
    // The waves keep the numbers 0 to 126 that they have in Menu::Waves, since "None" goes in
    // front without being counted.
    Items items = numbered(waves(), {zuxItem(kShapeNone, "None", -1)});
    // The audio inputs follow the waves but take their ids from constants, not from their
    // position, so a change in the number of waves does not move them.
    items.insert(items.end(), {zuxItem(kShapeAudioInLeft, "AudIn L"), zuxItem(kShapeAudioInRight, "AudIn R"),
                               zuxItem(kShapeAudioInBoth, "AudInL+R")});
    return items;
}

}  // namespace

std::span<const zuxListItemRecord> menuItems(Menu table) {
    // Built at the first call and constant from then on, so the spans given out stay valid while
    // the program runs.
    static const auto tables = makeTables();
    const auto found = tables.find(table);
    // A value without a table, such as Menu::None, gives an empty span.
    if (found == tables.end()) return {};
    return found->second;
}

std::span<const zuxListItemRecord> shapeMenuItems() {
    static const Items items = makeShapeItems();
    return items;
}

}  // namespace ved
