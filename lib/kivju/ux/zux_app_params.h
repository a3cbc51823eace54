// The application's parameters. A host parameter can be automated and leads to an engine control or to a value of
// the current patch; a loner parameter is such a patch value that no host sees.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>

#include "zux.h"

class zux_app;

enum zuxParamKind { kZuxParamContinuous, kZuxParamToggle, kZuxParamText };

enum zuxParamDest {
    kZuxDestControl,  // an engine control; widgets work with the normalised value
    kZuxDestPatch,    // a value of the current patch; widgets work with the real value
};

struct ZUXAPP_PARAMDEF {
    FourCC id;
    const char* name;
    zuxParamKind kind;
    float defaultValue;  // a plain value in the destination's range
    zuxParamDest dest;
    FourCC target;  // the engine's slot, or the patch value's key
    int index;      // the control's id, or the patch value's row
};

// A value that the application keeps in the current patch.
struct ZUXAPP_PATCHPARAMDEF {
    FourCC id;
    float minimum = 0, maximum = 0, defaultValue = 0;
    const char* defaultText = "";

    // What a file or a host has said, made safe to apply.
    float limit(float value) const { return std::isfinite(value) ? std::clamp(value, minimum, maximum) : defaultValue; }
};

// What a host parameter's destination says of itself.
struct zuxParamInfo {
    bool mapped = false;  // false: the preset has no such control
    float minimum = 0, maximum = 0, defaultValue = 0;
    int controlType = 0;  // of an engine control
    int fillType = 0;     // its display style, for kivTypeIndexMap
    juce::String name;
    FourCC slot = kFourCCNone;  // the block that holds the control, and its row there
    int row = -1;
};

class zux_app_customparam : public juce::AudioProcessorParameter {
public:
    zux_app_customparam(zux_app& application, const ZUXAPP_PARAMDEF& definition);

    // --- For the host. These three are safe on the audio thread; the widgets follow at the next fast tick.

    float getValue() const override { return normalised; }
    void setValue(float value) override;
    float getDefaultValue() const override { return normalise(def.defaultValue); }

    juce::String getName(int maximumLength) const override { return getParamInfo().name.substring(0, maximumLength); }
    juce::String getLabel() const override { return {}; }
    // As the kit's control or the patch value shows it, with its units. Not on the audio thread.
    juce::String getText(float value, int maximumLength) const override;
    float getValueForText(const juce::String& text) const override { return text.getFloatValue(); }

    // --- Any thread but the audio thread.

    zuxParamInfo getParamInfo() const;
    // Reads range and value from the destination again, and applies a patch value.
    void refreshOnPatchChange();
    // Tells the host the value if a change of patch has moved it and the host has not heard of it yet. The thread
    // that changed the patch calls it first.
    void reportPatchChange();

    // --- Message thread. Values are in the widgets' units.

    float getControlValue() const { return def.dest == kZuxDestControl ? normalised.load() : real.load(); }
    void setRealValue(float value);
    void setRealValueNotifyingHost(float value);
    // A widget bound to the patch value `key` has changed it: if that is this parameter's destination, the host and
    // the other widgets follow.
    void followPatchValue(FourCC key);

    // Every attached widget follows the value, so the main window's goes on doing so after an editor's has gone.
    void attachControl(zux& control);
    void detachControl(zux& control);
    // Hands the widgets a value that they have not had yet.
    void updateControls();

    float normalise(float value) const;
    float denormalise(float value) const { return std::lerp(minimum.load(), maximum.load(), value); }

private:
    void update();
    zuxParamInfo readInfoFromDest() const;
    float readValueFromDest(const zuxParamInfo& destInfo) const;
    void sendCurValToDest(float value);

    zux_app& app;
    const ZUXAPP_PARAMDEF def;
    std::atomic<float> normalised = 0, real = 0, minimum = 0, maximum = 0;
    std::atomic<bool> controlsAreStale = false, hostIsStale = false;
    std::vector<zuxWeak> controls;

    mutable std::mutex infoLock;
    zuxParamInfo info;
};

// The application serialises the calls. A patch that lacks the value takes over the present one.
class zux_app_lonerparam {
public:
    zux_app_lonerparam(zux_app& application, const ZUXAPP_PARAMDEF& definition);

    float getValue() const { return value; }
    void refreshOnPatchChange();
    void setValueFromUI(float newValue);
    void setValueFromUI(const juce::String& newText);

private:
    zux_app& app;
    ZUXAPP_PARAMDEF def;
    ZUXAPP_PATCHPARAMDEF patchDef;
    float value = patchDef.defaultValue;
    juce::String text = patchDef.defaultText;
};
