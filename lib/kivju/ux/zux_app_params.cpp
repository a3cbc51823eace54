/*
 * Carries parameter values between the host, the widgets, the patch library and the engine. A
 * change from the host or a widget goes through an adapter's setValue, which writes it to its
 * destination and marks the widgets stale; updateControls refreshes them later on the message
 * thread. After a preset or state change zuxaApplyPatchParams goes the other way: it reads the
 * values back, applies those of the patch and reports to the host. Two flags in each adapter, one
 * for the widgets and one for the host, remember what is still to be told. Refreshes, loner edits
 * and patch edits by widgets take patchParamLock.
 */
#include "zux_app_params.h"

#include "kiv_log.h"
#include "kivqir/kivqir_db.h"
#include "zux_app.h"

namespace {

// A value out of range is mended in the patch too, since widgets read it from there and it will be saved again.
float readPatchValue(kiv_patch& patch, const ZUXAPP_PATCHPARAMDEF& def, float fallback) {
    const float stored = patch.getFloatParam(def.id, fallback), limited = def.limit(stored);
    // Written only if the limit changed something, so reading a value within its range leaves the
    // patch as it was.
    if (limited != stored) patch.setFloatParam(def.id, limited);
    return limited;
}

void giveValue(zux& node, float value, bool notify) {
    notify ? node.setParamValue(value) : node.setParamValueSilently(value);
}

}  // namespace

// Host parameters

zux_app_customparam::zux_app_customparam(zux_app& application, const ZUXAPP_PARAMDEF& definition)
    : app(application), def(definition) {
    // update() reads the patch with the present value as its fallback, so the default must be in
    // place first for a patch that lacks the key.
    real = readInfoFromDest().defaultValue;
    update();
    // update() counts any difference from the initial normalised value as news for the host. A
    // parameter that has just been made has nothing to report.
    hostIsStale = false;
}

float zux_app_customparam::normalise(float value) const {
    // With limits of -24 and 12 a value of 3 gives 27 / 36 = 0.75. The limits are copied first
    // because a refresh on another thread may change them between the test and the division; equal
    // limits give 0.
    const float low = minimum, high = maximum;
    return high > low ? std::clamp((value - low) / (high - low), 0.0f, 1.0f) : 0;
}

void zux_app_customparam::setValue(float value) {
    // clamp lets a NaN through, and it would end up in the patch or the engine. Such a value is
    // dropped, and the old one stays.
    if (std::isnan(value)) return;
    value = std::clamp(value, 0.0f, 1.0f);
    const float realValue = denormalise(value);
    normalised = value;
    real = realValue;
    // Sends the local value, not the member, which another thread may have changed by now.
    sendCurValToDest(realValue);
    // This may be the audio thread, so the widgets are only marked; updateControls does the work
    // later. hostIsStale stays as it is, since this path is for values that the host sends or is
    // told of separately.
    controlsAreStale = true;
}

void zux_app_customparam::setRealValue(float value) {
    // Widgets on an engine control already work from 0 to 1, while those on a patch value use the
    // patch's own units and have to be normalised.
    setValue(def.dest == kZuxDestControl ? value : normalise(value));
    updateControls();
}

void zux_app_customparam::setRealValueNotifyingHost(float value) {
    // Stored and sent to its destination before the listeners hear of it, so a host that reads
    // back at once gets the new value.
    setRealValue(value);
    sendValueChangedMessageToListeners(normalised);
}

// Once only: a wrapper that passes a value on later would pass on a stale one if it were told again later, after
// another change.
void zux_app_customparam::reportPatchChange() {
    if (hostIsStale.exchange(false)) sendValueChangedMessageToListeners(normalised);
}

void zux_app_customparam::followPatchValue(FourCC key) {
    // A widget has written this key to the patch directly. The adapter reads it from there instead
    // of going through setValue, which would write it a second time, then tells its other widgets
    // and the host. Adapters for other keys return at once.
    if (def.dest != kZuxDestPatch || def.target != key) return;
    update();
    updateControls();
    reportPatchChange();
}

void zux_app_customparam::attachControl(zux& control) {
    // Detaching first means that a widget attached twice still has one link and gets each value
    // once.
    detachControl(control);
    controls.emplace_back(&control);
}

void zux_app_customparam::detachControl(zux& control) {
    // Also clears out links whose widget has died, so no separate clean-up is needed.
    std::erase_if(controls, [&](const zuxWeak& link) { return link == nullptr || link == &control; });
}

void zux_app_customparam::updateControls() {
    // The flag is cleared before the widgets are served, so a change that arrives from another
    // thread meanwhile sets it again and is picked up by the next call.
    if (!controlsAreStale.exchange(false)) return;
    // A copy, because a widget that is given a value may attach or detach controls.
    for (const zuxWeak& control : std::vector(controls))
        if (control != nullptr) control->setParamValue(getControlValue());
}

juce::String zux_app_customparam::getText(float value, int maximumLength) const {
    // The text is for the value passed in, not for the present one: a host may ask about any
    // position. On a patch value from -24 to 12, 0.75 becomes 3 and reads "3.0 dB".
    const float plain = denormalise(std::clamp(value, 0.0f, 1.0f));
    juce::String text;
    if (def.kind == kZuxParamToggle) {
        text = plain >= 0.5f ? "On" : "Off";
    } else if (def.dest == kZuxDestPatch) {
        text = juce::String(plain, 1) + " dB";  // the levels are the patch's continuous values
    } else if (const zuxParamInfo shown = getParamInfo(); shown.mapped && shown.row >= 0) {
        // The engine finds the wording: the request takes the number in and brings the text back.
        // For an unmapped control, a failed call or an empty answer the text stays empty, and the
        // base class supplies it below.
        VornParmString request{.value = plain};
        int32_t row = shown.row;
        if (app.zuxaGetAxio()->dspPropGet(app.zuxaGetCurPart(), shown.slot, 0, kVornPropID_ParmString, row, &request) >=
            KIV_OK)
            text = zuxUtf8(request.text);
    }
    if (text.isEmpty()) text = AudioProcessorParameter::getText(value, maximumLength);
    return text.substring(0, maximumLength);
}

zuxParamInfo zux_app_customparam::getParamInfo() const {
    // The info holds a string, which cannot be read while update() replaces it, so the caller gets
    // a copy made under the lock.
    const std::scoped_lock lock(infoLock);
    return info;
}

void zux_app_customparam::refreshOnPatchChange() {
    update();
    // Only a patch value still has to be applied. An engine control's value was just read from the
    // engine itself, so there is nothing to send back.
    if (def.dest == kZuxDestPatch) app.zuxaAppParam_HandleAppParamSetValue(def.index, real);
}

void zux_app_customparam::update() {
    const zuxParamInfo destInfo = readInfoFromDest();
    // The limits go in before the value is normalised, because normalise() uses them.
    minimum = destInfo.minimum;
    maximum = destInfo.maximum;
    real = readValueFromDest(destInfo);
    // The host knows the normalised value only. A control that goes from 6 in 0 to 10 to 12 in 0
    // to 20 is 0.6 both times, so the host need not hear of it. The widgets are marked in any
    // case, as the plain value may differ. An earlier report still waiting is kept.
    if (const float value = normalise(real); normalised.exchange(value) != value) hostIsStale = true;
    controlsAreStale = true;
    // Held for the copy alone, so getParamInfo never waits for the calls to the engine or the
    // patch above.
    const std::scoped_lock lock(infoLock);
    info = destInfo;
}

zuxParamInfo zux_app_customparam::readInfoFromDest() const {
    if (def.dest == kZuxDestPatch) {
        // The result is dereferenced unchecked: the target of each host row with a patch
        // destination must be a key in the patch table.
        const ZUXAPP_PATCHPARAMDEF& row = *app.mpa_GetPatchParamDef(def.target);
        return {true, row.minimum, row.maximum, row.defaultValue, 0, 0, def.name};
    }

    VornControlInfo control;
    int32_t controlId = def.index;
    // The answer is for the current part, so the same control may have other limits, or be absent,
    // after a change of part or preset.
    const auto result = app.zuxaGetAxio()->dspPropGet(app.zuxaGetCurPart(), def.target, 0, kVornPropID_ControlIdInfo,
                                                      controlId, &control);
    // A preset need not have every control.
    if (result != KIV_ERR_NOT_FOUND)
        kivLogIfErr("zux_app_customparam updateInfFromDest - dspPropGet kVornPropID_ControlIdInfo", result);
    // Only the name from the table is filled in, so a control that the preset lacks still has
    // something to be called by.
    if (result < 0) return {.name = def.name};
    const VornParmInfo& param = control.info;
    return {param.ena > 0,    param.min,           param.max,    param.def,         control.type,
            control.fillType, zuxUtf8(param.name), control.slot, control.paramIndex};
}

float zux_app_customparam::readValueFromDest(const zuxParamInfo& destInfo) const {
    // The last known value is the fallback, so a patch without the key leaves the parameter where
    // it was.
    if (def.dest == kZuxDestPatch)
        return readPatchValue(*app.zuxaGetPatchDB(), *app.mpa_GetPatchParamDef(def.target), real);

    float value = destInfo.defaultValue;
    // An unmapped control is not asked for its value and takes the default from the info.
    if (destInfo.mapped)
        kivLogIfErr(
            "zux_app_customparam getCurValFromDest dspParamGet ERR",
            app.zuxaGetAxio()->dspParamGet(app.zuxaGetCurPart(), def.target, kVornPath_ControlId, def.index, value));
    return value;
}

// This may be the audio thread, so a failure cannot be logged.
void zux_app_customparam::sendCurValToDest(float value) {
    kivqir_db* patch = app.zuxaGetPatchDB();
    if (!patch) return;  // a processor keeps its parameters beyond the shut-down
    if (def.dest == kZuxDestPatch) {
        // A patch value needs both steps: the patch keeps it for saving, and the handler makes it
        // take effect. An engine control needs just the one call below.
        patch->setFloatParam(def.target, value);
        app.zuxaAppParam_HandleAppParamSetValue(def.index, value);
    } else {
        app.zuxaGetAxio()->dspParamSet(app.zuxaGetCurPart(), def.target, kVornPath_ControlId, def.index, value);
    }
}

// Loner parameters

zux_app_lonerparam::zux_app_lonerparam(zux_app& application, const ZUXAPP_PARAMDEF& definition)
    : app(application), def(definition), patchDef(*application.mpa_GetPatchParamDef(definition.target)) {}

// What was read is not stored again: by then another thread may have loaded another preset.
void zux_app_lonerparam::refreshOnPatchChange() {
    kiv_patch& patch = *app.zuxaGetPatchDB();
    if (def.kind == kZuxParamText) {
        // The present text is the fallback when the patch has none. It is applied even if it has
        // not changed, because the handler is what carries a loaded preset's values on.
        text = patch.getStringParam(def.target, text);
        app.zuxaAppParam_HandleAppParamSetString(def.index, text);
    } else {
        value = readPatchValue(patch, patchDef, value);
        app.zuxaAppParam_HandleAppParamSetValue(def.index, value);
    }
}

void zux_app_lonerparam::setValueFromUI(float newValue) {
    // Limited once, before its two uses, so the patch and the handler receive the same value.
    value = patchDef.limit(newValue);
    app.zuxaGetPatchDB()->setFloatParam(def.target, value);
    app.zuxaAppParam_HandleAppParamSetValue(def.index, value);
}

void zux_app_lonerparam::setValueFromUI(const juce::String& newText) {
    text = newText;
    app.zuxaGetPatchDB()->setStringParam(def.target, text);
    app.zuxaAppParam_HandleAppParamSetString(def.index, text);
}

// The application's lists

void zux_app::zuxaCreateCustomParams() {
    for (const ZUXAPP_PARAMDEF& row : paramTables.host) {
        auto adapter = std::make_unique<zux_app_customparam>(*this, row);
        // The pointer is noted before the ownership moves on, and the position in the list is the
        // row index that the zuxaAutoParam calls use.
        hostParams.push_back({adapter.get()});
        // addParameter takes ownership, so these adapters die with the processor and not with the
        // application. Without a processor ownedAdapters keeps them.
        if (hostProcessor)
            hostProcessor->addParameter(adapter.release());
        else
            ownedAdapters.push_back(std::move(adapter));
    }
}

void zux_app::zuxaCreateLonerParams() {
    for (const ZUXAPP_PARAMDEF& row : paramTables.loner) lonerParams.emplace_back(*this, row);
}

void zux_app::zuxaRefreshCustomParams() {
    for (const HostParam& param : hostParams) param.adapter->refreshOnPatchChange();
}

void zux_app::zuxaRefreshLonerParams() {
    for (zux_app_lonerparam& param : lonerParams) param.refreshOnPatchChange();
}

// A host may read its parameters as soon as its program or state call returns, and some keep the values that they
// have heard of rather than ask; so it hears of them here, on its own thread, before the call returns. The report
// is under the lock with the refresh: a report from another thread (the message thread showing the change) must not
// take a value's report over between the refresh and this, and tell the host later than the call returns.
void zux_app::zuxaApplyPatchParams() {
    const std::scoped_lock lock(patchParamLock);
    zuxaRefreshCustomParams();
    zuxaRefreshLonerParams();
    for (const HostParam& param : hostParams) param.adapter->reportPatchChange();
}

const ZUXAPP_PATCHPARAMDEF* zux_app::mpa_GetPatchParamDef(FourCC key) const {
    // The pointer leads into the constant table, not into a copy, so it stays good for as long as
    // the table does, and no lock is needed.
    const auto row = std::ranges::find(paramTables.patch, key, &ZUXAPP_PATCHPARAMDEF::id);
    return row == paramTables.patch.end() ? nullptr : &*row;
}

zux_app_customparam* zux_app::adapterAt(int index) const {
    // The one place that checks an index: a negative or too large one gives null, and so does any
    // index after zuxaSysDestroy has emptied the list.
    return juce::isPositiveAndBelow(index, hostParams.size()) ? hostParams[size_t(index)].adapter : nullptr;
}

float zux_app::zuxaAutoParam_GetValue(int index) const { return adapterAt(index) ? adapterAt(index)->getValue() : 0; }

float zux_app::zuxaAutoParam_GetDefault(int index) const {
    return adapterAt(index) ? adapterAt(index)->getDefaultValue() : 0;
}

juce::String zux_app::zuxaAutoParam_GetName(int index) const { return zuxaAutoParam_GetInfo(index).name; }

zuxParamInfo zux_app::zuxaAutoParam_GetInfo(int index) const {
    return adapterAt(index) ? adapterAt(index)->getParamInfo() : zuxParamInfo();
}

void zux_app::zuxaAutoParam_SetValue(int index, float value) {
    auto* adapter = adapterAt(index);
    if (!adapter) return;
    // Without a processor there is no host to tell, so only the value and the widgets change.
    hostProcessor ? adapter->setRealValueNotifyingHost(value) : adapter->setRealValue(value);
    zuxaOnParamsSettled();
}

void zux_app::zuxaAutoParam_AttachCtl(int index, zux& node) {
    if (auto* adapter = adapterAt(index)) adapter->attachControl(node);
}

void zux_app::zuxaAutoParam_DetachCtl(int index, zux& node) {
    if (auto* adapter = adapterAt(index)) adapter->detachControl(node);
}

void zux_app::zuxaAutoParam_BeginGesture(int index) {
    if (!hostProcessor || !adapterAt(index)) return;
    HostParam& param = hostParams[size_t(index)];
    // Counts the nesting. Two begins and two ends take the count through 1, 2, 1 and 0, and the
    // host hears the first begin and the last end.
    if (param.openGestures++ == 0) param.adapter->beginChangeGesture();
}

void zux_app::zuxaAutoParam_EndGesture(int index) {
    if (!hostProcessor || !adapterAt(index)) return;
    HostParam& param = hostParams[size_t(index)];
    // An end without a begin is ignored, so the count cannot go below 0 and swallow a later begin.
    if (param.openGestures > 0 && --param.openGestures == 0) param.adapter->endChangeGesture();
}

// One body for numbers and texts: the type of the value picks the setValueFromUI overload.
template <class Value>
void zux_app::setLonerParam(int index, const Value& value) {
    if (!juce::isPositiveAndBelow(index, lonerParams.size())) return;
    {
        // The inner block lets go of the lock before zuxaOnParamsSettled, so a refresh on another
        // thread does not have to wait for the subclass's hook.
        const std::scoped_lock lock(patchParamLock);
        lonerParams[size_t(index)].setValueFromUI(value);
    }
    zuxaOnParamsSettled();
}

void zux_app::zuxaLonerParam_SetValue(int index, float value) { setLonerParam(index, value); }
void zux_app::zuxaLonerParam_SetString(int index, const juce::String& text) { setLonerParam(index, text); }

// Bound widgets

KivResultCode zux_app::zuxaAssignedParamChanged(zux& node) {
    const uint32_t flags = node.getAssignFlags();
    const int index = node.getAssignIndex();
    // The order of the tests decides when several flags are set: host first, then the
    // application's own text or number. Those routes store the value in the patch themselves where
    // it belongs there, so storeInPatch is left to the last branch.
    if (flags & kZuxAssignHost) {
        zuxaAutoParam_SetValue(index, node.getParamValue());
    } else if ((flags & kZuxAssignApp) && (flags & kZuxAssignPatchText)) {
        zuxaLonerParam_SetString(index, node.getParamText());
    } else if (flags & kZuxAssignApp) {
        zuxaLonerParam_SetValue(index, node.getParamValue());
    } else {
        storeInPatch(node);
        // A widget may be bound to the patch and the engine at once; one without the engine flag
        // is finished after the patch.
        if (!(flags & kZuxAssignEngine)) return KIV_OK;
        if (!fAxio)
            return kivLogIfErr("zux_app - zuxaAssignedParamChanged - fAxio is NULL", KIV_ERR_OBJ_NOT_INITIALIZED2);
        return kivLogIfErr("zux_app - zuxaAssignedParamChanged - ERR: dspParamSet",
                           fAxio->dspParamSet(node.getEngineObject(), node.getEngineBlockId(),
                                              VornPath(node.getEngineParamId()), index, node.getParamValue()));
    }
    return KIV_OK;
}

KivResultCode zux_app::zuxaAssignedParamSetup(zux& node, bool notify) {
    // The patch comes first, so for a widget that also has a host or engine binding, the value
    // read below is the one that stays. A widget bound to a loner parameter gets its value from
    // the patch alone.
    loadFromPatch(node, notify);
    const uint32_t flags = node.getAssignFlags();
    if (flags & kZuxAssignHost) {
        const auto* adapter = adapterAt(node.getAssignIndex());
        if (!adapter) return KIV_ERR_NOT_FOUND;
        giveValue(node, adapter->getControlValue(), notify);
    } else if (flags & kZuxAssignEngine) {
        if (!fAxio)
            return kivLogIfErr("zux_app - zuxaAssignedParamSetup - fAxio is NULL", KIV_ERR_OBJ_NOT_INITIALIZED2);
        float value = 0;
        const auto result = fAxio->dspParamGet(node.getEngineObject(), node.getEngineBlockId(),
                                               VornPath(node.getEngineParamId()), node.getAssignIndex(), value);
        // On a failure the widget keeps what the patch gave it.
        if (result < 0) return kivLogIfErr("zux_app - zuxaAssignedParamSetup - ERR: dspParamGet", result);
        giveValue(node, value, notify);
    }
    return KIV_OK;
}

void zux_app::storeInPatch(const zux& node) {
    const uint32_t type = node.getAssignFlags() & kZuxAssignPatchMask;
    if (type == 0 || !library) return;
    if (type == kZuxAssignPatchNumber) {
        // Storing and following are one step under the lock, so a refresh on another thread cannot
        // come between the new patch value and the adapters that share its key.
        const std::scoped_lock lock(patchParamLock);
        library->setFloatParam(node.getPatchParamId(), node.getParamValue());
        for (const HostParam& param : hostParams) param.adapter->followPatchValue(node.getPatchParamId());
    } else if (type == kZuxAssignPatchText)
        library->setStringParam(node.getPatchParamId(), node.getParamText());
    else
        kivLogPrint4CC("zux_app - zuxaAssignedParamChanged - Unknown Patch Set Type - CTL:", node.getId());
}

void zux_app::loadFromPatch(zux& node, bool notify) {
    const uint32_t type = node.getAssignFlags() & kZuxAssignPatchMask;
    const FourCC key = node.getPatchParamId();
    if (type == 0 || key == kFourCCNone || !library) return;
    if (type == kZuxAssignPatchNumber) {
        // The widget's present value is the fallback, so a key that the patch lacks leaves it
        // unchanged.
        giveValue(node, library->getFloatParam(key, node.getParamValue()), notify);
    } else if (type == kZuxAssignPatchText) {
        const juce::String text = library->getStringParam(key, node.getParamText());
        notify ? node.setText(text) : node.setTextSilently(text);
    } else {
        kivLogPrint4CC("zux_app - zuxaAssignedParamSetup - Unknown Patch Set Type - CTL:", node.getId());
    }
}
