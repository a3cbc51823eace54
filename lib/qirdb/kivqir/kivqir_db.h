// The patch library: the current patch, and the factory and user presets that the database lists.
// Several objects and processes share one database and one folder of user presets.
#pragma once

#include <optional>
#include <set>

#include "kivqir/kivqir.h"
#include "qirdb/qirdb.h"

inline constexpr Brellix::Qir::AttributeTypeID kQirTypeBank = 1, kQirTypeCategory = 2;
inline constexpr Brellix::Qir::AttributeID kQirBankFactory = 1, kQirBankUser = 3;

// Any thread but the audio thread, unless a call says otherwise. Records carry display names; one with presetID 0
// stands for none.
class kivqir_db final : public kivqir, private Brellix::Qir::DB, private juce::Timer {
public:
    using Attribute = Brellix::Qir::Attribute;
    using AttributeID = Brellix::Qir::AttributeID;
    using AttributeTypeID = Brellix::Qir::AttributeTypeID;
    using PresetData = Brellix::Qir::PresetData;
    using PresetID = Brellix::Qir::PresetID;

    explicit kivqir_db(const kivqir_content& content = kivqir_content::embedded()) : kivqir(content) {}

    // Message thread. Opens the database, sets it up or updates it, and loads the preset that was current last time.
    // It succeeds also without a database: the library then lists nothing. Where another program holds the database,
    // it lists nothing until that lets go, then follows on the message thread as if it had just started; but a sound
    // changed after its first second of waiting stays, in place of the stored preset, as does any sound once a write
    // was asked for meanwhile.
    KivResultCode kivqir_init(kivqir_host& host) override;
    // Before kivqir_init: the start selects the factory's default preset, not the one that was current last time, so
    // that every start sounds alike. For a plug-in, whose instances share the database.
    void startWithFactoryDefault() { startsWithFactoryDefault = true; }
    // Once after a start that found the database damaged and rebuilt it from the preset files: the user's presets are
    // kept, but not their tags. Message thread.
    bool takeRebuildNotice() { return std::exchange(rebuiltAfterDamage, false); }
    // True while the library waits for another program to let go of the database.
    bool isWaitingForDatabase() const { return isTimerRunning(); }
    // Message thread. Remembers the current preset for the next start.
    KivResultCode kivqir_un_init() override;
    using DB::setBusyTimeout;

    // The result list: the presets that the search finds, by name. Positions hold until the next search or change.
    // The search runs when the list is first read after a change, so that a start, whose list only a window shows,
    // does not wait for it.
    int getNumPresets();
    PresetData getPresetAt(int position);
    // -1 when the current preset is not in the list.
    int findCurrentPresetIndex();
    // The same, with the length of the list as the result.
    int getCurrentPresetIndex(int& position);
    void clearSearch();
    void addSearchAttribute(AttributeID attribute);
    void removeSearchAttribute(AttributeTypeID type);
    void replaceSearchAttribute(AttributeTypeID type, AttributeID attribute);

    std::vector<Attribute> getAttributesOfType(AttributeTypeID type);
    std::vector<AttributeID> getCurrentPresetAttributes();
    std::vector<AttributeID> getCurrentPresetAttributes(AttributeTypeID type);
    // 0 when there is none.
    AttributeID findAttribute(const juce::String& attributeName, AttributeTypeID type);

    PresetID getCurrentPresetID() const;
    PresetData getPresetByID(PresetID id);
    PresetData getCurrentPreset();
    bool hasNoCurrentPreset() const { return getCurrentPresetID() == 0; }
    // A preset that another instance has deleted is neither.
    bool isCurrentPresetWritable();
    bool isCurrentPresetReadOnly();

    // A preset that fails to load is current all the same, so that it can be deleted; the sound stays as it was.
    KivResultCode selectPresetAt(int position);
    // KIV_OK_ALREADY_OPEN, and nothing happens, when it is current and was loaded.
    KivResultCode selectPresetByID(PresetID id);

    // An empty name takes the engine's.
    KivResultCode saveCurrentAsNew(const juce::String& presetName);
    // KIV_ERR_DB_CANNOT_UPDATE_FACT unless writable; KIV_ERR_FILE_NOFILELOADED when the preset failed to load.
    KivResultCode saveCurrentPreset();
    // Saves the sound too. Without a current preset it names the unsaved sound.
    KivResultCode renameCurrentPreset(const juce::String& presetName);
    // The engine keeps the sound.
    KivResultCode deleteCurrentPreset();
    KivResultCode deleteCurrentPresetSelectNext();
    // Loads a kit file or a raw kit buffer, and keeps it as a user preset named after the file.
    KivResultCode importPresetData(const void* data, size_t size, const juce::String& fileName);

    // A plug-in host's programs: 0 is the current preset, whatever it is; from 1 up they are factory presets.
    int getNumPrograms() const;
    int getCurrentProgram() const;
    PresetID getProgramPresetID(int program) const;
    PresetData getProgramPreset(int program);
    // The current sound as a kit file whose index is the current program.
    KivResultCode getState(juce::MemoryBlock& destination);
    KivResultCode setState(const void* data, size_t size);

private:
    enum class FileState {
        Finished,
        Obsolete,    // of an older format, or its set-up never finished
        ReadOnly,    // this library, whole, but SQLite will not write it: rebuilt as a damaged one, or read as it is
        Damaged,     // whatever else cannot be opened as this library: it is set aside, and never deleted
        Unreadable,  // just now: another process holds it
    };

    static constexpr const char* kKeyDefaultPreset = "kivdefpreset";

    static bool isReadOnly(const PresetData& row) { return (row.flags & kBankFlagsMask) != 0; }
    static juce::String displayName(const PresetData& row);
    static PresetData forDisplay(PresetData row);

    // kivqir_setup.cpp. The steps return false when the database failed them.
    // False when another connection held the database too long; it is then closed, and the library lists nothing.
    bool kivInitDBConnection(bool loadStoredPreset, int patience = 0);
    // While the database is waited for: tries it now, waiting up to `patience` ms, and follows it if it is free.
    bool follow(int patience);
    // Before a write that the user asked for: a short wait, so that it is not refused while another start holds it.
    // The write is of the sound that plays, so from here on the library follows without the stored preset.
    void reachDatabase();
    void connectAndLoad(bool loadStoredPreset);
    void timerCallback() override;
    juce::MemoryBlock engineKit();
    // At a quit. Where the database cannot be reached at once, the choice is kept in a file of its own, which the
    // next start that reaches it takes over.
    void storeChoiceForNextStart();
    void takeOverKeptChoice();
    KivResultCode openDatabase(bool mayCreate);
    FileState examineDatabase(const juce::File& file);
    FileState inspectDatabase();
    bool createSchema() override;
    bool checkVersions();
    bool completeSetUp(int dataLevel);
    bool factoryEntriesAreCurrent();
    bool storeVersions();

    // kivqir_entries.cpp
    std::optional<std::vector<PresetData>> rowsOfBank(AttributeID bank, uint32_t flags);
    bool createCategories();
    bool removeFactoryEntries();
    bool createFactoryEntries();
    bool updateFactoryEntries();
    bool updateFactoryBank(uint32_t bank);
    bool removeRowsOfBank(AttributeID bank, uint32_t flags);
    // Of the program list: "Ostrevan", else the factory bank's first; 0 without either.
    PresetID factoryDefaultID() const;
    bool kivReBuildUserPatchEntries();
    bool adoptUnlistedUserFiles();
    // Imports the preset files of the folder but those named.
    bool importUserFiles(const std::set<juce::String>& listed);
    bool importUserFile(const juce::File& file, std::vector<PresetID>& imported);
    PresetID addUserRow(const juce::String& presetName);
    KivResultCode addPreset(kiv_patch& patch, PresetID& id);

    // kivqir_presets.cpp
    // The result list is out of date: the next read searches again.
    void runSearch() { searchIsDue = true; }
    // Up to date. With the library's lock held.
    const std::vector<PresetData>& results();
    void editSearch(const std::function<void(Brellix::Qir::Search&)>& edit);
    void loadProgramList();
    KivResultCode readFactoryPreset(kiv_patch& patch, const PresetData& row) const;
    KivResultCode kivGetLoadPreset(PresetID id);
    KivResultCode makeCurrent(PresetID id);
    void selectPendingPreset(PresetID pending);
    KivResultCode play(kiv_patch& patch, const juce::String& presetName);
    KivResultCode playData(const void* data, size_t size, const juce::String& presetName);
    void setCurrentID(PresetID id);
    void announceUpdated();
    KivResultCode keepCurrentAsNew();
    KivResultCode writeCurrentPreset(const PresetData& row);
    KivResultCode storeNewName(PresetData row, const juce::String& presetName);
    KivResultCode removeCurrentPreset();

    void onError(const std::string& sql, const std::string& message) override;
    void onPresetAdded(const PresetData& row) override { notifyListeners(kQirPresetAdded, int(row.presetID)); }
    void onPresetUpdated(const PresetData& row) override { notifyListeners(kQirPresetUpdated, int(row.presetID)); }
    void onPresetRemoved(PresetID id) override { notifyListeners(kQirPresetRemoved, int(id)); }
    void onPresetsRemoved() override { notifyListeners(kQirPresetsRemoved, 0); }
    void onPresetAttributesChanged(PresetID id) override { notifyListeners(kQirPresetAttributesChanged, int(id)); }
    void onAttributeTypeAdded(AttributeTypeID type, const juce::String&) override {
        notifyListeners(kQirAttributeTypeAdded, int(type));
    }
    void onAttributeAdded(const Attribute& row) override { notifyListeners(kQirAttributeAdded, int(row.id)); }
    void onAttributeUpdated(const Attribute& row) override { notifyListeners(kQirAttributeUpdated, int(row.id)); }
    void onAttributeRemoved(AttributeID id) override { notifyListeners(kQirAttributeRemoved, int(id)); }

    PresetID currentID = 0;
    bool loadFailed = false;  // the engine plays something other than the current preset
    bool startingUp = false;
    bool startsWithFactoryDefault = false;
    bool rebuiltAfterDamage = false;
    bool busyAtStart = false;        // a statement of the start found the database held by another connection
    int retryPatience = 0;           // how long a retry waits for the database, in milliseconds
    juce::MemoryBlock soundAtStart;  // the engine's kit at the first round of waiting for the database
    bool soundIsChosen = false;      // a write was asked for while the database was waited for
    std::vector<PresetData> programs;
    int currentProgram = 0;  // the host's number of `currentID` among `programs`: 0 for none; hosts ask at every value
    std::unique_ptr<Brellix::Qir::Search> fSearchClient;  // null without a database
    Brellix::Qir::SearchResult searchResult;
    bool searchIsDue = false;  // the database or the query changed since `searchResult`
};
