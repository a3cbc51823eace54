// Where the program's files lie, and the one way to write a file. Any thread but the audio thread.
#pragma once

#include <juce_core/juce_core.h>

#include "kiv_result.h"

inline constexpr const char* kMakerName = "kiv";
inline constexpr const char* kProductName = "quorvelin";

juce::File kivUserDataDir();      // the per-user application data; $XDG_CONFIG_HOME or ~/.config on Linux
juce::File kivGetMakerDataDir();  // "kiv" in the application data that all users share
juce::File kivGetAppDataDir();    // "quorvelin" in that: the manual and the guides

// Makes the missing parents too. Unlike File::createDirectory it does not fail when another process is doing the same.
juce::Result kivCreateFolder(const juce::File& folder);

// False when the new name is taken. Unlike File::moveFileTo it deletes nothing, and never falls back on a copy.
[[nodiscard]] bool kivRenameFile(const juce::File& file, const juce::File& target);

// Puts the folder's list of names on the disk, so that a rename outlasts a power cut. Windows needs no such call.
void kivSyncFolder(const juce::File& folder);

// Writes a sibling temporary, flushes it and renames it over `target`, making missing folders on the way.
// On any failure (a read-only target is one) the old file stands and the result is KIV_ERR_FILE_WRITEFAIL.
[[nodiscard]] KivResultCode kivWriteFile(const juce::File& target, const void* data, size_t size);

[[nodiscard]] inline KivResultCode kivWriteFile(const juce::File& target, const juce::MemoryBlock& data) {
    return kivWriteFile(target, data.getData(), data.getSize());
}

[[nodiscard]] inline KivResultCode kivWriteTextFile(const juce::File& target, const juce::String& text) {
    return kivWriteFile(target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
