// The adaptor that makes a block type of a struct. filter/gain.cpp is a small example; fig.h has all that a block can
// override.
//
// The struct has `kType` and the table `kParams`, and must be copyable. Assigning one copy to another must not
// allocate, so it holds no strings, and no pointers into itself.
#pragma once

#include <type_traits>

#include "core/registry.h"

// `Family` is FIG, or a class between the two that has what several types share. Its constructor takes the type and
// the table; it reads values through Values() or ParamValue().
template <class Block, size_t ParamCount_, class Family = FIG>
class VornBlock : public Family {
public:
    VornBlock() : Family(Block::kType, Block::kParams) {
        static_assert(Block::kParams.size() == ParamCount_, "the table and the parameter enum differ");
        for (size_t i = 0; i < ParamCount_; ++i) values[i] = Block::kParams[i].def;
    }

    std::unique_ptr<FIG> Clone() const final { return std::make_unique<Block>(static_cast<const Block&>(*this)); }
    void Assign(const FIG& other) final { static_cast<Block&>(*this) = static_cast<const Block&>(other); }
    std::span<float> Values() final { return values; }
    float ParamValue(int index) const override { return param(index); }

    // Every copy of a block is a Block, so the value is the stored one unless a class between the two derives it.
    const float* StoredValue(int index) const override {
        if constexpr (std::is_same_v<decltype(&Block::ParamValue), float (VornBlock::*)(int) const>)
            return size_t(index) < ParamCount_ ? values.data() + index : nullptr;
        return nullptr;
    }

    float param(int index) const { return values[size_t(index)]; }
    float& param(int index) { return values[size_t(index)]; }
    int intParam(int index) const { return toInt(param(index)); }
    bool isOn(int index) const { return switchedOn(param(index)); }

private:
    std::array<float, ParamCount_> values;
};

template <class Block>
VornFigRow VornRegistered<Block>::row() {
    return {&Block::kType, []() -> std::unique_ptr<FIG> { return std::make_unique<Block>(); }};
}
