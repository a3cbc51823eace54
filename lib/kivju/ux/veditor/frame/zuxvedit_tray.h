// Trays: the ways in which a column of the patch editor finds the blocks that it stacks. Message thread only.
#pragma once

#include "vorn_props.h"

class zuxvedit_owner;

struct zuxvedit_tray_kind {
    enum Listing {
        kSingle,       // the block alone
        kPotGroups,    // a slot's block and the sub-blocks that the user last chose in it
        kSubGroups,    // the block's sub-blocks
        kAmpMixers,    // the voice amp and its envelope mixers
        kRouteEnds,    // what a route, or a container of routes, answers to the question
        kConnections,  // what the route containers answer to the question about each target
    };
    enum Keep { kAll, kControls, kNonControls };
    enum Targets { kItself, kMembers, kItselfAndMembers };

    Listing listing;
    FourCC question = kFourCCNone;
    Keep keep = kAll;
    Targets targets = kItself;
};

// One item of a tab.
struct zuxvedit_tray {
    zuxvedit_tray_kind kind;
    FourCC block;
    VornPath sub = 0;

    // Each block once, in the order of showing. `context` is the column's.
    std::vector<VornBlockAddress> fill(zuxvedit_owner& owner, FourCC context) const;
};

namespace vedtray {

using enum zuxvedit_tray_kind::Listing;
using enum zuxvedit_tray_kind::Keep;
using enum zuxvedit_tray_kind::Targets;

// "Mods" are the sources that are not controls. "Tree" is a block with its sub-blocks, "Members" the sub-blocks alone.
// clang-format off
inline constexpr zuxvedit_tray_kind
    kBlock              {kSingle},
    kSlot               {kPotGroups},
    kSubBlocks          {kSubGroups},
    kAmp                {kAmpMixers},

    kRouteSources       {kRouteEnds,   kVornPropID_SourceBlocks},
    kRouteMods          {kRouteEnds,   kVornPropID_SourceBlocks,    kNonControls},
    kRouteControls      {kRouteEnds,   kVornPropID_SourceBlocks,    kControls},
    kRouteDests         {kRouteEnds,   kVornPropID_DestBlocks},

    kModsOf             {kConnections, kVornPropID_SourcesOfBlock,  kNonControls},
    kModsOfTree         {kConnections, kVornPropID_SourcesOfBlock,  kNonControls, kItselfAndMembers},
    kModsOfMembers      {kConnections, kVornPropID_SourcesOfBlock,  kNonControls, kMembers},
    kControlsOf         {kConnections, kVornPropID_SourcesOfBlock,  kControls},
    kControlsOfTree     {kConnections, kVornPropID_SourcesOfBlock,  kControls,    kItselfAndMembers},
    kControlsOfMembers  {kConnections, kVornPropID_SourcesOfBlock,  kControls,    kMembers},
    kDestsOf            {kConnections, kVornPropID_DestsOfBlock,    kNonControls},
    kDestsOfTree        {kConnections, kVornPropID_DestsOfBlock,    kNonControls, kItselfAndMembers},
    kDestsOfMembers     {kConnections, kVornPropID_DestsOfBlock,    kNonControls, kMembers},
    kDestCtlsOf         {kConnections, kVornPropID_DestsOfBlock,    kControls},
    kDestCtlsOfMembers  {kConnections, kVornPropID_DestsOfBlock,    kControls,    kMembers},

    kRoutesFrom         {kConnections, kVornPropID_RoutesFromBlock},
    kRoutesFromTree     {kConnections, kVornPropID_RoutesFromBlock, kAll,         kItselfAndMembers},
    kRoutesFromMembers  {kConnections, kVornPropID_RoutesFromBlock, kAll,         kMembers},
    kRoutesTo           {kConnections, kVornPropID_RoutesToBlock},
    kRoutesToMembers    {kConnections, kVornPropID_RoutesToBlock,   kAll,         kMembers};
// clang-format on

}  // namespace vedtray
