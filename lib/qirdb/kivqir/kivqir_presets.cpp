// What the user and the plug-in host do with presets: list, select, save, rename, delete, import; programs and state.
#include "kivqir/kivqir_db.h"
#include "kivqir/user_files.h"

using Brellix::Qir::Attribute;
using Brellix::Qir::AttributeID;
using Brellix::Qir::PresetData;
using Brellix::Qir::PresetID;
using Brellix::Qir::Savepoint;
using Brellix::Qir::Search;

namespace {

constexpr const char* kFactoryExtension = ".kivk";

// The name of a file without its folder and its extension: "C:\sounds\Lead 3.qvln" and "Bass 2.1.qvln" give
// "Lead 3" and "Bass 2.1".
juce::String presetNameOfFile(const juce::String& fileName) {
    // Both separators are cut in turn, so a path from either kind of system works on any platform.
    // A name without a separator passes through whole.
    const juce::String name = fileName.fromLastOccurrenceOf("/", false, false).fromLastOccurrenceOf("\\", false, false);
    return name.containsChar('.') ? name.upToLastOccurrenceOf(".", false, false) : name;
}

// Gives -1 for an id that is not in the rows. Callers that count from 1 add 1 to it, which turns
// "absent" into 0.
int positionOf(PresetID id, const std::vector<PresetData>& rows) {
    const auto found = std::ranges::find(rows, id, &PresetData::presetID);
    return found == rows.end() ? -1 : int(found - rows.begin());
}

// Any position outside the rows, negative ones included, gives an empty row instead of failing.
// Callers then test its presetID against 0.
PresetData rowAt(int position, const std::vector<PresetData>& rows) {
    return juce::isPositiveAndBelow(position, rows.size()) ? rows[size_t(position)] : PresetData{};
}

}  // namespace

// A name is shown whole, dots, slashes and backslashes included ("Bass 2.1", "Mr. Bright", "Pad 3/4"): only the
// factory rows, named after their archive entries, lose the entries' extension.
juce::String kivqir_db::displayName(const PresetData& row) {
    // The extension is matched without regard to case: a factory row "Pad.KIVK" shows as "Pad",
    // while a user's preset of that name keeps all of it.
    return isReadOnly(row) && row.name.endsWithIgnoreCase(kFactoryExtension)
               ? row.name.dropLastCharacters(int(std::strlen(kFactoryExtension)))
               : row.name;
}

// Works on a copy, because the stored name must stay intact: readFactoryPreset finds the archive
// entry by it. A row that has been through here is for showing, not for loading.
PresetData kivqir_db::forDisplay(PresetData row) {
    row.name = displayName(row);
    return row;
}

// The result list

const std::vector<PresetData>& kivqir_db::results() {
    // The search is put off until someone reads the list. The flag falls before the search runs,
    // and also when there is no search client, in which case the former list stays. The caller
    // must hold the mutex for as long as it uses the returned reference.
    if (std::exchange(searchIsDue, false) && fSearchClient) search(*fSearchClient, searchResult);
    return searchResult.results;
}

void kivqir_db::editSearch(const std::function<void(Search&)>& edit) {
    const Operation operation(*this);
    if (fSearchClient) edit(*fSearchClient);
    runSearch();
}

void kivqir_db::clearSearch() { editSearch(&Search::clearQuery); }

void kivqir_db::addSearchAttribute(AttributeID attribute) {
    editSearch([=](Search& query) { query.addFilterAttribute(attribute); });
}

void kivqir_db::removeSearchAttribute(AttributeTypeID type) {
    editSearch([=](Search& query) { query.takeFilterAttributesOfType(type); });
}

void kivqir_db::replaceSearchAttribute(AttributeTypeID type, AttributeID attribute) {
    editSearch([=](Search& query) {
        // The old filter goes first: in the other order, a new attribute of the same type would be
        // taken out again with it.
        query.takeFilterAttributesOfType(type);
        query.addFilterAttribute(attribute);
    });
}

int kivqir_db::getNumPresets() {
    const std::lock_guard lock(mutex);
    return int(results().size());
}

PresetData kivqir_db::getPresetAt(int position) {
    const std::lock_guard lock(mutex);
    return forDisplay(rowAt(position, results()));
}

int kivqir_db::findCurrentPresetIndex() {
    const std::lock_guard lock(mutex);
    return positionOf(currentID, results());
}

int kivqir_db::getCurrentPresetIndex(int& position) {
    // Held over both calls, which lock it again themselves, so that the position and the count
    // belong to the same list.
    const std::lock_guard lock(mutex);
    position = findCurrentPresetIndex();
    return getNumPresets();
}

// Attributes

std::vector<Attribute> kivqir_db::getAttributesOfType(AttributeTypeID type) {
    const std::lock_guard lock(mutex);
    return getAttributesByType(type);
}

std::vector<AttributeID> kivqir_db::getCurrentPresetAttributes() {
    const std::lock_guard lock(mutex);
    return getPresetAttributes(currentID);
}

std::vector<AttributeID> kivqir_db::getCurrentPresetAttributes(AttributeTypeID type) {
    const std::lock_guard lock(mutex);
    return getPresetAttributes(currentID, type);
}

AttributeID kivqir_db::findAttribute(const juce::String& attributeName, AttributeTypeID type) {
    const auto attributes = getAttributesOfType(type);
    // The name must match exactly, case included. The search runs on the returned copy, so it
    // needs no lock, and an unknown name gives 0.
    const auto found = std::ranges::find(attributes, attributeName, &Attribute::name);
    return found == attributes.end() ? 0 : found->id;
}

// The current preset

PresetID kivqir_db::getCurrentPresetID() const {
    const std::lock_guard lock(mutex);
    return currentID;
}

PresetData kivqir_db::getPresetByID(PresetID id) {
    const std::lock_guard lock(mutex);
    return id == 0 ? PresetData{} : forDisplay(getPreset(id));
}

PresetData kivqir_db::getCurrentPreset() { return getPresetByID(getCurrentPresetID()); }

bool kivqir_db::isCurrentPresetWritable() {
    const PresetData row = getCurrentPreset();
    return row.presetID != 0 && !isReadOnly(row);
}

bool kivqir_db::isCurrentPresetReadOnly() { return isReadOnly(getCurrentPreset()); }

// Selecting

KivResultCode kivqir_db::readFactoryPreset(kiv_patch& patch, const PresetData& row) const {
    const ZipReader* archive = getFactoryBankZip(row.flags);
    if (!archive) return KIV_ERR_INVALID_INSTANCE;
    // Looks up the raw row name, extension included, not the display name.
    const auto* entry = archive->find(row.name);
    if (!entry) return KIV_ERR_OBJ_IS_NOT_FOUND;
    juce::MemoryBlock data;
    // The size limit bounds what an entry may unpack to; the check after it turns away data too
    // short to be a patch.
    if (archive->read(*entry, kMaxKitSize, data) < KIV_OK) return KIV_ERR_FILE_READFAIL;
    return data.getSize() < kMinDataSize ? KIV_ERR_BUFFER_OBJ_ZERO : patch.loadData(data);
}

KivResultCode kivqir_db::kivGetLoadPreset(PresetID id) {
    const PresetData row = getPreset(id);
    if (row.presetID == 0 || row.name.isEmpty()) return KIV_ERR_INVALID_INSTANCE;
    // Read into a patch of its own, so a preset that cannot be read leaves the current patch and
    // the engine untouched.
    kiv_patch patch;
    const auto read = isReadOnly(row) ? readFactoryPreset(patch, row) : kivLoadUserFileToPatch(patch, id);
    return read < KIV_OK ? read : play(patch, displayName(row));
}

// The patch becomes the current one if the engine takes it.
KivResultCode kivqir_db::play(kiv_patch& patch, const juce::String& presetName) {
    const auto result = sendPatchToDSP(patch, presetName);
    // Only after the engine has accepted the patch, so a refusal leaves the former current patch
    // in place.
    if (result >= KIV_OK) assign(patch);
    return result;
}

KivResultCode kivqir_db::playData(const void* data, size_t size, const juce::String& presetName) {
    kiv_patch patch;
    const auto read = patch.mpa_LoadNewPatchData(data, size);
    return read < KIV_OK ? read : play(patch, presetName);
}

void kivqir_db::setCurrentID(PresetID id) {
    currentID = id;
    // Programs count from 1: the first listed preset is program 1, and a preset that is not listed
    // gives -1 + 1 = 0.
    currentProgram = positionOf(id, programs) + 1;
    loadFailed = false;
    notifyListeners(kQirCurrentPresetChanged, int(id));
}

KivResultCode kivqir_db::makeCurrent(PresetID id) {
    // Comes before the load because it clears loadFailed, which is then set from the load's
    // result. After a failure the preset stays current but marked, so that saving refuses it and
    // selecting it again retries. Id 0 has nothing to load and does not count as a failure.
    setCurrentID(id);
    const auto result = kivGetLoadPreset(id);
    loadFailed = id != 0 && result < KIV_OK;
    notifyApp(kQirPatchChanged, kQirPatchLoaded);
    return result;
}

KivResultCode kivqir_db::selectPresetByID(PresetID id) {
    const Operation operation(*this);
    // Selecting the current preset again does nothing, so the sound as edited is not replaced,
    // unless its last load failed.
    return id == currentID && !loadFailed ? KIV_OK_ALREADY_OPEN : makeCurrent(id);
}

KivResultCode kivqir_db::selectPresetAt(int position) {
    const Operation operation(*this);
    // Unlike selectPresetByID, this loads the preset even when it is already the current one.
    if (const PresetID id = rowAt(position, results()).presetID) return makeCurrent(id);
    // No row at this position: nothing is current any more, but no patch is loaded, so the engine
    // keeps its sound.
    setCurrentID(0);
    return KIV_ERR_INVALID_INSTANCE;
}

void kivqir_db::selectPendingPreset(PresetID pending) {
    // A failed load has left the pending id current; selecting 0 drops it, so the start does not
    // end on a preset that could not be loaded.
    if (selectPresetByID(pending) < KIV_OK) selectPresetByID(0);
}

// Saving, renaming, deleting

KivResultCode kivqir_db::keepCurrentAsNew() {
    PresetID id;
    const auto result = addPreset(*this, id);
    // Before the notice, so that a listener that reads the list on hearing of the new preset finds
    // it there.
    runSearch();
    if (id != 0) notifyListeners(kQirPresetAdded, int(id));
    setCurrentID(id);
    notifyApp(kQirPatchChanged, kQirPatchLoaded);
    return result;
}

KivResultCode kivqir_db::saveCurrentAsNew(const juce::String& presetName) {
    const Operation operation(*this);
    // While the library is still waiting for its database, this makes another attempt, and marks
    // the playing sound as chosen so that the stored preset is not loaded over what is about to be
    // saved.
    reachDatabase();
    if (const auto result = kivUpdatePatchFromDSP(*this); result < KIV_OK) return result;
    kivSendCurPatchToDSP(*this, presetName);
    // Index 0 stands for no program; the new preset has no place in the list yet.
    setIndex(0);
    return keepCurrentAsNew();
}

KivResultCode kivqir_db::importPresetData(const void* data, size_t size, const juce::String& fileName) {
    const Operation operation(*this);
    reachDatabase();
    // The data must play before it is stored, so a file that the engine refuses never becomes a
    // preset.
    const auto result = playData(data, size, presetNameOfFile(fileName));
    return result < KIV_OK ? result : keepCurrentAsNew();
}

// The file gets the row's whole name, since a rebuild names the row after the file.
KivResultCode kivqir_db::writeCurrentPreset(const PresetData& row) {
    if (const auto result = kivUpdatePatchFromDSP(*this); result < KIV_OK) return result;
    setIndex(findCurrentPresetIndex());
    kiv_patch stored;
    // The name is set on a copy, so that of the current patch does not change here.
    stored.assign(*this);
    stored.setName(row.name);
    return writeUserPatchFile(stored, row.presetID);
}

void kivqir_db::announceUpdated() {
    notifyListeners(kQirPresetUpdated, int(currentID));
    notifyApp(kQirPatchChanged, kQirDataChanged);
}

KivResultCode kivqir_db::saveCurrentPreset() {
    const Operation operation(*this);
    reachDatabase();
    const Savepoint writeLock(*this);  // no other process deletes or renames the preset meanwhile
    if (!isCurrentPresetWritable()) return KIV_ERR_DB_CANNOT_UPDATE_FACT;
    // After a failed load the engine still holds some other sound, and saving would write it over
    // this preset's file.
    if (loadFailed) return KIV_ERR_FILE_NOFILELOADED;
    // Read again under the write lock, since another process may have removed the row before the
    // lock was taken.
    const PresetData row = getPreset(currentID);
    if (!writeLock.isArmed() || row.presetID == 0) return KIV_ERR_DB_ERROR;
    const auto result = writeCurrentPreset(row);
    announceUpdated();
    return result;
}

// In the row and in the file, or in neither.
KivResultCode kivqir_db::storeNewName(PresetData row, const juce::String& presetName) {
    row.name = presetName;
    Savepoint savepoint(*this);
    if (!savepoint.isArmed() || !updatePreset(row)) return KIV_ERR_DB_UPDATE_ITEM_FAILED;
    runSearch();
    // After a failed load only the row is renamed, because the current patch is not this preset's
    // sound. An early return here leaves the savepoint unreleased, which undoes the row's update.
    if (const auto result = loadFailed ? KIV_OK : writeCurrentPreset(row); result < KIV_OK) return result;
    return savepoint.release() ? KIV_OK : KIV_ERR_DB_UPDATE_ITEM_FAILED;
}

KivResultCode kivqir_db::renameCurrentPreset(const juce::String& presetName) {
    const Operation operation(*this);
    reachDatabase();
    const PresetData row = getPreset(currentID);
    if (isReadOnly(row)) return KIV_ERR_DB_CANNOT_UPDATE_FACT;
    if (presetName.isEmpty()) return KIV_ERR_INVALID_PARAM;  // a row without a name could not be loaded

    const juce::String formerName = getName();
    // The engine gets the new name before anything is stored, because writing the file fetches the
    // patch back from it. That is why a failure below has to send the former name again.
    kivSendCurPatchToDSP(*this, presetName);
    // Without a current preset there is no row or file to rename, only the sound.
    if (currentID == 0) {
        notifyApp(kQirPatchChanged, kQirDataChanged);
        return KIV_OK;
    }

    const auto result = storeNewName(row, presetName);
    if (result >= KIV_OK) {
        announceUpdated();
    } else {
        kivSendCurPatchToDSP(*this, formerName);
        // storeNewName may already have searched with the new name in the row, so the list is
        // brought back to the restored one.
        runSearch();
    }
    return result;
}

// The row goes first: if it cannot, the preset is still whole.
KivResultCode kivqir_db::removeCurrentPreset() {
    if (!isCurrentPresetWritable() || !removePreset(currentID)) return KIV_ERR_DB_DELETE_ITEM_FAILED;
    // Cleared directly instead of through setCurrentID, so no kQirCurrentPresetChanged is sent
    // from here.
    const PresetID removed = std::exchange(currentID, 0);
    loadFailed = false;
    runSearch();
    notifyListeners(kQirPresetRemoved, int(removed));
    return kivRemoveUserFile(removed);
}

KivResultCode kivqir_db::deleteCurrentPreset() {
    const Operation operation(*this);
    reachDatabase();
    const auto result = removeCurrentPreset();
    // This one code means that the row is still there. Any other result, even an error from
    // deleting the file, comes after the preset has left the library, so the application must be
    // told.
    if (result != KIV_ERR_DB_DELETE_ITEM_FAILED) notifyApp(kQirPatchChanged, kQirDataChanged);
    return result;
}

KivResultCode kivqir_db::deleteCurrentPresetSelectNext() {
    const Operation operation(*this);
    reachDatabase();
    // Taken before the removal, which clears the current id and changes the list.
    int position = findCurrentPresetIndex();
    const auto result = removeCurrentPreset();
    if (result == KIV_ERR_DB_DELETE_ITEM_FAILED) return result;

    if (getNumPresets() == 0) {
        // The filters now match nothing, so the factory bank is shown and its first preset taken.
        replaceSearchAttribute(kQirTypeBank, kQirBankFactory);
        position = 0;
    } else if (!juce::isPositiveAndBelow(position, getNumPresets())) {
        // The next preset has moved up into the removed one's place, so the position usually still
        // fits. Only the last one has no successor: removing position 4 of 5 leaves 4 presets, and
        // position 3 is selected.
        position = getNumPresets() - 1;
    }
    makeCurrent(rowAt(position, results()).presetID);
    return result;
}

// Programs and state

// Hosts ask for every program's name, and often.
void kivqir_db::loadProgramList() {
    const std::lock_guard lock(mutex);
    const Savepoint snapshot(*this, Savepoint::Access::Read);
    programs.clear();
    for (const PresetData& row : getProgramPresets()) programs.push_back(forDisplay(row));
    // The current preset may have moved within the new list, or left it, which gives 0.
    currentProgram = positionOf(currentID, programs) + 1;
}

int kivqir_db::getNumPrograms() const {
    const std::lock_guard lock(mutex);
    // One more than the list, for program 0, which stands for the current preset when it is not
    // listed.
    return int(programs.size()) + 1;
}

int kivqir_db::getCurrentProgram() const {
    const std::lock_guard lock(mutex);
    return currentProgram;
}

PresetID kivqir_db::getProgramPresetID(int program) const {
    const std::lock_guard lock(mutex);
    // Program 3 is programs[2]; 0, negative numbers and those past the end give no preset.
    return program > 0 ? rowAt(program - 1, programs).presetID : 0;
}

PresetData kivqir_db::getProgramPreset(int program) {
    const std::lock_guard lock(mutex);
    return getProgramPresetID(program) != 0 ? rowAt(program - 1, programs) : getCurrentPreset();
}

KivResultCode kivqir_db::getState(juce::MemoryBlock& destination) {
    const std::lock_guard lock(mutex);
    // When the engine does not answer, the sound as it was last loaded or saved is better than none.
    if (const auto result = kivUpdatePatchFromDSP(*this); result < KIV_OK && getKitDataSize() == 0) return result;
    // After a failed load the sound is not the current preset's, so the state must not name that
    // preset when it is restored.
    setIndex(loadFailed ? 0 : getCurrentProgram());
    return saveKitZip(destination);
}

KivResultCode kivqir_db::setState(const void* data, size_t size) {
    const Operation operation(*this);
    const auto result = playData(data, size, {});
    if (result < KIV_OK) return result;
    // The sound comes from the state itself; the index, read from the patch that was just taken
    // over, only decides which preset counts as current. That preset is not loaded, so edits kept
    // in the state survive.
    setCurrentID(getProgramPresetID(getIndex()));
    // The saved index may point past today's program list; it is then reset to match having no
    // current preset.
    if (currentID == 0) setIndex(0);
    notifyApp(kQirPatchChanged, kQirPatchLoaded);
    return result;
}
