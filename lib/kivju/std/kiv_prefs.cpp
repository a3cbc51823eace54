/*
 * Keeps the user's settings in memory as text and writes them back to one XML file a little after
 * they change. The free functions go through a single store, which a user count opens at the first
 * kivPrefsInit and closes at the last kivPrefsExit. A setter updates the values in use, notes the
 * same change as unsaved and starts a timer; saving then merges the noted changes into the file.
 * Without a store, getters answer with their fallback.
 */
#include "kiv_prefs.h"

#include <juce_events/juce_events.h>

#include "kiv_files.h"
#include "kiv_log.h"
#include "kiv_xml.h"

namespace {

constexpr int kSaveDelayMs = 3000;

juce::File settingsFileIn(const juce::File& folder) {
    return folder.getChildFile(kProductName).withFileExtension("settings");
}

// A missing or damaged file reads as empty.
juce::PropertySet readSettings(const juce::File& file) {
    juce::PropertySet settings;
    if (const auto xml = kivReadXmlFile(file); xml && xml->hasTagName("PROPERTIES")) settings.restoreFromXml(*xml);
    return settings;
}

class kiv_prefs_obj : private juce::Timer {
public:
    // Shared values answer for keys the user's file lacks. PropertySet keeps only a pointer to
    // them, so sharedValues must stay declared before values, to be destroyed after it.
    kiv_prefs_obj() { values.setFallbackPropertySet(&sharedValues); }

    const juce::PropertySet& read() const { return values; }

    void set(const juce::String& key, const juce::String& value) {
        // containsKey looks at the user's own values alone, so choosing a value equal to the
        // shared one still stores it.
        if (values.containsKey(key) && values.getValue(key) == value) return;
        values.setValue(key, value);
        unsaved.setValue(key, value);
        // Starting a running timer restarts its count, so a burst of changes ends in one write.
        startTimer(kSaveDelayMs);
    }

    // Other processes write the same file, so our changes go on top of what it holds now.
    void save() {
        stopTimer();
        if (unsaved.getAllProperties().size() == 0) return;
        auto merged = readSettings(file);
        // With nothing readable on disk, all values in memory are written, not just the latest
        // changes.
        if (merged.getAllProperties().size() == 0) merged.addAllPropertiesFrom(values);
        merged.addAllPropertiesFrom(unsaved);
        const auto result = kivWriteTextFile(file, merged.createXml("PROPERTIES")->toString());
        // After a failed write the changes stay noted, and the next save tries them again.
        if (kivLogIfErr("kiv_prefs_obj - save", result) == KIV_OK) unsaved.clear();
    }

#ifdef QUORVELIN_DIAGNOSTICS
    void reload() {
        values.clear();
        values.addAllPropertiesFrom(readSettings(file));
        values.addAllPropertiesFrom(unsaved);
    }
#endif

private:
    void timerCallback() override { save(); }

    const juce::File file = settingsFileIn(kivPrefsFolder());
    juce::PropertySet sharedValues = readSettings(settingsFileIn(kivGetAppDataDir()));
    juce::PropertySet values = readSettings(file);
    juce::PropertySet unsaved;
};

std::unique_ptr<kiv_prefs_obj> store;
juce::String userKeyPrefix = kPrefPrefixStandalone;
int users = 0;

bool setValue(const juce::String& key, const juce::String& value, bool differs) {
    if (!store) return true;
    const bool wasAbsent = !store->read().containsKey(key);
    store->set(key, value);
    return wasAbsent || differs;
}

}  // namespace

// The prefix is read at each conversion: kPrefLanguage gives "mprefLang" or "kprefLang", depending
// on the first kivPrefsInit.
KivUserPref::operator juce::String() const { return withPrefix(userKeyPrefix); }

bool kivPrefsInit(const juce::String& userPrefix) {
    if (users++ > 0) return false;
    userKeyPrefix = userPrefix;
    if (kivCreateFolder(kivPrefsFolder()).failed())
        kivLogErr("kiv_prefs_obj - cannot create " + kivPrefsFolder().getFullPathName(), KIV_ERR_FILE_CREATEFAIL);
    store = std::make_unique<kiv_prefs_obj>();
    return true;
}

void kivPrefsExit() {
    // Saving comes first because destroying the store writes nothing.
    kivPrefsFlush();
    if (users > 0 && --users == 0) store.reset();
}

void kivPrefsFlush() {
    if (store) store->save();
}

#ifdef QUORVELIN_DIAGNOSTICS
void kivPrefsReload() {
    if (store) store->reload();
}
#endif

juce::String kivPrefsGetString(const juce::String& key, const juce::String& fallback) {
    return store ? store->read().getValue(key, fallback) : fallback;
}

int kivPrefsGetInt(const juce::String& key, int fallback) {
    return store ? store->read().getIntValue(key, fallback) : fallback;
}

double kivPrefsGetFloat(const juce::String& key, double fallback) {
    const double value = store ? store->read().getDoubleValue(key, fallback) : fallback;
    // Text such as "inf" or "nan" parses as a number, but must not reach callers.
    return std::isfinite(value) ? value : fallback;
}

bool kivPrefsSetString(const juce::String& key, const juce::String& value) {
    return setValue(key, value, kivPrefsGetString(key) != value);
}

bool kivPrefsSetInt(const juce::String& key, int value) {
    return setValue(key, juce::String(value), kivPrefsGetInt(key) != value);
}

bool kivPrefsSetFloat(const juce::String& key, float value) {
    return setValue(key, juce::var(value).toString(), float(kivPrefsGetFloat(key)) != value);
}

juce::File kivPrefsFolder() { return kivUserDataDir().getChildFile(kMakerName).getChildFile(kProductName); }
