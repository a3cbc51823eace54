/*
 * Turns the "control" and "route" statements of a kit into blocks in the rack's engine. take()
 * sorts and stores them, and build() later makes the panel's controls and then the free routes.
 * Both end in connect(), which measures a destination's depth from the value that its parameter
 * holds at that moment, and adds a ModDest block below the ModSource block that routeFrom() makes
 * or finds again. So the parameters need their starting values before build() runs.
 */
#include "wiring.h"

#include <algorithm>
#include <cmath>

#include "params/controls.h"
#include "params/routes.h"

namespace kitc {

namespace {

constexpr size_t kLongestLabel = 9;
constexpr int kRouteLevelPower = 8;

// The settings of a route's destination.
struct Depth {
    double level = 0;
    routing::SetMode mode = routing::kSumScaled;
    routing::Polarity polarity = routing::kBipolar;
    double low = 0, high = 0;  // for kSumRanged
};

// A "scaled" route moves its destination by a share of the way to the end of its range.
double shareOfTheWay(const Parameter& parameter, double target) {
    // With a maximum of 3.9, a base of 0 and a target of 2, the aim becomes 2.25 and the share
    // 2.25 / 3.9 = 0.577.
    const VornParmInfo info = parameter.info();
    // Rows of whole numbers reach to n + 0.9 and cut off the fraction, so aim well inside the step.
    if (std::abs(info.max - std::floor(info.max) - 0.9f) < 0.001f && target == std::trunc(target))
        target += target > 0 ? 0.25 : target < 0 ? -0.25 : 0;
    // The way is the room on the target's side of the base, and the result is signed. In a range
    // of 0 to 10 with a base of 4, a target of 7 gives 3 / 6 = 0.5 and a target of 3 gives -1 / 4
    // = -0.25. No room gives 0 instead of a division by zero.
    const double base = parameter.value(), way = target > base ? info.max - base : base - info.min;
    return way > 0 ? std::clamp((target - base) / way, -1.0, 1.0) : 0;
}

// Reaches both values with a source of -1..1, and keeps the limits that this takes as wide as they can be.
Depth between(const Parameter& parameter, double from, double to) {
    const double base = parameter.value(), low = std::min(from, to), high = std::max(from, to);
    // Equal ends are refused too, because both shares could then be 0 and the limits below are
    // divided by the share.
    if (base < low - 1e-4 || base > high + 1e-4 || low == high)
        throw Error(inQuotes(parameter.info().name) + " does not start between its two ends");
    // The end that needs the larger share sets the depth, and the other limit is drawn in to
    // match. In a range of 0 to 10 with a base of 4 and ends of 3 and 7, the shares are 0.25 and
    // 0.5. The depth is 0.5 and the limits are 4 - 1 / 0.5 = 2 and 4 + 3 / 0.5 = 10, so a full
    // source moves down by 0.5 * 2 or up by 0.5 * 6.
    const double share = std::max(-shareOfTheWay(parameter, low), shareOfTheWay(parameter, high));
    const VornParmInfo info = parameter.info();
    // A negative level swaps the ends: from 7 to 3, a source of -1 reaches 7.
    return {.level = from < to ? share : -share,
            .mode = routing::kSumRanged,
            .low = std::max<double>(info.min, base - (base - low) / share),
            .high = std::min<double>(info.max, base + (high - base) / share)};
}

FourCC matrixFor(FourCC slot) {
    switch (vornScopeOf(slot)) {
        case VornScope::Voice: return kVornSlot_VoiceRoutes;
        case VornScope::Patch: return kVornSlot_PatchRoutes;
        default: return kVornSlot_KitRoutes;
    }
}

void setEnd(VornBlockAddress route, FourCC property, const Parameter& end) {
    const VornRouteEnd wanted{end.block.slot, end.block.path, end.index, end.engine.typeOf(end.block)};
    require(end.engine.setProperty(route, property, 0, &wanted), "a route with " + inQuotes(end.info().name));
}

}  // namespace

// "block name to X [at N%]", "... from X to Y", "... by X" or "... by +-X", and the destination's own settings in
// braces.
struct Wiring::Destination {
    explicit Destination(const std::string& text) {
        // The braces come off first, so that a " to " or " by " among the settings is not taken
        // for the destination's own.
        const Halves braces = cut(text, "{");
        settings = replaced(braces.tail, "}", "");
        const Halves withBy = cut(braces.head, " by "), withTo = cut(braces.head, " to ");
        const Halves withFrom = cut(withTo.head, " from ");
        if (!withBy.found && !withTo.found) throw Error(inQuotes(text) + " needs \"to\" or \"by\"");
        parameter = withBy.found ? withBy.head : withFrom.head;
        from = withFrom.tail;
        const Halves withAt = cut(withTo.tail, " at ");
        to = withAt.head;
        if (withAt.found) sourceLevel = numberIn(withAt.tail, "%") / 100;
        // "by +-12" is kept as "+12" and "by -+12" as "-12": the first sign stays and gives the
        // direction.
        twoSided = withFrom.found || withBy.tail.starts_with("+-") || withBy.tail.starts_with("-+");
        by = withBy.found && twoSided ? withBy.tail.substr(0, 1) + withBy.tail.substr(2) : withBy.tail;
    }

    // Of a control that rests at its centre, only the upper half moves a one-sided destination.
    Depth depthOn(const Parameter& target, bool centred) const {
        if (!from.empty()) return between(target, target.valueShownAs(from), target.valueShownAs(to));
        // Dividing by the source level lets a route arrive early: a share of 0.3 "at 50%" gives a
        // level of 0.6, while 0.8 would give 1.6 and is held at 1.
        const double level = !to.empty()         ? shareOfTheWay(target, target.valueShownAs(to)) / sourceLevel
                             : by.ends_with('%') ? numberIn(by, "%") / 100
                                                 : shareOfTheWay(target, target.value() + numberIn(by, ""));
        return {.level = std::clamp(level, -1.0, 1.0),
                .polarity = centred && !twoSided ? routing::kRectichop : routing::kBipolar};
    }

    std::string parameter, from, to, by, settings;
    bool twoSided;
    double sourceLevel = 1;  // at which `to` is reached
};

bool Wiring::take(const Statement& statement) {
    const Halves sides = cut(statement.text, ":"), words = cut(sides.head, " ");
    if (words.head != "control" && words.head != "route") return false;
    std::vector<Statement> destinations;
    for (const std::string& text : split(sides.tail, ',')) destinations.push_back({text, statement.place});

    if (words.head == "route") {
        routes.push_back({{words.tail, statement.place}, destinations});
        return true;
    }
    const auto [place, label, renames] = cut(words.tail, " ");
    if (!std::ranges::count(kPanelControls, place, &PanelControl::name))
        throw Error("the panel has no control " + inQuotes(place));
    if (label.size() > kLongestLabel) throw Error(inQuotes(label) + " is too long for the panel");
    Control& control = controls[place];
    // A statement with a label starts the control afresh and drops the destinations gathered so
    // far. One without, such as "control A1: x", adds to them.
    if (renames) control = {label, {}};
    std::ranges::copy(destinations, std::back_inserter(control.destinations));
    return true;
}

void Wiring::build(const Statement& kitHeader) {
    for (const PanelControl& place : kPanelControls) {
        const Control& control = controls[std::string(place.name)];
        if (control.label.empty() || control.destinations.empty())
            throw Error(kitHeader.place + ": control " + std::string(place.name) + " needs a name and a destination");
        buildControl(place, control);
    }
    for (const Route& route : routes) {
        std::vector<Parameter> sources;
        route.source.run([&] { sources = rack.parameters(route.source.text); });
        // Each source is connected to each destination: two sources and three destinations make
        // six calls.
        for (const Parameter& source : sources)
            for (const Statement& destination : route.destinations)
                destination.run([&] { connect(source, destination, false); });
    }
}

// A control rests where it changes nothing: at its centre if it works both ways, and otherwise at 0.
void Wiring::buildControl(const PanelControl& place, const Control& control) {
    using namespace stdcontrol;
    bool centred = place.kind == PanelControl::kPadAxis;
    // One two-sided destination centres the control for all of them, so all are looked at before
    // the first is connected.
    for (const Statement& text : control.destinations) text.run([&] { centred |= Destination(text.text).twoSided; });

    const VornBlockAddress block = rack.engine.add({kVornSlot_KitControls}, kVornType_Control);
    const auto set = [&](int index, double value) { Parameter{rack.engine, block, index}.set(value); };
    require(rack.engine.setProperty(block, kVornPropID_Name, 0, control.label.c_str()), "a control's name");
    set(kId, place.id);
    set(kType, place.kind == PanelControl::kButton ? kOnOff : kContinuous);
    if (centred) {
        set(kRangePolarity, 1);
        set(kFillType, kFillSplit);
    }
    // Shown as a percentage.
    set(kTextType, kInteger);
    set(kTextMultX, 2);
    rack.engine.setProperty(block, kVornPropID_Tag, 0, "%");
    set(kValue, 0);

    for (const Statement& destination : control.destinations)
        destination.run([&] { connect({rack.engine, block, kTarget}, destination, centred); });
}

VornBlockAddress Wiring::routeFrom(const Parameter& source, FourCC matrix) {
    // The reference keeps a new block's address in the map. A path of 0 marks an entry that
    // operator[] has just made; later destinations of the same source and matrix find the block
    // here and share it.
    VornBlockAddress& route = made[{matrix, source.block.slot, source.block.path, source.index}];
    if (route.path == 0) {
        route = rack.engine.add({matrix}, kVornType_ModSource);
        setEnd(route, kVornPropID_RouteSource, source);
        Parameter{rack.engine, route, modsource::kLevel}.set(1);
        rack.engine.setProperty(route, kVornPropID_GroupRemoveAll, 0);
    }
    return route;
}

void Wiring::connect(const Parameter& source, const Statement& text, bool centred) {
    const Destination destination(text.text);
    if (!source.info().isSource()) throw Error(inQuotes(source.info().name) + " is not a source");
    for (const Parameter& target : rack.parameters(destination.parameter)) {
        if (!target.info().isDest()) throw Error(inQuotes(target.info().name) + " cannot be modulated");
        if (vornScopeOf(source.block.slot) > vornScopeOf(target.block.slot))
            throw Error("a route cannot lead out of its voice or patch");
        // Worked out before the block is added, so that a target that throws here leaves no
        // half-made destination behind.
        const Depth depth = destination.depthOn(target, centred);

        const VornBlockAddress end =
            rack.engine.add(routeFrom(source, matrixFor(target.block.slot)), kVornType_ModDest);
        const auto set = [&](int index, double value) { Parameter{rack.engine, end, index}.set(value); };
        setEnd(end, kVornPropID_RouteDest, target);
        set(moddest::kLevel, knobFor(depth.level, kRouteLevelPower));
        set(moddest::kSetMode, depth.mode);
        set(moddest::kPolarity, depth.polarity);
        if (depth.mode == routing::kSumRanged) {
            set(moddest::kSetMin, depth.low);
            set(moddest::kSetMax, depth.high);
        }
        // Comes last, so that the braces can override the level, mode and limits set above.
        rack.applySettings(end, destination.settings);
    }
}

}  // namespace kitc
