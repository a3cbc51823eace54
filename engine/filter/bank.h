// The containers that the user fills: the banks, in which each child is given a position, and the splits.
#pragma once

#include "filter/container.h"

struct VornBankKind {
    VornBuses buses;
    VornFigGroupRule rule;  // there are as many positions as children
    std::span<const VornRackOrder> orders;
    int firstPosition, childCountRow;

    // A bank in the second slot of its kind can mix in the first slot's output, one in the third that of both.
    std::array<FourCC, 2> laterSlots;
    std::array<int, 2> feedPorts;
};

constexpr VornParam feedRow(const char* name, VornShow show, uint32_t rt = kParmNoDest) {
    return VornParam(name, -1, 1, 0, 0.01, show, kParmRead, rt).disabled();
}

constexpr VornParam orderRow(int orders) { return VornParam("order", 0, orders - 0.1, 0, 0.01).noDest().refreshes(); }

// The rows before the positions: ports, output level, the feeds of the earlier slots' outputs, order and child count.
struct VornBankFeedNames {
    const char *level1, *level2, *balance1, *balance2;
};

constexpr auto bankLeadingRows(VornBankFeedNames feeds, int orders, const char* childCount,
                               uint32_t feedFlags = kParmNoDest) {
    return rows({
        kIoModeRow,
        {"out level", -1, 1, 1, 0.01, showTenthPercent},
        feedRow(feeds.level1, showTenthPercent, feedFlags),
        feedRow(feeds.level2, showTenthPercent, feedFlags),
        feedRow(feeds.balance1, showBalance, feedFlags),
        feedRow(feeds.balance2, showBalance, feedFlags),
        orderRow(orders),
        VornParam(childCount, 0, 3.9, 0, 0.01).readOnly(),
    });
}

template <VornLiteral... Child>
inline constexpr auto kPositionRows =
    rows({VornParam(joinedName<"sub f", Child, " pos">, 0, sizeof...(Child) + 0.9, 0, 0.01).noDest().refreshes()...});

// A deleted child leaves the position rows where they are; an editor that wants them to follow the children shifts
// them.
class VornBank : public VornRack {
public:
    VornFigGroupRule GroupRule() const override { return kind().rule; }
    void ChildAdded(int index) override;
    void ChildRemoved(int index) override;
    void LoadFinished() override;

    void ParamChanged(int index) override;
    VornText ParamText(int index, float value) const override;
    VornParmInfo ParamInfo(int index) const override;

    void Shred(const VornPass& pass) override;

protected:
    using VornRack::VornRack;

    virtual const VornBankKind& kind() const = 0;

private:
    VornBuses buses() const override { return kind().buses; }
    const VornRackOrder& order() const override;
    void AssignChildPorts() override;
    void ValuesLoaded(uint32_t version) override;

    void updateFeed(int feed);
    void addFeed(const VornPass& pass, int feed);
    void place(int child);
    void recount(int rowsToWrite);
    void writePositions(int count);

    VornLawRamp<vorn_TaperPow6> outGain;
    std::array<std::array<VornRamp<>, 2>, 2> feeds{};  // left and right gains of each feed
};

// A bank type. The block has kKind.
template <class Block, size_t ParamCount_>
struct VornBankBlock : VornBlock<Block, ParamCount_, VornBank> {
    const VornBankKind& kind() const override { return Block::kKind; }
};

// Two children side by side: one for each output channel, or summed 3 dB lower for a single output.
class VornSplit : public VornContainer {
public:
    static constexpr int kChildren = 2;
    static constexpr auto kParams = rows({kIoModeRow});

    void Shred(const VornPass& pass) override;

protected:
    using VornContainer::VornContainer;

private:
    void AssignChildPorts() override;
    VornPortAssign portsOf(int child) const;
};

// A split type, on the buses of its family, whose children are of the given types.
template <class Block, VornBuses Buses, const auto& ChildTypes>
struct VornSplitBlock : VornBlock<Block, 1, VornSplit> {
    VornFigGroupRule GroupRule() const override { return {VornSplit::kChildren, ChildTypes}; }
    VornBuses buses() const override { return Buses; }
};
