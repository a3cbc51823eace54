/*
 * Carries audio through a group of children on a small set of shared buses. For each pass,
 * takeInput copies the input to the first buses, run sends the children over them in the current
 * order, and mix blends their result with the input into the output. portsAt and branchBus decide
 * which buses a child is given, and runBranches and runParallel fill and sum those same buses, so
 * the two sides must agree. The "io mode" row and the port assignment are kept equal in both
 * directions, by ParamChanged and PortsChanged.
 */
#include "filter/container.h"

#include "dsp/buffer.h"

using audioblock::kIoMode;

// The children of a filter container hear only of notes that start.
int VornContainer::Event(const kivMediaEvent& event) {
    // Undoes the finished state that a missing port or an empty rack leaves behind.
    if (startsNote(event)) runState = kStageStarted;
    return startsNote(event) || buses() == VornBuses::Effect ? FIG::Event(event) : KIV_OK;
}

void VornContainer::ParamChanged(int index) {
    if (index == kIoMode) PortModeSet(stored(kIoMode));
}

VornText VornContainer::ParamText(int index, float value) const {
    return index == kIoMode ? PortModeText() : FIG::ParamText(index, value);
}

void VornContainer::PortsChanged() {
    // The row takes the mode now in force, so that what is saved and shown matches the ports.
    store(kIoMode, PortModeValue());
    AssignChildPorts();
}

int VornContainer::LoadChunk(VornChunkReader chunk) {
    const int result = LoadParamArray(chunk);
    if (result < 0) return result;
    // Comes before the ports are set, because a subclass may derive here the order that
    // AssignChildPorts reads. Nothing is derived from a failed load.
    ValuesLoaded(chunk.peekWord());
    PortModeSet(stored(kIoMode));
    return result;
}

void VornContainer::offer(FIG& child, const VornPortAssign& ports) {
    const VornPortSlots slots = ports.isStereo()
                                    ? VornPortSlots{{ports.inA, ports.inB, ports.outA, ports.outB}, kSlotStereoApart}
                                    : VornPortSlots{{ports.inA, ports.outA}, kSlotMonoApart};
    // Both parts are compared because either can change alone: moving a stereo child to another
    // pair of buses changes only the port list.
    if (slots.word != child.portSlots.word || slots.ports != child.portSlots.ports) child.OfferPorts(slots);
}

// ---- Racks. Buses 0 and 1 carry the left and the right channel; 2 and 3 are a second such pair.

int VornRack::branchBus(int branch) const {
    // Stereo branches take bus pairs: 0 and 2. Four mono branches take buses 0, 2, 1, 3, the first
    // two for the left channel. Mono branches need at least two of them, or perChannel is 0 and
    // the division fails; orders without branches never ask.
    const VornRackOrder& way = order();
    if (way.flow == VornRackOrder::kStereoBranches) return 2 * branch;
    const int perChannel = way.branches / 2;
    return branch / perChannel + 2 * (branch % perChannel);
}

VornPortAssign VornRack::portsAt(int position) const {
    const VornRackOrder& way = order();
    // With one position before two branches of length 1, position 0 works on buses 0 and 1 in
    // stereo, position 1 on bus 0 and position 2 on bus 1, both in mono.
    const bool inBranch = position >= way.before && position < way.after();
    const int in = bus(inBranch ? branchBus((position - way.before) / way.branchLength) : 0);
    // Children work in place except in parallel, where the input has to survive on the first buses
    // for the next child.
    const int out = way.flow == VornRackOrder::kParallel ? bus(2) : in;
    const bool stereo = portAssign.isStereo() && !(inBranch && way.flow == VornRackOrder::kMonoBranches);
    return VornPortAssign::of(in, stereo ? in + 1 : kPortNone, out, stereo ? out + 1 : kPortNone);
}

float* VornRack::input(const VornPass& pass, int channel) const {
    return pass.port(channel ? portAssign.inB : portAssign.inA).data();
}

float* VornRack::output(const VornPass& pass, int channel) const {
    return pass.port(channel ? portAssign.outB : portAssign.outA).data();
}

bool VornRack::takeInput(const VornPass& pass) {
    // A bypass leaves the run state alone, while a missing port below finishes it.
    if (bypassed) return false;
    if (!input(pass, 0) || !output(pass, 0)) {
        runState = kStageFinished;
        return false;
    }
    for (int c = 0; c < channels(); ++c) vorndsp_BufCopy(input(pass, c), pass.ports[bus(c)], pass.count);
    return true;
}

void VornRack::run(const VornPass& pass, Walk wet, Walk dry) {
    const VornRackOrder& way = order();
    const bool occupied = positions.anyIn(0, VornRackPositions::kMaxPositions);
    if (!occupied) runState = kStageFinished;
    // An empty parallel rack takes the other path, where the wet side is the untouched copy of the
    // input and not a sum of nothing.
    if (occupied && way.flow == VornRackOrder::kParallel) {
        runParallel(pass);
        // The wet sum already lies in the output, and the dry signal comes from the buses, which
        // still hold the input.
        for (int c = 0; c < channels(); ++c) mix(pass, c, output(pass, c), pass.ports[bus(c)], wet, dry);
    } else {
        runPositions(pass, 0, way.before);
        if (positions.anyIn(way.before, way.after())) runBranches(pass);
        // A serial order has no branches and after() is 0, so all of its positions run here.
        runPositions(pass, way.after(), VornRackPositions::kMaxPositions);
        for (int c = 0; c < channels(); ++c) mix(pass, c, pass.ports[bus(c)], input(pass, c), wet, dry);
    }
    // A mono rack with two outputs repeats its channel in the second.
    if (channels() < portAssign.outputCount) vorndsp_BufCopy(output(pass, 0), output(pass, 1), pass.count);
}

void VornRack::runPositions(const VornPass& pass, int first, int last) {
    for (int position = first; position < last; ++position) {
        if (const int child = positions.childAt(position); child != VornRackPositions::kNone)
            children[child].Shred(pass);
    }
}

// A branch works on its channel's own bus, or on a copy that is added back.
void VornRack::runBranches(const VornPass& pass) {
    const VornRackOrder& way = order();
    const auto forEachCopy = [&](auto visit) {
        const int width = way.flow == VornRackOrder::kStereoBranches ? channels() : 1;
        for (int branch = 0; branch < way.branches; ++branch) {
            for (int copy = branchBus(branch); copy < branchBus(branch) + width; ++copy) {
                // Buses below channels() are the channels themselves and need no copy. In stereo,
                // two mono branches use buses 0 and 1 and nothing is visited; in mono, bus 1 is a
                // copy of bus 0.
                if (copy >= channels()) visit(pass.ports[bus(copy % channels())], pass.ports[bus(copy)]);
            }
        }
    };
    // Copies are taken before any child runs, since the children overwrite the channel's bus in
    // place.
    forEachCopy([&](float* channel, float* copy) { vorndsp_BufCopy(channel, copy, pass.count); });
    runPositions(pass, way.before, way.after());
    forEachCopy([&](float* channel, float* copy) { vorndsp_BufAdd(copy, channel, pass.count); });
}

// The children's sum, into the output; the input stays on the first buses.
void VornRack::runParallel(const VornPass& pass) {
    // The output collects the sum, so it must start from silence.
    for (int c = 0; c < channels(); ++c) vorndsp_BufClear(output(pass, c), size_t(pass.count));
    for (int position = 0; position < VornRackPositions::kMaxPositions; ++position) {
        if (positions.childAt(position) == VornRackPositions::kNone) continue;
        // A child that writes nothing then passes the signal, and not whatever the bus last carried.
        for (int c = 0; c < channels(); ++c) vorndsp_BufCopy(pass.ports[bus(c)], pass.ports[bus(2 + c)], pass.count);
        runPositions(pass, position, position + 1);
        for (int c = 0; c < channels(); ++c) vorndsp_BufAdd(pass.ports[bus(2 + c)], output(pass, c), pass.count);
    }
}

// A channel's output: wet x `wetFrom` + dry x `dryFrom`, either of which may be the output.
void VornRack::mix(const VornPass& pass, int channel, const float* wetFrom, const float* dryFrom, Walk wet,
                   Walk dry) const {
    float* const out = output(pass, channel);
    const auto count = size_t(pass.count);
    // Steady gains take the plain mix; a glide on either side needs the one that steps per sample.
    if (wet.step == 0 && dry.step == 0) return vorndsp_BufMix2(wetFrom, dryFrom, out, wet.value, dry.value, count);
    vorndsp_BufMixGlide({{{wetFrom, wet.value, wet.step}, {dryFrom, dry.value, dry.step}}}, out, count);
}
