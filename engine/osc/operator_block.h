// What 'FOSX' and 'FOA4' share: shape rows whose range follows a type row, and the rows around them.
#pragma once

#include "osc/osc_block.h"
#include "osc/oversampling.h"

// A shape row keeps its value when its type changes, so that changing back loses nothing. It reads and plays as the
// nearest shape that the type has.
class VornOperatorBlock : public VornOscBlock {
public:
    int ParamSet(int index, float value) override {
        if (!replaying && value > HighestValue(index)) return KIV_ERR_VALUE_OUTOFRANGE;
        return FIG::ParamSet(index, value);
    }

    int pParamGet(VornPath path, int index, float& value, VornText* text) override {
        const int result = FIG::pParamGet(path, index, value, text);
        if (result >= 0) value = std::min(value, HighestValue(index));
        return result;
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = VornOscBlock::ParamInfo(index);
        info.max = std::min(info.max, HighestValue(index));
        return info;
    }

    VornText ParamText(int index, float value) const override {
        return KindOf(index) == kNoKind ? FIG::ParamText(index, value) : vornosc_FormName(FormOf(index, value));
    }

protected:
    using VornOscBlock::VornOscBlock;

    static constexpr int kNoKind = -1;

    // The oscmodes::WaveKind of a shape row. kNoKind for other rows, and for a second wave that is switched off.
    virtual int KindOf(int index) const = 0;

    int FormOf(int index) const { return FormOf(index, ParamValue(index)); }

private:
    int FormOf(int index, float value) const {
        const int number = toInt(std::clamp(value, 0.f, HighestValue(index)));
        switch (KindOf(index)) {
            case oscmodes::kHarmonicPreset: return kFirstPresetForm + number;
            case oscmodes::kNoise: return kWhiteNoiseForm;
            default: return number;
        }
    }

    float HighestValue(int index) const {
        switch (KindOf(index)) {
            case oscmodes::kHarmonicPreset: return float(oscmodes::kPresetCount) - 0.1f;
            case oscmodes::kNoise: return 0;
            default: return INFINITY;
        }
    }
};

inline int oversamplingOf(float value) { return int(std::bit_floor(unsigned(std::max(toInt(value), 1)))); }

// clang-format off
namespace oscrows {

inline constexpr std::array kShapeTypeNames{"shape", "harmonic", "noise"};
inline constexpr std::array kMorphTypeNames{"none", "shape", "harmonic", "noise"};

inline VornText showOversampling(float value) { return VornText::format("x%d", oversamplingOf(value)); }
inline VornText showCutoff(float knob) { return knob >= 1 ? "open" : show<"%0.0fHz">(VornOscLowPass::cutoffOf(knob)); }

inline constexpr VornParam
    kShapeRow      = shapeRow("shape"),
    kShapeTypeRow  = choice<kShapeTypeNames>("shape type").refreshes(),
    kMorphTypeRow  = choice<kMorphTypeNames>("mph.type").refreshes(),
    kMorphShapeRow = renamed(kShapeRow, "mph.shape"),
    kOversampleRow = VornParam("oversamp", 1, kMaxOversampling + 0.9, 1, 1, showOversampling).noDest(),
    kFilterRow     {"filter(c)", 0, 1, 1, 0.01, showCutoff};

}  // namespace oscrows
// clang-format on
