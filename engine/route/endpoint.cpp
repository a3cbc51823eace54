/*
 * Ties one end of a route to a block and a parameter in the live tree, and numbers the zones,
 * blocks and parameters it can be chosen from. Option lists are rebuilt from the tree at each
 * call, so an option number holds only until the tree changes, while the address and serial
 * outlast it. Choosing and following both end in one step that sets address, identity and range
 * together. After a load only address and index are known, and the end stays unusable until it has
 * been followed.
 */
#include "route/endpoint.h"

#include <tuple>

#include "route/route_block.h"

namespace {

// Ordered from the innermost scope outwards, so that the zones open to a route are a tail of this
// array.
constexpr VornScope kZones[]{VornScope::Voice, VornScope::Patch, VornScope::Kit, VornScope::System};
// Indexed by the value of a VornScope, not by the order of kZones.
constexpr const char* kScopeNames[]{"system", "trak", "kit", "patch", "voice"};
constexpr const char* kNoneName = "none";

// The option of an entry in a list that follows the none option.
template <class List, class Entry>
int optionIn(const List& list, const Entry& entry) {
    const auto found = std::ranges::find(list, entry);
    // An absent entry gives 0, the same as the none option; zoneOf subtracts 1 and so gets -1 for
    // it.
    return found == list.end() ? 0 : int(found - list.begin()) + 1;
}

std::string nameOf(FIG* block, int depth) {
    constexpr int kMaxDepth = 2;
    if (!block) return kNoneName;
    // Naming a route may name another route in turn. Depths 0 and 1 go on to role(1) and role(2);
    // at depth 2 the type's name ends the chain, even in a circle.
    if (const auto* route = dynamic_cast<const VornRouteBlock*>(block))
        return depth < kMaxDepth ? route->role(depth + 1) : block->type->name;
    char name[kVornLongTextSize]{};
    int32_t word = kVornLongTextSize;
    return block->PropGet(kVornPropID_ObjRole, word, name) >= 0 ? name : block->type->name;
}

// The none option of a block, or of a zone. Its label is like "PVMD:2:lfo".
VornRouteOption noneOption(FIG* block, VornScope scope, int zone, int blockOption) {
    VornRouteOption option;
    if (block) static_cast<VornRouteEnd&>(option) = {block->slotID, block->figGroupID, -1, block->figID()};
    option.zoneIndex = zone;
    option.blockIndex = blockOption;

    std::string label = fourCCText(option.slot) + ':';
    // The path holds one step per byte, lowest first: 0x0302 becomes "2.3:", and a path of 0 adds
    // nothing.
    for (VornPath path = option.path; path; path >>= 8) label += std::to_string(path & 0xFF) + (path >> 8 ? '.' : ':');
    vorn_StrCopy(option.zoneName, kScopeNames[size_t(scope)]);
    vorn_StrCopy(option.blockName, label + nameOf(block, 0));
    vorn_StrCopy(option.paramName, kNoneName);
    return option;
}

FIG* below(FIG* top, VornPath path) { return top ? top->Find(path) : nullptr; }

}  // namespace

FIG* VornModEndpoint::running(const FIG& route) const {
    return usable ? below(route.engine->findBlock(address.slot, route.partIndex, route.voice), address.path) : nullptr;
}

FIG* VornModEndpoint::resting(const FIG& route) const {
    return usable ? below(route.engine->findResting(address.slot, route.partIndex), address.path) : nullptr;
}

// Unlike running() and resting(), this does not ask for `usable`, so a block can be shown and its
// parameters listed before one is chosen.
FIG* VornModEndpoint::editBlock(const FIG& route) const {
    return below(route.engine->findBlock(address.slot, route.partIndex), address.path);
}

// ---- Options

bool VornModEndpoint::offers(const FIG& block) const {
    const uint32_t flags = block.type->figFlags;
    return end == VornEnd::Source ? flags & kFigSource : !(flags & kFigNoDest) && block.figID() != kVornType_Null;
}

// Either end lies in the route's own scope or in one around it, which has one copy for all of the route's copies: a
// voice's route may play a kit's effect, as it may read a kit's modulator.
std::span<const VornScope> VornModEndpoint::zones(const FIG& route) const {
    // The search stops before the last entry, so a scope not found earlier gives the outermost
    // zone and the span is never empty. Zone numbers are relative to the route: Kit is zone 2 for
    // a voice's route but 0 for a kit's.
    const auto own = std::find(std::begin(kZones), std::end(kZones) - 1, route.scope());
    return {own, std::end(kZones)};
}

int VornModEndpoint::zoneOf(const FIG& route, FourCC slot) const {
    return optionIn(zones(route), vornScopeOf(slot)) - 1;
}

std::vector<FIG*> VornModEndpoint::blockOptions(const FIG& route, int inZone) const {
    std::vector<FIG*> blocks;
    for (const FourCC slot : route.engine->slotsOf(zones(route)[size_t(inZone)])) {
        route.engine->findBlock(slot, route.partIndex)->ForEach([&](FIG& block) {
            if (offers(block)) blocks.push_back(&block);
        });
    }
    return blocks;
}

std::vector<int> VornModEndpoint::paramOptions(const FIG* block, int through) const {
    // A route's own answer about its selectors counts options in turn, perhaps these. Its table is enough.
    const bool isRoute = dynamic_cast<const VornRouteBlock*>(block);
    std::vector<int> params;
    // Adding 1 after the min keeps the default `through`, the largest int, from overflowing. With
    // 10 parameters and `through` at 3, min(9, 3) + 1 visits 0 to 3; a `through` of -1 visits
    // none.
    for (int param = 0, count = block ? std::min(block->ParamCount() - 1, through) + 1 : 0; param < count; ++param)
        if (offers(isRoute ? block->FIG::ParamInfo(param) : block->ParamInfo(param))) params.push_back(param);
    return params;
}

int VornModEndpoint::option(const FIG& route, int selector) const {
    if (selector == kZone) return zone;
    if (!isSet()) return 0;
    FIG* const block = editBlock(route);
    // The list rises, so stopping at `index` does not alter its position. If 0, 2 and 5 are
    // offered, index 5 is option 3, and an index that is not offered gives 0.
    return selector == kBlock ? optionIn(blockOptions(route, zone), block)
                              : optionIn(paramOptions(block, index), index);
}

int VornModEndpoint::optionCount(const FIG& route, int selector) const {
    if (selector == kZone) return int(zones(route).size());
    if (selector == kBlock) return int(blockOptions(route, zone).size()) + 1;
    // A block without a chosen parameter still has the none option; without a block there is not
    // even that.
    return isSet() ? int(paramOptions(editBlock(route)).size()) + 1 : 0;
}

std::vector<VornRouteOption> VornModEndpoint::listOptions(const FIG& route) const {
    std::vector<VornRouteOption> options;
    for (int inZone = 0; inZone < optionCount(route, kZone); ++inZone) {
        const VornScope scope = zones(route)[size_t(inZone)];
        int blockOption = 0;
        options.push_back(noneOption(nullptr, scope, inZone, blockOption));
        for (FIG* const block : blockOptions(route, inZone)) {
            // `entry` is a copy, not a reference into `options`, which later push_backs may
            // reallocate. A block with two parameters adds three records: itself with none, then
            // one for each.
            VornRouteOption entry = options.emplace_back(noneOption(block, scope, inZone, ++blockOption));
            for (const int param : paramOptions(block)) {
                entry.paramIndex = param;
                ++entry.paramOption;
                vorn_StrCopy(entry.paramName, block->ParamInfo(param).name);
                options.push_back(entry);
            }
        }
    }
    return options;
}

// ---- Choosing

void VornModEndpoint::take(const FIG* block, int param) {
    address = block ? VornBlockAddress{block->slotID, block->figGroupID} : VornBlockAddress{};
    type = block ? block->figID() : kVornType_Null;
    serial = block ? block->serial : 0;
    // The index is kept even where the block lacks that parameter. follow() passes it in again, so
    // the end becomes usable once the block offers it; losing the block resets it to -1.
    index = block ? std::max(param, -1) : -1;

    const VornParmInfo info = index >= 0 && index < block->ParamCount() ? block->ParamInfo(index) : VornParmInfo{};
    usable = offers(info);
    min = usable ? info.min : 0;
    max = usable ? info.max : 0;
}

void VornModEndpoint::select(const FIG& route, int selector, int wanted) {
    // After this `wanted` is within the lists used below, where option n is entry n - 1.
    if (wanted < 0 || wanted >= optionCount(route, selector)) wanted = option(route, selector);
    if (selector == kZone) {
        zone = wanted;
        take(nullptr, -1);
    } else if (selector == kBlock) {
        take(wanted ? blockOptions(route, zone)[size_t(wanted - 1)] : nullptr, -1);
    } else {
        const FIG* const block = editBlock(route);
        take(block, wanted ? paramOptions(block)[size_t(wanted - 1)] : -1);
    }
}

bool VornModEndpoint::choose(const FIG& route, const VornRouteEnd& wanted) {
    // Works on a fresh end, so a refusal leaves this one untouched. Its serial of 0 makes follow()
    // look the block up by address alone.
    VornModEndpoint chosen(end);
    chosen.address = {wanted.slot, wanted.path};
    chosen.index = wanted.paramIndex;
    chosen.follow(route, true);
    // An empty slot is a valid wish and clears the end. A block without a parameter (index -1) is
    // accepted too, but a named parameter must be usable.
    if (wanted.slot != kFourCCNone && (!chosen.isSet() || (chosen.index >= 0 && !chosen.usable))) return false;
    *this = chosen;
    return true;
}

FIG* VornModEndpoint::findAgain(const FIG& route, bool restored) const {
    FIG* const top = route.engine->findBlock(address.slot, route.partIndex);
    if (!top || zoneOf(route, address.slot) < 0) return nullptr;
    FIG* const inPlace = top->Find(address.path);
    // Without a serial, whatever stands at the path is taken. Otherwise the serial decides, as
    // another block may have moved into that place.
    if (serial == 0 || (inPlace && inPlace->serial == serial)) return inPlace;

    // Only a fallback, so it must come before the search: a block with the right serial, wherever
    // it now is under this slot, replaces it.
    FIG* found = restored && inPlace && inPlace->figID() == type ? inPlace : nullptr;
    top->ForEach([&](FIG& block) {
        if (block.serial == serial) found = &block;
    });
    return found;
}

bool VornModEndpoint::follow(const FIG& route, bool restored) {
    // A change of serial, type or zone alone is not reported.
    const auto resolved = [this] { return std::tuple(address, usable, min, max); };
    const auto before = resolved();
    const FIG* const block = findAgain(route, restored);
    take(block && offers(*block) ? block : nullptr, index);
    // An end without a block keeps its zone, held to those the route has: zone 3 becomes 1 in a
    // kit's route, which has two.
    zone = isSet() ? zoneOf(route, address.slot) : std::clamp(zone, 0, optionCount(route, kZone) - 1);
    return resolved() != before;
}

// ---- Saving and describing

void VornModEndpoint::write(VornChunkWriter& chunk) const {
    // read() takes these words in the same order. An index of -1 is stored as 0xFFFFFFFF and comes
    // back through the int32_t cast.
    for (const uint32_t word : {address.slot, address.path, uint32_t(index)}) chunk.word(word);
}

void VornModEndpoint::read(VornChunkReader& chunk) {
    *this = VornModEndpoint(end);
    address.slot = chunk.word();
    address.path = chunk.word();
    index = int32_t(chunk.word());
}

VornRouteOption VornModEndpoint::describe(const FIG& route) const {
    VornRouteOption record = noneOption(editBlock(route), zones(route)[size_t(zone)], zone, option(route, kBlock));
    // The index is given even where the parameter is not usable; the option is then 0 if it is not
    // offered, and the name is none.
    record.paramIndex = index;
    record.paramOption = option(route, kParam);
    vorn_StrCopy(record.paramName, paramName(route).view());
    return record;
}

std::string VornModEndpoint::blockName(const FIG& route, int depth) const { return nameOf(editBlock(route), depth); }

VornText VornModEndpoint::paramName(const FIG& route) const {
    const FIG* const block = editBlock(route);
    // `usable` dates from the last take(), so the count is checked again in case the block has
    // fewer parameters since.
    return block && usable && index < block->ParamCount() ? VornText(block->ParamInfo(index).name) : kNoneName;
}
