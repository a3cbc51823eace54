/*
 * Creates the schema and reads and writes presets, their links to attributes, their searchable
 * names and the settings. A change made of several statements runs inside transaction(), where the
 * first failure stops it and returns false, and hooks are queued with afterCommit. New preset ids
 * build on one SQL expression, kHighestPresetID: deletePresetRows stores its value before rows go,
 * and addPreset counts on from it. Links are added and removed through changeMap. No triggers tie
 * the tables together, so whatever changes a preset also looks after its text and links.
 */
#include "qirdb/qirdb.h"

#include <sqlite3.h>

namespace Brellix::Qir {
namespace {

// Part of the file format, to the letter: a file whose statements differ is not this library (holdsOwnSchema), so a
// change here comes with a new version of the library's database, or every earlier file is taken for a stranger's.
constexpr const char* kSchema[] = {
    "CREATE TABLE ATTRIBUTE_TYPES(ATTRIBUTE_TYPE_ID INTEGER  NOT NULL PRIMARY KEY, "
    "ATTRIBUTE_TYPE_NAME VARCHAR(64) NOT NULL)",
    "CREATE TABLE ATTRIBUTES(ATTRIBUTE_ID INTEGER, ATTRIBUTE_TYPE_ID INTEGER, ATTRIBUTE_NAME VARCHAR(64), "
    "ATTRIBUTE_LEVEL INTEGER DEFAULT 0, ENABLED INT NOT NULL DEFAULT 1, FLAGS INTEGER NOT NULL DEFAULT 0, "
    "PARENT_ID INTEGER DEFAULT 0, TIMESTAMP FLOAT DEFAULT 0, PRIMARY KEY(ATTRIBUTE_ID))",
    "CREATE INDEX ATTRIBUTES_TYPE_ID ON ATTRIBUTES(ATTRIBUTE_TYPE_ID)",
    "CREATE INDEX ATTRIBUTES_NAME ON ATTRIBUTES(ATTRIBUTE_NAME)",
    "CREATE INDEX ATTRIBUTES_PARENT ON ATTRIBUTES(PARENT_ID)",
    "CREATE TABLE ITEMS(ITEM_ID INTEGER PRIMARY KEY, ITEM_NAME VARCHAR(64), TIMESTAMP_DATA FLOAT, "
    "FLAGS INTEGER DEFAULT 0)",
    "CREATE INDEX ITEMS_FLAGS ON ITEMS(FLAGS)",
    "CREATE INDEX ITEMS_NAME ON ITEMS(ITEM_NAME)",
    "CREATE INDEX ITEMS_TIMESTAMP ON ITEMS(TIMESTAMP_DATA)",
    "CREATE TABLE ATTRIBUTES_MAP(ITEM_ID INTEGER NOT NULL, ATTRIBUTE_ID INTEGER NOT NULL, "
    "PRIMARY KEY(ITEM_ID, ATTRIBUTE_ID)) WITHOUT ROWID",
    "CREATE INDEX ATTRIBUTES_MAP_ATTRIBUTES_MAP ON ATTRIBUTES_MAP(ATTRIBUTE_ID)",
    "CREATE VIRTUAL TABLE ITEMS_FTS USING FTS4(ITEM_TXT, tokenize = unicode61 "
    "\"tokenchars=!@#$%^&()-_=+{}[]|;:',.\")",
    "CREATE TABLE QIR_CONFIG(ID VARCHAR(32) PRIMARY KEY, VALUE VARCHAR(256))",
    "INSERT INTO QIR_CONFIG(ID, VALUE) VALUES('qirdbversion', '1')",
};

// The last statement of kSchema writes this key as a literal, so the two must stay the same.
constexpr const char* kKeySchemaVersion = "qirdbversion";
// Written by deletePresetRows; while the key is absent, kHighestPresetID counts it as 0.
constexpr const char* kKeyHighestPresetID = "qirlastitemid";

// The highest preset id ever dealt. Takes kKeyHighestPresetID as parameter 1.
const std::string kHighestPresetID =
    "MAX(IFNULL((SELECT MAX(ITEM_ID) FROM ITEMS), 0), "
    "IFNULL((SELECT CAST(VALUE AS INTEGER) FROM QIR_CONFIG WHERE ID = ?1), 0))";

// A plain INSERT: a pair that is already there breaks the primary key, and the failure undoes the
// whole change.
constexpr const char* kInsertMapRow = "INSERT INTO ATTRIBUTES_MAP(ITEM_ID, ATTRIBUTE_ID) VALUES(?, ?)";

// Ids 1, 101, 201 and so on make a maintenance due in addPreset.
constexpr PresetID kPresetsPerMaintenance = 100;

std::vector<uint32_t> readIDs(Statement&& rows) {
    std::vector<uint32_t> ids;
    while (rows.step()) ids.push_back(rows.id(0));
    return ids;
}

}  // namespace

bool DB::createSchema() {
    // Runs in the order of the list, which puts each table before its indexes and before the row
    // inserted into it, and stops at the first failure.
    return std::ranges::all_of(kSchema, [this](const char* sql) { return sqlite3Exec(sql) == SQLITE_OK; });
}

bool DB::open(const juce::String& path, bool create) {
    if (!SqliteInterface::open(path, create)) return false;
    // version has no value until getConfigInt succeeds, so it is read in that case only. A file
    // without the key still opens, and the hook is then not called.
    if (int version; getConfigInt(kKeySchemaVersion, version)) onDatabaseVersion(version);
    return true;
}

bool DB::holdsOwnSchema() {
    // SQLite keeps each statement as it was given, so ours are found to the letter.
    return std::ranges::all_of(kSchema, [this](std::string_view sql) {
        // The INSERT at the end of the list is passed over, because sqlite_master holds only what
        // CREATE statements made.
        return !sql.starts_with("CREATE") ||
               Statement(*this, "SELECT 1 FROM sqlite_master WHERE sql = ?", juce::String(sql.data())).step();
    });
}

bool DB::isIntact() {
    // FTS4 takes its commands as inserts into a column named like the table. This one fails when
    // the index does not agree with the stored text.
    return SqliteInterface::isIntact() &&
           (!isFullTextEnabled() || run("INSERT INTO ITEMS_FTS(ITEMS_FTS) VALUES('integrity-check')"));
}

void DB::maintain() {
    SqliteInterface::maintain();
    // Merges the pieces of the full-text index into one. It changes speed and not results, so its
    // outcome is not looked at.
    sqlite3Exec("INSERT INTO ITEMS_FTS(ITEMS_FTS) VALUES('optimize')");
}

bool DB::setConfig(const juce::String& key, const juce::String& value) {
    return run("INSERT OR REPLACE INTO QIR_CONFIG(ID, VALUE) VALUES(?, ?)", key, value);
}

bool DB::removeConfig(const juce::String& key) { return run("DELETE FROM QIR_CONFIG WHERE ID = ?", key); }

bool DB::getConfig(const juce::String& key, juce::String& value) {
    // The comparison is not true for NULL either, so a NULL value counts as absent along with an
    // empty one.
    Statement row(*this, "SELECT VALUE FROM QIR_CONFIG WHERE ID = ? AND VALUE != ''", key);
    if (!row.step()) return false;
    value = row.text(0);
    return true;
}

bool DB::getConfigInt(const juce::String& key, int& value) {
    Statement row(*this, "SELECT VALUE FROM QIR_CONFIG WHERE ID = ? AND VALUE IS NOT NULL", key);
    if (!row.step()) return false;
    value = row.integer(0);
    return true;
}

bool DB::getConfigBool(const juce::String& key, bool& value) {
    int number;
    // Any number but 0 and 1 is treated like an absent key, and value keeps what the caller put
    // there.
    if (!getConfigInt(key, number) || (number != 0 && number != 1)) return false;
    value = number == 1;
    return true;
}

bool DB::addPreset(PresetData& preset) {
    // The work is done on a copy, so the caller's object gets an id only once the transaction has
    // succeeded.
    PresetData added = preset;
    const bool done = transaction([&] {
        // kHighestPresetID already uses ?1, so the other parameters are numbered from ?2. If the
        // highest row is 8 and the stored id is 9, the new id is 10.
        if (!run("INSERT INTO ITEMS(ITEM_ID, ITEM_NAME, TIMESTAMP_DATA, FLAGS) VALUES(1 + " + kHighestPresetID +
                     ", ?2, ?3, ?4)",
                 kKeyHighestPresetID, added.name, currentTimestamp(), added.flags))
            return false;
        added.presetID = lastInsertedID();
        if (isFullTextEnabled() && !setPresetText(added.presetID, added.name)) return false;

        // However many presets a transaction adds, it is followed by one maintenance at most.
        maintenanceDue |= added.presetID % kPresetsPerMaintenance == 1;
        afterCommit([this, added] {
            // The first queued call clears the flag, so those of the other presets in the same
            // transaction skip the maintenance.
            if (std::exchange(maintenanceDue, false)) maintain();
            onPresetAdded(added);
        });
        return true;
    });
    if (done) preset = added;
    return done;
}

bool DB::updatePreset(const PresetData& preset) {
    return transaction([&] {
        afterCommit([this, preset] { onPresetUpdated(preset); });
        // An UPDATE that finds no row is no error to SQLite, so the count of changed rows tells
        // whether the preset exists. It has to be read before setPresetText runs another
        // statement.
        return run("UPDATE ITEMS SET ITEM_NAME = ?, TIMESTAMP_DATA = ?, FLAGS = ? WHERE ITEM_ID = ?", preset.name,
                   currentTimestamp(), preset.flags, preset.presetID) &&
               changedRows() == 1 && (!isFullTextEnabled() || setPresetText(preset.presetID, preset.name));
    });
}

bool DB::deletePresetRows(std::span<const PresetID> ids) {
    // Must come before the deletes. With rows 1 to 9, removing 9 stores 9 and the next preset gets
    // 10; stored afterwards, it would be 8, and 9 would be dealt again. Callers wrap this method
    // in a transaction, so the stored id and the deletes stand or fall together.
    return run("INSERT OR REPLACE INTO QIR_CONFIG(ID, VALUE) VALUES(?1, " + kHighestPresetID + ")",
               kKeyHighestPresetID) &&
           std::ranges::all_of(ids, [this](PresetID id) {
               return run("DELETE FROM ITEMS WHERE ITEM_ID = ?", id) &&
                      run("DELETE FROM ATTRIBUTES_MAP WHERE ITEM_ID = ?", id) &&
                      run("DELETE FROM ITEMS_FTS WHERE DOCID = ?", id);
           });
}

bool DB::removePreset(PresetID id) {
    return transaction([&] {
        afterCommit([this, id] { onPresetRemoved(id); });
        return deletePresetRows({&id, 1});
    });
}

bool DB::removePresets(std::span<const PresetID> ids) {
    return transaction([&] {
        // One call for the whole list, without ids, instead of onPresetRemoved for each.
        afterCommit([this] { onPresetsRemoved(); });
        return deletePresetRows(ids);
    });
}

bool DB::setPresetText(PresetID id, const juce::String& text) {
    // The preset's id serves as DOCID, which is how a text is found again for replacing or
    // deleting.
    return run("INSERT OR REPLACE INTO ITEMS_FTS(DOCID, ITEM_TXT) VALUES(?, ?)", id, text);
}

PresetData DB::getPreset(PresetID id) {
    Statement row(*this, "SELECT FLAGS, TIMESTAMP_DATA, ITEM_NAME FROM ITEMS WHERE ITEM_ID = ?", id);
    // A missing row gives a default PresetData.
    if (!row.step()) return {};
    return {.flags = row.id(0), .timestamp = row.real(1), .presetID = id, .name = row.text(2)};
}

std::vector<PresetID> DB::getProgramPresetIDs() {
    // Compares whole values and not bits: a preset whose flags are 3 is left out. The filter and
    // order match those of getProgramPresets, so positions in the two lists correspond.
    return readIDs({*this, "SELECT ITEM_ID FROM ITEMS WHERE FLAGS IN (1, 2, 4) ORDER BY FLAGS, ITEM_ID"});
}

std::vector<PresetData> DB::getProgramPresets() {
    Statement rows(*this,
                   "SELECT FLAGS, TIMESTAMP_DATA, ITEM_NAME, ITEM_ID FROM ITEMS WHERE FLAGS IN (1, 2, 4) "
                   "ORDER BY FLAGS, ITEM_ID");
    std::vector<PresetData> presets;
    while (rows.step())
        presets.push_back(
            {.flags = rows.id(0), .timestamp = rows.real(1), .presetID = rows.id(3), .name = rows.text(2)});
    return presets;
}

std::vector<AttributeID> DB::getPresetAttributes(PresetID id) {
    return readIDs({*this, "SELECT ATTRIBUTE_ID FROM ATTRIBUTES_MAP WHERE ITEM_ID = ? ORDER BY 1", id});
}

std::vector<AttributeID> DB::getPresetAttributes(PresetID id, AttributeTypeID type) {
    // The type stands only in ATTRIBUTES, hence the join; a link whose attribute has no row there
    // drops out.
    return readIDs({*this,
                    "SELECT ATTRIBUTE_ID FROM ATTRIBUTES_MAP JOIN ATTRIBUTES USING (ATTRIBUTE_ID) "
                    "WHERE ITEM_ID = ? AND ATTRIBUTE_TYPE_ID = ? ORDER BY 1",
                    id, type});
}

// The statement must take the preset's id first and the attribute's second. One failing id undoes
// the change for all the ids.
bool DB::changeMap(const std::string& sql, std::span<const PresetID> ids, AttributeID attribute, PresetID announced) {
    return transaction([&] {
        afterCommit([this, announced] { onPresetAttributesChanged(announced); });
        return std::ranges::all_of(ids, [&](PresetID id) { return run(sql, id, attribute); });
    });
}

bool DB::addPresetAttribute(PresetID id, AttributeID attribute) {
    return changeMap(kInsertMapRow, {&id, 1}, attribute, id);
}

bool DB::addPresetAttributes(std::span<const PresetID> ids, AttributeID attribute) {
    return changeMap(kInsertMapRow, ids, attribute, 0);
}

bool DB::removePresetAttribute(PresetID id, AttributeID attribute) {
    // A link that was not there is no error, and the hook follows all the same.
    return changeMap("DELETE FROM ATTRIBUTES_MAP WHERE ITEM_ID = ? AND ATTRIBUTE_ID = ?", {&id, 1}, attribute, id);
}

bool DB::purgeOrphanMaps() {
    // ITEM_ID is the integer primary key of ITEMS and so never NULL, which would keep NOT IN from
    // matching anything. Links to a missing attribute are not touched, and no hook is called.
    return run("DELETE FROM ATTRIBUTES_MAP WHERE ITEM_ID NOT IN (SELECT ITEM_ID FROM ITEMS)");
}

}  // namespace Brellix::Qir
