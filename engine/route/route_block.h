// What the route blocks share. Each has a source, a destination or both, and those with only a source have their
// destinations as children.
#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>

#include "core/block.h"
#include "route/mod_path.h"
#include "route/route_order.h"

struct VornRouteLayout {
    static constexpr int kAbsent = -1;

    const char* tag;  // its names begin with this
    uint32_t magic;   // of its chunk
    int sourceModifierRow = kAbsent;
    int destRow = kAbsent, destModifierRow = kAbsent;  // the first rows of these groups
};

class VornRouteBlock : public FIG {
public:
    bool hasSource() const { return layout->sourceModifierRow != VornRouteLayout::kAbsent; }
    bool hasDest() const { return layout->destRow != VornRouteLayout::kAbsent; }

    // The addresses of its own destination and of those of its children, where they are set. Edit side.
    std::vector<VornBlockAddress> destBlocks();

    // The name by which other routes know it.
    std::string role(int depth = 0) const;

    void Init() override;
    void RateChanged() override;
    void ChildrenChanged() override { order.reset(children.size()); }
    int Event(const kivMediaEvent& event) override;
    bool HearsKeys() const override;

    int ParamSet(int index, float value) override;
    VornText ParamText(int index, float value) const override;
    VornParmInfo ParamInfo(int index) const override;

    int PropSet(FourCC property, int32_t word, const void* data) override;
    int PropGet(FourCC property, int32_t& word, void* data) override;
    void SaveChunk(VornChunkWriter& chunk) override;
    int LoadChunk(VornChunkReader chunk) override;

    // Its ends. Each type holds only those that it has, for its copies are many: one in each voice.
    VornModSource& source() { return *sourceEnd(); }
    const VornModSource& source() const { return *const_cast<VornRouteBlock*>(this)->sourceEnd(); }
    VornModDest& dest() { return *destEnd(); }
    const VornModDest& dest() const { return *const_cast<VornRouteBlock*>(this)->destEnd(); }

protected:
    using FIG::FIG;

    // Null for an end that the type does not have.
    virtual VornModSource* sourceEnd() = 0;
    virtual VornModDest* destEnd() = 0;
    // What it knows of how its children took its readings; null where it has none.
    virtual VornModStanding* standingOf() = 0;

    // A voice's new note measures the curve of its results, and learns which children stand, from its own first
    // reading on, as the voice's first note does: what the last note left would have a later note rendered in other
    // pieces than the first, and sound apart from it.
    void restartCurves() {
        if (hasDest()) dest().restartCurve();
        if (VornModStanding* standing = standingOf()) standing->restart();
    }

    // An older chunk's values may start at a later row, and are then brought up to date.
    virtual int FirstStoredRow(uint32_t /*version*/) const { return 0; }
    virtual void Upgrade(uint32_t version) = 0;
    void RestoreDefaults(int first, int last);

    // The value of a selector or an output.
    std::optional<float> DerivedValue(int index) const;

    // A sub-block's reckoning, with the ends that the type has (null for one that it lacks), and for a type whose
    // children are its destinations, what it knows of how they took its last reading.
    void shred(const VornPass& pass, VornModSource* source, VornModDest* dest, VornModStanding* standing) {
        if (bypassed || muted) return;
        static constexpr VornModValue kNoReading{};
        if (source && !frozen) source->read(*this);
        const VornModValue& reading = source ? source->reading : kNoReading;
        if (dest) dest->apply(*this, reading, pass.count);
        if (standing) return feedAll(reading, pass.count, *standing);
        order.forEach([&](int child) { static_cast<VornRouteBlock&>(children[child]).feed(reading, pass.count); });
    }

    float& stored(int index) { return Values()[size_t(index)]; }

    // Where its own destination lies within it, 0 if it has none. A parent feeds its children at every sub-block, and
    // finds theirs at kVornFedDestOffset, where every type with no other end has it; this tells that a child is such.
    uint16_t destOffset = 0;

private:
    // The selector that a row is, if any.
    struct SelectorRow {
        VornEnd end;
        int selector;
    };
    std::optional<SelectorRow> selectorAt(int index) const;

    // A row of the destination group, by its number in a mod destination.
    int destRow(moddest::Param row) const { return layout->destRow + row - moddest::kZone; }
    bool isDestRow(int index, moddest::Param row) const { return hasDest() && index == destRow(row); }
    bool isLimitRow(int index) const {
        return isDestRow(index, moddest::kSetMin) || isDestRow(index, moddest::kSetMax);
    }

    bool has(VornEnd end) const { return end == VornEnd::Source ? hasSource() : hasDest(); }
    VornModEndpoint& endpoint(VornEnd end) { return end == VornEnd::Source ? source().endpoint : dest().endpoint; }
    const VornModEndpoint& endpoint(VornEnd end) const {
        return end == VornEnd::Source ? source().endpoint : dest().endpoint;
    }

    // The reading of the parent, which feeds its children.
    void feed(const VornModValue& reading, int count);
    void feedAll(const VornModValue& reading, int count, VornModStanding& standing);
    void feedStanding(const VornModValue& reading, int count, VornModStanding& standing, int n);
    void applyValues();
    void select(SelectorRow row, int option);
    int choose(VornEnd end, const void* data);
    void endChosen(VornEnd end);
    void followEnds(bool restored);
    int endPropGet(VornEnd end, FourCC property, void* data);
    std::string longName() const;

    // A sub-block's render reads these first, so they come first, beside the FIG's last members (`bypassed`); each
    // voice has a copy of every route, and their renders pass over them all at every sub-block.
    bool muted = false, frozen = false;
    // Rises whenever what its feed makes of a reading may change: a row, set by an edit or by another route that
    // modulates it, its bypass, its ends, the rate. A parent that found it standing passes over it only while this
    // stands as it was then.
    uint32_t version = 0;
    VornModValue held;  // the last reading from the parent

protected:
    VornRouteDestOrder order;
    const VornRouteLayout* layout = nullptr;
};

enum class VornRouteEnds { Source, Dest, Both };

// The ends that a type has. They lie between the route's own members and its values, so that what a sub-block reads
// of a route and of its ends is a few neighbouring cache lines: the renders pass over every voice's copy of every
// route at every sub-block, where they have long left the cache.
template <class Family, VornRouteEnds Ends>
class VornRouteWithEnds : public Family {
protected:
    using Family::Family;

    static constexpr bool kHasSource = Ends != VornRouteEnds::Dest, kHasDest = Ends != VornRouteEnds::Source;
    struct Absent {};

    static constexpr bool kFeedsChildren = Ends == VornRouteEnds::Source;
    struct NotFed {};

public:  // for the offset below; the adaptor hides them again
    [[no_unique_address]] std::conditional_t<kHasSource, VornModSource, Absent> ownSource;
    [[no_unique_address]] std::conditional_t<kHasDest, VornModDest, Absent> ownDest;
    [[no_unique_address]] std::conditional_t<kFeedsChildren, VornModStanding, NotFed> standing;
};

// Where the destination lies in a route that has no other end, as each child of a route with a source is: a parent
// reaches it without reading the child first, so that the child's lines and its destination's load side by side.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"  // no virtual base: the offset is the same in every such type
using VornDestOnlyRoute = VornRouteWithEnds<VornRouteBlock, VornRouteEnds::Dest>;
inline constexpr size_t kVornFedDestOffset = offsetof(VornDestOnlyRoute, ownDest);
#pragma GCC diagnostic pop

inline void VornRouteBlock::feed(const VornModValue& reading, int count) {
    if (bypassed || muted || destOffset != kVornFedDestOffset) return;
    if (!frozen) held = reading;
    reinterpret_cast<VornModDest*>(reinterpret_cast<std::byte*>(this) + kVornFedDestOffset)->apply(*this, held, count);
}

// The same for a child of a route that keeps what its children did, as the `n`th to be fed.
inline void VornRouteBlock::feedStanding(const VornModValue& reading, int count, VornModStanding& standing, int n) {
    if (bypassed || muted || destOffset != kVornFedDestOffset) return standing.idle(n, version);
    if (!frozen) held = reading;
    reinterpret_cast<VornModDest*>(reinterpret_cast<std::byte*>(this) + kVornFedDestOffset)
        ->applyStanding(*this, held, count, standing, n, version);
}

inline void VornRouteBlock::feedAll(const VornModValue& reading, int count, VornModStanding& standing) {
    using Reading = VornModStanding::Reading;
    const Reading was = standing.follows(reading, engine->copyEdits);
    if (was == Reading::Moved)
        return order.forEach([&](int child) { static_cast<VornRouteBlock&>(children[child]).feed(reading, count); });
    int fed = 0;
    order.forEach([&](int child) {
        const int n = fed++;
        auto& route = static_cast<VornRouteBlock&>(children[child]);
        if (!(was == Reading::Known && standing.passOver(n, route.version)))
            route.feedStanding(reading, count, standing, n);
    });
}

// The adaptor for a struct that also has a `kLayout`, whose rows tell which of the `Ends` it has.
template <class Block, size_t ParamCount, VornRouteEnds Ends, class Family = VornRouteBlock>
struct VornRouteBlockOf : VornBlock<Block, ParamCount, VornRouteWithEnds<Family, Ends>> {
    VornRouteBlockOf() {
        static_assert(kHasSource == (Block::kLayout.sourceModifierRow != VornRouteLayout::kAbsent) &&
                      kHasDest == (Block::kLayout.destRow != VornRouteLayout::kAbsent));
        static_assert(Ends != VornRouteEnds::Dest || std::is_base_of_v<VornDestOnlyRoute, Block>,
                      "a route with only a destination has it where a parent looks for it");
        this->layout = &Block::kLayout;
        if constexpr (kHasDest)
            this->destOffset = uint16_t(reinterpret_cast<std::byte*>(&ownDest) -
                                        reinterpret_cast<std::byte*>(static_cast<VornRouteBlock*>(this)));
    }

    float ParamValue(int index) const override { return this->DerivedValue(index).value_or(this->param(index)); }

    // Here the ends are known without asking.
    void Shred(const VornPass& pass) override { this->shred(pass, ownSourceEnd(), ownDestEnd(), ownStanding()); }

private:
    using WithEnds = VornRouteWithEnds<Family, Ends>;
    using WithEnds::kHasDest, WithEnds::kHasSource, WithEnds::kFeedsChildren, WithEnds::ownDest, WithEnds::ownSource,
        WithEnds::standing;

    VornModStanding* ownStanding() {
        if constexpr (kFeedsChildren) return &standing;
        return nullptr;
    }

    VornModSource* ownSourceEnd() {
        if constexpr (kHasSource) return &ownSource;
        return nullptr;
    }
    VornModDest* ownDestEnd() {
        if constexpr (kHasDest) return &ownDest;
        return nullptr;
    }
    VornModSource* sourceEnd() final { return ownSourceEnd(); }
    VornModDest* destEnd() final { return ownDestEnd(); }
    VornModStanding* standingOf() final { return ownStanding(); }
};

// Fills the answer to a list query. Blocks that are not set are left out, and so are those for which there is no room.
void vornfmod_rte_FillList(VornBlockList& list, std::span<const VornBlockAddress> blocks);
