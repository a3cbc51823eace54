// The frame of the blocks that turn input ports into output ports: the "io mode" and level rows, and the choice between
// the mono and the stereo path.
#pragma once

#include <string_view>

#include "core/block.h"
#include "core/ramp.h"
#include "dsp/taper.h"
#include "params/audio_block.h"

inline constexpr VornParam kIoModeRow =
    VornParam("io mode", 0, 10.9, 4.5, 0.02).noDest().refreshes().kind(kVornParmKind_IoMode);

// The five usual leading rows, then the block's own.
template <size_t N>
constexpr auto withLevelRows(const VornParam (&own)[N], double maxBoost = 2) {
    return join(rows({kIoModeRow,
                      {"in level", -1, 1, 1, 0.02, showPercent},
                      {"out level", -1, 1, 1, 0.02, showPercent},
                      {"in boost", 0, maxBoost, 1, 0.02, showPercent},
                      {"out boost", 0, maxBoost, 1, 0.02, showPercent}}),
                rows(own));
}

// A block whose first row is "io mode". Overrides of these functions call them too.
//
// The level rows glide through the level law. Once BeginLevels has run for a render, InLevelWalk() and OutLevelWalk()
// are its walks of the gains, and InLevel() and OutLevel() their lines across the whole render. A kernel that takes
// its gains first and last hands itself to WithLevels or WithLevelGlides, which apply a gain whose law bends along the
// render in stretches that follow it. A kernel that steps the lines once a sample across the render follows the law
// only where it is straight.
template <class Block, size_t ParamCount_, class Family = FIG>
class VornPortBlock : public VornBlock<Block, ParamCount_, Family> {
public:
    using Level = VornRowGlide<VornLevelLaw>;
    using Walk = VornGlide<>;

    void ParamChanged(int index) override {
        if (index == audioblock::kIoMode) this->PortModeSet(this->param(index));
    }

    void PortsChanged() override { this->param(audioblock::kIoMode) = this->PortModeValue(); }

    VornText ParamText(int index, float value) const override {
        return index == audioblock::kIoMode ? this->PortModeText() : Family::ParamText(index, value);
    }

    // For tables made by withLevelRows.
    float inGain() const { return VornLevelLaw::derive(inLevelRows()); }
    float outGain() const { return VornLevelLaw::derive(outLevelRows()); }
    Level::Rows inLevelRows() const {
        return {this->param(audioblock::kInLevel) * this->param(audioblock::kInBoost), 1};
    }
    Level::Rows outLevelRows() const {
        return {this->param(audioblock::kOutLevel) * this->param(audioblock::kOutBoost), 1};
    }

    // The rows that InLevel() glides to; a filter that makes room for its resonance, or that drives its input by a row
    // of its own, hides it.
    Level::Rows InputLevel() const { return inLevelRows(); }

    const Level::Walk& InLevelWalk() const { return levelWalks[0]; }
    const Level::Walk& OutLevelWalk() const { return levelWalks[1]; }
    Walk InLevel() const { return levelLines[0]; }
    Walk OutLevel() const { return levelLines[1]; }

    // For a kernel that takes its gains as numbers, applies them first and last, and may work in place: runs
    // `kernel(in, out, inGain, outGain)` so that a gain that moves takes a loop of its own, and a steady one none.
    template <class Kernel>
    void WithLevels(std::span<const float> in, std::span<float> out, Kernel kernel) const {
        const Level::Walk &before = InLevelWalk(), &after = OutLevelWalk();
        if (before.moves()) in = ScaleByLevel(before, in, out);
        kernel(in, out, before.moves() ? 1 : InLevel().value, after.moves() ? 1 : OutLevel().value);
        if (after.moves()) ScaleByLevel(after, out, out);
    }

    // The same for a kernel that takes its gains as glides and steps them itself: it gets each level's line across
    // the render where the law goes straight along it, and unity where the law bends, which is then applied first or
    // last in stretches.
    template <class Kernel>
    void WithLevelGlides(std::span<const float> in, std::span<float> out, Kernel kernel) const {
        const Level::Walk &before = InLevelWalk(), &after = OutLevelWalk();
        if (before.bends()) in = ScaleByLevel(before, in, out);
        kernel(in, out, before.bends() ? Walk(1) : InLevel(), after.bends() ? Walk(1) : OutLevel());
        if (after.bends()) ScaleByLevel(after, out, out);
    }

    // `out` = `in` times a level's walk, stretch by stretch; gives `out`.
    static std::span<float> ScaleByLevel(const Level::Walk& level, std::span<const float> in, std::span<float> out) {
        level.forEachStretch(int(in.size()), [&](int start, int length, Walk gain) {
            for (int i = start; i < start + length; ++i) out[size_t(i)] = in[size_t(i)] * gain.next();
        });
        return out;
    }

    // Takes this render's level walks, for a block that renders without Shred. The usual render, whose levels stood
    // in the last one and stand in this, only looks at them.
    void BeginLevels(const VornPass& pass) {
        if constexpr (!hasLevelRows()) return;
        const bool changed =
            levels[0].retarget(block().InputLevel(), *this) | levels[1].retarget(this->outLevelRows(), *this);
        if (!levelsPlaced) {  // a copy that has not rendered yet starts where it stands
            for (Level& level : levels) level.jump();
            levelsPlaced = true;
        }
        if (!changed && !levelsMoved && !levels[0].moves() && !levels[1].moves()) return;
        levelsMoved = false;
        for (size_t i = 0; i < levels.size(); ++i) {
            levelWalks[i] = levels[i].walk(pass);
            levelLines[i] = levelWalks[i].stretch(0, pass.count);
            levelsMoved = levelsMoved || levelWalks[i].moves();
        }
    }

private:
    Block& block() { return static_cast<Block&>(*this); }

    // Whether the table leads with the rows of withLevelRows; a block without them renders at unity.
    static constexpr bool hasLevelRows() {
        if constexpr (ParamCount_ <= size_t(audioblock::kOutBoost)) {
            return false;
        } else {
            return std::string_view(Block::kParams[audioblock::kInLevel].name) == "in level";
        }
    }

    static constexpr Level::Rows kUnity{1, 1};  // the rows whose gain is 1

    std::array<Level, 2> levels{Level(kUnity), Level(kUnity)};
    std::array<Level::Walk, 2> levelWalks{Level::Walk(1), Level::Walk(1)};
    std::array<Walk, 2> levelLines{Walk(1), Walk(1)};
    bool levelsPlaced = false, levelsMoved = true;
};

// A processor. The block has
//     void ShredChannel(int channel, std::span<const float> in, std::span<float> out);
// where `in` and `out` may be the same memory. It may also hide BeginPass, ShredStereo and InputLevel with its own.
template <class Block, size_t ParamCount_, class Family = FIG>
class VornAudioBlock : public VornPortBlock<Block, ParamCount_, Family> {
public:
    using Frame = VornAudioBlock;

    // Once for each sub-block that is not bypassed, after the level walks are taken.
    void BeginPass(const VornPass&) {}

    void ShredStereo(std::span<const float> inA, std::span<const float> inB, std::span<float> outA,
                     std::span<float> outB) {
        block().ShredChannel(0, inA, outA);
        block().ShredChannel(1, inB, outB);
    }

    void Shred(const VornPass& pass) override {
        if (this->bypassed) return;
        this->BeginLevels(pass);
        block().BeginPass(pass);
        const VornPortAssign& ports = this->portAssign;
        const auto inA = pass.port(ports.inA), inB = pass.port(ports.inB);
        const auto outA = pass.port(ports.outA), outB = pass.port(ports.outB);
        if (ports.inputCount < 1 || ports.outputCount < 1 || inA.empty() || outA.empty()) return;
        const bool twoOutputs = ports.outputCount > 1 && !outB.empty();
        if (twoOutputs && ports.inputCount > 1 && !inB.empty()) return block().ShredStereo(inA, inB, outA, outB);
        block().ShredChannel(0, inA, outA);
        if (twoOutputs) std::ranges::copy(outA, outB.begin());
    }

private:
    Block& block() { return static_cast<Block&>(*this); }
};
