/*
 * Runs the children of a rack by position and order, and two-sided splits. Stored rows give each
 * child a position, the chosen order turns positions into ports, and so ports are assigned again
 * when either changes. In a render, a bank takes its input, adds up to two feeds from other ports
 * to its buses, runs the children and applies the output level. A split gives each child one side
 * and passes the signal where a child is absent.
 */
#include "filter/bank.h"

#include "dsp/buffer.h"

using namespace bank;

// ---- Positions

const VornRackOrder& VornBank::order() const {
    // A negative number turns into a huge one as `size_t`, so it fails the test like one that is
    // too large, and the serial order is used.
    const auto number = size_t(toInt(stored(kOrder)));
    return number < kind().orders.size() ? kind().orders[number] : kSerialOrder;
}

void VornBank::place(int child) {
    // Rows count positions from 1, with 0 for none. Position 0 is written as 1.5, reads as 1 and
    // becomes 0 again; anything out of range means no position.
    const int number = toInt(stored(kind().firstPosition + child));
    positions.place(child, number >= 1 && number <= kind().rule.maxChildren ? number - 1 : VornRackPositions::kNone);
    if (child >= children.size()) positions.place(child, VornRackPositions::kNone);
}

// Each in the middle of its step.
void VornBank::writePositions(int count) {
    for (int child = 0; child < count; ++child) {
        const int position = positions.positionOf(child);
        store(kind().firstPosition + child, position == VornRackPositions::kNone ? 0 : float(position) + 1.5f);
    }
}

void VornBank::recount(int rowsToWrite) {
    store(kind().childCountRow, float(children.size()));
    // Positions are rebuilt from the rows, for the children present now. Only the first
    // `rowsToWrite` rows are written back.
    positions = {};
    for (int child = 0; child < children.size(); ++child) place(child);
    writePositions(rowsToWrite);
}

// During a load, the later rows hold the positions of children that are still to come.
void VornBank::ChildAdded(int) { recount(children.size()); }

// Writes all the rows, so that those past the last child fall to 0.
void VornBank::ChildRemoved(int) { recount(kind().rule.maxChildren); }

void VornBank::LoadFinished() {
    recount(kind().rule.maxChildren);
    AssignChildPorts();
}

void VornBank::AssignChildPorts() {
    for (int child = 0; child < children.size(); ++child) {
        const VornPortAssign ports = portsAt(positions.positionOf(child));
        if (buses() == VornBuses::Effect)
            offer(children[child], ports);
        else
            children[child].AssignPorts(ports);
    }
}

// ---- Parameters

void VornBank::ParamChanged(int index) {
    switch (index) {
        case kOutLevel: return outGain.set(stored(index), *this);
        case kFeed1Level:
        case kFeed1Pan: return updateFeed(0);
        case kFeed2Level:
        case kFeed2Pan: return updateFeed(1);
        case kOrder: return AssignChildPorts();
        // Does not return, as a position row still has to reach the code below.
        default: VornRack::ParamChanged(index);
    }
    if (index >= kind().firstPosition) {
        place(index - kind().firstPosition);
        // The table decides, so all the rows are rewritten from it and not just the one that
        // changed.
        writePositions(kind().rule.maxChildren);
        AssignChildPorts();
    }
}

void VornBank::ValuesLoaded(uint32_t) {
    // A feed's level also brings in its pan, so the pans need no call. Values that the row does
    // not accept are passed over.
    for (const int index : {kOutLevel, kFeed1Level, kFeed2Level}) {
        if (row(index).accepts(stored(index))) ParamChanged(index);
    }
}

void VornBank::updateFeed(int feed) {
    const auto slots = std::span(kind().laterSlots).subspan(size_t(feed));
    // A feed serves only the slots from its own index onwards: the slot listed first gets feed 0
    // but not feed 1. For other slots the gains stay as they are.
    if (!std::ranges::count(slots, slotID)) return;
    const float level = stored(kFeed1Level + feed), pan = std::clamp(stored(kFeed1Pan + feed), -1.f, 1.f);
    const bool monoSlot = slotID == kVornSlot_Filter2;
    const auto [left, right] =
        monoSlot ? vorndsp_BalanceGains(vorn_TaperPow6(level), 0) : vorndsp_BalanceGains(level, pan);
    feeds[size_t(feed)][0].set(left, *this);
    feeds[size_t(feed)][1].set(right, *this);
}

VornText VornBank::ParamText(int index, float value) const {
    if (index == kOrder) {
        const auto number = size_t(toInt(value));
        // An unknown number shows as "?", although `order()` then uses the serial order.
        return number < kind().orders.size() ? kind().orders[number].name : "?";
    }
    if (index == kind().childCountRow) return showInt(float(children.size()));
    if (index >= kind().firstPosition) return nameAt(order().positionNames, toInt(value));
    return VornRack::ParamText(index, value);
}

VornParmInfo VornBank::ParamInfo(int index) const {
    const VornParmInfo info = FIG::ParamInfo(index);
    return index < kind().firstPosition + children.size() ? info : markedUnused(info);
}

// ---- Audio

// The output of a filter slot is one channel, that of an effect slot a pair.
// Its gains glide while they move.
void VornBank::addFeed(const VornPass& pass, int feed) {
    auto& [leftGain, rightGain] = feeds[size_t(feed)];
    const Walk left = leftGain.walk(pass), right = rightGain.walk(pass);
    constexpr float kQuietest = 1e-6f;
    // The goals are tested as well as the present gains, so a feed that is just rising from
    // silence is not skipped. Both ramps have been walked by then, so they move on even when
    // nothing is added.
    if (std::max({std::abs(left.value), std::abs(right.value), std::abs(leftGain.goal()), std::abs(rightGain.goal())}) <
        kQuietest)
        return;
    const int port = kind().feedPorts[size_t(feed)];
    const bool isPair = buses() == VornBuses::Effect;
    const auto add = [&](const float* from, float* to, Walk gain) {
        if (gain.step == 0) return vorndsp_BufAddScaled(from, to, gain.value, pass.count);
        vorndsp_BufMixAddGlide({{{from, gain.value, gain.step}}}, to, size_t(pass.count));
    };
    add(pass.ports[port], pass.ports[bus(0)], left);
    // A pair takes its right side from the next port. A single channel feeds both buses from the
    // same port, or just one when the bank has one channel.
    if (isPair || channels() == 2) add(pass.ports[port + isPair], pass.ports[bus(channels() - 1)], right);
}

void VornBank::Shred(const VornPass& pass) {
    if (!takeInput(pass)) return;
    addFeed(pass, 0);
    addFeed(pass, 1);
    const auto level = outGain.walk(pass);
    // A steady level is handed to `run` as a constant gain, which saves the separate step over the
    // output.
    if (!level.moves()) return run(pass, {level.at(0), 0}, {0, 0});
    // The level's law bends too far for one line across the render: it is applied after, in stretches.
    run(pass, {1, 0}, {0, 0});
    for (const int port : {portAssign.outA, portAssign.outB}) {
        float* const out = pass.port(port).data();
        if (!out || (port == portAssign.outB && port == portAssign.outA)) continue;
        level.forEachStretch(pass.count, [&](int start, int length, VornGlide<> gain) {
            for (int i = start; i < start + length; ++i) out[i] *= gain.next();
        });
    }
}

// ---- Splits

VornPortAssign VornSplit::portsOf(int child) const {
    // With one input both children read bus 0; with one output they write to buses 1 and 2, which
    // `Shred` sums. Otherwise child 0 has the A port and child 1 the B port.
    const int in = portAssign.inputCount < 2 ? bus(0) : child ? portAssign.inB : portAssign.inA;
    const int out = portAssign.outputCount < 2 ? bus(1 + child) : child ? portAssign.outB : portAssign.outA;
    return VornPortAssign::of(in, kPortNone, out, kPortNone);
}

void VornSplit::AssignChildPorts() {
    for (int child = 0; child < children.size(); ++child) offer(children[child], portsOf(child));
}

void VornSplit::Shred(const VornPass& pass) {
    if (bypassed) return;
    const auto in = pass.port(portAssign.inA), out = pass.port(portAssign.outA);
    if (in.empty() || out.empty() || children.empty()) {
        runState = kStageFinished;
        return;
    }
    // Both children read this copy, so an output that shares the input's port cannot spoil what
    // the second one gets.
    if (portAssign.inputCount < 2) vorndsp_BufCopy(in.data(), pass.ports[bus(0)], in.size());
    for (int child = 0; child < kChildren; ++child) {
        // The side of a child that is missing or bypassed passes the signal.
        const VornPortAssign ports = portsOf(child);
        vorndsp_BufCopy(pass.ports[ports.inA], pass.ports[ports.outA], in.size());
        if (child < children.size()) children[child].Shred(pass);
    }
    if (portAssign.outputCount < 2) vorndsp_BufSumMono(pass.ports[bus(1)], pass.ports[bus(2)], out.data(), in.size());
}
