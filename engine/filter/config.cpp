/*
 * Turns the stored rows of a configuration container into children and keeps the two in step. When
 * the edit copy selects another configuration, the children are rebuilt, then presets, knobs and
 * key track are applied in that order, so a later stage wins where two touch the same parameter. A
 * load repeats those stages on the saved children, after the configuration and the gains have been
 * taken from the loaded values. Knobs, order and names are all looked up through `selected`, so it
 * has to be current before they are used.
 */
#include "filter/config.h"

#include <numbers>

namespace {

// The inverse of std::lerp inside the range: for -50..50, a value of 25 gives 0.75. An empty range
// gives 0 instead of dividing by zero.
float knobPosition(const VornParam& range, float value) {
    return range.max > range.min ? std::abs(value - range.min) / (range.max - range.min) : 0;
}

}  // namespace

// ---- Configurations

// Whether the selection has changed.
bool VornConfigContainer::SelectRow() {
    // A negative number becomes a huge size_t, so the one comparison below refuses both ends.
    // `selected` is then left alone, which matters because config() indexes with it unchecked.
    const auto wanted = size_t(toInt(stored(kind().rows.config)));
    return wanted < kind().configs.size() && std::exchange(selected, wanted) != wanted;
}

int VornConfigContainer::Rebuild() {
    RemoveAllChildren();
    int result = KIV_OK;
    for (const VornConfigChild& child : config().children) {
        // The first failure stops further additions and is what the caller gets. The steps below
        // still run, and skip targets whose child is missing.
        if (result >= 0 && child.type != kVornType_Null) result = AddChild(child.type);
    }
    applyChildPresets();
    for (int knob = 0; knob < kConfigKnobs; ++knob) KnobPreset(kind().rows.firstKnob + knob);
    rememberKnobs();
    ApplyKeyTrack();
    ContentsChanged();
    return result;
}

void VornConfigContainer::ValuesLoaded(uint32_t) {
    // The result is dropped on purpose of the load: a changed selection must not rebuild, or the
    // saved children would be lost.
    SelectRow();
    UpdateGains();
}

void VornConfigContainer::LoadFinished() {
    applyChildPresets();
    // Ends at the first index past the knobs, where knobAt gives null. Macros run again every
    // time, since for them shownValue is just the stored value and shows no difference.
    for (int index = kind().rows.firstKnob; knobAt(index); ++index) {
        // A parameter that already stands where its knob does keeps its exact value.
        if (knobAt(index)->macro || shownValue(index) != stored(index)) KnobSet(index);
    }
    rememberKnobs();
    ApplyKeyTrack();
    AssignChildPorts();
}

void VornConfigContainer::applyChildPresets() {
    for (const auto& [target, value] : config().presets) VornConfigChildren{children}.set(target, value);
}

void VornConfigContainer::ChildrenChanged() {
    // Child n stands at position n, so the order of the children alone decides their place in the
    // routing.
    positions = {};
    for (int child = 0; child < children.size(); ++child) positions.place(child, child);
    AssignChildPorts();
}

void VornConfigContainer::AssignChildPorts() {
    for (int child = 0; child < children.size(); ++child) children[child].AssignPorts(portsAt(child));
}

// ---- Knobs, by their parameter index

const VornConfigKnob* VornConfigContainer::knobAt(int index) const {
    const int knob = index - kind().rows.firstKnob;
    return knob >= 0 && knob < kConfigKnobs ? &config().knobs[knob] : nullptr;
}

void VornConfigContainer::KnobPreset(int index) {
    // The index must belong to a knob, because the result of knobAt is not checked here or in
    // KnobSet.
    const VornConfigKnob& knob = *knobAt(index);
    const VornConfigChildren targets{children};
    if (knob.macro) {
        // ParamSet stores the position and also runs the macro. Without a preset the knob keeps
        // its stored position.
        if (!std::isnan(knob.preset)) ParamSet(index, knob.preset);
    } else if (const VornParam* range = targets.row(knob.target)) {
        // The knob gets the position, but the child gets the preset itself, free of rounding on
        // the way through 0..1.
        store(index, knobPosition(*range, knob.preset));
        targets.set(knob.target, knob.preset);
    }
}

int VornConfigContainer::KnobSet(int index) {
    const VornConfigKnob& knob = *knobAt(index);
    const VornConfigChildren targets{children};
    if (knob.macro) {
        knob.macro(targets, stored(index));
        return KIV_OK;
    }
    const VornParam* range = targets.row(knob.target);
    return range ? targets.set(knob.target, std::lerp(range->min, range->max, stored(index))) : KIV_ERR_NO_HANDLER;
}

// Editors return a knob to where the configuration or the load left it.
void VornConfigContainer::rememberKnobs() {
    for (int knob = 0; knob < kConfigKnobs; ++knob)
        knobDefaults[size_t(knob)] = shownValue(kind().rows.firstKnob + knob);
}

int VornConfigContainer::ApplyKeyTrack() {
    if (kind().rows.keyTrack < 0) return KIV_OK;
    // A switch here, but a percentage in the children: fully tracking or not at all.
    const float percent = switchedOn(stored(kind().rows.keyTrack)) ? 100 : 0;
    int result = KIV_OK;
    for (int child = 0; child < children.size(); ++child) {
        for (const int index : {config().children[child].keyTrackA, config().children[child].keyTrackB}) {
            if (index == VornConfigChild::kNoParam) continue;
            // One refusal does not keep the other parameters from being set; the last error is
            // returned.
            if (const int answer = VornConfigChildren{children}.set({child, index}, percent); answer < 0)
                result = answer;
        }
    }
    return result;
}

// ---- Parameters

// Equal power, from fully wet at -1 to fully dry at 1.
void VornConfigContainer::UpdateGains() {
    constexpr double kQuarterTurn = std::numbers::pi / 2;
    // At 0, dryness is 0.5 and both gains are 0.707 x level. The squares of the two gains always
    // add up to the level squared.
    const double dryness = (double(stored(kind().rows.wetDry)) + 1) / 2, level = stored(kind().rows.outLevel);
    wet.set(float(std::cos(dryness * kQuarterTurn) * level), *this);
    dry.set(float(std::sin(dryness * kQuarterTurn) * level), *this);
}

int VornConfigContainer::ParamSet(int index, float value) {
    if (index == audioblock::kIoMode) return FIG::ParamSet(index, stored(index));  // only the ports or a load change it
    // A negative index also fails the size_t comparison, so a keyTrack row of -1 can't match
    // further down.
    if (size_t(index) >= table.size() || !(row(index).rw & kParmWrite)) return FIG::ParamSet(index, value);
    if (!std::isfinite(value)) return KIV_ERR_VALUE_OUTOFRANGE;
    store(index, value);

    const VornConfigRows& rows = kind().rows;
    if (knobAt(index)) return KnobSet(index);
    if (index == rows.keyTrack) return ApplyKeyTrack();
    // Outside the edit copy SelectRow isn't even called: the number is stored, but `selected` and
    // the children stay as they were.
    if (index == rows.config) return isEdit() && SelectRow() ? Rebuild() : KIV_OK;
    UpdateGains();
    return KIV_OK;
}

float VornConfigContainer::shownValue(int index) const {
    if (index == kind().rows.order) return float(config().order);
    const VornConfigKnob* knob = knobAt(index);
    if (!knob || knob->macro) return stored(index);
    const VornParam* range = VornConfigChildren{children}.row(knob->target);
    // Read back from the child, so the knob moves when its parameter is edited directly.
    return range ? knobPosition(*range, children[knob->target.child].ParamValue(knob->target.index)) : 0;
}

VornText VornConfigContainer::ParamText(int index, float value) const {
    if (index == kind().rows.config) return config().name;
    if (index == kind().rows.order) return order().name;
    const VornConfigKnob* knob = knobAt(index);
    if (!knob) return VornRack::ParamText(index, value);
    if (knob->macro) return showInt<"%d%%">(value * 100);
    const VornParam* range = VornConfigChildren{children}.row(knob->target);
    if (!range) return {};
    const auto [child, target] = knob->target;
    // For the present position the child's own value is shown, as a trip through the knob's range
    // could change the last digits.
    const bool isPresent = value == shownValue(index);
    return children[child].ParamText(
        target, isPresent ? children[child].ParamValue(target) : std::lerp(range->min, range->max, value));
}

VornParmInfo VornConfigContainer::ParamInfo(int index) const {
    VornParmInfo info = FIG::ParamInfo(index);
    // With 3 configurations the maximum is 2.9, which stays below 3, the first index that
    // SelectRow refuses.
    if (index == kind().rows.config) info.max = float(kind().configs.size()) - 0.1f;
    if (const VornConfigKnob* knob = knobAt(index)) {
        vorn_StrCopy(info.name, knob->name);
        info.def = knobDefaults[size_t(index - kind().rows.firstKnob)];
    }
    return info;
}

void VornConfigContainer::Shred(const VornPass& pass) {
    // The gain ramps are walked only once takeInput has agreed to render.
    if (switchedOn(stored(kind().rows.enable)) && takeInput(pass)) run(pass, wet.walk(pass), dry.walk(pass));
}
