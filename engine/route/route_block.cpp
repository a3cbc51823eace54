/*
 * Keeps a modulation route's two ends, its parameter rows and its saved chunk in step. The rows
 * from Values() are the stored form; applyValues and RateChanged turn them into the fields of the
 * source and destination that a sub-block reads, so code that writes a row has to run one or both
 * afterwards. Edits to an end come in through a selector row in ParamSet or a whole end in
 * PropSet, and both finish in endChosen. After a load or a change of the tree, Event has the ends
 * follow their blocks. The methods ask hasSource and hasDest before they touch an end, because an
 * end that the type lacks is a null pointer.
 */
#include "route/route_block.h"

#include "route/route_rows.h"

namespace {

// Source comes before destination, and saving and loading both walk this order, so changing it
// would change the layout of the chunk.
constexpr VornEnd kEnds[]{VornEnd::Source, VornEnd::Dest};
constexpr size_t kWordSize = 4, kEndpointSize = 3 * kWordSize;

// Offsets and modifiers work beyond their rows, but their products must stay finite.
float tamed(float value) { return std::clamp(value, -1e4f, 1e4f); }

// Reads three consecutive rows, select, scale and bias, from the start of the span. The modifier's
// velocity is left alone, since it comes from key events and has to outlast a change of values.
void setModifier(VornModModifier& modifier, std::span<const float> rows) {
    modifier.select = toInt(rows[0]);
    modifier.scale = tamed(rows[1]);
    modifier.bias = tamed(rows[2]);
}

}  // namespace

void vornfmod_rte_FillList(VornBlockList& list, std::span<const VornBlockAddress> blocks) {
    // Starting from zero makes the answer independent of what the caller's list held before.
    list.count = 0;
    for (const VornBlockAddress& block : blocks)
        if (block.slot != kFourCCNone && list.count < VornBlockList::kCapacity) list.blocks[list.count++] = block;
}

// The defaults go in first, because endChosen then writes the fresh destination's own limits over
// the default ones and applies all rows. RateChanged comes last, since applyValues does not set
// the lag.
void VornRouteBlock::Init() {
    RestoreDefaults(0, int(table.size()) - 1);
    for (const VornEnd end : kEnds) {
        if (!has(end)) continue;
        endpoint(end) = VornModEndpoint(end);
        endChosen(end);
    }
    RateChanged();
}

void VornRouteBlock::RestoreDefaults(int first, int last) {
    for (int index = first; index <= last; ++index) stored(index) = row(index).def;
}

// A note starts the stage and, in a voice, restarts the curves before it falls through to take its
// velocity as a key does. After the switch, the base class gets the event too, whatever its code.
int VornRouteBlock::Event(const kivMediaEvent& event) {
    switch (event.code) {
        case kEvent_NoteOn:
            runState = kStageStarted;
            if (voice) restartCurves();
            [[fallthrough]];
        case kEvent_KeyOn:
            if (hasSource()) source().modifier.velocity = event.valueA;
            if (hasDest()) dest().modifier.velocity = event.valueA;
            break;
        case kEvent_LoadEnd: followEnds(true); break;
        case kEvent_TreeChanged: followEnds(event.dataA); break;
    }
    return FIG::Event(event);
}

// A key's velocity scales an end at once, and a key changes the part's held keys, which a source may read.
bool VornRouteBlock::HearsKeys() const {
    return !bypassed && !muted &&
           ((hasSource() && (source().modifier.select == routing::kVelocity || source().readsKeys())) ||
            (hasDest() && dest().modifier.select == routing::kVelocity));
}

// ---- The ends

void VornRouteBlock::followEnds(bool restored) {
    // Where follow returns false for an end, nothing of that end is touched here.
    if (hasSource() && source().endpoint.follow(*this, restored)) ContentsChanged();
    if (!hasDest() || !dest().endpoint.follow(*this, restored)) return;

    // A parameter that is away for the present finds its limits again when it comes back.
    const VornModEndpoint& target = dest().endpoint;
    // Limits are pulled into the target's range when it is usable or when no target is set. With a
    // range of 0 to 1, a stored limit of 5 becomes 1 and one of -2 becomes 0. A target that is set
    // but not usable leaves the stored limits as they are.
    if (target.usable || !target.isSet()) {
        for (const auto limit : {moddest::kSetMin, moddest::kSetMax})
            stored(destRow(limit)) = std::max(target.min, std::min(stored(destRow(limit)), target.max));
    }
    // Has to follow the clamping, since it copies the limits into the destination.
    applyValues();
    ContentsChanged();
}

void VornRouteBlock::select(SelectorRow row, int option) {
    VornModEndpoint& selected = endpoint(row.end);
    const bool exists = option >= 0 && option < selected.optionCount(*this, row.selector);
    // Choosing the present option again does nothing, which keeps the limits that endChosen would
    // reset. An option outside the list is refused for the parameter selector only; for the others
    // it goes on to the endpoint.
    if (option == selected.option(*this, row.selector) || (row.selector == VornModEndpoint::kParam && !exists)) return;
    selected.select(*this, row.selector, option);
    endChosen(row.end);
}

// The data must point to a VornRouteEnd. The limits and values change only after the endpoint has
// accepted the choice.
int VornRouteBlock::choose(VornEnd end, const void* data) {
    if (!has(end)) return KIV_ERR_NOT_FOUND;
    if (!data) return KIV_ERR_INVALID_PARAM;
    if (!endpoint(end).choose(*this, *static_cast<const VornRouteEnd*>(data))) return KIV_ERR_NOT_FOUND;
    endChosen(end);
    return KIV_OK;
}

// A newly chosen destination opens the limits to its full range and drops what was set before,
// whereas followEnds keeps limits that still fit.
void VornRouteBlock::endChosen(VornEnd end) {
    if (end == VornEnd::Dest && hasDest()) {
        stored(destRow(moddest::kSetMin)) = dest().endpoint.min;
        stored(destRow(moddest::kSetMax)) = dest().endpoint.max;
    }
    applyValues();
    ContentsChanged();
}

std::vector<VornBlockAddress> VornRouteBlock::destBlocks() {
    std::vector<VornBlockAddress> blocks;
    ForEach([&](FIG& part) {
        // The cast relies on the parts that ForEach visits, this one and its children, being route
        // blocks.
        const auto& route = static_cast<VornRouteBlock&>(part);
        if (route.hasDest() && route.dest().endpoint.isSet()) blocks.push_back(route.dest().endpoint.address);
    });
    return blocks;
}

// ---- Parameters

std::optional<VornRouteBlock::SelectorRow> VornRouteBlock::selectorAt(int index) const {
    for (const VornEnd end : kEnds) {
        // With destRow at 10, index 11 gives selector 1. The test of has(end) below is needed: an
        // absent group starts at -1, so index 0 would give 1 as well and could pass for a
        // selector.
        const int selector = index - (end == VornEnd::Source ? modsource::kZone : layout->destRow);
        if (has(end) && selector >= 0 && selector < VornModEndpoint::kSelectorCount) return SelectorRow{end, selector};
    }
    return std::nullopt;
}

int VornRouteBlock::ParamSet(int index, float value) {
    // The cast turns a negative index into a huge one, so a single comparison refuses both ends of
    // the range.
    if (size_t(index) >= table.size()) return type->errors.setIndex;
    // The freeze row and rows without the write flag must pass their own accepts test. The others
    // may go beyond their range as long as they are finite, and applyValues bounds those that need
    // it.
    const bool isChecked = index == modsource::kFreeze || !(row(index).rw & kParmWrite);
    if (isChecked ? !row(index).accepts(value) : !std::isfinite(value)) return type->errors.setValue;

    // A selector that changes anything makes new copies, so the others have nothing to do.
    if (const auto selector = selectorAt(index)) {
        // Off the edit side, a selector's value is accepted without effect.
        if (isEdit()) select(*selector, toInt(value));
        return KIV_OK;
    }
    stored(index) = value;
    applyValues();
    // The lag is worked out from its rows and the sample rate in RateChanged, not in applyValues.
    if (isDestRow(index, moddest::kLagUp) || isDestRow(index, moddest::kLagDown)) RateChanged();
    return KIV_OK;
}

void VornRouteBlock::applyValues() {
    ++version;
    const auto values = Values();
    muted = switchedOn(values[modsource::kMute]);
    frozen = switchedOn(values[modsource::kFreeze]);
    if (hasSource()) {
        source().level = vornfmod_rte_LevelTaper(values[modsource::kLevel]);
        setModifier(source().modifier, values.subspan(size_t(layout->sourceModifierRow)));
    }
    if (!hasDest()) return;

    const auto value = [&](moddest::Param row) { return values[size_t(destRow(row))]; };
    dest().polarity = toInt(value(moddest::kPolarity));
    // Bounded here because ParamSet can let through values beyond the row's range.
    dest().curve = std::clamp(toInt(value(moddest::kCurve)), 0, routerows::kLastCurve);
    dest().level = vornfmod_rte_LevelTaper(value(moddest::kLevel));
    dest().offset = tamed(value(moddest::kOffset));
    dest().mode = toInt(value(moddest::kSetMode));
    dest().set = {value(moddest::kSetMin), value(moddest::kSetMax)};
    setModifier(dest().modifier, values.subspan(size_t(layout->destModifierRow)));
    // Comes after the assignments above, so that the destination sees the complete new set of
    // rows.
    dest().rowsChanged();
}

void VornRouteBlock::RateChanged() {
    if (!hasDest()) return;
    dest().lag.set(stored(destRow(moddest::kLagUp)), stored(destRow(moddest::kLagDown)), sampleRate);
    dest().rowsChanged();
    ++version;
}

std::optional<float> VornRouteBlock::DerivedValue(int index) const {
    if (hasSource() && index == modsource::kOutput) return source().reading.value;
    if (isDestRow(index, moddest::kOutput)) return dest().output;
    // Off the edit side a selector has no derived value, and ParamValue falls back to the stored
    // row.
    const auto selector = isEdit() ? selectorAt(index) : std::nullopt;
    if (!selector) return std::nullopt;
    const int option = endpoint(selector->end).option(*this, selector->selector);
    // Option 3 reads as 3.5, which stays under the maximum of 3.9 that ParamInfo gives for four
    // options. Option 0, or a negative one for no match, reads as 0.
    return option > 0 ? float(option) + 0.5f : 0;
}

VornText VornRouteBlock::ParamText(int index, float value) const {
    if (const auto selector = selectorAt(index)) {
        // The text names the present choice, whatever value was passed in.
        const VornRouteOption names = endpoint(selector->end).describe(*this);
        const std::string_view shown =
            std::array{names.zoneName, names.blockName, names.paramName}[size_t(selector->selector)];
        // The option of no block is labelled with the code of no slot, which means nothing to the reader.
        constexpr std::string_view kNoSlot = "____:";
        return shown.starts_with(kNoSlot) ? shown.substr(kNoSlot.size()) : shown;
    }
    const VornModEndpoint* target = isLimitRow(index) ? &dest().endpoint : nullptr;
    // A limit is shown in the target's terms only while the target is usable and the value lies in
    // its range; otherwise the base class formats it.
    if (target && target->usable && value >= target->min && value <= target->max) {
        // Another route's limits are in that route's units, and it may point back at this one.
        const FIG* const block = target->editBlock(*this);
        if (block && block->slotID != slotID && target->index < block->ParamCount())
            return block->ParamText(target->index, value);
        // Asks the row directly, since a limit row that targets itself would come straight back
        // into this method.
        if (block && block->slotID == slotID) return block->row(target->index).show(value);
    }
    return FIG::ParamText(index, value);
}

VornParmInfo VornRouteBlock::ParamInfo(int index) const {
    VornParmInfo info = FIG::ParamInfo(index);
    if (const auto selector = selectorAt(index)) {
        const int count = endpoint(selector->end).optionCount(*this, selector->selector);
        info.max = count > 0 ? float(count) - 0.1f : 0.1f;
    } else if (isLimitRow(index)) {
        // The limits take their range from the destination. For a target of 20 to 20000, the lower
        // limit defaults to 20 and the upper to 20000.
        info.min = dest().endpoint.min;
        info.max = dest().endpoint.max;
        info.def = isDestRow(index, moddest::kSetMin) ? info.min : info.max;
    }
    return info;
}

// ---- Properties

int VornRouteBlock::PropSet(FourCC property, int32_t word, const void* data) {
    if (property == kVornPropID_RouteSource) return choose(VornEnd::Source, data);
    if (property == kVornPropID_RouteDest) return choose(VornEnd::Dest, data);
    // For these two types a reset goes through Init, so it clears the ends as well as the values.
    if (property == kVornPropID_ResetParams && (figID() == kVornType_ModSource || figID() == kVornType_ModDest)) {
        Init();
        return KIV_OK;
    }
    ++version;  // a bypass, say
    return FIG::PropSet(property, word, data);
}

int VornRouteBlock::PropGet(FourCC property, int32_t& word, void* data) {
    switch (property) {
        case kVornPropID_ObjRole: return answerText(data, role(), kVornLongTextSize);
        case kVornPropID_ObjLongName: return answerText(data, longName(), kVornLongTextSize);
        case kVornPropID_RouteSource:
        case kVornPropID_RouteSourceInfo:
        case kVornPropID_RouteSourceOptions:
        case kVornPropID_SourceBlocks:
            return hasSource() ? endPropGet(VornEnd::Source, property, data) : KIV_ERR_NOT_FOUND;
        case kVornPropID_RouteDest:
        case kVornPropID_RouteDestInfo:
        case kVornPropID_RouteDestOptions:
            return hasDest() ? endPropGet(VornEnd::Dest, property, data) : KIV_ERR_NOT_FOUND;
        // Needs no test for a destination, because endPropGet answers this query before it touches
        // an endpoint.
        case kVornPropID_DestBlocks: return endPropGet(VornEnd::Dest, property, data);
        default: return FIG::PropGet(property, word, data);
    }
}

int VornRouteBlock::endPropGet(VornEnd end, FourCC property, void* data) {
    if (!data) return KIV_ERR_INST_NOT_INITIALIZED;
    // A route without a destination of its own lists those of its children.
    if (property == kVornPropID_DestBlocks) {
        vornfmod_rte_FillList(*static_cast<VornBlockList*>(data), destBlocks());
        return KIV_OK;
    }
    const VornModEndpoint& asked = endpoint(end);
    switch (property) {
        case kVornPropID_RouteSource:
        case kVornPropID_RouteDest: return answer<VornRouteEnd>(data, asked.describe(*this));
        case kVornPropID_RouteSourceInfo:
        case kVornPropID_RouteDestInfo: return answer(data, asked.describe(*this));
        case kVornPropID_SourceBlocks:
            // A source that is not set yields an empty list, as FillList leaves out an address
            // without a slot.
            vornfmod_rte_FillList(*static_cast<VornBlockList*>(data), std::vector{asked.address});
            return KIV_OK;
    }

    // The queries answered above have returned, so the data is taken as an option list from here
    // on.
    auto& options = static_cast<VornRouteOptionList*>(data)->options;
    options = asked.listOptions(*this);
    if (const int excess = int(options.size()) - VornRouteOptionList::kCapacity; excess > 0) {
        VornEng_LogError(engine->host, figID(), KIV_ERR_VALUE_OUTOFRANGE, "vorn_modeng_GetRouteOpts_%s OVERRUN by %d",
                         end == VornEnd::Source ? "Src" : "Dst", excess);
        options.resize(VornRouteOptionList::kCapacity);
    }
    return KIV_OK;
}

std::string VornRouteBlock::role(int depth) const {
    const auto name = [&](VornEnd end) { return endpoint(end).blockName(*this, depth); };
    if (hasSource() && hasDest()) return name(VornEnd::Source) + "->" + name(VornEnd::Dest);
    return std::string(layout->tag) + ": " + name(hasSource() ? VornEnd::Source : VornEnd::Dest);
}

std::string VornRouteBlock::longName() const {
    std::string name = std::string(layout->tag) + ": ";
    for (const VornEnd end : kEnds) {
        if (!has(end)) continue;
        if (end == VornEnd::Dest && hasSource()) name += " -> ";
        name += endpoint(end).blockName(*this) + '.' + endpoint(end).paramName(*this).c_str();
    }
    return name;
}

// ---- Chunk: version, magic, the ends, the values

void VornRouteBlock::SaveChunk(VornChunkWriter& chunk) {
    chunk.word(type->version);
    chunk.word(layout->magic);
    for (const VornEnd end : kEnds)
        if (has(end)) endpoint(end).write(chunk);
    // The choice itself lives in the endpoint, so selector rows are refreshed from it just before
    // the values are written.
    for (int index = 0; index < std::ssize(table); ++index)
        if (selectorAt(index)) stored(index) = ParamValue(index);
    chunk.values(Values());
}

int VornRouteBlock::LoadChunk(VornChunkReader chunk) {
    // An empty chunk succeeds and leaves the route as it was.
    if (chunk.remaining() == 0) return KIV_OK;
    // Hides the member of the same name, which counts changes and has nothing to do with the
    // chunk's format.
    const uint32_t version = chunk.word();
    if (chunk.word() != layout->magic) return KIV_ERR_FILE_PARSINGFAILED;
    // With both ends this asks for 2 * 12 + 4 = 28 bytes, and it runs before any state is changed.
    if (chunk.remaining() < size_t(hasSource() + hasDest()) * kEndpointSize + kWordSize) return KIV_ERR_INVALID_PARAM;

    for (const VornEnd end : kEnds)
        if (has(end)) endpoint(end).read(chunk);
    // Rows that the chunk does not reach, or holds no finite value for, keep these defaults.
    RestoreDefaults(0, int(table.size()) - 1);
    // With a first row of 2, five values and a table of 20 rows, rows 2 to 6 are filled. Values
    // beyond the table are left unread.
    const int first = FirstStoredRow(version), end = std::min(first + chunk.count(), int(table.size()));
    // The value is read before it is tested, so a rejected one still uses up its place and the
    // next lands in its own row.
    for (int index = first; index < end; ++index)
        if (const float value = chunk.value(); std::isfinite(value)) stored(index) = value;
    Upgrade(version);

    // A source without a block has only this row to remember its zone by.
    if (hasSource()) source().endpoint.zone = toInt(stored(modsource::kZone));
    // Runs after Upgrade, so that the fields are made from upgraded rows; RateChanged then does
    // the same for the lag.
    applyValues();
    RateChanged();
    return KIV_OK;
}
