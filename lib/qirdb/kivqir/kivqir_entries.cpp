// How presets come by their rows: the factory banks' from their archives, the user's from files and from saves.
#include "kiv_files.h"
#include "kiv_log.h"
#include "kivqir/kivqir_db.h"
#include "kivqir/user_files.h"

using Brellix::Qir::Savepoint;

namespace {

constexpr const char* kCategories[] = {"Acid", "Bass", "Drum", "Pad"};
constexpr const char* kDefaultPresetEntry = "Ostrevan.kivk";
constexpr uint32_t kUserFlags = 0;

void logImport(const char* problem, const juce::File& file, const juce::String& detail) {
    kivLogPrintf("kivqir - importing user patch%s: %s - %s", problem, file.getFileName().toRawUTF8(),
                 detail.toRawUTF8());
}

// Says in the log why a file is no preset.
bool loadForImport(const juce::File& file, kiv_patch& patch) {
    juce::MemoryBlock data;
    const juce::String path = file.getFullPathName();
    switch (readUserFile(file, data)) {
        case KIV_OK:
            if (patch.loadData(data) >= KIV_OK) return true;
            logImport(", failed mpa_LoadNewPatchData", file, path);
            break;
        case KIV_ERR_FILE_NOTEXIST: logImport(", filename failed exist", file, path); break;
        case KIV_ERR_FILE_PARSINGFAILED:
            logImport(" - BAD SIZE", file, path + " - " + juce::String(file.getSize()) + " bytes");
            break;
        default: logImport(" - failed to read block data", file, path);
    }
    return false;
}

}  // namespace

// Empty-handed when the search failed. A bank's attribute alone does not make a row one of its own.
std::optional<std::vector<kivqir_db::PresetData>> kivqir_db::rowsOfBank(AttributeID bank, uint32_t flags) {
    auto query = newSearch();
    query->addFilterAttribute(bank);
    query->options = Brellix::Qir::Search::kFillResults;
    Brellix::Qir::SearchResult found;
    const bool searched = search(*query, found);
    deleteSearch(std::move(query));
    if (!searched) return std::nullopt;
    std::erase_if(found.results, [flags](const PresetData& row) { return row.flags != flags; });
    return std::move(found.results);
}

bool kivqir_db::removeRowsOfBank(AttributeID bank, uint32_t flags) {
    const auto rows = rowsOfBank(bank, flags);
    return rows && std::ranges::all_of(*rows, [this](const PresetData& row) { return removePreset(row.presetID); });
}

bool kivqir_db::createCategories() {
    return std::ranges::all_of(kCategories, [this](const char* category) {
        Attribute attribute{.name = category, .attributeType = kQirTypeCategory};
        return addAttribute(attribute);
    });
}

bool kivqir_db::removeFactoryEntries() {
    return std::ranges::all_of(kQirFactoryBanks, [this](uint32_t bank) { return removeRowsOfBank(bank, bank); });
}

bool kivqir_db::createFactoryEntries() {
    const auto rows = updateFactoryEntries() ? rowsOfBank(kQirBankFactory, kQirBankFactory) : std::nullopt;
    if (!rows) return false;
    const auto initial = std::ranges::find(*rows, juce::String(kDefaultPresetEntry), &PresetData::name);
    return initial == rows->end() || setConfig(kKeyDefaultPreset, int(initial->presetID));
}

kivqir_db::PresetID kivqir_db::factoryDefaultID() const {
    const auto isFactory = [](const PresetData& row) { return row.flags == kQirBankFactory; };
    const juce::String name = juce::String(kDefaultPresetEntry).upToLastOccurrenceOf(".", false, false);
    auto found =
        std::ranges::find_if(programs, [&](const PresetData& row) { return isFactory(row) && row.name == name; });
    if (found == programs.end()) found = std::ranges::find_if(programs, isFactory);
    return found == programs.end() ? 0 : found->presetID;
}

bool kivqir_db::updateFactoryEntries() {
    return std::ranges::all_of(kQirFactoryBanks, [this](uint32_t bank) { return updateFactoryBank(bank); });
}

// Rows that still have an entry keep their ids, and with them their tags and program numbers.
bool kivqir_db::updateFactoryBank(uint32_t bank) {
    auto rows = rowsOfBank(bank, bank);
    if (!rows) return false;
    const auto& entries = getFactoryBankZip(bank)->entries();
    std::map<juce::String, juce::String> unclaimed;  // entry names by their lower case
    for (const auto& entry : entries) unclaimed.emplace(entry.name.toLowerCase(), entry.name);

    std::vector<PresetID> stale;
    for (PresetData& row : *rows) {
        const auto entry = unclaimed.extract(row.name.toLowerCase());
        if (entry.empty()) {
            stale.push_back(row.presetID);
        } else if (row.name != entry.mapped()) {
            row.name = entry.mapped();  // loading needs the exact name
            if (!updatePreset(row)) return false;
        }
    }

    std::vector<PresetID> added;
    for (const auto& entry : entries) {
        if (unclaimed.erase(entry.name.toLowerCase()) == 0) continue;
        PresetData row{.flags = bank, .name = entry.name};
        if (!DB::addPreset(row)) return false;
        added.push_back(row.presetID);
    }
    return addPresetAttributes(added, bank) && (stale.empty() || removePresets(stale));
}

// Gives every readable file of the folder a new row, and that row's name. The files go by way of temporary names, as
// a new name may still belong to a file that has not had its turn. Wherever this is cut short, the next run finds
// every file again.
bool kivqir_db::kivReBuildUserPatchEntries() {
    if (!removeRowsOfBank(kQirBankUser, kUserFlags)) return false;
    if (!userPatchFolder().isDirectory()) {
        kivLogPrintf("kivqir - kivReBuildUserPatchEntries, patchFolder is NOT directory stat: %s",
                     userPatchFolder().getFileName().toRawUTF8());
        return true;
    }
    return importUserFiles({});
}

// A save writes its file before it commits its row, so that a kill between the two leaves a file without a row; a
// later save of the same id sets that file aside. At every start such files are given rows of their own. The write
// lock keeps out any save of another program meanwhile, whose file would otherwise look unlisted.
bool kivqir_db::adoptUnlistedUserFiles() {
    if (!userPatchFolder().isDirectory()) return true;
    Savepoint writeLock(*this);
    if (!writeLock.isArmed()) return false;
    // A file is listed when it bears the name of a user row, whatever that row's tags.
    std::set<juce::String> listed;
    for (const auto& file : listUserFiles(getFileWildcard())) {
        const juce::String stem = file.getFileNameWithoutExtension();
        if (!stem.containsOnly("0123456789") || stem.length() > 9) continue;
        const PresetData row = getPreset(PresetID(stem.getLargeIntValue()));
        if (lastStatementFailed()) return false;
        if (row.presetID != 0 && !isReadOnly(row) && userPatchFileName(row.presetID) == file.getFileName())
            listed.insert(file.getFileName());
    }
    // What a write that was cut short left beside its target, which it never replaced.
    for (const auto& partial : listUserFiles(".*.tmp")) partial.deleteFile();
    return importUserFiles(listed) && writeLock.release();
}

bool kivqir_db::importUserFiles(const std::set<juce::String>& listed) {
    for (const auto& leftover : listUserFiles(juce::String("*") + kUserFileTemporarySuffix)) setUserFileAside(leftover);

    std::vector<PresetID> imported;
    for (const auto& file : listUserFiles(getFileWildcard()))
        if (!listed.contains(file.getFileName()) && !importUserFile(file, imported)) return false;

    for (const PresetID id : imported) {
        const juce::File temporary = kivGetUserPatchFile(id, true), target = kivGetUserPatchFile(id);
        if (moveUserFile(temporary, target)) continue;
        kivLogPrintf("kivqir - retemping user patch, failed to setup un-temp file: %s - %s - %s",
                     temporary.getFileName().toRawUTF8(), target.getFileName().toRawUTF8(),
                     target.getFullPathName().toRawUTF8());
        if (!removePreset(id)) return false;
    }
    // The names must be on the disk before the rows that rely on them.
    if (!imported.empty()) kivSyncFolder(userPatchFolder());
    return true;
}

// A file that does not import is left where it is; that is no failure of the database.
bool kivqir_db::importUserFile(const juce::File& file, std::vector<PresetID>& imported) {
    kiv_patch patch;
    if (!loadForImport(file, patch)) return true;
    if (patch.getName().isEmpty()) {
        patch.setName(kUntitled);
        logImport(", embedded patch name is empty, setting Untitled", file, kUntitled);
    }
    const PresetID id = addUserRow(patch.getName());
    if (id == 0) {
        logImport(", failed addPreset to db", file, patch.getName());
        return true;
    }
    const juce::File temporary = kivGetUserPatchFile(id, true);
    if (!moveUserFile(file, temporary)) {
        logImport(", failed to move original to tmp", file, temporary.getFileName());
        return removePreset(id);
    }
    imported.push_back(id);
    return true;
}

// 0 when the database refuses.
kivqir_db::PresetID kivqir_db::addUserRow(const juce::String& presetName) {
    PresetData row{.flags = kUserFlags, .name = presetName};
    const bool added =
        transaction([&] { return DB::addPreset(row) && addPresetAttribute(row.presetID, kQirBankUser); });
    return added ? row.presetID : 0;
}

// The row is committed last, so no crash leaves one without its file.
KivResultCode kivqir_db::addPreset(kiv_patch& patch, PresetID& id) {
    id = 0;
    if (patch.getName().isEmpty()) patch.setName(kUntitled);

    Savepoint savepoint(*this);
    const PresetID added = savepoint.isArmed() ? addUserRow(patch.getName()) : 0;
    if (added == 0) return KIV_ERR_DB_ADD_ITEM_FAILED;
    if (!setUserFileAside(kivGetUserPatchFile(added))) return KIV_ERR_FILE_WRITEFAIL;
    if (const auto result = writeUserPatchFile(patch, added); result < KIV_OK) return result;
    if (savepoint.release()) {
        id = added;
        return KIV_OK;
    }

    // The id has been free since the roll-back: the file is still ours only if no other process has taken it.
    const Savepoint writeLock(*this);
    if (writeLock.isArmed() && getPreset(added).presetID == 0 && !lastStatementFailed()) kivRemoveUserFile(added);
    return KIV_ERR_DB_ADD_ITEM_FAILED;
}
