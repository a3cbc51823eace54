// The engine as the editors reach it: one part, through the application's bridge. Message thread only.
#pragma once

#include <optional>

#include "vorn_props.h"
#include "zux.h"

// The position of kVornPropID_GroupAdd that puts the new block last.
inline constexpr int32_t kVornGroupAppend = -1;

// Made for the moment and not kept. Without a bridge every call fails.
class vedEngine {
public:
    // The part is the node's engine object.
    explicit vedEngine(const zux& node) : bridge(node.getApp().zuxaGetAxio()), part(node.getEngineObject()) {}

    bool exists() const { return bridge != nullptr; }

    // After a failure the value is 0 and the text is "?": a code is the program's business, not the user's.
    struct Reading {
        KivResultCode result;
        float value;
        juce::String text;
    };
    Reading readParam(FourCC block, VornPath sub, int index) const;
    // With the name as a user reads it: without the marks that the engine's tables put in some names ("{#}").
    std::optional<VornParmInfo> paramInfo(FourCC block, VornPath sub, int index) const;

    KivResultCode propGet(FourCC block, VornPath sub, FourCC property, int32_t& word, void* data = nullptr) const;
    // These three are empty after a failure. `word` is what the property takes.
    std::optional<int32_t> number(FourCC block, VornPath sub, FourCC property, int32_t word = 0) const;
    std::optional<juce::String> text(FourCC block, VornPath sub, FourCC property, int32_t word = kVornTextSize) const;
    template <class Record>
    std::optional<Record> record(FourCC block, VornPath sub, FourCC property, int32_t word = 0) const {
        std::optional<Record> answer(std::in_place);
        if (propGet(block, sub, property, word, &*answer) < 0) answer.reset();
        return answer;
    }

    // kFourCCNone for a block that does not exist.
    FourCC blockType(FourCC block, VornPath sub) const;
    std::optional<juce::String> blockName(FourCC block, VornPath sub) const;
    int childCount(FourCC block, VornPath sub) const;
    // None below the fourth level, where a path ends.
    std::vector<VornPath> childPaths(FourCC block, VornPath sub) const;
    // The types that a slot takes, as menu items with the type for an id.
    std::vector<zuxListItemRecord> typeChoices(FourCC slot) const;
    // The types that a container takes, as menu items with the type for an id. None when it is full.
    std::vector<zuxListItemRecord> addableTypes(FourCC block, VornPath sub) const;

    // Neither records an undo step.
    KivResultCode paramSet(FourCC block, VornPath sub, int index, float value) const;
    KivResultCode propSet(FourCC block, VornPath sub, FourCC property, int32_t word, const void* data = nullptr) const;

    // What stands where a value or text cannot be read.
    static juce::String errorText(KivResultCode) { return "?"; }
    // A name from the engine's tables as it is shown.
    static juce::String shownName(const char* name);

private:
    axio* bridge;
    int part;
};
