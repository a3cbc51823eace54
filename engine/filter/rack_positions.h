// Which child of a container runs at which place in its signal path.
#pragma once

#include <algorithm>
#include <array>
#include <utility>

class VornRackPositions {
public:
    static constexpr int kMaxPositions = 16;
    static constexpr int kNone = -1;

    VornRackPositions() { children_.fill(kNone); }

    // The child at `position`, or kNone.
    int childAt(int position) const { return children_[size_t(position)]; }

    // The position of `child`, or kNone.
    int positionOf(int child) const {
        const auto found = std::ranges::find(children_, child);
        return found == children_.end() ? kNone : int(found - children_.begin());
    }

    bool anyIn(int first, int last) const {
        return std::any_of(children_.begin() + first, children_.begin() + last,
                           [](int child) { return child != kNone; });
    }

    // Moves `child` to `position`, or takes it out for kNone. A child that stood there gets the place given up,
    // or else the lowest empty one.
    void place(int child, int position) {
        const int vacated = positionOf(child);
        if (vacated != kNone) children_[size_t(vacated)] = kNone;
        if (position == kNone) return;
        const int displaced = std::exchange(children_[size_t(position)], child);
        if (displaced != kNone) children_[size_t(vacated != kNone ? vacated : positionOf(kNone))] = displaced;
    }

private:
    std::array<int, kMaxPositions> children_;
};
