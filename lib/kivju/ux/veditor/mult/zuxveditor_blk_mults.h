// What the editors of all containers share: a box for each position, the diagram between the boxes, and selecting,
// adding and removing sub-blocks. Message thread only.
//
// The selected sub-block has an editor of its own, which the column puts below this one. So each of these actions ends
// with the column being filled anew.
#pragma once

#include "blk/zuxveditor_blk.h"
#include "mult/ved_diagram.h"

class zuxveditor_blk_mults : public zuxveditor_blk {
public:
    static constexpr int kMaxPositions = 16;

    // A sub-block's index is its child number less 1.
    // clang-format off
    enum MultId : FourCC {
        kFirstButtonId   = "_mR0"_cc,  // plus the sub-block's index
        kFirstAddMenuId  = "_mS0"_cc,  // plus the position
        kFirstRemoveItem = "_mX0"_cc,  // plus the sub-block's index
        kRemoveAllItem   = "_mT."_cc,
        kAddItem         = "_nA0"_cc,  // the sub-menu; its items follow
    };
    // clang-format on

    explicit zuxveditor_blk_mults(const vedBlockSetup& setup);

    void paint(juce::Graphics& g) override;

    // None in a side column.
    std::span<const ved::Wire> ve_getWires() const { return wires; }

protected:
    static constexpr int kNone = -1;

    struct BLKEDMULT_SUBBLOCK {
        int index;
        FourCC type;
        juce::String name;
    };

    enum class Host { kOther, kOscillator, kFilter, kTopEffect };  // what stands inside an effect is a filter

    // Shortens a sub-block's name for its box. Null leaves the name as it is.
    using Namer = juce::String (*)(FourCC type, const juce::String& name);

    // The boxes, by position, and how they are connected.
    struct Plan {
        std::vector<zuxRect> boxes;
        ved::Routing routing = {};
        Namer namer = nullptr;
    };

    // Adds boxes of one width to a plan. Their places count from the corner of a cell.
    struct BoxPen {
        void box(int x, int y) { boxes.push_back({cell.x + x, cell.y + y, width, kBoxHeight}); }
        void row(int x, int y, int count, int gap) {
            for (int i = 0; i < count; ++i) box(x + i * (width + gap), y);
        }

        std::vector<zuxRect>& boxes;
        zuxRect cell;
        int width = cell.w;
    };

    // --- Hooks.

    // Leaves out a sub-block that cannot be read, so a place in the list is no index.
    virtual void ve_BuildSubBlockList();
    // From 0, or kNone for a sub-block that is out of the signal path.
    virtual int ve_PositionOf(int index) const { return index; }
    virtual void ve_buildEmptyBox(int position, zuxRect rect);
    // Called only once the engine has taken the sub-block.
    virtual void ve_SubBlockAdded(int /*index*/, int /*position*/) {}
    virtual KivResultCode ve_RemoveSubBlock(int index);

    // --- For layouts and menus.

    void ve_buildPlan(const Plan& plan);
    // The boxes of a side column, across a row of the grid and on below it.
    Plan ve_SidePlan(int row, int count, int across, int dy = 0) const;
    void ve_buildDisabledBox(int position, zuxRect rect);

    const BLKEDMULT_SUBBLOCK* ve_FindSubBlock(int index) const;
    int ve_ChildCount() const { return ve_Engine().childCount(ve_getBlock(), ve_getSub()); }
    void ve_AddTypeSubmenu(zuxi_menupop& menu, const juce::String& what) const;
    static void ve_AddRemoveItem(zuxi_menupop& menu, const juce::String& what, const BLKEDMULT_SUBBLOCK& subBlock);
    static void ve_AddRemoveAllItem(zuxi_menupop& menu, const juce::String& what, bool enabled);

    Host host = Host::kOther;
    int slotNumber = 0;  // which of the three slots of its kind, from 0
    bool stereoHost = false;
    int selected = kNone;
    std::vector<BLKEDMULT_SUBBLOCK> subBlocks;

private:
    void ve_PreRebuild() override;
    bool ve_OnControlGestureEnd(zux& child, bool committed) override;
    bool ve_doBlockMenuCmd(FourCC item) override;

    void ve_StoreSelection(int index);
    void ve_SelectSubBlock(int index);
    void ve_AddAtPosition(int position, FourCC type);
    void ve_AddFromMenu(const zuxListItemRecord& type);
    // Records no undo step.
    void ve_RemoveAllSubBlocks();

    const juce::String selectionKey;  // empty where no selection is remembered
    std::vector<zuxListItemRecord> addableTypes;
    std::vector<ved::Wire> wires;
};

// Two branches, which are filled in order.
class zuxveditor_blk_mult_splitter : public zuxveditor_blk_mults {
public:
    using zuxveditor_blk_mults::zuxveditor_blk_mults;

private:
    static constexpr int kBranches = 2;

    void ve_FillBlockMenu(zuxi_menupop& menu) override;
    void ve_buildLayout() override;
    void ve_buildEmptyBox(int position, zuxRect rect) override;
};
