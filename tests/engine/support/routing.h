// Routes and controls for a test's sound, made through the flat interface.
#pragma once

#include "engine/support/engine_rig.h"
#include "params/controls.h"
#include "params/routes.h"

inline int setRouteEnd(EngineRig& engine, VornBlockAddress route, FourCC property, VornBlockAddress block, int index) {
    const VornRouteEnd end{block.slot, block.path, index};
    return engine.setProp(route, property, 0, &end);
}

// The route container that can modulate a block.
inline VornBlockAddress routesFor(VornBlockAddress block) {
    const VornScope scope = vornScopeOf(block.slot);
    return {scope == VornScope::Voice   ? kVornSlot_VoiceRoutes
            : scope == VornScope::Patch ? kVornSlot_PatchRoutes
                                        : kVornSlot_KitRoutes};
}

// Adds a route to the matrix of the destination's scope. Gives the route's mod destination, or an address without a
// slot when an end was refused. The level is that of the knob, whose law is steep: 0.5 gives a tenth.
inline VornBlockAddress route(EngineRig& engine, VornBlockAddress source, int sourceIndex, VornBlockAddress dest,
                              int destIndex, double level = 1, routing::SetMode mode = routing::kSumRanged) {
    const auto from = engine.add(routesFor(dest), kVornType_ModSource), to = engine.add(from, kVornType_ModDest);
    if (setRouteEnd(engine, from, kVornPropID_RouteSource, source, sourceIndex) < 0 ||
        setRouteEnd(engine, to, kVornPropID_RouteDest, dest, destIndex) < 0)
        return {};
    engine.set(to, moddest::kLevel, level);
    engine.set(to, moddest::kSetMode, mode);
    return to;
}

// Adds a control to the kit. Its stdcontrol::kTarget is a source that stands where the test puts it.
inline VornBlockAddress addControl(EngineRig& engine, int id, double value = 0, bool bipolar = false) {
    const auto control = engine.add({kVornSlot_KitControls}, kVornType_Control);
    engine.set(control, stdcontrol::kId, id);
    engine.set(control, stdcontrol::kRangePolarity, bipolar);
    engine.set(control, stdcontrol::kValue, value);
    return control;
}
