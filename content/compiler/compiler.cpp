/*
 * Compiles the text of patterns and kits into the engine's own buffers, by setting up an engine
 * for each section and saving its state. compileFactory takes the patterns first, because each kit
 * is checked against them, and then the kits bank by bank. Within a section the order matters: the
 * name, a kit's header settings, the statements of the body, a kit's wiring, and the save at the
 * end.
 */
#include "compiler.h"

#include <algorithm>
#include <set>

#include "params/mixers.h"
#include "wiring.h"

namespace kitc {

namespace {

// A name is also that of a file, on any system, and goes into XML as it is.
std::string nameIn(const Section& section, std::string_view keyword) {
    const std::string name = cut(section.header.text, ":").head;
    section.header.run([&] {
        if (section.keyword != keyword) throw Error("expected " + inQuotes(keyword) + " or \"define\"");
        if (name.empty() || name.size() >= kVornTextSize) throw Error("a name has 1 to 31 bytes");
        if (name.find_first_of("/\\*?\"<>|&.") != name.npos) throw Error(inQuotes(name) + " cannot name a file");
    });
    return name;
}

// Settings apply from left to right, so a repeated one overrides the earlier. "arp" after
// "pattern" replaces both the pattern and the way it is played.
void applyHeader(const std::string& settings, Kit& kit, Rack& rack) {
    for (const std::string& setting : split(settings, ',')) {
        const auto [name, value, hasValue] = cut(setting, "=");
        if (name == "trim") {
            // The main level ends at unity, and its boost adds as much again.
            const double gain = gainOf(numberIn(value, "dB"));
            // +6 dB is a gain of 1.995: the level goes to 1 and the boost to 0.995. -6 dB is
            // 0.501, which goes to the level alone and sets the boost to 0.
            Parameter{rack.engine, {kVornSlot_KitMixer}, kitmixer::kMainLevel}.set(std::min(gain, 1.0));
            Parameter{rack.engine, {kVornSlot_KitMixer}, kitmixer::kMainBoost}.set(std::max(gain - 1, 0.0));
        } else if (name == "tempo") {
            kit.tempo = numberIn(value, "");
        } else if (name == "input") {
            kit.inputDb = numberIn(value, "dB");
        } else if (name == "pattern" || name == "arp") {
            kit.pattern = value;
            kit.arpeggiates = name == "arp";
        } else {
            throw Error("a kit has no " + inQuotes(name));
        }
    }
}

// The comparison uses the folded name, the message the name as written. How far a name must be
// unique is up to the caller, who owns `taken`.
void claimName(std::set<std::string>& taken, const Section& section, const std::string& name) {
    if (!taken.insert(folded(name)).second) throw Error(section.header.place + ": " + inQuotes(name) + " is taken");
}

}  // namespace

// The result points into `patterns`, so adding a pattern may invalidate it. Null means that there
// is none of that name.
const Pattern* Factory::findPattern(const std::string& name) const {
    const auto found = std::ranges::find(patterns, name, &Pattern::name);
    return found == patterns.end() ? nullptr : &*found;
}

Pattern compilePattern(const Section& section, const BuildingBlocks& blocks) {
    const std::string name = nameIn(section, "pattern");
    Rack rack;
    for (const Statement& statement : blocks.expand(section.body)) statement.run([&] { rack.apply(statement.text); });
    // The name goes in after the statements and before the save, which stores what the engine
    // holds at that moment.
    require(rack.engine.setProperty({kVornSlot_Generator}, kVornPropID_Name, 0, name.c_str()), "the name");
    require(rack.engine.setProperty(kSystem, kVornPropID_TrakName, 0, name.c_str()), "the name");
    return {name, rack.engine.save(kVornPropID_TrakBuffer)};
}

Kit compileKit(const Section& section, const BuildingBlocks& blocks) {
    Kit kit;
    kit.name = nameIn(section, "kit");
    Rack rack;
    Wiring wiring(rack);
    section.header.run([&] { applyHeader(cut(section.header.text, ":").tail, kit, rack); });
    // The wiring gets the first look at each statement. What it does not take is applied to the
    // rack at once, as in a pattern.
    for (const Statement& statement : blocks.expand(section.body)) {
        statement.run([&] {
            if (!wiring.take(statement)) rack.apply(statement.text);
        });
    }
    wiring.build(section.header);
    for (const FourCC property : {kVornPropID_KitName, kVornPropID_PatchName})
        require(rack.engine.setProperty(kSystem, property, 0, kit.name.c_str()), "the name");
    kit.buffer = rack.engine.save(kVornPropID_KitBuffer);
    return kit;
}

Factory compileFactory(const std::filesystem::path& content, const std::string& filter) {
    Factory factory;
    std::set<std::string> names;

    // learnFrom takes the definitions out of the list that it is given, so the loop below sees
    // patterns alone.
    BuildingBlocks patternBlocks;
    auto patterns = readFolder(content / "patterns");
    patternBlocks.learnFrom(patterns);
    for (const Section& section : patterns)
        claimName(names, section, factory.patterns.emplace_back(compilePattern(section, patternBlocks)).name);

    BuildingBlocks shared;
    auto definitions = readFolder(content / "kits" / "blocks");
    shared.learnFrom(definitions);
    // What learnFrom has left over is not a definition, and this folder may hold nothing else.
    if (!definitions.empty()) throw Error(definitions[0].header.place + ": expected \"define\"");

    // A kit that fails does not stop the next one. An Error from the patterns or the shared blocks
    // is not collected here and ends the run at once.
    std::string errors;
    for (const int bank : kBanks) {
        const std::string folder = "bank" + std::to_string(bank);
        if (!std::filesystem::exists(content / "kits" / folder)) continue;
        auto sections = readFolder(content / "kits" / folder);
        // A copy for each bank, so that the definitions of one bank stay unknown to the next.
        BuildingBlocks blocks = shared;
        blocks.learnFrom(sections);
        // Patterns and banks are written to separate folders, so a name must be unique only within
        // its own.
        names.clear();
        for (const Section& section : sections) try {
                const std::string name = nameIn(section, "kit");
                // Claimed before the filter is applied, so a duplicate is reported even when
                // neither kit is wanted.
                claimName(names, section, name);
                if ((folder + '/' + name).find(filter) == name.npos) continue;
                // The reference holds until the next kit is added. A kit that fails the check
                // below stays in the list, but then `errors` is not empty and the factory is never
                // returned.
                Kit& kit = factory.kits.emplace_back(compileKit(section, blocks));
                kit.bank = bank;
                // A header without a pattern leaves the default "-none-", so a pattern of that
                // name has to exist as well.
                if (!factory.findPattern(kit.pattern))
                    throw Error(section.header.place + ": there is no pattern " + inQuotes(kit.pattern));
            } catch (const Error& error) {
                errors.append(errors.empty() ? "" : "\n").append(error.what());
            }
    }
    if (!errors.empty()) throw Error(errors);
    return factory;
}

}  // namespace kitc
