// The standard control: a macro knob whose value goes through range, detent, curve and steps to a target that routes
// read.
#include <cmath>
#include <string>

#include "core/block.h"
#include "core/common_rows.h"
#include "params/controls.h"
#include "route/control_text.h"

using namespace stdcontrol;

namespace {

constexpr uint32_t kChunkMagic = 0x097AA675;
// A chunk's version is compared with these as a number. One saved at 0x01000000 keeps its CV link
// and enable, but is below 0x01000010 and so gets the default CV scale and offset on load.
constexpr uint32_t kVersionWithCvLink = 0x01000000, kVersionWithCvScale = 0x01000010;
// Both are sizes in the chunk, so changing either one shifts all that follows it and chunks
// already saved no longer load correctly.
constexpr size_t kTextFieldSize = 64, kReservedSize = 64;
constexpr size_t kControlContribution = 1;  // of a CV table entry
constexpr float kDetentOff = 0.1f;          // the detent opens from this knob position on

// clang-format off
constexpr const char* kTypeNames[]{"control", "on_off", "momentary"};
constexpr const char* kPowerNames[]{"1", "10", "100", "1,000", "10,000", "100,000", "1,000,000"};
constexpr const char* kPolarityNames[]{"unipolar", "bipolar"};
constexpr const char* kStepNames[]{"float", "int floor", "int round", "int ceiling"};
constexpr const char* kTextSourceNames[]{"ctl val", "target val", "range", "range bip", "range split"};
constexpr const char* kTextTypeNames[]{
    "float.5", "float.4", "float.3", "float.2", "float.1", "integer", "hex", "hex 2", "hex 4", "hex 6", "hex 8"};
constexpr const char* kFillNames[]{
    "normal", "unfill", "split", "point", "pt.wide", "pt.wider", "butterfly", "clusterfly", "dogtail", "reverse",
    "rev.unfill", "rev.split", "rev.point", "rev.pt.wide", "rev.pt.wider", "rev.butrfly", "rev.clstfly", "rev.dogtail",
    "no fill"};
// clang-format on

VornText showDetent(float value) { return show<"%0.3f%%", 100>(std::max(value - kDetentOff, 0.0f)); }
// The stored value has a dead zone from -1 to 1 that shows as 0, and beyond it the text is one
// nearer to zero: 5 shows 4, and -5 shows -4. The row's ±101 therefore reads as ±100.
VornText showOffset(float value) { return showFine(value - std::clamp(value, -1.0f, 1.0f)); }
VornText showMacro(float value) { return value < 0 ? "off" : vornfctl_MetricLabel(kDeca + toInt(value)); }
// Counts down from kDeci where showMacro counts up from kDeca, so in both a larger number is a
// unit further from the base.
VornText showMicro(float value) { return value < 0 ? "off" : vornfctl_MetricLabel(kDeci - toInt(value)); }
// The link is stored from 0 and shown from 1.
VornText showLink(float value) { return showInt(value + 1); }
VornText showWholePercent(float value) { return showInt<"%d%%">(value * 100); }

// Below kFirstQuantised the value picks a way of rounding by name. From there on it stands for a
// number of levels, which falls as the value rises.
VornText showStep(float value) {
    const int step = toInt(value);
    return step < kFirstQuantised ? showName<kStepNames>(value) : VornText::format("%d", kStepLevelBase - step);
}

// Negative values are divisors and positive ones factors: -3 shows 1:3 and 3 shows 3:1. Everything
// between -2 and 2 is 1:1.
VornText showMult(float value) {
    return value <= -2 ? showInt<"1:%d">(-value) : value >= 2 ? showInt<"%d:1">(value) : "1:1";
}

// Any part of an empty span is its start.
double partOf(double distance, double span) { return span == 0 ? 0 : distance / span; }

// A loaded range may be as wide as a float allows, and its sums wider.
float narrow(double value) { return float(std::clamp(value, -1e30, 1e30)); }

}  // namespace

// A setting passes accepts(), is stored, and then updates what depends on it. `low`, `high`,
// `detent` and `inverted` are derived from the range, end and detent parameters, and targetOf()
// turns the knob's value into the target with their help. Code that writes those parameters
// directly has to call applyRange(), deriveEnds() or deriveDetent() afterwards, or the limits and
// the target go by old numbers.
struct vornfctl_std final : VornBlock<vornfctl_std, kParamCount> {
    static constexpr VornBlockType kType{kVornType_Control, "ctl standard",      kMaskNone,
                                         kFigSource,        kVersionWithCvScale, kMixerErrors};

    static constexpr uint32_t kRW = kParmReadWrite;
    static constexpr uint32_t kReadOut = kParmSource | kParmDerived;
    static constexpr uint32_t kSetup = kParmNoDest | kParmRefreshes;

    // clang-format off
    static constexpr auto kParams = rows({
        // name          min     max    def  step  text                           rw         rt
        {"ctl id",       0,      65535, 0,   1,    showId,                        kRW,       kParmNoDest},
        {"ctl group",    0,      65535, 0,   1,    showId,                        kRW,       kParmNoDest},
        {"ctl order",    0,      65535, 0,   1,    showId,                        kRW,       kParmNoDest},
        {"param name",   0,      1,     0,   1,    showFine,                      kParmText, kParmRefreshes, kVornPropID_Name},
        {"ctl val",      0,      1,     0,   0.01, showFine,                      kRW,       kParmSource | kParmRefreshes},
        {"control",      0,      1,     0,   1,    showFine,                      kParmRead, kReadOut},
        {"target",       0,      1,     0,   1,    showFine,                      kParmRead, kReadOut},
        {"def val",      0,      1,     0,   0.01, showFine},
        {"ctl type",     0,      2.9,   0,   0.01, showName<kTypeNames>,          kRW,       kParmRefreshes},
        {"range",        0,      6.9,   0,   1,    showName<kPowerNames>,         kRW,       kParmRefreshes},
        {"range pol",    0,      1.9,   0,   1,    showName<kPolarityNames>,      kRW,       kParmRefreshes},
        {"zero detent",  0,      0.6,   0,   1,    showDetent,                    kRW,       kSetup},
        {"curve",        0,      64.9,  0,   1,    showBy<vornwav_CurveName>,     kRW,       kParmRefreshes},
        {"curve pol",    0,      1.9,   0,   1,    showName<kPolarityNames>,      kRW,       kParmRefreshes},
        {"step",         0,      130.9, 0,   0.01, showStep,                      kRW,       kParmRefreshes},
        {"min val",      0,      1,     0,   0.01, showFine,                      kRW,       kParmRefreshes},
        {"max val",      0,      1,     1,   0.01, showFine,                      kRW,       kParmRefreshes},
        {"out range",    0,      1,     0,   1,    showFine,                      kParmRead, kParmSource},
        {"valstr tag",   0,      1,     0,   1,    showFine,                      kParmText, kSetup, kVornPropID_Tag},
        {"valstr format", 0,     18.9,  0,   1,    showName<kControlTextFormats>, kRW,       kSetup},
        {"valstr src",   0,      4.9,   0,   1,    showName<kTextSourceNames>,    kRW,       kSetup},
        {"valstr type",  0,      10.9,  2.5, 1,    showName<kTextTypeNames>,      kRW,       kSetup},
        {"valstr mult",  -100.9, 100.9, 0,   1,    showMult,                      kRW,       kSetup},
        {"valstr multx", 0,      6.9,   0,   1,    showName<kPowerNames>,         kRW,       kSetup},
        {"valstr offs",  -101,   101,   0,   1,    showOffset,                    kRW,       kSetup},
        {"base metric",  0,      16.9,  8.5, 1,    showBy<vornfctl_MetricLabel>,  kRW,       kSetup},
        {"macro metric", -1,     7.9,   -1,  1,    showMacro,                     kRW,       kSetup},
        {"micro metric", -1,     7.9,   -1,  1,    showMicro,                     kRW,       kSetup},
        {"ctl fill type", 0,     18.9,  0,   1,    showName<kFillNames>,          kRW,       kSetup},
        {"cvmod link",   0,      255,   0,   1,    showLink,                      kRW,       kParmNoDest},
        {"cvmod enable", 0,      1,     0,   1,    showSwitch,                    kRW,       kParmNoDest},
        {"cvmod scale",  -2,     2,     1,   1,    showWholePercent,              kRW,       kParmNoDest},
        {"cvmod dc",     -1,     1,     0,   1,    showWholePercent,              kRW,       kParmNoDest},
    });
    // clang-format on

    void Init() override { applyRange(); }

    // The target is written to the CV table at each voice update as well as when the knob moves,
    // so the entry also follows a link or enable that was changed in between.
    int Event(const kivMediaEvent& event) override {
        if (event.code == kEvent_NoteOn) runState = kStageStarted;
        if (event.code == kEvent_VoiceUpdate) driveCv();
        return KIV_OK;
    }

    // ---- Parameters

    int ParamSet(int index, float value) override {
        // The cast turns a negative index into a huge one, so that one comparison catches both
        // ends.
        if (size_t(index) >= kParamCount) return type->errors.setIndex;
        // Checked before anything is stored, so a refused value leaves the control as it was.
        if (!accepts(index, value)) return type->errors.setValue;
        param(index) = value;
        switch (index) {
            case kValue:
            case kCurve:
            case kCurvePolarity:
            case kStep:
                // The new value is already stored here. That matters for the curve and step cases,
                // since targetOf() reads those settings from the parameters.
                param(kTarget) = targetOf(param(kValue));
                driveCv();
                return KIV_OK;
            case kRange:
            case kRangePolarity: applyRange(); break;
            case kZeroDetent: deriveDetent(); break;
            case kMin:
            case kMax:
                deriveEnds();
                // Needs the new ends, so it comes after deriveEnds(): when the maximum drops to
                // 0.5, a default of 0.8 becomes 0.5.
                limit({kDefault, kValue, kTarget});
                break;
            default: return KIV_OK;
        }
        ContentsChanged();  // the routes at this control take its new range
        return KIV_OK;
    }

    // "control" has no value of its own; it reads as the knob's value, and so the two can't drift
    // apart.
    float ParamValue(int index) const override { return param(index == kControl ? kValue : index); }
    bool IsLive(int) const override { return false; }

    // Only "control" gets the composed text, with number, format, units and tag. "ctl val" holds
    // the same value but is shown as a plain number.
    VornText ParamText(int index, float value) const override {
        if (index != kControl) return FIG::ParamText(index, value);
        std::array<float, kParamCount> settings;
        for (int i = 0; i < kParamCount; ++i) settings[size_t(i)] = param(i);
        return vornfctl_ValueString(narrow(shownNumber(value)), settings, tag.view());
    }

    // The table's rows give 0 to 1 for the value, default and ends, which is only a placeholder.
    // The limits in force depend on the range settings and are filled in here, in step with what
    // accepts() lets through.
    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = FIG::ParamInfo(index);
        const auto range = [&](float min, float max, float def) { info.min = min, info.max = max, info.def = def; };
        switch (index) {
            case kName: vorn_StrCopy(info.name, name.view()); break;
            case kValue:
                vorn_StrCopy(info.name, "ctl value");
                info.step = 0.001f;
                info.rt = kParmRefreshes;  // routes read it through "control"
                [[fallthrough]];
            // The detent lengthens the knob's travel, so that the top is still reached. With a
            // range of 0 to 10 and a zero detent of 0.3, the detent is 10 * (0.3 - 0.1) = 2 wide
            // and the knob goes to 12, which pastDetent() brings back to 10.
            case kControl: range(low, high + detent, param(kDefault)); break;
            case kTarget:
            // A range that crosses zero rests at 0, any other at its low end: -5 to 5 gives 0, and
            // 2 to 8 gives 2.
            case kDefault: range(low, high, low < 0 && high > 0 ? 0 : low); break;
            case kMin: range(widestLow(), widestHigh(), widestLow()); break;
            case kMax: range(widestLow(), widestHigh(), widestHigh()); break;
            case kOutRange: range(0, widestHigh() - widestLow(), widestHigh() - widestLow()); break;
        }
        return info;
    }

    // ---- Properties

    int PropSet(FourCC property, int32_t word, const void* data) override {
        if (property != kVornPropID_Name && property != kVornPropID_Tag) return FIG::PropSet(property, word, data);
        // A null text is refused, because the assignment below reads it as a C string.
        if (!data) return KIV_ERR_INVALID_PARAM;
        (property == kVornPropID_Name ? name : tag) = static_cast<const char*>(data);
        return KIV_OK;
    }

    int PropGet(FourCC property, int32_t& word, void* data) override {
        switch (property) {
            case kVornPropID_Name: return answerText(data, name.view(), word);
            case kVornPropID_Tag: return answerText(data, tag.view(), word);
            case kVornPropID_ObjRole: return answerText(data, role(), kVornLongTextSize);
            case kVornPropID_ObjLongName: return answerText(data, role() + addressText(), kVornLongTextSize);
            default: return FIG::PropGet(property, word, data);
        }
    }

    // ---- Chunk

    void SaveChunk(VornChunkWriter& chunk) override {
        chunk.word(kType.version);
        // Tells a load that the two texts and the reserved bytes stand between the version and the
        // values.
        chunk.word(kChunkMagic);
        chunk.text(name.view(), kTextFieldSize);
        chunk.text(tag.view(), kTextFieldSize);
        chunk.zeros(kReservedSize);
        chunk.values(Values());
    }

    // Takes two layouts: version, magic, texts and values, or the version with the values right
    // behind it. After the copy, the values are brought into range, settings newer than the chunk
    // get their defaults, and the derived fields are built again.
    int LoadChunk(VornChunkReader chunk) override {
        const uint32_t version = chunk.word();
        const bool hasTexts = chunk.peekWord() == kChunkMagic;
        // The version is already consumed. With texts, the 8 bytes are the magic and at least one
        // value, so 200 bytes must be left; without them, one value is enough.
        if (chunk.remaining() < (hasTexts ? 8 + 2 * kTextFieldSize + kReservedSize : 4)) return KIV_ERR_INVALID_PARAM;
        if (hasTexts) {
            chunk.word();
            name = VornText(chunk.text(kTextFieldSize));
            tag = VornText(chunk.text(kTextFieldSize));
            chunk.skip(kReservedSize);
        }
        CopyValues(chunk);

        // The rows from the minimum to the tag are passed over. The table gives the ends as 0 to
        // 1, and clamping to that would cut a maximum of 1,000 down to 1. The name is qualified
        // because this struct has a kType of its own.
        for (int index = stdcontrol::kType; index <= kCvLink; ++index)
            if (index <= kStep || index >= kTextFormat)
                param(index) = std::clamp(param(index), row(index).min, row(index).max);
        // Comes after CopyValues(), since it replaces whatever an older chunk held in these
        // places.
        if (version < kVersionWithCvLink) param(kCvLink) = param(kCvEnable) = 0;
        if (version < kVersionWithCvScale) param(kCvScale) = 1, param(kCvOffset) = 0;

        // Has to run before the next line, where both accepts() and targetOf() use the ends and
        // the detent.
        deriveEnds();
        // A value outside the loaded range isn't mapped, and the target then stays as the chunk
        // had it.
        if (accepts(kValue, param(kValue))) param(kTarget) = targetOf(param(kValue));
        return KIV_OK;
    }

private:
    // ---- Range

    bool accepts(int index, float value) const {
        // The comparisons are written so that a NaN fails them and is refused.
        switch (index) {
            // The knob may go past `high` by the detent's width, whereas the default may not.
            case kValue: return value >= low && value <= high + detent;
            case kDefault: return value >= low && value <= high;
            // Not held to the row's limits: deriveDetent() takes anything up to kDetentOff as no
            // detent.
            case kZeroDetent: return std::isfinite(value);
            case kMin:
            case kMax: return value >= widestLow() && value <= widestHigh();
            default: return row(index).accepts(value);
        }
    }

    // The setting is the power of ten, so 3 gives 1,000. It indexes the array directly and has to
    // be within 0 to 6, which the row's limits ensure both when it is set and when it is loaded.
    float widestHigh() const { return std::array{1.f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f}[size_t(intParam(kRange))]; }
    float widestLow() const { return param(kRangePolarity) >= 1 ? -widestHigh() : 0; }

    // std::clamp needs low <= high, which holds because deriveEnds() sorts the two ends.
    void limit(std::initializer_list<int> indexes) {
        for (const int index : indexes) param(index) = std::clamp(param(index), low, high);
    }

    // The direction and the detent's width stay until the ends or the detent are set.
    void applyRange() {
        // A new range or polarity opens both ends fully, so a narrower minimum and maximum set
        // earlier are lost.
        param(kMin) = low = widestLow();
        param(kMax) = high = widestHigh();
        param(kOutRange) = high - low;
        // Must look at the value before limit() clamps it, or it would never be found outside.
        // Going from 0..100 to 0..10 with the knob at 50 sets both value and target to 10, while a
        // knob at 5 keeps its target.
        if (param(kValue) < low || param(kValue) > high) param(kTarget) = std::clamp(param(kValue), low, high);
        limit({kValue, kDefault});
    }

    void deriveEnds() {
        // The minimum may be set above the maximum, which turns the control round: a minimum of 10
        // and a maximum of 2 give low 2, high 10 and `inverted`.
        low = narrow(std::min(param(kMin), param(kMax)));
        high = narrow(std::max(param(kMin), param(kMax)));
        inverted = param(kMin) > param(kMax);
        param(kOutRange) = high - low;
        // The detent is a share of the span, so it is worked out again after the ends.
        deriveDetent();
    }

    void deriveDetent() { detent = narrow(double(high - low) * std::max(param(kZeroDetent) - kDetentOff, 0.0f)); }

    // ---- Target

    // The detent holds the control at 0 over the start of its positive side.
    float pastDetent(float x) const { return x > 0 ? std::max(x - detent, 0.0f) : x; }

    // Steps come before the curve, so the levels are spaced evenly along the knob's travel and the
    // curve decides how far apart their results lie.
    double shaped(double part) const {
        if (intParam(kStep) >= kFirstQuantised) {
            const int levels = kStepLevelBase - intParam(kStep);
            // The knob's travel is cut into `levels` equal pieces, and the results run from 0 to 1
            // inclusive. With 5 levels a part of 0.5 gives floor(2.5) / 4 = 0.5. A part of 1 would
            // give 5 / 4, hence the limit.
            part = std::min(1.0, std::floor(levels * part) / (levels - 1));
        }
        // Curve 0 is the straight line and skips the lookup.
        return intParam(kCurve) > 0 ? vornwav_ShapeValue(narrow(part), intParam(kCurve)) : part;
    }

    float targetOf(float value) const {
        const double x = pastDetent(std::max(value, low));
        double target;
        if (param(kCurvePolarity) >= 1) {
            // With a bipolar curve each side of zero is shaped on its own, from 0 out to its end.
            // In a range of -10 to 10, -5 is half of the way to -10. Dividing by a negative end
            // makes the part positive, and multiplying by it again restores the sign.
            const double end = x < 0 ? low : high, reach = shaped(partOf(x, end)) * end;
            target = inverted ? end - reach : reach;
        } else {
            const double span = double(high) - low - detent, reach = shaped(partOf(x - low, span)) * span;
            // Inverted, the reach is taken off the top: in a range of 0 to 10 with no curve, steps
            // or detent, 3 becomes 7.
            target = inverted ? high - reach : low + reach;
        }

        // Rounded to a float first, so that a whole number which went in comes out whole.
        const float exact = narrow(target);
        switch (intParam(kStep)) {
            // Works toward zero and not downward, so -2.5 becomes -2, the mirror of 2.5 becoming
            // 2.
            case kIntFloor: return std::trunc(exact);
            case kIntRound: return std::round(exact);
            // Works away from zero, the counterpart of the floor above: -2.1 becomes -3, where a
            // plain ceil would give -2.
            case kIntCeiling: return std::copysign(std::ceil(std::abs(exact)), exact);
            default: return exact;
        }
    }

    // Overwrites this control's own slot in the entry and doesn't add to it, so repeated calls do
    // no harm. Without a table, or with a link beyond its end, nothing is written.
    void driveCv() const {
        const VornCvTable& cv = engine->cvTable;
        if (isOn(kCvEnable) && cv.entries && intParam(kCvLink) < cv.count)
            cv.entries[intParam(kCvLink)].contributions[kControlContribution] = param(kTarget);
    }

    // ---- Texts

    double shownNumber(float x) const {
        // Doubles, because the difference of two wide ends may lose too much as a float.
        const double span = double(high) - low, positiveStart = std::max(low, 0.0f);
        switch (intParam(kTextSource)) {
            // The text may be asked for a value the knob doesn't have; that one is mapped afresh,
            // while the current one uses the stored target.
            case kShowTarget: return x == param(kValue) ? param(kTarget) : targetOf(x);
            case kShowRange: return partOf(x - low, span);
            // Runs from -1 at the low end to 1 at the high end, with 0 in the middle of the range
            // wherever zero lies: 7.5 in 0 to 10 gives 0.5.
            case kShowRangeSplit: return span == 0 ? 0 : (x - low) / span * 2 - 1;
            // Each side is measured against its own length, with zero staying 0. In a range of -10
            // to 40, 20 gives 0.5 and -5 gives -0.5.
            case kShowRangeBipolar: {
                if (x >= 0) return partOf(x - positiveStart, high - positiveStart);
                // If the whole range is negative, its high end takes the place of zero: in -10 to
                // -2, -2 gives 0 and -10 gives -1.
                const double negativeEnd = std::min(high, 0.0f);
                return partOf(x - negativeEnd, negativeEnd - low);
            }
            default: return pastDetent(x);
        }
    }

    std::string role() const { return "ctl: " + std::string(name.view()); }

    // An id of 12 with CV link 4 enabled and no group or order gives " [12][cv:5]". Group and
    // order appear together as soon as one of them is set, and without an id nothing else is
    // shown.
    std::string addressText() const {
        if (param(kId) < 1) return " [-]";
        std::string text = showInt<" [%d]">(param(kId)).c_str();
        if (param(kGroup) >= 1 || param(kOrder) >= 1)
            text += VornText::format("[%s:%s]", showId(param(kGroup)).c_str(), showId(param(kOrder)).c_str()).view();
        if (isOn(kCvEnable)) text += showInt<"[cv:%d]">(param(kCvLink) + 1).view();
        return text;
    }

    VornText name = "untitled", tag;
    // Kept with low <= high. The detent is in the units of the range, not in those of its
    // parameter.
    float low = 0, high = 1, detent = 0;
    bool inverted = false;
};

template struct VornRegistered<vornfctl_std>;
