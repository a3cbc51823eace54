// The order in which a container's routes, or a route's destinations, render. It counts because routes onto one
// parameter chain. Nothing here allocates.
#pragma once

#include "core/common_rows.h"
#include "core/fig.h"

// Each position holds a child or is free. A child has one position at most, and without one it does not render.
// Every voice's copy of a route holds one, so a route's is only as long as its destinations can be many.
template <int Capacity>
class VornRouteOrderOf {
public:
    static constexpr int kCapacity = Capacity;
    static constexpr int kNone = -1;

    VornRouteOrderOf() { reset(0); }

    template <class Visit>
    void forEach(Visit&& visit) const {
        for (int position = 0; position < length; ++position)
            if (at(position) != kNone) visit(at(position));
    }

    int positionOf(int child) const;

    // Child i at position i.
    void reset(int count);

    // To a position, or out for a negative one. A child that stood there gets the position given up, or else the
    // nearest free one.
    void move(int child, int position);

    // The other children keep their order.
    void childAdded(int child, int count);
    void childRemoved(int child);

    // From a position row for each child.
    void restore(std::span<const float> rows);

    // The position that a row's value stands for.
    static int positionIn(float value) { return value < 0 ? kNone : toInt(value); }

    int capacity = kCapacity;

private:
    int at(int position) const { return children[size_t(position)]; }
    void put(int position, int child);
    void putNear(int position, int child);

    int length = 0;  // no position from here on is taken; before the positions, since a render reads both
    std::array<int8_t, kCapacity> children;
};

using VornRouteOrder = VornRouteOrderOf<128>;     // of a container's routes
using VornRouteDestOrder = VornRouteOrderOf<16>;  // of a route's destinations

// "reset order", the number of children, and a position for each child that there can be.
template <size_t Capacity>
constexpr auto orderRows(const char* resetName, const char* countName, const char* positionName) {
    constexpr uint32_t kPositionFlags = kParmRefreshes | kParmDerived;
    constexpr VornShow showPosition = [](float value) { return value < 0 ? VornText("OFF") : showInt(value + 1); };
    VornParams<Capacity> positions;
    for (size_t i = 0; i < Capacity; ++i)
        positions[i] = {positionName, -1, Capacity - 0.1, double(i), 1, showPosition, kParmReadWrite, kPositionFlags};
    return join(rows({VornParam(resetName, 0, 1, 0, 1, showGate).refreshes(),
                      VornParam(countName, 0, Capacity, 0, 1, showInt).readOnly()}),
                positions);
}

// Lets the user set the `order` of a block whose table ends with the orderRows, from `ResetRow` on.
template <class Base, int ResetRow>
class VornOrdered : public Base {
public:
    void Init() override {
        Base::Init();
        mirror();
    }

    int ParamCount() const override { return kFirstRow + this->children.size(); }

    int ParamSet(int index, float value) override {
        if (index < ResetRow || index == kCountRow || index >= std::ssize(this->table) || !std::isfinite(value))
            return Base::ParamSet(index, value);

        float& stored = this->Values()[size_t(index)];
        const int child = index - kFirstRow, position = VornRouteOrder::positionIn(value);
        if (index == ResetRow && risingEdge(stored, value)) this->order.reset(this->children.size());
        if (child >= 0 && child < this->children.size()) this->order.move(child, position);
        mirror();
        if (index == ResetRow || this->order.positionOf(child) == position) stored = value;
        return KIV_OK;
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = Base::ParamInfo(index);
        if (index >= kFirstRow) vorn_StrFormat(info.name, "%d: %s", index - kFirstRow + 1, this->row(index).name);
        return info;
    }

    int PropGet(FourCC property, int32_t& word, void* data) override {
        if (property == kVornPropID_ParmInfo && size_t(word) < this->table.size()) return answer(data, ParamInfo(word));
        return Base::PropGet(property, word, data);
    }

    // The positions are loaded before the children that they belong to, and wait in their rows.
    int LoadChunk(VornChunkReader chunk) override {
        const int result = Base::LoadChunk(chunk);
        loading = result >= 0 && chunk.remaining() > 0;
        return result;
    }

    void LoadFinished() override {
        if (loading) this->order.restore(this->Values().subspan(kFirstRow, size_t(this->children.size())));
        loading = false;
        mirror();
    }

    void ChildAdded(int index) override { this->order.childAdded(index, this->children.size()); }
    void ChildRemoved(int index) override { this->order.childRemoved(index); }

    void ChildrenChanged() override {
        if (!loading) mirror();
    }

protected:
    VornOrdered(const VornBlockType& type, std::span<const VornParam> table) : Base(type, table) {
        this->order.capacity = int(table.size()) - kFirstRow;
    }

private:
    static constexpr int kCountRow = ResetRow + 1, kFirstRow = ResetRow + 2;

    // A row that already names its child's position keeps its exact value.
    void mirror() {
        const auto values = this->Values();
        values[kCountRow] = float(this->children.size());
        for (int child = 0; child < this->order.capacity; ++child) {
            const int position = child < this->children.size() ? this->order.positionOf(child) : VornRouteOrder::kNone;
            float& stored = values[size_t(kFirstRow + child)];
            if (VornRouteOrder::positionIn(stored) != position) stored = position < 0 ? -1 : float(position) + 0.5f;
        }
    }

    bool loading = false;
};
