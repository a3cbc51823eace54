// The editor of a route: a row for its source and one for each destination. Message thread only.
#pragma once

#include "blk/zuxveditor_blk.h"
#include "route/ved_routelist.h"

class zuxveditor_blk_matrix_route : public zuxveditor_blk {
public:
    // clang-format off
    enum RouteChildId : FourCC {
        kSourceMenuId   = "_.a0"_cc,
        kSourceExpandId = "_+a0"_cc,
        // The first ids of runs, which count the destinations from 0. The last counts types, in the block menu.
        kDestMenuId     = "_.b0"_cc,
        kDestExpandId   = "_+b0"_cc,
        kDestRemoveId   = "_+c0"_cc,
        kAddDestItem    = "_+d0"_cc,
    };
    // clang-format on

    explicit zuxveditor_blk_matrix_route(const vedBlockSetup& setup);

    // Fills a menu as it opens: only then is the engine asked for its list.
    KivResultCode onChildQuery(zux& child, FourCC query, int32_t* answer) override;

private:
    // The source, or a destination.
    struct End {
        bool isSource;
        int number;    // of a destination, from 0
        VornPath sub;  // the block that holds it
    };

    void ve_buildLayout() override;
    void ve_FillBlockMenu(zuxi_menupop& menu) override;
    bool ve_doBlockMenuCmd(FourCC item) override;
    bool ve_OnControlGestureEnd(zux& child, bool committed) override;

    // A route 1x1 holds its one destination itself; the others have a child for each.
    bool isOneToOne() const { return ve_getType() == kVornType_Route1x1; }
    int destinationCount() const;
    End source() const { return {true, 0, ve_getSub()}; }
    End destination(int number) const;
    std::optional<End> endOf(FourCC childId, FourCC sourceId, FourCC firstDestId) const;
    int destParam(int paramOfChild) const;

    void ve_buildRouteRow(const End& end, zuxRect rect);
    void ve_ShowRouteText(const End& end, zux& menu) const;
    void ve_FillRouteList(const End& end, zuxi_menupop& menu);
    // These answer the height that they have added.
    int buildSourceDetails(int top);
    int buildDestinationDetails(const End& end, int top);
    int closeDetails(int top, int gridRows);
    void applyRouteChoice(const End& end, int itemId);

    juce::String expansionKey(const End& end) const;
    bool isExpanded(const End& end) const { return owner.mxve_GetUIInt(expansionKey(end), 0) > 0; }

    std::vector<zuxListItemRecord> addableTypes;
    MODROUTESTABLE sourceTable, destTable;  // the destinations share theirs
};
