// The folder of user presets. A preset's file is a kit file named after the id of its row.
// Whoever moves or first writes a file here holds the database's write lock, which keeps other processes out.
#pragma once

#include "kivqir/kiv_patch.h"
#include "qirdb/records.h"

inline constexpr const char* kUserFileTemporarySuffix = ".tmpkiv";

juce::File userPatchFolder();
juce::String userPatchFileName(Brellix::Qir::PresetID id);
// `temporary` gives the name that the file has in the middle of a rebuild.
juce::File kivGetUserPatchFile(Brellix::Qir::PresetID id, bool temporary = false);
// The folder's files that match, in natural order.
juce::Array<juce::File> listUserFiles(const juce::String& wildcard);

// The file is replaced whole or not at all. One that would be too large to read back is refused.
KivResultCode writeUserPatchFile(const kiv_patch& patch, Brellix::Qir::PresetID id);
// KIV_ERR_FILE_NOTEXIST, KIV_ERR_FILE_PARSINGFAILED for a size that no preset has, or KIV_ERR_FILE_READFAIL.
KivResultCode readUserFile(const juce::File& file, juce::MemoryBlock& content);
KivResultCode kivLoadUserFileToPatch(kiv_patch& patch, Brellix::Qir::PresetID id);
KivResultCode kivRemoveUserFile(Brellix::Qir::PresetID id);

// Frees a name. A file that has it gets one that no id can claim, and under which the next rebuild finds it.
bool setUserFileAside(const juce::File& file);
// Never over another file: one in the way is set aside.
bool moveUserFile(const juce::File& file, const juce::File& target);
