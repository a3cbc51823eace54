/*
 * Turns the statements of a kit's source into blocks and parameter values in the engine. apply()
 * cuts a statement into a target, an optional type and its settings, fills or adds the block first
 * and then writes the settings. Each setting becomes an address, which is resolved to one or more
 * ranges of parameter rows and then searched by name in each range. The map of names links these
 * steps: it starts with the fixed slots, and a block added later can be addressed only by
 * statements after it. Failures are thrown as Error without a place, which the caller has to add.
 */
#include "rack.h"

#include <algorithm>

#include "params/oscillators.h"

namespace kitc {

namespace {

// Type names are compared folded, so case, blanks and colons do not matter, but "none" is matched
// exactly and before the list is searched.
FourCC typeNamed(const std::string& name) {
    if (name == "none") return kVornType_Null;
    for (const VornTypeInfo& type : VornSyn_BlockTypes())
        if (folded(type.name) == folded(name)) return type.type;
    throw Error("there is no block type " + inQuotes(name));
}

}  // namespace

// clang-format off
Rack::Rack() : names{
    {"osc1", {kVornSlot_Osc1}},       {"osc2", {kVornSlot_Osc2}},       {"osc3", {kVornSlot_Osc3}},
    {"filter1", {kVornSlot_Filter1}}, {"filter2", {kVornSlot_Filter2}}, {"filter3", {kVornSlot_Filter3}},
    {"fx1", {kVornSlot_KitEffect1}},  {"fx2", {kVornSlot_KitEffect2}},  {"fx3", {kVornSlot_KitEffect3}},
    {"oscmix", {kVornSlot_OscMixer}}, {"amp", {kVornSlot_Amp}},         {"ampenv", {kVornSlot_Amp, 1}},
    {"patch", {kVornSlot_Patch}},     {"patchfx", {kVornSlot_PatchEffect}},    {"patchmix", {kVornSlot_PatchMixer}},
    {"mix", {kVornSlot_KitMixer}},    {"inputfx", {kVornSlot_KitInputEffect}}, {"inputmix", {kVornSlot_KitInputMixer}},
    {"voicemods", {kVornSlot_VoiceMods}}, {"patchmods", {kVornSlot_PatchMods}}, {"kitmods", {kVornSlot_KitMods}},
    {"generator", {kVornSlot_Generator}}} {}
// clang-format on

void Rack::apply(const std::string& statement) {
    // The colon is cut first, so that the "=" of a setting cannot pass for that of a creation.
    // "osc1: level = 3" has the head "osc1" without "=", and creates nothing.
    const Halves sides = cut(statement, ":");
    const auto [target, type, creates] = cut(sides.head, "=");
    // This has to come before the settings: which parameters exist, and under what names, depends
    // on the block's type.
    if (creates) create(target, type);
    for (const std::string& setting : split(sides.tail, ',')) applySetting(target, setting);
}

// A name that is known already stands for a slot to be filled anew; an unknown one adds a block to
// a container and is then remembered. The type is looked up before the engine is touched, so an
// unknown type changes nothing.
void Rack::create(const std::string& name, const std::string& typeAndContainer) {
    const auto [typeName, container, placed] = cut(typeAndContainer, " in ");
    const FourCC type = typeNamed(typeName);
    if (const auto known = names.find(name); known != names.end()) {
        // Only a whole slot can be refilled. An address with a path, such as "ampenv", lies inside
        // a slot and is refused, as is a container for a name that has its place already.
        if (placed || known->second.path) throw Error(inQuotes(name) + " exists already");
        // By way of the empty slot, so that a block of the same type starts afresh too.
        engine.setProperty(known->second, kVornPropID_ObjID, int32_t(kVornType_Null));
        return require(engine.setProperty(known->second, kVornPropID_ObjID, int32_t(type)),
                       inQuotes(typeName) + " as " + name);
    }
    // Any known name can serve as the container, including a block added by an earlier statement.
    // Without " in ", the block goes to the voice modulators.
    const VornBlockAddress block = engine.add(addressOf(placed ? container : "voicemods"), type);
    engine.setProperty(block, kVornPropID_Name, 0, name.c_str());  // Only modulators have one.
    names[name] = block;
}

// A list of values is dealt out to 1, 2, 3... in place of the star.
void Rack::applySetting(const std::string& target, const std::string& setting) {
    const auto [name, written, complete] = cut(setting, "=");
    if (!complete || written.empty()) throw Error(inQuotes(setting) + " has no value");
    // The star is looked for in the joined address, so it may stand in the block's part or in the
    // parameter's name. "osc1.*" with "level = 0.5|0.2" sets "osc1.1 level" to 0.5 and "osc1.2
    // level" to 0.2. With a single value the star stays, and resolve() reads it as all parts in
    // use.
    const std::string address = target + ' ' + name;
    const auto values = split(written, '|');
    if (values.size() > 1 && address.find('*') == address.npos) throw Error("a list of values needs a * to count in");
    for (size_t i = 0; i < values.size(); ++i) {
        for (const Parameter& parameter :
             parameters(values.size() > 1 ? replaced(address, "*", std::to_string(i + 1)) : address))
            parameter.setShown(values[i]);
    }
}

// Works on an address instead of a name, so part numbers, stars and lists of values have no
// meaning here: what follows "=" goes to the parameter as it is written.
void Rack::applySettings(VornBlockAddress block, const std::string& settings) {
    for (const std::string& setting : split(settings, ',')) {
        const Halves sides = cut(setting, "=");
        find({block}, sides.head).setShown(sides.tail);
    }
}

std::vector<Parameter> Rack::parameters(const std::string& blockAndName) {
    // Only the first blank separates, so the parameter's name may hold blanks itself, while the
    // block's may not.
    const Halves words = cut(blockAndName, " ");
    std::vector<Parameter> found;
    for (const Rows& rows : resolve(words.head)) found.push_back(find(rows, words.tail));
    return found;
}

VornBlockAddress Rack::addressOf(const std::string& name) const {
    const auto found = names.find(name);
    if (found == names.end()) throw Error("there is no block " + inQuotes(name));
    return found->second;
}

// Gives the row ranges that a target stands for. The list can be empty, for example for "oscs"
// when the three slots are empty, and a setting then changes nothing.
std::vector<Rack::Rows> Rack::resolve(const std::string& target) {
    if (target == "oscs") {
        std::vector<Rows> all;
        for (const FourCC slot : {kVornSlot_Osc1, kVornSlot_Osc2, kVornSlot_Osc3}) {
            // Types that are made of operators or children are taken apart into those in use;
            // another type counts as one whole block, and an empty slot is passed over.
            const FourCC type = engine.typeOf({slot});
            if (type == kVornType_OscAmoeba || type == kVornType_OscSplit)
                std::ranges::copy(partsInUse({slot}), std::back_inserter(all));
            else if (type != kVornType_Null)
                all.push_back({{slot}});
        }
        return all;
    }
    const auto [name, number, hasPart] = cut(target, ".");
    const VornBlockAddress block = addressOf(name);
    if (!hasPart) return {{block}};
    return number == "*" ? partsInUse(block) : std::vector{part(block, int(numberIn(number, "")))};
}

// The source counts from 1. waveParam() takes that number as it is, while operatorParam() counts
// from 0 and gets one less. Other types have their parts as child blocks, so the address changes
// there and the count stays 0, for all rows.
Rack::Rows Rack::part(VornBlockAddress block, int number) const {
    if (number < 1) throw Error("waves, operators and children are counted from 1");
    switch (engine.typeOf(block)) {
        case kVornType_OscQuorvelin: return {block, shapetresk::waveParam(number, 0), shapetresk::kWaveFieldCount};
        case kVornType_OscQuorvelinEU:
            return {block, quorvelin_eu::waveParam(number, 0), quorvelin_eu::kWaveFieldCount};
        case kVornType_OscAmoeba: return {block, amoeba::operatorParam(number - 1, 0), amoeba::kOperatorFieldCount};
        default: return {{block.slot, vornChildPath(block.path, number)}};
    }
}

std::vector<Rack::Rows> Rack::partsInUse(VornBlockAddress block) {
    const FourCC type = engine.typeOf(block);
    const bool hasWaves = type == kVornType_OscQuorvelin || type == kVornType_OscQuorvelinEU;
    const bool hasOperators = type == kVornType_OscAmoeba;
    // "num steps" holds one less than the number of waves: a value of 3 gives 4 parts. Operators
    // are all visited here and sorted out below by their own switch; for other types the engine
    // tells the number of children.
    const int count = hasWaves       ? int(find({block}, "num steps").value()) + 1
                      : hasOperators ? amoeba::kOperatorCount
                                     : engine.property(block, kVornPropID_GroupCount);
    std::vector<Rows> parts;
    for (int number = 1; number <= count; ++number) {
        const Rows rows = part(block, number);
        // The name is searched within this operator's rows only, so each operator is judged by its
        // own "op.enable".
        if (!hasOperators || find(rows, "op.enable").value() >= 0.5f) parts.push_back(rows);
    }
    return parts;
}

// Without a name, the first row: a modulator's output.
Parameter Rack::find(const Rows& rows, const std::string& name) {
    if (name.empty()) return {engine, rows.block, rows.first};
    const std::string wanted = folded(name);
    // A count of 0 means up to the block's last parameter, which depends on the type that it holds
    // now.
    const int end = rows.count ? rows.first + rows.count : engine.property(rows.block, kVornPropID_ParmCount);
    std::string known;
    for (int index = rows.first; index < end; ++index) {
        const Parameter parameter{engine, rows.block, index};
        const VornParmInfo info = parameter.info();
        // Rows without read or write access are neither matched nor listed in the error.
        if (info.rw == 0) continue;
        // Some names carry a mark: "{#}" before them, or "(n)" after them while they do not apply.
        const std::string own = replaced(replaced(folded(info.name), "{#}", ""), "(n)", "");
        // The whole folded name has to match, and the first such row wins. The names passed on the
        // way are kept only for the error message, which is cut to 900 characters.
        if (own == wanted) return parameter;
        known.append(known.empty() ? "" : ", ").append(info.name);
    }
    constexpr size_t kLongestHint = 900;
    throw Error("there is no parameter " + inQuotes(name) + " among: " + known.substr(0, kLongestHint));
}

}  // namespace kitc
