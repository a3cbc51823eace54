// The library's start-up and shut-down: its database file, the product's schema and the versions of its content.
#include <filesystem>

#include "kiv_files.h"
#include "kiv_log.h"
#include "kiv_prefs.h"
#include "kivqir/kivqir_db.h"
#include "kivqir/process_lock.h"

namespace {

constexpr int kProcessLockTimeoutMilliseconds = 3000;
// The start runs on the message thread, before the window shows. Held longer than this, the database is waited for
// on a timer instead, whose rounds wait for nothing.
constexpr int kStartBusyTimeoutMilliseconds = 200;
constexpr int kRetryLockTimeoutMilliseconds = 20;
// A write that the user asks for meanwhile waits this long for the database: often only another program's start holds
// it.
constexpr int kWritePatienceMilliseconds = 3000;
constexpr int kRetryIntervalMilliseconds = 1000;
// A quit waits no longer for the database: another program may hold it for as long as it likes.
constexpr int kQuitBusyTimeoutMilliseconds = 300;

constexpr const char* kKeyDatabaseVersion = "kivdbversion";
constexpr const char* kKeyAppVersion = "kivappversion";
constexpr const char* kKeyResourceBuild = "kivresbuildnum";
constexpr const char* kKeyDataLevel = "kivdatenum";

// A file with a lower version is of an older format, or its set-up never finished.
constexpr int kDatabaseVersion = 3008;

// What a database has been given so far.
enum DataLevel { kLevelCategories = 1, kLevelFactoryEntries, kLevelUserEntries, kLevelComplete };

constexpr const char* kSeedRows[] = {
    "INSERT INTO QIR_CONFIG(ID, VALUE) VALUES('kivdbversion', '1'), ('kivappversion', '0'), ('kivresbuildnum', '0'), "
    "('kivdatenum', '0'), ('kivdefpreset', '0')",
    "INSERT INTO ATTRIBUTE_TYPES(ATTRIBUTE_TYPE_ID, ATTRIBUTE_TYPE_NAME) VALUES(1, 'Bank'), (2, 'Category')",
    "INSERT INTO ATTRIBUTES(ATTRIBUTE_ID, ATTRIBUTE_TYPE_ID, ATTRIBUTE_NAME) VALUES(1, 1, 'Factory'), (3, 1, 'User'), "
    "(2, 1, 'Template'), (4, 1, 'Neon'), (129, 1, 'Horizons'), (130, 1, 'Workshop')",
};

juce::File databaseFile() { return kivPrefsSiblingFile("quorvelin.patch_db"); }
// The preset that was current at a quit which could not reach the database, for the next start that can.
juce::File keptChoiceFile() { return kivPrefsSiblingFile("quorvelin.next_preset"); }

// What SQLite keeps beside a file under its name: a journal, or the log and index of write-ahead mode.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

juce::File companion(const juce::File& file, const char* suffix) { return file.getFullPathName() + suffix; }

std::filesystem::path pathOf(const juce::File& file) {
    return reinterpret_cast<const char8_t*>(file.getFullPathName().toRawUTF8());
}

// SQLite cannot open a folder, and would wait for ever on a pipe.
bool isPlainFile(const juce::File& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(pathOf(file), error);
}

// Whatever it is. Not File::moveFileTo, which copies what it cannot rename, and cannot move a pipe.
bool move(const juce::File& from, const juce::File& to) {
    std::error_code error;
    std::filesystem::rename(pathOf(from), pathOf(to), error);
    return !error;
}

// Moves the file, with whatever SQLite keeps beside it, to a name of its own beside it, for the user to keep or to
// throw away. Null when it could not be moved.
std::optional<juce::File> setAside(const juce::File& file) {
    const juce::String stem =
        file.getFullPathName() + ".damaged-" + juce::Time::getCurrentTime().formatted("%Y-%m-%d-%H%M%S");
    for (int attempt = 1; attempt < 100; ++attempt) {
        const juce::File aside(stem + (attempt == 1 ? juce::String() : "-" + juce::String(attempt)));
        if (aside.exists() || std::ranges::any_of(kCompanions, [&](auto* s) { return companion(aside, s).exists(); }))
            continue;
        // The file first: a journal that stayed behind would be taken for an orphan, and deleted.
        if (!move(file, aside)) return std::nullopt;
        for (const char* suffix : kCompanions)
            if (companion(file, suffix).exists()) move(companion(file, suffix), companion(aside, suffix));
        return aside;
    }
    return std::nullopt;
}

}  // namespace

KivResultCode kivqir_db::kivqir_init(kivqir_host& host) {
    const Operation operation(*this);
    if (const auto result = kivqir::kivqir_init(host); result < KIV_OK) return result;
    const KivLogTimeCapture timing("kivqir_init");
    noticesEnabled = false;
    if (!kivInitDBConnection(true)) {
        kivLogWriteLine("kivqir - the database is held by another program; the library follows when it lets go");
        soundAtStart.reset();
        soundIsChosen = false;
        startTimer(kRetryIntervalMilliseconds);
    }
    noticesEnabled = true;
    return KIV_OK;
}

void kivqir_db::timerCallback() {
    const Operation operation(*this);
    follow(0);
}

void kivqir_db::reachDatabase() {
    if (!isTimerRunning()) return;
    // What plays is what the write is of, even if it is still the sound of the start.
    soundIsChosen = true;
    follow(kWritePatienceMilliseconds);
}

bool kivqir_db::follow(int patience) {
    // Taken at the first round, once the application has given the engine the parameters of its start.
    if (soundAtStart.isEmpty()) soundAtStart = engineKit();
    if (!kivInitDBConnection(!soundIsChosen && engineKit() == soundAtStart, patience)) return false;
    stopTimer();
    soundAtStart.reset();
    kivLogWriteLine("kivqir - the database is free, and the library has followed");
    notifyListeners(kQirPresetsRemoved, 0);
    notifyApp(kQirPatchChanged, kQirDataChanged);
    return true;
}

juce::MemoryBlock kivqir_db::engineKit() {
    kiv_patch sound;
    return kivUpdatePatchFromDSP(sound) < KIV_OK ? juce::MemoryBlock() : sound.getKitData();
}

KivResultCode kivqir_db::kivqir_un_init() {
    const Operation operation(*this);
    stopTimer();
    if (fSearchClient && currentID != 0) storeChoiceForNextStart();
    deleteSearch(std::move(fSearchClient));
    searchResult = {};
    programs.clear();
    currentProgram = 0;
    return kivqir::kivqir_un_init();
}

void kivqir_db::storeChoiceForNextStart() {
    const int normalTimeout = getBusyTimeout();
    setBusyTimeout(kQuitBusyTimeoutMilliseconds);
    const bool stored = setConfig(kKeyDefaultPreset, int(currentID));
    setBusyTimeout(normalTimeout);
    // A choice kept from an earlier quit is older than this one.
    if (stored) {
        keptChoiceFile().deleteFile();
    } else if (kivWriteTextFile(keptChoiceFile(), juce::String(currentID)) == KIV_OK) {
        kivLogWriteLine("kivqir - the database is held by another program; the current preset is kept beside it");
    }
}

void kivqir_db::takeOverKeptChoice() {
    const juce::File kept = keptChoiceFile();
    if (!kept.existsAsFile()) return;
    const int id = kept.loadFileAsString().getIntValue();
    if (id <= 0 || setConfig(kKeyDefaultPreset, id)) kept.deleteFile();
}

bool kivqir_db::kivInitDBConnection(bool loadStoredPreset, int patience) {
    const int normalTimeout = getBusyTimeout();
    retryPatience = patience;
    setBusyTimeout(isTimerRunning() ? patience : kStartBusyTimeoutMilliseconds);
    startingUp = true;
    busyAtStart = false;
    connectAndLoad(loadStoredPreset);
    startingUp = false;
    setBusyTimeout(normalTimeout);
    if (!busyAtStart) return true;

    deleteSearch(std::move(fSearchClient));
    searchResult = {};
    programs.clear();
    currentProgram = 0;
    close();
    if (currentID != 0) setCurrentID(0);
    return false;
}

void kivqir_db::connectAndLoad(bool loadStoredPreset) {
    KivLogTimeCapture timing("kivqir_kivInitDBConnection");
    if (!isOnMessageThread()) kivLogErr("kivqir - kivInitialize - Not Initializing on main thread", KIV_ERR_DB_ERROR);

    kivCreateFolder(kivPrefsFolder());
    const bool retrying = isTimerRunning();
    const ProcessLock lock(databaseFile(), retrying ? std::max(kRetryLockTimeoutMilliseconds, retryPatience)
                                                    : kProcessLockTimeoutMilliseconds);
    // Another instance that holds the lock is setting the database up: better to wait for it on the next round.
    if (retrying && !lock.isHeld()) {
        busyAtStart = true;
        return;
    }
    if (!lock.isHeld()) kivLogErr("kivqir - kivInitialize - failed to acquire init Lock", KIV_ERR_DB_ERROR);
    timing.step("procLock");
    timing.step("scopeLock");

    const auto opened = openDatabase(lock.isHeld());
    timing.step("dbconnect");
    if (opened < KIV_OK) return close();

    openFactoryBanks();
    timing.step("creating_factory");
    // After a failed update the rows are merely out of date. But the next start deletes a file whose set-up
    // failed, so nothing may be kept in that.
    if (lock.isHeld() && !transaction([this] { return checkVersions(); }) &&
        (busyAtStart || inspectDatabase() != FileState::Finished))
        return close();
    if (lock.isHeld() && !busyAtStart) adoptUnlistedUserFiles();
    loadAttributeCache();
    timing.step("creating_enums");

    loadProgramList();
    timing.step("creating_extfactory");
    fSearchClient = newSearch();
    runSearch();
    timing.step("creating_presets");

    if (busyAtStart) return;
    takeOverKeptChoice();
    if (!loadStoredPreset || busyAtStart) return;
    int pending = 0;
    getConfigInt(kKeyDefaultPreset, pending);
    selectPendingPreset(startsWithFactoryDefault ? factoryDefaultID() : PresetID(pending));
    timing.step("creating_defpreset");
}

// A damaged file is rebuilt like an obsolete one, from the factory banks and the user's preset files: its rows can no
// longer be trusted, and reading them would fail at every start. It is kept, under another name.
KivResultCode kivqir_db::openDatabase(bool mayCreate) {
    const juce::File file = databaseFile();
    if (!file.getParentDirectory().isDirectory()) return KIV_ERR_FILE_NOTEXIST;

    bool damaged = false;
    if (file.exists()) {
        const FileState state = examineDatabase(file);
        if (state == FileState::Finished) return KIV_OK;
        close();
        // A file that cannot be read just now may be alive in another process.
        if (state == FileState::Unreadable) return KIV_ERR_FILE_CREATEFAIL;
        // Better a library that lists its presets and stores nothing than none.
        const auto readAsItIs = [&] {
            if (state != FileState::ReadOnly || !open(file.getFullPathName(), false)) return KIV_ERR_FILE_CREATEFAIL;
            kivLogErr("kivqir - the database can only be read: its presets are listed, but nothing can be stored",
                      KIV_ERR_DB_ERROR);
            return KIV_OK;
        };
        if (!mayCreate) return readAsItIs();
        damaged = state == FileState::Damaged || state == FileState::ReadOnly;
        if (!damaged && !file.deleteFile()) return KIV_ERR_FILE_CREATEFAIL;
        if (damaged) {
            const auto aside = setAside(file);
            if (!aside) {
                kivLogErr("kivqir - the database is damaged, and could not be set aside", KIV_ERR_FILE_CREATEFAIL);
                return readAsItIs();
            }
            kivLogErr("kivqir - the database was damaged; it is kept as " + aside->getFileName() +
                          ", and the library is rebuilt from the preset files",
                      KIV_ERR_DB_ERROR);
        }
    }
    // SQLite would play the old file's journal back into the new one. One that cannot be deleted, such as a folder,
    // is set aside.
    const juce::File journal = companion(file, "-journal");
    if (!(mayCreate && (journal.deleteFile() || setAside(journal)) && open(file.getFullPathName(), true)))
        return KIV_ERR_FILE_CREATEFAIL;
    // The ids of a choice kept from the old file name other presets in the new one.
    keptChoiceFile().deleteFile();
    rebuiltAfterDamage = rebuiltAfterDamage || damaged;
    return KIV_OK;
}

// Only a lock that another connection holds spares a file that cannot be opened as this library.
kivqir_db::FileState kivqir_db::examineDatabase(const juce::File& file) {
    if (!isPlainFile(file)) return FileState::Damaged;
    if (!open(file.getFullPathName(), false))
        return lastStatementWasBusy() ? FileState::Unreadable : FileState::Damaged;
    const FileState state = inspectDatabase();
    if (state != FileState::Finished) return state;
    // A file that says it is finished must also be this library, writable, and whole; the check of its full-text
    // index is a write.
    const auto failure = [this](FileState otherwise) {
        return lastStatementWasBusy() ? FileState::Unreadable : otherwise;
    };
    if (!holdsOwnSchema()) return failure(FileState::Damaged);
    if (!acceptsWrites()) return failure(FileState::ReadOnly);
    return isIntact() ? FileState::Finished : failure(FileState::Damaged);
}

// A file without tables is one whose creation was cut short; one whose settings are not ours is not this library.
kivqir_db::FileState kivqir_db::inspectDatabase() {
    if (int version; tableExists("QIR_CONFIG") && getConfigInt(kKeyDatabaseVersion, version))
        return version < kDatabaseVersion ? FileState::Obsolete : FileState::Finished;
    if (!lastStatementFailed()) {
        const bool hasTables = Brellix::Qir::Statement(*this, "SELECT 1 FROM sqlite_master").step();
        if (!lastStatementFailed()) return hasTables ? FileState::Damaged : FileState::Obsolete;
    }
    return lastStatementWasBusy() ? FileState::Unreadable : FileState::Damaged;
}

bool kivqir_db::createSchema() {
    return DB::createSchema() && std::ranges::all_of(kSeedRows, [this](const char* sql) { return run(sql); });
}

bool kivqir_db::checkVersions() {
    int dataLevel;
    if (!getConfigInt(kKeyDataLevel, dataLevel)) return false;
    if (dataLevel < kLevelComplete) return completeSetUp(dataLevel);
    return factoryEntriesAreCurrent() || (updateFactoryEntries() && purgeOrphanMaps() && storeVersions());
}

bool kivqir_db::completeSetUp(int dataLevel) {
    if (dataLevel < kLevelCategories && !createCategories()) return false;
    if (dataLevel < kLevelFactoryEntries && !(removeFactoryEntries() && createFactoryEntries())) return false;
    if (dataLevel < kLevelUserEntries && !kivReBuildUserPatchEntries()) return false;
    return purgeOrphanMaps() && setConfig(kKeyDataLevel, kLevelComplete) && storeVersions() &&
           setConfig(kKeyDatabaseVersion, kDatabaseVersion);
}

bool kivqir_db::factoryEntriesAreCurrent() {
    int version, build;
    return getConfigInt(kKeyAppVersion, version) && getConfigInt(kKeyResourceBuild, build) &&
           version >= content.versionNumber && build == content.resourceBuildNumber;
}

bool kivqir_db::storeVersions() {
    return setConfig(kKeyAppVersion, content.versionNumber) &&
           setConfig(kKeyResourceBuild, content.resourceBuildNumber);
}

void kivqir_db::onError(const std::string& sql, const std::string& message) {
    // Not a fault: the start is tried again. The statements after this one need not wait too.
    if (startingUp && lastStatementWasBusy()) {
        busyAtStart = true;
        setBusyTimeout(0);
    } else if (isOpen())
        kivLogErr("kivqir - " + message + " - " + sql, KIV_ERR_DB_ERROR);
}
