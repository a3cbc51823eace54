// The configuration containers: one row picks a ready-made set of children, and six knobs play it.
#pragma once

#include "filter/container.h"

// A parameter of a child, counted from 0.
struct VornChildParam {
    int child, index;
};

struct VornChildPreset {
    VornChildParam target;
    double value;
};

// The children as a configuration sees them. The user may have removed some, so setting a missing one does nothing.
struct VornConfigChildren {
    // Null when there is no such parameter.
    const VornParam* row(VornChildParam target) const {
        const bool exists = target.child < group.size() && size_t(target.index) < group[target.child].table.size();
        return exists ? &group[target.child].row(target.index) : nullptr;
    }

    int set(VornChildParam target, double value) const {
        return row(target) ? group[target.child].ParamSet(target.index, float(value)) : KIV_ERR_INVALID_INSTANCE;
    }

    const VornFigGroup& group;
};

// A knob (0..1) spans the range of one parameter, or drives several by a formula.
struct VornConfigKnob {
    using Macro = void (*)(VornConfigChildren children, float value);

    // A knob that a configuration does not use.
    constexpr VornConfigKnob() = default;

    // `preset` is in the parameter's own unit.
    constexpr VornConfigKnob(const char* name, VornChildParam target, double preset)
        : name(name), macro(nullptr), target(target), preset(float(preset)) {}

    constexpr VornConfigKnob(const char* name, Macro macro, double preset)
        : name(name), macro(macro), preset(float(preset)) {}

    const char* name = ".";
    Macro macro = [](VornConfigChildren, float) {};
    VornChildParam target{};
    float preset = NAN;  // none
};

struct VornConfigChild {
    static constexpr int kNoParam = -1;

    FourCC type = kVornType_Null;
    int keyTrackA = kNoParam, keyTrackB = kNoParam;
};

struct VornConfig {
    static constexpr int kMaxChildren = 3;

    const char* name;
    VornConfigChild children[kMaxChildren]{};
    VornConfigKnob knobs[kConfigKnobs]{};
    std::span<const VornChildPreset> presets{};
    fltblock::Order order = fltblock::kSerial;
};

// Where a form of the container keeps its rows.
struct VornConfigRows {
    int outLevel, config, firstKnob, order, enable, wetDry;
    int keyTrack = -1;  // none
};

struct VornConfigKind {
    VornBuses buses;
    VornConfigRows rows;
    std::span<const VornFigTypeRule> types;
    std::span<const VornConfig> configs;
};

inline constexpr VornParam kConfigRow = VornParam("config", 0, 999.9, 0, 0.01).noDest().refreshes();
inline constexpr auto kKnobRows = repeat<kConfigKnobs>(rows({{".", 0, 1, 0, 0.01}}));

constexpr VornBlockType configType(FourCC code, const char* name, uint32_t mask, uint32_t version) {
    return {code, name, mask, kFigContainer, version, kMixerErrors};
}

// Only the edit copy changes its configuration. A load keeps the saved children, and then sets in them again what the
// presets, the knobs and the key track set.
class VornConfigContainer : public VornRack {
public:
    VornFigGroupRule GroupRule() const override { return {VornConfig::kMaxChildren, kind().types}; }
    void ChildrenChanged() override;
    void LoadFinished() override;

    int ParamSet(int index, float value) override;
    VornText ParamText(int index, float value) const override;
    VornParmInfo ParamInfo(int index) const override;

    void Shred(const VornPass& pass) override;

protected:
    using VornRack::VornRack;

    virtual const VornConfigKind& kind() const = 0;
    void ValuesLoaded(uint32_t version) override;

    // For ParamValue: the order in force, and knobs that follow edits of their parameter.
    float shownValue(int index) const;

private:
    VornBuses buses() const override { return kind().buses; }
    const VornRackOrder& order() const override { return kOrdersOfThree[config().order]; }
    void AssignChildPorts() override;

    const VornConfig& config() const { return kind().configs[selected]; }
    const VornConfigKnob* knobAt(int index) const;

    bool SelectRow();
    int Rebuild();
    void applyChildPresets();
    void KnobPreset(int index);
    int KnobSet(int index);
    void rememberKnobs();
    int ApplyKeyTrack();
    void UpdateGains();

    size_t selected = 0;
    std::array<float, kConfigKnobs> knobDefaults{};
    VornRamp<> wet{1}, dry{0};
};

// The block has kKind.
template <class Block, size_t ParamCount_>
struct VornConfigBlock : VornBlock<Block, ParamCount_, VornConfigContainer> {
    const VornConfigKind& kind() const override { return Block::kKind; }
    float ParamValue(int index) const override { return this->shownValue(index); }
};
