#include "route/route_order.h"

template <int Capacity>
int VornRouteOrderOf<Capacity>::positionOf(int child) const {
    for (int position = 0; position < length; ++position)
        if (at(position) == child) return position;
    return kNone;
}

template <int Capacity>
void VornRouteOrderOf<Capacity>::put(int position, int child) {
    children[size_t(position)] = int8_t(child);
    if (child != kNone) length = std::max(length, position + 1);
}

// At the position if it is free, else one below, one above, two below and so on.
template <int Capacity>
void VornRouteOrderOf<Capacity>::putNear(int position, int child) {
    for (int distance = 0; distance < capacity; ++distance) {
        for (const int place : {position - distance, position + distance})
            if (place >= 0 && place < capacity && at(place) == kNone) return put(place, child);
    }
}

template <int Capacity>
void VornRouteOrderOf<Capacity>::reset(int count) {
    children.fill(kNone);
    length = 0;
    for (int child = 0; child < count; ++child) put(child, child);
}

template <int Capacity>
void VornRouteOrderOf<Capacity>::move(int child, int position) {
    if (position >= capacity) return;
    const int vacated = positionOf(child);
    if (vacated != kNone) put(vacated, kNone);
    if (position < 0) return;
    const int displaced = at(position);
    put(position, child);
    if (displaced != kNone) putNear(vacated != kNone ? vacated : position, displaced);
}

template <int Capacity>
void VornRouteOrderOf<Capacity>::childAdded(int child, int count) {
    for (int8_t& other : children) other = int8_t(other + (other >= child));

    // One that goes in between others makes room for itself.
    if (child < count - 1 && at(capacity - 1) == kNone) {
        for (int position = capacity - 1; position > child; --position) put(position, at(position - 1));
        put(child, kNone);
    }
    putNear(child, child);
}

template <int Capacity>
void VornRouteOrderOf<Capacity>::childRemoved(int child) {
    if (const int vacated = positionOf(child); vacated != kNone) {
        std::shift_left(children.begin() + vacated, children.end(), 1);
        children.back() = kNone;
    }
    for (int8_t& other : children) other = int8_t(other - (other > child));
}

template <int Capacity>
void VornRouteOrderOf<Capacity>::restore(std::span<const float> rows) {
    reset(0);
    for (int child = 0; child < std::ssize(rows); ++child) {
        const int position = positionIn(rows[size_t(child)]);
        if (position != kNone) putNear(std::min(position, capacity - 1), child);
    }
}

template class VornRouteOrderOf<VornRouteOrder::kCapacity>;
template class VornRouteOrderOf<VornRouteDestOrder::kCapacity>;
