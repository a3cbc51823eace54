/*
 * Sorts the engine's flat option list into menu families and puts a single option into words.
 * ModRoutesListBuilder::build runs one filter for each family; runFilter walks the list for it,
 * asks accept, then step, then the label methods, and adds the items. An item's id is its position
 * in the table's valueMap, through which optionOf later gets from a chosen id back to the option.
 * ModRoutesEntryLabel takes another path: it borrows some of the filters for their wording,
 * without a walk, and so also names ends that accept would reject.
 */
#include "route/ved_routelist.h"

#include "params/controls.h"
#include "params/oscillators.h"
#include "params/routes.h"

using juce::String;
using Option = VornRouteOption;

// Picks the options of one family and says where its groups begin. It serves one walk of the list.
class ModRoutesListFilter {
public:
    // Tells runFilter where an option goes: into the group that is open, into a new group below
    // the family, or into a new group below the open block.
    enum Step { kSameGroup, kNewBlock, kNewDestination };

    explicit ModRoutesListFilter(const char* menuName) : name(menuName) {}
    virtual ~ModRoutesListFilter() = default;

    const char* getName() const { return name; }
    virtual bool accept(const Option& option) const = 0;
    // For each accepted option in turn.
    virtual Step step(const Option& option) { return isNewGroup({option.slot, option.path}) ? kNewBlock : kSameGroup; }
    // Of the group that the option's step has just opened.
    virtual String formatGroupLabel(const Option& option) const = 0;
    virtual String formatItemLabel(const Option& option) const { return zuxUtf8(option.paramName); }

protected:
    // Stores the address while comparing it, so asking twice about one option gives a different
    // answer the second time. Call it once for each accepted option: a change of block gives true
    // for the block's first option and false for those that follow it.
    bool isNewGroup(VornBlockAddress block) { return std::exchange(last, block) != block; }

private:
    const char* name;
    VornBlockAddress last;
};

namespace {

bool isIn(const Option& option, std::initializer_list<FourCC> slots) {
    return std::ranges::count(slots, option.slot) > 0;
}
bool isVoiceSlot(const Option& option) { return vornScopeOf(option.slot) == VornScope::Voice; }

// Slots of one kind end in the digits from 0; the user counts them from 1.
String slotNumber(const Option& option) { return String(int(option.slot & 0xFF) - '0' + 1); }

// Empty when the marker is missing. With ":" it turns "PVMD:2:lfo" into "2:lfo", and applied again
// it leaves "lfo".
String after(const String& text, const char* marker) { return text.fromFirstOccurrenceOf(marker, false, false); }

// The engine calls a block "PVMD:2:lfo". This is that without the slot.
String ownName(const Option& option) { return after(zuxUtf8(option.blockName), ":"); }

// clang-format off
bool isControl(const Option& o)    { return isIn(o, {kVornSlot_PatchControls, kVornSlot_KitControls}); }
bool isOscillator(const Option& o) { return isIn(o, {kVornSlot_Osc1, kVornSlot_Osc2, kVornSlot_Osc3}); }
bool isFilter(const Option& o)     { return isIn(o, {kVornSlot_Filter1, kVornSlot_Filter2, kVornSlot_Filter3}); }
bool isRoute(const Option& o)      { return isIn(o, {kVornSlot_KitRoutes, kVornSlot_PatchRoutes, kVornSlot_VoiceRoutes}); }
bool isModulator(const Option& o)  { return isIn(o, {kVornSlot_KitMods, kVornSlot_PatchMods, kVornSlot_VoiceMods}); }
// The amp slot is split by path: 0 is the mixer, which isMixer takes, and anything else is an
// envelope. The two tests must stay opposite, or an amp option would land in both families or in
// neither.
bool isEnvelope(const Option& o)   { return o.slot == kVornSlot_Amp && o.path != 0; }
// clang-format on

bool isEffect(const Option& option) {
    return isIn(option, {kVornSlot_PatchEffect, kVornSlot_KitEffect1, kVornSlot_KitEffect2, kVornSlot_KitEffect3});
}

bool isMixer(const Option& option) {
    return (option.slot == kVornSlot_Amp && option.path == 0) ||
           isIn(option, {kVornSlot_KitMixer, kVornSlot_KitInputMixer, kVornSlot_PatchMixer, kVornSlot_OscMixer});
}

struct MixerNames {
    FourCC type;
    const char *full, *brief;
};

// clang-format off
constexpr MixerNames kMixerNames[] = {
    {kVornType_PatchMixer,    "patch route mixer", "patch mix"},
    {kVornType_OscMixer,      "oscillator mixer",  "osc mix"},
    {kVornType_Amp,           "voice amp mixer",   "vamp mix"},
    {kVornType_KitInputMixer, "main bus mixer",    "main bus"},
    {kVornType_KitMixer,      "main out mixer",    "main mix"},
    {kVornType_SarelMixer,    "main out mixer",    nullptr},
};
// clang-format on

String mixerName(const Option& option, const char* MixerNames::*form) {
    // The member pointer picks the long or the short form. A type outside the table, or a null
    // form such as the brief one of kVornType_SarelMixer, falls back to the engine's block name.
    const auto* names = std::ranges::find(kMixerNames, option.type, &MixerNames::type);
    return names != std::end(kMixerNames) && names->*form ? names->*form : zuxUtf8(option.blockName);
}

// A route's number in its container. Its destinations share it.
int routeNumber(const Option& option) { return int(option.path & 0xFF); }

// Which destination of its route a parameter belongs to, from 1; 0 for the route's own.
int destinationNumber(const Option& option) {
    // A destination block carries its number in its path, as the last child. A route 1x1 has no
    // such block, so there the parameter index decides: from route1x1::kDestZone on it is
    // destination 1, below that 0.
    if (option.type == kVornType_ModDest) return vornLastChild(option.path);
    return option.type == kVornType_Route1x1 && option.paramIndex >= route1x1::kDestZone ? 1 : 0;
}

struct ModRoutesListFilter_SYSTEM : ModRoutesListFilter {
    static constexpr int kListedParams = 67;  // the rest are settings

    ModRoutesListFilter_SYSTEM() : ModRoutesListFilter("System") {}
    bool accept(const Option& o) const override { return o.slot == kVornSlot_System && o.paramIndex < kListedParams; }
    // Without groups runFilter leaves its target at the family item, so these parameters hang
    // directly below "System" and the empty group label is not asked for.
    Step step(const Option&) override { return kSameGroup; }
    String formatGroupLabel(const Option&) const override { return {}; }
};

struct ModRoutesListFilter_CTLS : ModRoutesListFilter {
    ModRoutesListFilter_CTLS() : ModRoutesListFilter("Controls") {}
    bool accept(const Option& o) const override { return isControl(o) && o.path != 0; }
    String formatGroupLabel(const Option& o) const override { return after(zuxUtf8(o.blockName), " "); }

    String formatItemLabel(const Option& o) const override {
        switch (o.paramIndex) {
            case stdcontrol::kControl: return "control value";
            case stdcontrol::kTarget: return "target value";
            case stdcontrol::kOutRange: return "output range";
            default: return zuxUtf8(o.paramName);
        }
    }
};

struct ModRoutesListFilter_MODS : ModRoutesListFilter {
    ModRoutesListFilter_MODS() : ModRoutesListFilter("Modulator") {}

    bool accept(const Option& o) const override {
        // MIDI CC modulators are kept out of the menu only. ModRoutesEntryLabel tests isModulator
        // without the type, so a route that already uses one still gets its name.
        return isEnvelope(o) || (isModulator(o) && o.path != 0 && o.type != kVornType_MidiCc);
    }
    String formatGroupLabel(const Option& o) const override {
        return (isEnvelope(o) ? "amp env : " : isVoiceSlot(o) ? "voice : " : "global : ") + ownName(o);
    }
};

struct ModRoutesListFilter_MIXERS : ModRoutesListFilter {
    ModRoutesListFilter_MIXERS() : ModRoutesListFilter("Mixer") {}
    bool accept(const Option& o) const override { return isMixer(o); }
    String formatGroupLabel(const Option& o) const override { return mixerName(o, &MixerNames::full); }
};

struct ModRoutesListFilter_OSC : ModRoutesListFilter {
    ModRoutesListFilter_OSC() : ModRoutesListFilter("Oscillator") {}

    bool accept(const Option& o) const override {
        // The four fields that follow a wave's level are not offered.
        using namespace shapetresk;
        // From kFirstWave on the parameters repeat every kWaveFieldCount, and the remainder is the
        // place within a wave. Before kFirstWave it is zero or negative, as a C++ remainder takes
        // the sign of the dividend. If the level stood at place 2, places 3 to 6 of each wave
        // would be dropped.
        const int field = (o.paramIndex - kFirstWave) % kWaveFieldCount;
        return isOscillator(o) && !(o.type == kVornType_OscQuorvelin && field > kWaveLevel && field <= kWaveLevel + 4);
    }
    String formatGroupLabel(const Option& o) const override { return "Oscillator " + slotNumber(o); }
};

struct ModRoutesListFilter_FILT : ModRoutesListFilter {
    ModRoutesListFilter_FILT() : ModRoutesListFilter("Filter") {}
    bool accept(const Option& o) const override { return isFilter(o); }
    String formatGroupLabel(const Option& o) const override { return "Filter " + slotNumber(o) + " : " + ownName(o); }
};

struct ModRoutesListFilter_EFX : ModRoutesListFilter {
    ModRoutesListFilter_EFX() : ModRoutesListFilter("Effects") {}
    bool accept(const Option& o) const override { return isEffect(o); }

    String formatGroupLabel(const Option& o) const override {
        return (o.slot == kVornSlot_PatchEffect ? "PATCH FX" : "EFX " + slotNumber(o)) + " : " + ownName(o);
    }
};

// A group for each route, and inside it one for each destination.
class ModRoutesListFilter_ROUTES : public ModRoutesListFilter {
public:
    ModRoutesListFilter_ROUTES() : ModRoutesListFilter("Matrix Route") {}

    bool accept(const Option& o) const override {
        return isRoute(o) && o.path != 0 && (o.type != kVornType_Route1xN || o.paramIndex < route1xn::kResetOrder);
    }

    Step step(const Option& o) override {
        // Only the low byte of the path goes into the address, so a route and its destination
        // blocks compare as one group. Take route 2: its own first parameter opens the block and
        // sets destination to 0; the first parameter of destination 1 finds 0 before it and opens
        // a sub-group; the next one finds 1 and stays there.
        const bool newRoute = isNewGroup({o.slot, VornPath(routeNumber(o))});
        const int before = std::exchange(destination, newRoute ? 0 : destinationNumber(o));
        return newRoute ? kNewBlock : destination > 0 && destination != before ? kNewDestination : kSameGroup;
    }

    String formatGroupLabel(const Option& o) const override {
        const String name = zuxUtf8(o.blockName);
        // Reads the member that step has just set, so the label fits only when asked straight
        // after step for the same option. Destination 0 means that the route itself was opened.
        if (destination == 0)
            return (isVoiceSlot(o) ? "voice : " : "global : ") + String(routeNumber(o)) + " : " +
                   after(ownName(o), o.type == kVornType_Route1xN ? ": " : ":");
        if (o.type == kVornType_ModDest) return "dest " + String(destination) + ": " + after(name, ":trg:");
        return "dest : " + after(name, "->");
    }

private:
    int destination = 0;
};

// No step has run on this filter, so its group label may depend on the option alone.
// ModRoutesListFilter_ROUTES does not meet that, as it reads its destination member; routes go
// through routeLabel instead.
String familyLabel(const ModRoutesListFilter& filter, const Option& option) {
    return filter.formatGroupLabel(option) + " : " + filter.formatItemLabel(option);
}

String routeLabel(const Option& option) {
    String label = (isVoiceSlot(option) ? "voice mtrx:" : "global mtrx:") + String(routeNumber(option)) + ": ";
    if (option.type == kVornType_ModDest)
        label << "dst:" << destinationNumber(option) << ": ";
    else if (destinationNumber(option) > 0)
        label << "dst: ";
    return label + zuxUtf8(option.paramName);
}

}  // namespace

String ModRoutesEntryLabel(const Option& option) {
    // An option without a positive paramOption stands for no end, here as in runFilter, and has to
    // be caught before the slot tests.
    if (option.paramOption <= 0) return kModRoutesNone;
    if (isControl(option)) return "CTL: " + familyLabel(ModRoutesListFilter_CTLS(), option);
    if (isEffect(option)) return familyLabel(ModRoutesListFilter_EFX(), option);
    if (isFilter(option)) return familyLabel(ModRoutesListFilter_FILT(), option);
    if (isOscillator(option)) return familyLabel(ModRoutesListFilter_OSC(), option);
    if (isEnvelope(option)) return familyLabel(ModRoutesListFilter_MODS(), option);
    if (isRoute(option)) return routeLabel(option);

    const String parameter = " : " + zuxUtf8(option.paramName);
    if (isModulator(option))
        return (isVoiceSlot(option) ? "voice mod : " : "global mod : ") + ownName(option) + parameter;
    if (isMixer(option)) return mixerName(option, &MixerNames::brief) + parameter;
    if (option.slot == kVornSlot_System) return "System" + parameter;
    return zuxUtf8(option.zoneName) + " : " + zuxUtf8(option.blockName) + parameter;
}

std::optional<Option> MODROUTESTABLE::optionOf(int itemId) const {
    // The cast makes a negative id huge, so one comparison covers both ends of the map. kNoOption,
    // -1, fails the next line's test in the same way. With an empty list even the "< none >" item
    // gives nullopt, as index 0 is not below size 0.
    const int index = size_t(itemId) < valueMap.size() ? valueMap[size_t(itemId)] : kNoOption;
    if (size_t(index) >= list.options.size()) return std::nullopt;
    // Index 0 is answered with a default option, not with the list's first entry.
    return index == 0 ? Option{} : list.options[size_t(index)];
}

void ModRoutesListBuilder::build(bool isSource) {
    selectedId = 0;
    // Starting the map afresh with this entry keeps ids and positions equal: "< none >" then gets
    // id 1, and the first family that has an option gets id 2.
    table.valueMap = {MODROUTESTABLE::kNoOption};  // no item has the id 0
    addItem(root, kModRoutesNone, 0);
    if (isSource) {
        runFilter(ModRoutesListFilter_SYSTEM());
        runFilter(ModRoutesListFilter_CTLS());
        runFilter(ModRoutesListFilter_MODS());
        runFilter(ModRoutesListFilter_MIXERS());
        runFilter(ModRoutesListFilter_OSC());
        runFilter(ModRoutesListFilter_FILT());
        runFilter(ModRoutesListFilter_EFX());
    } else {
        runFilter(ModRoutesListFilter_OSC());
        runFilter(ModRoutesListFilter_FILT());
        runFilter(ModRoutesListFilter_MIXERS());
        runFilter(ModRoutesListFilter_MODS());
        runFilter(ModRoutesListFilter_EFX());
        runFilter(ModRoutesListFilter_SYSTEM());
        runFilter(ModRoutesListFilter_ROUTES());
    }
}

// The engine lists a block's parameters one after another, so a group is never opened twice.
void ModRoutesListBuilder::runFilter(ModRoutesListFilter&& filter) {
    // Items are added below these three long after they were taken, so addChildRecord has to leave
    // the items that it has returned in place.
    zux_listitem *family = nullptr, *block = nullptr, *target = nullptr;
    for (int index = 0; index < std::ssize(table.list.options); ++index) {
        const Option& option = table.list.options[size_t(index)];
        // A rejected option must not reach step, which would move the filter's group state without
        // an item being added.
        if (option.paramOption <= 0 || !filter.accept(option)) continue;

        // Made at the first accepted option, so that a family without one leaves no empty
        // sub-menu. All three pointers start here, which gives a filter that opens no groups a
        // place for its items.
        if (!family) target = block = family = &addItem(root, filter.getName());
        switch (filter.step(option)) {
            case ModRoutesListFilter::kNewBlock:
                target = block = &addItem(*family, filter.formatGroupLabel(option));
                break;
            case ModRoutesListFilter::kNewDestination:
                target = &addItem(*block, filter.formatGroupLabel(option));
                break;
            case ModRoutesListFilter::kSameGroup: break;
        }
        const zux_listitem& item = addItem(*target, filter.formatItemLabel(option), index);
        if (option.slot == current.slot && option.path == current.path && option.paramIndex == current.paramIndex)
            selectedId = item.getId();
    }
}

zux_listitem& ModRoutesListBuilder::addItem(zux_listitem& menu, const String& text, int option) {
    // The entry goes in before the size is read, so the id is the entry's own index: a map of 5
    // grows to 6 and the item gets id 5. Sub-menus use up ids as well, through the default
    // kNoOption.
    table.valueMap.push_back(option);
    return menu.addChildRecord(zuxItem(int32_t(table.valueMap.size() - 1), text));
}
