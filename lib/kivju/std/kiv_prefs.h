// The preferences: one file for each user, shared by the standalone program and the plug-ins. Message thread.
#pragma once

#include <juce_core/juce_core.h>

// User settings carry one of these prefixes, so that the program and the plug-ins keep separate values.
inline constexpr const char* kPrefPrefixStandalone = "mpref";
inline constexpr const char* kPrefPrefixPlugin = "kpref";

// The key of a user setting. As a string it has the prefix that kivPrefsInit was given.
struct KivUserPref {
    const char* name;

    juce::String withPrefix(const juce::String& prefix) const { return prefix + name; }
    operator juce::String() const;
};

// clang-format off
inline constexpr KivUserPref kPrefLanguage{"Lang"};              // language code
inline constexpr KivUserPref kPrefTheme{"Theme"};                // theme name
inline constexpr KivUserPref kPrefVoiceMode{"VcMd"};             // 0 efficient, 1 accurate
inline constexpr KivUserPref kPrefBufferSize{"BfSz"};            // voice buffer index, 0 to 5
inline constexpr KivUserPref kPrefSync{"Sync"};                  // 0 internal, 1 external, 2 external with beat
inline constexpr KivUserPref kPrefNumParts{"XPrt"};
inline constexpr KivUserPref kPrefNumVoices{"XVoc"};             // 1 to 64
inline constexpr KivUserPref kPrefDiagBufferSize{"XDgBf"};
inline constexpr KivUserPref kPrefScopeTrigger{"ScpTrg"};        // 0 free running, 1 to 4
inline constexpr KivUserPref kPrefEditorScopeChannel{"EDSCCH"};  // 0 or 1
inline constexpr KivUserPref kPrefEditorStyle{"EdStyle"};        // 0 or 1
inline constexpr KivUserPref kPrefAudioInputDevice{"AUIDEV"};    // device names
inline constexpr KivUserPref kPrefAudioOutputDevice{"AUODEV"};
inline constexpr KivUserPref kPrefMidiInputDevice{"MIIDEV"};
inline constexpr KivUserPref kPrefMidiOutputDevice{"MIODEV"};

// Window and application state: the same keys in every build.
inline constexpr const char* kPrefMainWindowState    = "kprefAWinSet";
inline constexpr const char* kPrefInspectorScope     = "kprefXDCB";
inline constexpr const char* kPrefInspectorSubBlock  = "kprefXDCG";
inline constexpr const char* kPrefInspectorPatch     = "kprefXDCP";
inline constexpr const char* kPrefInspectorRowStyle  = "kprefXDVW_";  // + the block type as a signed decimal
inline constexpr const char* kPrefPluginWindowWidth  = "kprefPlugWndW";
inline constexpr const char* kPrefPluginWindowHeight = "kprefPlugWndH";
// clang-format on

inline constexpr int kPrefDefaultBufferSize = 0;
inline constexpr int kPrefDefaultNumVoices = 32;

// The first user loads the file, sets the prefix and gets true. Every exit saves; the last one closes the store.
bool kivPrefsInit(const juce::String& userPrefix = kPrefPrefixStandalone);
void kivPrefsExit();
// Saves now what would otherwise be saved three seconds after the last change.
void kivPrefsFlush();

// Getters give the fallback for an absent key or a closed store. Setters return whether the value is a new one.
juce::String kivPrefsGetString(const juce::String& key, const juce::String& fallback = {});
int kivPrefsGetInt(const juce::String& key, int fallback = 0);
double kivPrefsGetFloat(const juce::String& key, double fallback = 0);
bool kivPrefsSetString(const juce::String& key, const juce::String& value);
bool kivPrefsSetInt(const juce::String& key, int value);
bool kivPrefsSetFloat(const juce::String& key, float value);

// The folder of the preferences file, where the patch database and the user's presets lie too. Any thread.
juce::File kivPrefsFolder();
inline juce::File kivPrefsSiblingFile(const juce::String& name) { return kivPrefsFolder().getChildFile(name); }
