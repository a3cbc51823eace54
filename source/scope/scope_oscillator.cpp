/*
 * Gives the scope access to one oscillator in the engine, using the axio, part and slot fixed at
 * construction. Methods that return a result code answer kNoEngine when there was no axio. getKind
 * condenses type and step count into one number, which setField consults before it writes.
 */
#include "scope/scope_oscillator.h"

#include "axio.h"
#include "params/oscillators.h"

namespace {

constexpr FourCC kSlots[kScopeOscillatorCount] = {kVornSlot_Osc1, kVornSlot_Osc2, kVornSlot_Osc3};
constexpr KivResultCode kNoEngine = KIV_ERR_INST_NOT_INITIALIZED;

}  // namespace

ScopeOscillator::ScopeOscillator(const zux& node, int number)
    : bridge(node.getApp().zuxaGetAxio()),
      part(node.getEngineObject()),
      slot(number >= 1 && number <= kScopeOscillatorCount ? kSlots[number - 1] : kFourCCNone) {}

KivResultCode ScopeOscillator::getParam(int index, float& value) const {
    float read = 0;
    const KivResultCode result = bridge ? bridge->dspParamGet(part, slot, 0, index, read) : kNoEngine;
    // On failure the caller's value is left as it was, so it can hold a default.
    if (result >= 0) value = read;
    return result;
}

KivResultCode ScopeOscillator::getProperty(FourCC property, int32_t& word, void* data) const {
    return bridge ? bridge->dspPropGet(part, slot, 0, property, word, data) : kNoEngine;
}

KivResultCode ScopeOscillator::getType(FourCC& type) const {
    int32_t word = int32_t(kFourCCNone);
    const KivResultCode result = getProperty(kVornPropID_ObjID, word);
    type = FourCC(word);
    return result;
}

int ScopeOscillator::getKind() const {
    FourCC type = kFourCCNone;
    if (slot == kFourCCNone || getType(type) < 0) return kScopeKindNone;
    if (type != kVornType_OscQuorvelin) return type == kFourCCNone ? kScopeKindUntyped : kScopeKindOther;
    float lastStep = 0;
    // The parameter holds the index of the last step, so a reading of 3 means four segments.
    return getParam(shapetresk::kNumSteps, lastStep) < 0 ? kScopeKindNone : int(lastStep) + 1;
}

KivResultCode ScopeOscillator::getBypass(bool& bypassed, bool& canBypass) const {
    int32_t state = 0, able = 0;
    // The state comes back in the word and the ability to bypass through the data pointer. Both
    // start at zero, which reads as false.
    const KivResultCode result = getProperty(kVornPropID_Bypass, state, &able);
    bypassed = state != 0;
    canBypass = able > 0;
    return result;
}

KivResultCode ScopeOscillator::setBypass(bool bypassed) const {
    return bridge ? bridge->dspPropSet(part, slot, 0, kVornPropID_Bypass, bypassed) : kNoEngine;
}

KivResultCode ScopeOscillator::getField(int segment, int field, float& value) const {
    return getParam(shapetresk::waveParam(segment, field), value);
}

KivResultCode ScopeOscillator::getFieldInfo(int segment, int field, VornParmInfo& info) const {
    // For this property the word carries the parameter index in, and the answer is written to
    // info.
    int32_t index = shapetresk::waveParam(segment, field);
    return getProperty(kVornPropID_ParmInfo, index, &info);
}

KivResultCode ScopeOscillator::setField(int segment, int field, float value) const {
    if (!bridge) return kNoEngine;
    // The check keeps a value from landing in a parameter of another oscillator type, or in a
    // segment that is not there.
    if (!scopeHasSegment(getKind(), segment)) return KIV_ERR_NOT_FOUND;
    return bridge->dspParamSet(part, slot, 0, shapetresk::waveParam(segment, field), value);
}

KivResultCode ScopeOscillator::draw(int drawing, VornDrawRequest& request) const {
    const int32_t wanted = request.count;
    int32_t word = drawing;
    const KivResultCode result = getProperty(kVornPropID_Draw_Object, word, &request);
    // The engine may change the count. If 512 were wanted and 600 reported, the caller would still
    // see 512 and not read past what it asked for.
    request.count = std::min(request.count, wanted);
    return result;
}
