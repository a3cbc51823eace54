/*
 * Turns the rectangles of a diagram's boxes and a routing into polylines, and leaves the drawing
 * to the caller. The work is done once per channel: mono runs on the centre lines, stereo makes
 * two passes shifted 4 pixels up and down. A pass either ties every box to two buses or chains
 * boxes in series, with forks and joins around the branches, and appends its wires to one shared
 * vector under its channel number. Boxes must come in signal order, since the routing counts them
 * by index.
 */
#include "mult/ved_diagram.h"

namespace ved {
namespace {

constexpr int kStereoOffset = 4;  // of each channel from the centre line
constexpr int kWrapInset = 7;

int centreX(zuxRect box) { return box.x + box.w / 2; }
int centreY(zuxRect box) { return box.y + box.h / 2; }

using Boxes = std::span<const zuxRect>;

// Lays the wires of one channel.
struct Wiring {
    void connect(const Routing& routing, Boxes boxes) {
        if (routing.flow == Routing::kBuses) return connectToBuses(boxes);
        const auto first = size_t(routing.before), length = size_t(routing.branchLength);
        const size_t last = first + size_t(routing.branches) * length;
        // No branches, as in a default Routing, means that all the boxes form one series.
        if (first == last) return chain(withEnds(boxes), offset);

        // The input and the output count as boxes without width.
        const int middle = (centreY(boxes[first]) + centreY(boxes[last - 1])) / 2;
        std::vector<zuxRect> before(boxes.begin(), boxes.begin() + routing.before);
        std::vector<zuxRect> after(boxes.begin() + std::ptrdiff_t(last), boxes.end());
        // The terminals keep both lists from being empty, so back() and front() below are valid.
        // Without boxes on a side, its terminal sits midway between the first and the last branch.
        before.insert(before.begin(), terminal(left, before.empty() ? middle : centreY(before.front())));
        after.push_back(terminal(right, after.empty() ? middle : centreY(after.back())));
        chain(before, offset);
        chain(after, offset);

        const bool byChannel = offset != 0 && routing.flow != Routing::kAllChannels;
        const int inner = byChannel ? 0 : offset;
        for (int number = 0; number < routing.branches; ++number) {
            // With four branches, 2 * number / 4 gives 0, 0, 1, 1: the first two go to channel 0
            // and the others to channel 1.
            if (byChannel && 2 * number / routing.branches != channel) continue;
            const Boxes branch = boxes.subspan(first + size_t(number) * length, length);
            if (byChannel && routing.flow == Routing::kLanes) return chain(withEnds(branch), 0);
            step(before.back(), offset, branch.front(), inner, -inner);
            chain(branch, inner);
            step(branch.back(), inner, after.front(), offset, inner);
        }
    }

    static zuxRect terminal(int x, int y) { return {x, y, 0, 0}; }

    std::vector<zuxRect> withEnds(Boxes boxes) const {
        std::vector all{terminal(left, centreY(boxes.front()))};
        all.insert(all.end(), boxes.begin(), boxes.end());
        all.push_back(terminal(right, centreY(boxes.back())));
        return all;
    }

    void add(std::initializer_list<juce::Point<int>> points) { wires.push_back({channel, points}); }

    void chain(Boxes boxes, int shift) {
        for (size_t i = 1; i < boxes.size(); ++i) link(boxes[i - 1], boxes[i], shift);
    }

    // To the next box in the row, to the one above or below, or around to the start of the next row.
    void link(zuxRect from, zuxRect to, int shift) {
        const int fromY = centreY(from) + shift, toY = centreY(to) + shift;
        if (fromY == toY) return add({{from.right(), fromY}, {to.x, toY}});
        if (from.x == to.x) {
            const int x = centreX(from) + shift;
            return fromY < toY ? add({{x, from.bottom()}, {x, to.y}}) : add({{x, from.y}, {x, to.bottom()}});
        }
        // The shifts nest the loops of the two channels instead of crossing them: channel 0 turns
        // at right - 3 and left + 11, channel 1 at right - 11 and left + 3.
        const int out = right - kWrapInset - shift, back = left + kWrapInset - shift;
        const int between = (from.bottom() + to.y) / 2 - shift;
        add({{from.right(), fromY}, {out, fromY}, {out, between}, {back, between}, {back, toY}, {to.x, toY}});
    }

    // One arm of a fork or a join: it changes rows half way.
    void step(zuxRect from, int fromShift, zuxRect to, int toShift, int turnShift) {
        const int x = (from.right() + to.x) / 2 + turnShift;
        const int fromY = centreY(from) + fromShift, toY = centreY(to) + toShift;
        add({{from.right(), fromY}, {x, fromY}, {x, toY}, {to.x, toY}});
    }

    void connectToBuses(Boxes boxes) {
        // The first box sets the height of the input bus and the last one that of the output bus,
        // so the boxes have to come from the top row down.
        const int in = boxes.front().y - kBusDistance + offset, out = boxes.back().bottom() + kBusDistance + offset;
        for (const zuxRect box : boxes) {
            const int x = centreX(box) - offset;
            add({{left, in}, {x, in}, {x, box.y}});
            add({{x, box.bottom()}, {x, out}, {right, out}});
        }
    }

    std::vector<Wire>& wires;
    int left, right, channel, offset;
};

}  // namespace

std::vector<Wire> wiresOf(const Routing& routing, Boxes boxes, int left, int right, bool stereo) {
    std::vector<Wire> wires;
    // The layouts call front() and back(), which need at least one box.
    if (boxes.empty()) return wires;
    Wiring{wires, left, right, 0, stereo ? -kStereoOffset : 0}.connect(routing, boxes);
    if (stereo) Wiring{wires, left, right, 1, kStereoOffset}.connect(routing, boxes);
    return wires;
}

}  // namespace ved
