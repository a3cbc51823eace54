// What the standalone program's two device layers have in common.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include "kiv_array.h"
#include "kiv_prefs.h"
#include "kivx_layer.h"

// Answers the list queries of both layers from two arrays that the derived class fills, and
// remembers a chosen device in the preferences. The choice is stored by name, since an id is only
// a position in the list and may mean another device in the next run; storedChoice() turns the
// name back into the id it has now.
template <typename Layer, typename Device>
class KivxJuceLayer : public Layer {
public:
    explicit KivxJuceLayer(juce::String preferencePrefix = kPrefPrefixStandalone)
        : prefPrefix(std::move(preferencePrefix)) {}

    KivResultCode getNumInputs(int& count) override { return countOf(inputs, count); }
    KivResultCode getNumOutputs(int& count) override { return countOf(outputs, count); }
    KivResultCode getInput(int index, Device& device) override { return entryOf(inputs, index, device); }
    KivResultCode getOutput(int index, Device& device) override { return entryOf(outputs, index, device); }

protected:
    // The entry of `list` whose name is stored under `key`.
    std::optional<FourCC> storedChoice(const KivArray<Device>& list, KivUserPref key) const {
        const auto name = kivPrefsGetString(key.withPrefix(prefPrefix));
        const auto entry = std::ranges::find(list, name, &Device::name);
        // An empty name counts as no choice, even if an entry had an empty name too. A name that
        // is no longer listed gives none either.
        return name.isEmpty() || entry == list.end() ? std::nullopt : std::optional(entry->id);
    }

    void storeChoice(KivUserPref key, const juce::String& name) { kivPrefsSetString(key.withPrefix(prefPrefix), name); }

    // One for the whole process, alive while any layer is.
    juce::SharedResourcePointer<juce::AudioDeviceManager> manager;
    KivArray<Device> inputs, outputs;

private:
    static KivResultCode countOf(const KivArray<Device>& list, int& count) {
        count = list.getCount();
        return KIV_OK;
    }

    static KivResultCode entryOf(const KivArray<Device>& list, int index, Device& device) {
        // An index outside the list leaves `device` untouched.
        if (!list.holds(index)) return KIV_ERR_INVALID_PARAM;
        device = list.getAt(index);
        return KIV_OK;
    }

    juce::String prefPrefix;
};
