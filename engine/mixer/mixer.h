// What the mixers and the amp share: kinds of rows, the loading of older chunks, and stereo sums that skip silence.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <optional>
#include <utility>

#include "core/block.h"
#include "core/common_rows.h"
#include "core/ramp.h"
#include "dsp/buffer.h"
#include "dsp/names.h"
#include "dsp/taper.h"
#include "params/mixers.h"

// ---- Rows

inline constexpr float kLevelOff = 0.002f;  // a linear level below this is silent, and shows "OFF"

inline VornText showLevelOrOff(float value) { return value < kLevelOff ? "OFF" : showPercent(value); }

constexpr VornParam levelRow(const char* name, double def = 0, VornShow text = showTenthPercent) {
    return {name, 0, 1, def, 0.02, text};
}
constexpr VornParam bipolarRow(const char* name, double def = 0) { return {name, -1, 1, def, 0.02, showTenthPercent}; }
constexpr VornParam balanceRow(const char* name, double def = 0) { return {name, -1, 1, def, 0.02, showBalance}; }
constexpr VornParam polarityRow(const char* name) { return {name, 0, 3.9, 3.9, 1, showBy<vorndsp_PolarityPairName>}; }
constexpr VornParam clipModeRow(const char* name) { return {name, 0, 6.9, 0, 1, showBy<vorndsp_ClipModeName>}; }
constexpr VornParam dcBlockerRow(const char* name, double def = 1) { return {name, 0, 1, def, 1, showSwitch<>}; }

template <size_t Count>
inline constexpr auto kMixerSpares = repeat<Count>(rows({{"spare", 0, 0, 0, 0, showTenthPercent, 0, kParmNoDest}}));

// Rows of one kind, at its default.
template <class... Names>
constexpr auto levelRows(Names... names) {
    return std::array{levelRow(names)...};
}
template <class... Names>
constexpr auto bipolarRows(Names... names) {
    return std::array{bipolarRow(names)...};
}
template <class... Names>
constexpr auto balanceRows(Names... names) {
    return std::array{balanceRow(names)...};
}
template <class... Names>
constexpr auto polarityRows(Names... names) {
    return std::array{polarityRow(names)...};
}

// ---- Blocks

inline constexpr VornParamErrors kKitMixerErrors{KIV_ERR_OBJ_NOT_INITIALIZED, KIV_ERR_OBJ_NOT_INITIALIZED,
                                                 KIV_ERR_INVALID_PARAM};

class VornMixer : public FIG {
protected:
    using FIG::FIG;

    static constexpr uint32_t kFirstVersion = 0x01000001;

    // A mixer cannot be left out of its kit, so one whose chunk is too old keeps the values that it has.
    int LoadUnlessTooOld(VornChunkReader chunk, uint32_t minVersion = kFirstVersion) {
        const int result = LoadParams(chunk, minVersion);
        return result == KIV_ERR_FILE_FORMATTOOOLD ? KIV_OK : result;
    }

    // For rows that came with version `since`: an older chunk has something else in their place.
    void DefaultIfOlder(const VornChunkReader& chunk, uint32_t since, int first, int count = 1) {
        if (chunk.peekWord() >= since) return;
        for (int index = first; index < first + count; ++index) ParamSet(index, row(index).def);
    }
};

// ---- Sums

inline constexpr float kInaudibleGain = 1e-5f;
inline constexpr VornGainPair kNoGain{0, 0};

constexpr VornGainPair operator*(VornGainPair a, VornGainPair b) { return {a.left * b.left, a.right * b.right}; }

inline bool exceeds(VornGainPair gains, float threshold) {
    return std::abs(gains.left) > threshold || std::abs(gains.right) > threshold;
}

// A gain pair whose level follows the eighth-power law.
constexpr VornGainPair taperedPair(float level, float balance, float polarity = kPolarityBothKept) {
    return vorndsp_GainPair(vorn_TaperPow8(level), balance, polarity);
}

constexpr int busPort(int bus) { return kPortMix + 2 * bus; }

// A mixer's pair of gains: a level through the eighth-power law, a balance, the signs of a polarity, and a pair that
// scales both sides and goes straight (a master's gains, or a level that is its own gain).
struct VornMixLaw {
    using Row = float;
    static constexpr std::array kStraight{false, false, true, true, true, true};
    static VornGainPair derive(const std::array<float, 6>& rows) {
        const auto [left, right] = vorndsp_BalanceGains(vorn_TaperPow8(rows[0]), rows[1]);
        return {left * rows[2] * rows[4], right * rows[3] * rows[5]};
    }
    // Each side's sign and scale reach that side alone.
    static bool bends(const std::array<bool, 6>& moving) {
        return moving[0] || moving[1] || (moving[2] && moving[4]) || (moving[3] && moving[5]);
    }

    static std::array<float, 6> rows(float level, float balance, float polarity = kPolarityBothKept,
                                     VornGainPair scale = {}) {
        const auto [left, right] = vorndsp_GainPair(1, 0, polarity);
        return {level, balance, left, right, scale.left, scale.right};
    }
};

// A gain pair that glides: a sum walks it once a render, from where the last render left it to where it is set, and
// keeps that render's walk here while it moves.
struct VornGainRamp : VornRowGlide<VornMixLaw> {
    Walk walked;
};

// Whether a port pair holds only silence in this pass.
inline bool isSilent(const VornPass& pass, int port) {
    const auto count = size_t(pass.count);
    return vorndsp_BufSilent(pass.ports[size_t(port)], count) && vorndsp_BufSilent(pass.ports[size_t(port + 1)], count);
}

// A weighted sum of port pairs within one pass. Those that cannot be heard cost nothing, and steady gains take the
// plain kernels.
class VornStereoSum {
public:
    explicit VornStereoSum(const VornPass& pass) : pass(pass) {}

    // Walks the gains for this render: each ramp is included once a render.
    VornStereoSum& include(int port, VornGainRamp& gains) {
        return include(port, gains, [&] { return isSilent(pass, port); });
    }

    // The same, where `silent()` tells whether the pair holds only silence: it is asked only while the sum has no
    // sound yet.
    template <class Silent>
    VornStereoSum& include(int port, VornGainRamp& gains, Silent silent) {
        const VornGainPair goal = gains.goal();
        if (gains.moves() && (pass.flags & kRunNewVoice)) gains.jump();
        const bool moves = gains.moves();
        const VornGainPair first = moves ? gains.now() : goal;
        if (!exceeds(first, kInaudibleGain) && !exceeds(goal, kInaudibleGain)) {
            if (moves) gains.jump();
            return *this;
        }
        if (moves) {
            gains.walked = gains.walk(pass);
            glides = true;
            bends = bends || gains.walked.bends();
        }
        walks[count] = moves ? &gains.walked : nullptr;
        inputs[count++] = {samples(port), samples(port + 1), first.left, first.right};
        sounds = sounds || !silent();
        return *this;
    }

    // Whether it sums nothing but silence. A sum that holds any sound keeps its silent inputs, so that it adds as
    // it always does.
    bool empty() const { return !sounds; }

    void writeTo(int port) const {
        if (empty()) {
            vorndsp_BufClear(samples(port), size_t(pass.count));
            return vorndsp_BufClear(samples(port + 1), size_t(pass.count));
        }
        if (glides) return glideTo(port, vorndsp_BufMixGlide);
        vorndsp_BufMixStereo({inputs.data(), count}, samples(port), samples(port + 1), size_t(pass.count));
    }

    void addTo(int port) const {
        if (empty()) return;
        if (glides) return glideTo(port, vorndsp_BufMixAddGlide);
        vorndsp_BufMixAddStereo({inputs.data(), count}, samples(port), samples(port + 1), size_t(pass.count));
    }

private:
    float* samples(int port) const { return pass.ports[size_t(port)]; }

    // A channel at a time, while a gain moves; in stretches while a law bends along it.
    template <class Kernel>
    void glideTo(int port, Kernel kernel) const {
        for (const auto [start, length] : VornStretches(pass.count, bends)) {
            std::array<VornGlideInput, kitbus::kBusCount> left, right;
            for (size_t k = 0; k < count; ++k) {
                const VornPairGlide gains = walks[k] ? walks[k]->stretch(start, length)
                                                     : VornPairGlide{{inputs[k].gainA, 0}, {inputs[k].gainB, 0}};
                left[k] = {inputs[k].a + start, gains.left.value, gains.left.step};
                right[k] = {inputs[k].b + start, gains.right.value, gains.right.step};
            }
            kernel({left.data(), count}, samples(port) + start, size_t(length));
            kernel({right.data(), count}, samples(port + 1) + start, size_t(length));
        }
    }

    const VornPass& pass;
    std::array<const VornGainRamp::Walk*, kitbus::kBusCount> walks;  // of the gains that move
    std::array<VornStereoInput, kitbus::kBusCount> inputs;
    size_t count = 0;
    bool glides = false, bends = false, sounds = false;
};

// A port pair, and the gains with which it reaches each of the kit's buses.
struct VornBusSource {
    // From the rows of its sends, one for each bus.
    void setGains(VornGainPair master, const float* levels, const float* balances, const FIGOBJ& block) {
        for (size_t bus = 0; bus < gains.size(); ++bus)
            gains[bus].set(VornMixLaw::rows(levels[bus], balances[bus], kPolarityBothKept, master), block);
    }

    void jump() { std::ranges::for_each(gains, &VornGainRamp::jump); }

    int port;
    std::array<VornGainRamp, kitbus::kBusCount> gains{};
};

// Each source is looked at for silence once at most, not once for each bus.
inline void addToBuses(const VornPass& pass, std::span<VornBusSource> sources) {
    constexpr size_t kMostSources = 4;
    assert(sources.size() <= kMostSources);
    std::array<std::optional<bool>, kMostSources> silent;
    for (int bus = 0; bus < kitbus::kBusCount; ++bus) {
        VornStereoSum sum(pass);
        for (size_t k = 0; k < sources.size(); ++k) {
            const int port = sources[k].port;
            sum.include(port, sources[k].gains[size_t(bus)], [&] {
                if (!silent[k]) silent[k] = isSilent(pass, port);
                return *silent[k];
            });
        }
        sum.addTo(busPort(bus));
    }
}
