// The lines of a container's routing diagram, worked out from where its boxes stand. All in design pixels.
#pragma once

#include "zux_layout.h"

namespace ved {

// The way of the signal through the positions: `before` of them in series, then the branches side by side, then the
// remaining ones in series.
struct Routing {
    enum Flow {
        kByChannel,    // in stereo, the upper half of the branches takes the left channel and the lower the right
        kAllChannels,  // every branch takes all channels
        kLanes,        // two branches, one for each channel, that never meet
        kBuses,        // every position hangs between an input bus above and an output bus below
    };

    Flow flow = kByChannel;
    int before = 0, branches = 0, branchLength = 0;
};

// From the edge of one box, or the input, to the edge of another, or the output.
struct Wire {
    int channel;
    std::vector<juce::Point<int>> points;
};

// How far a bus lies from the nearest boxes.
inline constexpr int kBusDistance = 13;

// The input lies at x = `left` and the output at x = `right`.
std::vector<Wire> wiresOf(const Routing& routing, std::span<const zuxRect> boxes, int left, int right, bool stereo);

}  // namespace ved
