/*
 * Finds the program's folders and writes files so that a failure part-way leaves the old content
 * in place. kivWriteFile draws on the other functions: it makes the parent folder, fills a
 * temporary through writeWhole, renames that over the target and then syncs the folder. The
 * functions share no state, so each call depends on its arguments and the disk alone.
 */
#include "kiv_files.h"

#include <filesystem>

#if !JUCE_WINDOWS
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The char8_t cast marks the bytes as UTF-8; Windows would read a plain char string in its own
// code page and garble names beyond ASCII.
fs::path pathOf(const juce::File& file) { return reinterpret_cast<const char8_t*>(file.getFullPathName().toRawUTF8()); }

bool writeWhole(const juce::File& file, const void* data, size_t size) {
    {
        // The inner block closes the stream before the size is read below.
        juce::FileOutputStream stream(file);
        if (stream.failedToOpen() || (size > 0 && !stream.write(data, size))) return false;
        stream.flush();
        if (stream.getStatus().failed()) return false;
    }
    // The stream does not report a short write of its last buffer.
    return file.getSize() == juce::int64(size);
}

}  // namespace

juce::File kivUserDataDir() {
#if JUCE_LINUX
    const auto configured = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {});
    // Only an absolute path counts: "/srv/conf" is used as it is, while "conf" or an unset
    // variable gives ~/.config.
    return configured.startsWithChar('/') ? juce::File(configured) : juce::File("~/.config");
#else
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
#endif
}

juce::File kivGetMakerDataDir() {
    return juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory).getChildFile(kMakerName);
}

juce::File kivGetAppDataDir() { return kivGetMakerDataDir().getChildFile(kProductName); }

juce::Result kivCreateFolder(const juce::File& folder) {
    std::error_code error;
    fs::create_directories(pathOf(folder), error);
    return error ? juce::Result::fail(error.message()) : juce::Result::ok();
}

bool kivRenameFile(const juce::File& file, const juce::File& target) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link also counts as a taken name. A
    // lookup that fails yields another type than not_found and refuses the rename too.
    if (fs::symlink_status(pathOf(target), error).type() != fs::file_type::not_found) return false;
    fs::rename(pathOf(file), pathOf(target), error);
    return !error;
}

void kivSyncFolder([[maybe_unused]] const juce::File& folder) {
#if !JUCE_WINDOWS
    const int descriptor = open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
#endif
}

KivResultCode kivWriteFile(const juce::File& target, const void* data, size_t size) {
    // A link is written through: the file it points to is replaced and the link itself stays.
    const auto file = target.isSymbolicLink() ? target.getLinkedTarget() : target;
    if (file == juce::File() || kivCreateFolder(file.getParentDirectory()).failed()) return KIV_ERR_FILE_WRITEFAIL;

    std::error_code error;
    const auto old = fs::status(pathOf(file), error);
    if (fs::exists(old) &&
        (!fs::is_regular_file(old) || (old.permissions() & fs::perms::owner_write) == fs::perms::none))
        return KIV_ERR_FILE_WRITEFAIL;

    // A sibling lies in the same folder, which lets the rename replace the target in one step, and
    // the random name keeps two writers apart.
    const auto temporary = file.getSiblingFile("." + juce::Uuid().toString() + ".tmp");
    if (writeWhole(temporary, data, size)) {
        if (fs::exists(old)) fs::permissions(pathOf(temporary), old.permissions(), error);
        // Unlike File::moveFileTo, this never deletes the target first.
        fs::rename(pathOf(temporary), pathOf(file), error);
        if (!error) {
            kivSyncFolder(file.getParentDirectory());
            return KIV_OK;
        }
    }
    temporary.deleteFile();
    return KIV_ERR_FILE_WRITEFAIL;
}
