// One end of a route: a parameter of some block, the options among which it is chosen, and its names.
//
// Edit copies choose an end and keep it up to date. Running copies only turn it into pointers, when they are told to.
#pragma once

#include <limits>
#include <string>

#include "core/fig.h"

enum class VornEnd : uint8_t { Source, Dest };

class VornModEndpoint {
public:
    explicit VornModEndpoint(VornEnd end) : end(end) {}

    bool isSet() const { return address.slot != kFourCCNone; }

    // ---- Audio side

    // The block that has the parameter, or null when there is nothing to read or write.
    FIG* running(const FIG& route) const;
    FIG* resting(const FIG& route) const;

    // ---- Edit side: choosing

    // The three selectors, from the widest to the narrowest. Option 0 of a block or a parameter is none.
    enum Selector { kZone, kBlock, kParam, kSelectorCount };

    int option(const FIG& route, int selector) const;
    int optionCount(const FIG& route, int selector) const;

    // An option that does not exist keeps the present one. The narrower selectors go back to none.
    void select(const FIG& route, int selector, int option);

    // False, with nothing changed, for what is not among the options.
    bool choose(const FIG& route, const VornRouteEnd& wanted);

    // Finds the block again after the tree has changed, and lets go of one that is gone. With `restored`, a block of
    // the same type in its place counts as the same. True when the running copies need to know.
    bool follow(const FIG& route, bool restored);

    // ---- Edit side: saving. What was read is looked up by the next follow().

    void write(VornChunkWriter& chunk) const;
    void read(VornChunkReader& chunk);

    // ---- Edit side: describing

    FIG* editBlock(const FIG& route) const;
    VornRouteOption describe(const FIG& route) const;
    std::vector<VornRouteOption> listOptions(const FIG& route) const;

    // `depth` counts the routes that are being named by their ends: these may form a circle.
    std::string blockName(const FIG& route, int depth = 0) const;
    VornText paramName(const FIG& route) const;

    VornBlockAddress address;
    int index = -1;
    int zone = 0;
    float min = 0, max = 0;
    bool usable = false;  // the block has such a parameter at present, and it can be this end

private:
    bool offers(const FIG& block) const;
    bool offers(const VornParmInfo& info) const { return end == VornEnd::Source ? info.isSource() : info.isDest(); }
    std::span<const VornScope> zones(const FIG& route) const;
    int zoneOf(const FIG& route, FourCC slot) const;
    std::vector<FIG*> blockOptions(const FIG& route, int inZone) const;
    // Those of the parameters up to `through`: a save asks for the option of one, and a type's ParamInfo may be dear.
    std::vector<int> paramOptions(const FIG* block, int through = std::numeric_limits<int>::max()) const;
    FIG* findAgain(const FIG& route, bool restored) const;
    void take(const FIG* block, int param);

    VornEnd end;
    FourCC type = kVornType_Null;
    uint32_t serial = 0;  // 0 until a loaded end has been looked up
};
