/*
 * Ties preset ids to files in one folder, and writes, reads, deletes and renames those files.
 * Paths are built from the id by userPatchFileName and kivGetUserPatchFile, which the reading,
 * writing and removing functions share. Transfers report a result code, while the two renaming
 * functions report true or false. Nothing here takes a lock, so the caller has to hold it.
 */
#include "kivqir/user_files.h"

#include "kiv_files.h"
#include "kiv_log.h"
#include "kiv_prefs.h"

using Brellix::Qir::PresetID;

namespace {

// The limit itself still passes, in writing as in reading: 4'999'999 bytes are accepted and
// 5'000'000 are refused.
constexpr juce::int64 kMaxUserFileSize = 4'999'999;

juce::String userExtension() { return "." + kiv_patch::getFileExtension(); }

}  // namespace

juce::File userPatchFolder() { return kivPrefsSiblingFile("patch"); }

juce::String userPatchFileName(PresetID id) { return juce::String(id) + userExtension(); }

juce::File kivGetUserPatchFile(PresetID id, bool temporary) {
    return userPatchFolder().getChildFile(userPatchFileName(id) + (temporary ? kUserFileTemporarySuffix : ""));
}

juce::Array<juce::File> listUserFiles(const juce::String& wildcard) {
    auto files = userPatchFolder().findChildFiles(juce::File::findFiles, false, wildcard);
    // Natural order compares digits as numbers, so the file of id 9 comes before that of id 10.
    std::ranges::stable_sort(files, [](const juce::File& a, const juce::File& b) {
        return a.getFileName().compareNatural(b.getFileName()) < 0;
    });
    return files;
}

KivResultCode writeUserPatchFile(const kiv_patch& patch, PresetID id) {
    if (const juce::Result folder = kivCreateFolder(userPatchFolder()); folder.failed()) {
        kivLogPrintf("kivqir - kivGetLoadPreset - ERROR: %s - id: %d", folder.getErrorMessage().toRawUTF8(), int(id));
        return KIV_ERR_FILE_CREATEFAIL;
    }
    juce::MemoryBlock content;
    if (const auto result = patch.saveKitZip(content); result < KIV_OK) return result;
    // Checked before the write, so a refused patch leaves an earlier file of this id as it was.
    if (juce::int64(content.getSize()) > kMaxUserFileSize) return KIV_ERR_FILE_CHUNKTOOBIG;
    return kivWriteFile(kivGetUserPatchFile(id), content);
}

KivResultCode readUserFile(const juce::File& file, juce::MemoryBlock& content) {
    if (!file.existsAsFile()) return KIV_ERR_FILE_NOTEXIST;
    const juce::int64 size = file.getSize();
    // The size is judged before loading, so an oversized file is never read into memory.
    if (size < juce::int64(kiv_patch::kMinDataSize) || size > kMaxUserFileSize) return KIV_ERR_FILE_PARSINGFAILED;
    return file.loadFileAsData(content) ? KIV_OK : KIV_ERR_FILE_READFAIL;
}

KivResultCode kivLoadUserFileToPatch(kiv_patch& patch, PresetID id) {
    juce::MemoryBlock content;
    const auto result = readUserFile(kivGetUserPatchFile(id), content);
    switch (result) {
        case KIV_OK: return patch.loadData(content);
        case KIV_ERR_FILE_NOTEXIST:
            kivLogPrintf("kivqir - kivLoadUserFileToPatch - DOES NOT EXIST: %s - err: %d",
                         userPatchFileName(id).toRawUTF8(), result);
            break;
        case KIV_ERR_FILE_PARSINGFAILED: kivLogErr("kivqir - kivLoadUserFileToPatch - BAD SIZE", result); break;
        default: kivLogErr("kivqir - kivLoadUserFileToPatch", result);
    }
    return result;
}

KivResultCode kivRemoveUserFile(PresetID id) {
    const juce::File file = kivGetUserPatchFile(id);
    // Asked first because JUCE's deleteFile also reports success for a file that was not there.
    const bool exists = file.existsAsFile();
    if (exists && file.deleteFile()) return KIV_OK;
    const auto result = exists ? KIV_ERR_FILE_DELETEFAILE : KIV_ERR_FILE_ISNOTFILE;
    kivLogErr("kivqir - kivRemoveUserFile - not exist", result);
    return result;
}

bool setUserFileAside(const juce::File& file) {
    // exists() follows links, so a link whose target is gone counts as absent though it still
    // occupies the name.
    if (!file.exists() && !file.isSymbolicLink()) return true;
    // Everything from the first dot goes, a temporary suffix included, so the file for id 12
    // becomes 12-kept-, a fresh Uuid and the ordinary extension.
    const juce::String stem = file.getFileName().upToFirstOccurrenceOf(".", false, false).substring(0, 32);
    return kivRenameFile(file, file.getSiblingFile(stem + "-kept-" + juce::Uuid().toString() + userExtension()));
}

bool moveUserFile(const juce::File& file, const juce::File& target) {
    // If the target's name cannot be freed, the file stays where it is.
    return setUserFileAside(target) && kivRenameFile(file, target);
}
