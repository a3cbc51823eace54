// What the filter and effect containers share: the "io mode" row, the load, and a rack that runs children in an order.
// The two forms of each container differ only in their tables and in the four buses that they work on.
#pragma once

#include "core/audio_block.h"
#include "core/common_rows.h"
#include "core/ramp.h"
#include "dsp/names.h"
#include "filter/rack_positions.h"
#include "params/containers.h"

inline constexpr VornParamErrors kContainerErrors{KIV_ERR_INVALID_PARAM, KIV_ERR_OBJ_NOT_INITIALIZED,
                                                  KIV_ERR_INVALID_PARAM};

// The first of a container's buses. Filter containers may stand inside effect containers, so each form has its own.
enum class VornBuses { Filter = kPortFilterBus, Effect = kPortEffectBus };

// A way through the positions of a rack: `before` positions in series, then branches side by side whose results are
// summed, then the remaining positions in series.
struct VornRackOrder {
    enum Flow {
        kMonoBranches,    // in stereo, the first half of them take the left channel and the others the right
        kStereoBranches,  // two of them, each with all channels
        kParallel,        // every position is a branch
    };

    int after() const { return before + branches * branchLength; }

    const char* name;
    std::span<const char* const> positionNames;  // from "none"
    Flow flow = kMonoBranches;
    int before = 0, branches = 0, branchLength = 0;
};

inline constexpr const char* kNumberedPositions[]{"none", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                                  "9",    "10", "11", "12", "13", "14", "15", "16"};
inline constexpr VornRackOrder kSerialOrder{"serial", kNumberedPositions};
inline constexpr VornRackOrder kParallelOrder{"parallel", kNumberedPositions, VornRackOrder::kParallel};

// The orders of a rack of three, by fltblock::Order.
inline constexpr const char* kPreAbPositions[]{"none", "pre", "A", "B"};
inline constexpr const char* kUnnamedPositions[]{"-", "-", "-", "-"};
inline constexpr VornRackOrder kOrdersOfThree[]{
    kSerialOrder,
    kParallelOrder,
    {vorndsp_RoutingModeName(fltblock::kPreAb), kPreAbPositions, VornRackOrder::kMonoBranches, 1, 2, 1},
    {vorndsp_RoutingModeName(fltblock::kAbPost), kUnnamedPositions, VornRackOrder::kMonoBranches, 0, 2, 1}};

class VornContainer : public FIG {
public:
    int Event(const kivMediaEvent& event) override;
    void ParamChanged(int index) override;
    VornText ParamText(int index, float value) const override;
    void PortsChanged() override;
    void ChildrenChanged() override { AssignChildPorts(); }
    int LoadChunk(VornChunkReader chunk) override;

protected:
    using FIG::FIG;

    virtual VornBuses buses() const = 0;
    virtual void AssignChildPorts() = 0;

    // Derives what it needs from values that were loaded as they stood: finite, but perhaps out of range.
    // The children come after this, and so meet their own chunks with their ports in place.
    virtual void ValuesLoaded(uint32_t /*version*/) {}

    int bus(int number) const { return int(buses()) + number; }
    float stored(int index) const { return const_cast<VornContainer*>(this)->Values()[size_t(index)]; }
    void store(int index, float value) { Values()[size_t(index)] = value; }

    // Lets the child choose among these ports by its own "io mode", and keeps that choice while they stay the same.
    static void offer(FIG& child, const VornPortAssign& ports);
};

class VornRack : public VornContainer {
protected:
    using VornContainer::VornContainer;

    virtual const VornRackOrder& order() const = 0;

    // The buses of a child at `position`, which may be none.
    VornPortAssign portsAt(int position) const;

    // Copies the input to the buses. False when there is nothing to render.
    bool takeInput(const VornPass& pass);

    // Runs the children, and writes wet x their result + dry x the input, the gains walking across the render.
    using Walk = VornRamp<>::Walk;
    void run(const VornPass& pass, Walk wet, Walk dry);

    int channels() const { return portAssign.isStereo() ? 2 : 1; }

    VornRackPositions positions;

private:
    int branchBus(int branch) const;
    void runPositions(const VornPass& pass, int first, int last);
    void runBranches(const VornPass& pass);
    void runParallel(const VornPass& pass);
    void mix(const VornPass& pass, int channel, const float* wetFrom, const float* dryFrom, Walk wet, Walk dry) const;
    float* input(const VornPass& pass, int channel) const;
    float* output(const VornPass& pass, int channel) const;
};
