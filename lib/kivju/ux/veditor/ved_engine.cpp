/*
 * Reads and writes the parameters and properties of one part through the bridge, which may be
 * null. A negative result means failure; number and text turn it into an empty optional, and the
 * methods built on them into a default or a shorter list. Callers that must tell a failure from an
 * empty answer need propGet or the optionals.
 */
#include "ved_engine.h"

#include "axio.h"
#include "kiv_strings.h"

vedEngine::Reading vedEngine::readParam(FourCC block, VornPath sub, int index) const {
    float value = 0;
    char shown[kVornTextSize] = "?";
    const KivResultCode result =
        bridge ? bridge->dspParamGet(part, block, sub, index, value, shown) : KIV_ERR_OBJ_NOT_INITIALIZED2;
    // On failure the reading carries the error's text in place of the value's, so it can be shown
    // as it is. A success that writes no text leaves "?".
    return result < 0 ? Reading{result, 0, errorText(result)} : Reading{result, value, zuxUtf8(shown)};
}

std::optional<VornParmInfo> vedEngine::paramInfo(FourCC block, VornPath sub, int index) const {
    auto info = record<VornParmInfo>(block, sub, kVornPropID_ParmInfo, index);
    // shownName returns a string of its own, which lives until the statement ends, so the array is
    // not overwritten while it is being read. "Level {#}" becomes "Level".
    if (info) kivStrCopy(info->name, shownName(info->name).toRawUTF8());
    return info;
}

juce::String vedEngine::shownName(const char* name) { return zuxUtf8(name).replace("{#}", "").trim(); }

// word goes in as an argument, such as an index, and comes back as the answer. data carries no
// size, so it must point to storage that fits the property.
KivResultCode vedEngine::propGet(FourCC block, VornPath sub, FourCC property, int32_t& word, void* data) const {
    return bridge ? bridge->dspPropGet(part, block, sub, property, word, data) : KIV_ERR_OBJ_IS_OFFLINE;
}

std::optional<int32_t> vedEngine::number(FourCC block, VornPath sub, FourCC property, int32_t word) const {
    return propGet(block, sub, property, word) < 0 ? std::nullopt : std::optional(word);
}

std::optional<juce::String> vedEngine::text(FourCC block, VornPath sub, FourCC property, int32_t word) const {
    char longest[kVornFilePathSize] = "";
    return propGet(block, sub, property, word, longest) < 0 ? std::nullopt : std::optional(zuxUtf8(longest));
}

FourCC vedEngine::blockType(FourCC block, VornPath sub) const {
    return FourCC(number(block, sub, kVornPropID_ObjID).value_or(kFourCCNone));
}

std::optional<juce::String> vedEngine::blockName(FourCC block, VornPath sub) const {
    return text(block, sub, kVornPropID_ObjName);
}

int vedEngine::childCount(FourCC block, VornPath sub) const {
    // A block at the greatest depth is not asked, as no path could name its children.
    return vornPathDepth(sub) < kVornMaxDepth ? number(block, sub, kVornPropID_GroupCount).value_or(0) : 0;
}

std::vector<VornPath> vedEngine::childPaths(FourCC block, VornPath sub) const {
    std::vector<VornPath> paths;
    for (int child = 1, count = childCount(block, sub); child <= count; ++child)
        paths.push_back(vornChildPath(sub, child));
    return paths;
}

std::vector<zuxListItemRecord> vedEngine::typeChoices(FourCC slot) const {
    std::vector<zuxListItemRecord> items;
    // The type is asked by index but the name by type. An index without a type is skipped, so
    // positions in the result may differ from the engine's; a missing name still leaves an item.
    const int count = number(slot, 0, kVornPropID_ChoiceCount).value_or(0);
    for (int i = 0; i < count; ++i)
        if (const auto type = number(slot, 0, kVornPropID_ChoiceType, i))
            items.push_back(zuxItem(*type, text(slot, 0, kVornPropID_ChoiceName, *type).value_or("")));
    return items;
}

std::vector<zuxListItemRecord> vedEngine::addableTypes(FourCC block, VornPath sub) const {
    std::vector<zuxListItemRecord> items;
    const auto group = record<VornGroupInfo>(block, sub, kVornPropID_GroupInfo);
    // Without the group's info, or when it allows no additions, the list is empty. Types that are
    // not valid now stay in it with their flag off.
    if (!group || !group->canAdd) return items;
    const int count = number(block, sub, kVornPropID_GroupTypeCount).value_or(0);
    for (int i = 0; i < count; ++i)
        if (const auto type = record<VornGroupInfo>(block, sub, kVornPropID_GroupTypeInfo, i))
            items.push_back({.id = int32_t(type->type), .flag = type->valid > 0, .text = type->name});
    return items;
}

KivResultCode vedEngine::paramSet(FourCC block, VornPath sub, int index, float value) const {
    return bridge ? bridge->dspParamSet(part, block, sub, index, value) : KIV_ERR_OBJ_IS_NOT_FOUND;
}

KivResultCode vedEngine::propSet(FourCC block, VornPath sub, FourCC property, int32_t word, const void* data) const {
    return bridge ? bridge->dspPropSet(part, block, sub, property, word, data) : KIV_ERR_OBJ_IS_OFFLINE;
}
