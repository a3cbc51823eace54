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
// The level rows glide: once BeginLevels has run for a render, InLevel() and OutLevel() give walks from where the last
// render left the gains to those now set. A channel takes a copy of each and steps it once a sample.
template <class Block, size_t ParamCount_, class Family = FIG>
class VornPortBlock : public VornBlock<Block, ParamCount_, Family> {
public:
    using Walk = VornRamp<>::Walk;

    void ParamChanged(int index) override {
        if (index == audioblock::kIoMode) this->PortModeSet(this->param(index));
    }

    void PortsChanged() override { this->param(audioblock::kIoMode) = this->PortModeValue(); }

    VornText ParamText(int index, float value) const override {
        return index == audioblock::kIoMode ? this->PortModeText() : Family::ParamText(index, value);
    }

    // For tables made by withLevelRows.
    float inGain() const {
        return vorn_LevelTaper(this->param(audioblock::kInLevel), this->param(audioblock::kInBoost));
    }
    float outGain() const {
        return vorn_LevelTaper(this->param(audioblock::kOutLevel), this->param(audioblock::kOutBoost));
    }

    // The gain that InLevel() glides to; a filter that makes room for its resonance hides it.
    float InputGain() const { return this->inGain(); }

    Walk InLevel() const { return levelWalks[0]; }
    Walk OutLevel() const { return levelWalks[1]; }

    // For a kernel that takes its gains as numbers, applies them first and last, and may work in place: runs
    // `kernel(in, out, inGain, outGain)` so that a gain that moves takes a loop of its own, and a steady one none.
    template <class Kernel>
    void WithLevels(std::span<const float> in, std::span<float> out, Kernel kernel) const {
        Walk before = InLevel(), after = OutLevel();
        const bool beforeMoves = before.step != 0, afterMoves = after.step != 0;
        if (beforeMoves) {
            for (size_t i = 0; i < in.size(); ++i) out[i] = in[i] * before.next();
            in = out;
        }
        kernel(in, out, beforeMoves ? 1 : before.value, afterMoves ? 1 : after.value);
        if (afterMoves)
            for (float& sample : out) sample *= after.next();
    }

    // Takes this render's level walks, for a block that renders without Shred.
    void BeginLevels(const VornPass& pass) {
        if constexpr (!hasLevelRows()) {
            levelWalks = {Walk{1, 0}, Walk{1, 0}};
            return;
        }
        levels[0].set(block().InputGain(), *this);
        levels[1].set(this->outGain(), *this);
        if (!levelsPlaced) {  // a copy that has not rendered yet starts where it stands
            for (VornRamp<>& level : levels) level.jump();
            levelsPlaced = true;
        }
        for (size_t i = 0; i < levels.size(); ++i) {  // most renders' levels stand still, and need no division
            const bool moves = levels[i].moves() && !(pass.flags & kRunNewVoice);
            levelWalks[i] = moves ? levels[i].walk(pass) : Walk{levels[i].goal(), 0};
            if (!moves) levels[i].jump();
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

    std::array<VornRamp<>, 2> levels;
    std::array<Walk, 2> levelWalks{};
    bool levelsPlaced = false;
};

// A processor. The block has
//     void ShredChannel(int channel, std::span<const float> in, std::span<float> out);
// where `in` and `out` may be the same memory. It may also hide BeginPass, ShredStereo and InputGain with its own.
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
