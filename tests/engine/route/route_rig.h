// A kit in which a test can see what routes do to a running parameter.
#pragma once

#include <gtest/gtest.h>

#include "core/chunk.h"
#include "engine/support/routing.h"

// `knob` is a source of -1..1. `probe` is a destination of -10..10 that rests at 2.
class RouteTest : public testing::Test {
protected:
    RouteTest() {
        engine.set(probe, stdcontrol::kRange, 1);
        engine.set(probe, stdcontrol::kValue, 2);
        setRouteEnd(engine, meter, kVornPropID_RouteSource, probe, stdcontrol::kControl);
    }

    VornBlockAddress knobToProbe(routing::SetMode mode) {
        return route(engine, knob, stdcontrol::kTarget, probe, stdcontrol::kValue, 1, mode);
    }

    // The same as a route 1x1, in the free list.
    VornBlockAddress add1x1(routing::SetMode mode) {
        const auto added = engine.add(kRoutes, kVornType_Route1x1);
        wire1x1(added, mode);
        return added;
    }

    void wire1x1(VornBlockAddress block, routing::SetMode mode) {
        setRouteEnd(engine, block, kVornPropID_RouteSource, knob, stdcontrol::kTarget);
        setRouteEnd(engine, block, kVornPropID_RouteDest, probe, stdcontrol::kValue);
        engine.set(block, route1x1::kSetMode, mode);
    }

    void turn(double value) { engine.set(knob, stdcontrol::kValue, value); }

    // The running value, after one more sub-block. A route of the patch reads it, so after those of the kit.
    float probed(size_t frames = 256) {
        engine.render(frames);
        return engine.get(meter, modsource::kOutput) * 10;
    }

    VornRouteOption endOf(VornBlockAddress block, FourCC property) {
        VornRouteOption option;
        EXPECT_GE(engine.getProp(block, property, 0, &option), 0);
        return option;
    }

    VornParmInfo info(VornBlockAddress block, int index) {
        VornParmInfo row;
        EXPECT_GE(engine.getProp(block, kVornPropID_ParmInfo, index, &row), 0);
        return row;
    }

    static constexpr VornBlockAddress kRoutes{kVornSlot_KitRoutes};
    static constexpr float kClose = 1e-4f;

    EngineRig engine{48000, {.maxVoices = 4}};
    VornBlockAddress knob = addControl(engine, 1, 0.5, true), probe = addControl(engine, 2, 0, true);
    VornBlockAddress meter = engine.add({kVornSlot_PatchRoutes}, kVornType_ModSource);
};

inline VornBlockAddress parentOf(VornBlockAddress block) { return {block.slot, vornParentPath(block.path)}; }
