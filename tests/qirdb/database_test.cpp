/*
 * Exercises the SQLite-backed DB through a subclass that counts its hooks and collects its error
 * messages. The fixture opens one database file and makes one Search, which the find helper
 * reuses, so a filter set by a test stays in force until the test replaces it. Rows are added
 * through helpers that hand back the ids the database dealt. To provoke failures, one test holds a
 * read lock from a second connection, and others install triggers that make SQLite refuse a change
 * at a chosen point.
 */
#include <gmock/gmock.h>
#include <sqlite3.h>

#include "kiv_files.h"
#include "qirdb/qirdb.h"

using namespace Brellix::Qir;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Opens run to the tests and records what DB reports through its virtual methods. The hooks share
// one counter because the tests only ask whether any of them fired.
struct WatchedDB : DB {
    using DB::run;

    // Still does the real work after counting, so that an error it causes lands in errors.
    void maintain() override {
        ++maintenances;
        DB::maintain();
    }
    void onError(const std::string&, const std::string& message) override { errors.push_back(message); }
    void onPresetAdded(const PresetData&) override { ++hooks; }
    void onPresetUpdated(const PresetData&) override { ++hooks; }
    void onPresetRemoved(PresetID) override { ++hooks; }
    void onAttributeAdded(const Attribute&) override { ++hooks; }
    void onAttributeRemoved(AttributeID) override { ++hooks; }

    int hooks = 0, maintenances = 0;
    std::vector<std::string> errors;
};

class Database : public testing::Test {
protected:
    void SetUp() override {
        // A write blocked by another connection fails after this wait, which keeps the test with a
        // refused commit short.
        db.setBusyTimeout(20);
        ASSERT_TRUE(db.open(path, true));
        query = db.newSearch();
    }

    // The insert writes the new id into the row, so the tags can be linked only after it. The
    // checks are EXPECT because ASSERT does not compile in a function that returns a value.
    PresetID addPreset(const juce::String& name, std::initializer_list<AttributeID> tags = {}, uint32_t flags = 0) {
        PresetData row{.flags = flags, .name = name};
        EXPECT_TRUE(db.addPreset(row));
        for (const AttributeID tag : tags) EXPECT_TRUE(db.addPresetAttribute(row.presetID, tag));
        return row.presetID;
    }

    // Returns the whole row, so that a test can change a field and pass it to updateAttribute. The
    // type is fixed at 1, which is why the tests read their counts from found.context[1].
    Attribute addAttribute(const char* name, AttributeID parent = 0, int enabled = Attribute::kEnabled) {
        Attribute row{.name = name, .attributeType = 1, .parentID = parent, .enabled = enabled};
        EXPECT_TRUE(db.addAttribute(row));
        return row;
    }

    // Sets the text on each call, so a call without one clears the text of the call before, while
    // the other filters stay. The result of search is not looked at here: a failed search gives an
    // empty list just as a fruitless one does, and a test that must tell them apart calls search
    // itself.
    std::vector<juce::String> find(const juce::String& text = {}) {
        query->text = text;
        db.search(*query, found);
        std::vector<juce::String> names;
        for (const auto& row : found.results) names.push_back(row.name);
        EXPECT_EQ(found.searchTotalCount, names.size());
        return names;
    }

    // The argument is pasted into the SQL, so it may carry a WHERE clause after the table's name.
    // No row at all gives -1, which cannot pass for an empty table.
    int count(const std::string& table) {
        Statement rows(db, "SELECT count(*) FROM " + table);
        return rows.step() ? rows.integer(0) : -1;
    }

    const juce::String path = kivUserDataDir().getChildFile("test.db").getFullPathName();
    WatchedDB db;
    std::unique_ptr<Search> query;
    SearchResult found;
};

TEST_F(Database, CreatesAFileOnlyWhenAskedAndItsSchemaWholeOrNotAtAll) {
    EXPECT_TRUE(db.tableHasColumn("ITEMS", "ITEM_ID"));
    // The look-up of a column minds the case, although SQLite itself does not.
    EXPECT_FALSE(db.tableHasColumn("ITEMS", "item_id"));
    EXPECT_TRUE(db.tableExists("temp." + query->tableName()));
    // The name is taken now because query is given away on the next line.
    const auto table = "temp." + query->tableName();
    db.deleteSearch(std::move(query));
    EXPECT_FALSE(db.tableExists(table));

    // The second pass meets the tables made by the first and fails, so the creation breaks off
    // when a schema has already been written.
    struct Failing : DB {
        bool createSchema() override { return DB::createSchema() && DB::createSchema(); }
    } other;
    EXPECT_FALSE(other.open(path + "2", false));
    EXPECT_FALSE(juce::File(path + "2").exists());
    EXPECT_FALSE(other.open(path + "2", true));
    // The failed creation leaves its file behind, so opening now works without leave to create
    // one. The tables must have been rolled back all the same.
    ASSERT_TRUE(other.open(path + "2", false));
    EXPECT_FALSE(other.tableExists("ITEMS"));
}

TEST_F(Database, ReportsErrorsButNotViolatedConstraints) {
    EXPECT_TRUE(db.addAttributeType(1, "Bank"));
    // A duplicate key is an answer for the caller, who gets false, and not an error to report.
    EXPECT_FALSE(db.addAttributeType(1, "Again"));
    EXPECT_THAT(db.errors, IsEmpty());
    EXPECT_EQ(db.sqlite3Exec("SELEC"), SQLITE_ERROR);
    // The one row of SELECT 1 makes the callback run and throw. The exception must not reach the
    // caller; it becomes SQLITE_BUSY and one message.
    EXPECT_EQ(db.sqlite3Exec("SELECT 1", [](void*, int, char**, char**) -> int { throw 0; }), SQLITE_BUSY);
    EXPECT_THAT(db.errors, ElementsAre(testing::HasSubstr("syntax"), "Exception in Qir::DB::sqlite3Exec"));
}

TEST_F(Database, ConfigTellsAbsentFromZero) {
    int number = 7;
    bool flag = false;
    juce::String text;
    EXPECT_FALSE(db.getConfigInt("it's", number));
    db.setConfig("it's", -3);
    EXPECT_TRUE(db.getConfigInt("it's", number));
    EXPECT_EQ(number, -3);
    // The key is present, but -3 is neither true nor false, so reading it as a flag fails.
    EXPECT_FALSE(db.getConfigBool("it's", flag));
    db.setConfig("it's", true);
    EXPECT_TRUE(db.getConfigBool("it's", flag) && flag);
    db.setConfig("it's", "");
    EXPECT_FALSE(db.getConfig("it's", text));
}

TEST_F(Database, AnOuterRollBackTakesInnerChangesHooksAndCacheWithIt) {
    AttributeID tag;
    {
        // Never released, so the end of the block rolls back what is inside, including changes
        // whose own calls reported success.
        const Savepoint outer(db);
        tag = addAttribute("Pad").id;
        addPreset("Gone", {tag});
    }
    EXPECT_THAT(find(), IsEmpty());
    // The tag had type 1 while the savepoint was open. A cached type that outlived the roll-back
    // would show here instead of 0.
    EXPECT_EQ(db.getAttributeType(tag), 0u);
    EXPECT_EQ(db.hooks, 0);
}

TEST_F(Database, ARefusedCommitFailsAndLaterWritesLast) {
    const PresetID kept = addPreset("Kept");
    db.hooks = 0;
    DB other;
    ASSERT_TRUE(other.open(path, false));
    {
        // A statement that stands between two rows keeps its read lock, so the other connection
        // can write but not commit until this block ends.
        Statement reading(other, "SELECT * FROM ITEMS");
        ASSERT_TRUE(reading.step());
        PresetData row{.name = "Refused"};
        Attribute tag{.name = "Refused"};
        EXPECT_FALSE(db.addPreset(row));
        EXPECT_FALSE(db.addAttribute(tag));
        EXPECT_FALSE(db.removePreset(kept));
        // A refused insert must not leave an id in the caller's row, since no such row exists.
        EXPECT_EQ(row.presetID + tag.id, 0u);
        EXPECT_EQ(db.hooks, 0);
    }
    const PresetID later = addPreset("Later");
    // Read through the second connection, which sees only what has really been committed.
    EXPECT_EQ(other.getPreset(later).name, "Later");
    EXPECT_THAT(find(), ElementsAre("Kept", "Later"));
}

TEST_F(Database, NothingIsCommittedAfterSqliteHasDroppedTheTransaction) {
    // RAISE(ROLLBACK) ends the whole transaction, not just the statement, and takes the outer
    // savepoint with it.
    db.run("CREATE TRIGGER fail BEFORE INSERT ON ITEMS BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END");
    Savepoint outer(db);
    PresetData row{.name = "x"};
    EXPECT_FALSE(db.addPreset(row));
    // SQLite is back in autocommit mode here, so a plain write would be committed on its own. It
    // has to be refused as long as the lost savepoint is still held.
    EXPECT_FALSE(db.setConfig("finished", 1));
    EXPECT_FALSE(outer.release());
    EXPECT_EQ(count("QIR_CONFIG WHERE ID = 'finished'"), 0);
}

TEST_F(Database, NeverDealsARemovedIdAgain) {
    const std::vector ids{addPreset("a"), addPreset("b"), addPreset("c")};
    EXPECT_TRUE(db.removePreset(ids[2]));
    EXPECT_TRUE(db.removePresets(std::span(ids).first(2)));
    // Opening again drops what the connection held in memory, so the next id, 4 after the removed
    // 1 to 3, must come from the file.
    ASSERT_TRUE(db.open(path, false));
    EXPECT_EQ(addPreset("d"), 4u);
    // An update of a missing row must fail without leaving its name in the text index, where only
    // "d" is counted.
    EXPECT_FALSE(db.updatePreset({.presetID = 3, .name = "ghost"}));
    EXPECT_EQ(count("ITEMS_FTS"), 1);
}

TEST_F(Database, MaintainsOnceAfterTheOutermostCommit) {
    Savepoint outer(db);
    // These are enough changes to make maintenance due, yet it must wait while the transaction is
    // open.
    for (int i = 0; i < 205; ++i) addPreset("p");
    EXPECT_EQ(db.maintenances, 0);
    EXPECT_TRUE(outer.release());
    // The count is read after one more write, so the release and this write together may bring on
    // one maintenance, not two.
    addPreset("p");
    EXPECT_EQ(db.maintenances, 1);
    EXPECT_THAT(db.errors, IsEmpty());
}

TEST_F(Database, ProgramsAreOrderedByFlagsThenId) {
    for (const uint32_t flags : {4, 2, 129, 1, 0, 2}) addPreset("p", {}, flags);
    // Ids 1 to 6 have the flags 4, 2, 129, 1, 0 and 2. Sorted by flags that gives 4, then 2 and 6
    // with equal flags in the order of their ids, then 1. The presets with flags 129 and 0 are no
    // programs.
    EXPECT_THAT(db.getProgramPresetIDs(), ElementsAre(4, 2, 6, 1));
    // Read in one go, each row is what a look-up of its own gives.
    const auto rows = db.getProgramPresets();
    ASSERT_EQ(rows.size(), 4u);
    for (const PresetData& row : rows) {
        const PresetData alone = db.getPreset(row.presetID);
        EXPECT_EQ(std::tie(row.flags, row.timestamp, row.name), std::tie(alone.flags, alone.timestamp, alone.name));
    }
    EXPECT_THAT(rows, ElementsAre(testing::Field(&PresetData::presetID, 4), testing::Field(&PresetData::presetID, 2),
                                  testing::Field(&PresetData::presetID, 6), testing::Field(&PresetData::presetID, 1)));
}

TEST_F(Database, SwitchingAnAttributeCarriesDownButSparesThoseSwitchedOffThemselves) {
    Attribute root = addAttribute("root");
    const AttributeID child = addAttribute("child", root.id).id, grandchild = addAttribute("grandchild", child).id,
                      off = addAttribute("off", root.id, Attribute::kDisabled).id;
    EXPECT_EQ(root.id, 1000u);
    // Switched off through root, the grandchild gets -1 instead of the value of one that was
    // switched off itself. That lets the way back raise it to 1 and pass over "off".
    for (const auto& [state, inherited] : {std::pair{0, -1}, {1, 1}}) {
        root.enabled = state;
        EXPECT_TRUE(db.updateAttribute(root));
        EXPECT_EQ(db.getAttribute(grandchild).enabled, inherited);
        EXPECT_EQ(db.getAttribute(off).enabled, Attribute::kDisabled);
        find();
        // With root on, the search counts root, child and grandchild; "off" is left out. With root
        // off, none of the four is left.
        EXPECT_EQ(found.context[1].size(), state ? 3u : 0u);
    }
}

TEST_F(Database, RemovesAnAttributeTreeEvenWithACycleAndRefusesIdZero) {
    Attribute root = addAttribute("root");
    const AttributeID child = addAttribute("child", root.id).id, other = addAttribute("other").id;
    const PresetID preset = addPreset("p", {child, other});
    // Root and child are now each other's parent, so both the update and the removal must stop at
    // an attribute they have already visited.
    root.parentID = child;
    root.enabled = Attribute::kDisabled;
    EXPECT_TRUE(db.updateAttribute(root));

    // Attributes at the top have parent 0, so a removal that took 0 for a root would sweep them
    // all away.
    EXPECT_FALSE(db.removeAttribute(0));
    // Only the deletion of root is refused. The child must still be there afterwards, whichever of
    // the two the removal tries first.
    db.run(
        "CREATE TRIGGER fail BEFORE DELETE ON ATTRIBUTES WHEN old.ATTRIBUTE_NAME = 'root' "
        "BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_FALSE(db.removeAttribute(root.id));
    EXPECT_EQ(db.getAttribute(child).name, "child");
    db.run("DROP TRIGGER fail");

    EXPECT_TRUE(db.removeAttribute(root.id));
    EXPECT_EQ(db.getAttributeType(child), 0u);
    EXPECT_EQ(db.getAttributes().size(), 1u);
    EXPECT_THAT(db.getPresetAttributes(preset), ElementsAre(other));
}

TEST_F(Database, SearchFiltersOrdersAndCounts) {
    const AttributeID bass = addAttribute("bass").id, dark = addAttribute("Dark").id;
    addAttribute("unused");
    addPreset("10 Step", {bass});
    addPreset("2 Step", {bass, dark});
    addPreset("zither-Strum");
    addPreset("Amber Steps", {dark});

    // The number at the start of a name counts first: the two names without one count as 0, then
    // come 2 and 10.
    EXPECT_THAT(find(), ElementsAre("Amber Steps", "zither-Strum", "2 Step", "10 Step"));
    // The text matches the start of a word in either case. The "Strum" after a hyphen does not
    // count as one.
    EXPECT_THAT(find("sT"), ElementsAre("Amber Steps", "2 Step", "10 Step"));
    query->addFilterAttribute(bass);
    EXPECT_THAT(find(), ElementsAre("2 Step", "10 Step"));
    // The counts cover the presets found, not the whole table: both have bass, one has dark, and
    // the unused attribute is still listed with 0.
    EXPECT_THAT(found.context[1],
                ElementsAre(testing::FieldsAre(bass, 2), testing::FieldsAre(dark, 1), testing::FieldsAre(dark + 1, 0)));
    // Adds to the bass filter that is already set, whereas setQuery below replaces all conditions
    // at once.
    query->excludedAttributes = {dark};
    EXPECT_THAT(find(), ElementsAre("10 Step"));
    query->setQuery({.filterAttributes = {bass, dark}});
    EXPECT_THAT(find(), ElementsAre("2 Step"));
    query->setQuery({.anyOfAttributes = {bass, dark}});
    EXPECT_THAT(find(), ElementsAre("Amber Steps", "2 Step", "10 Step"));
    query->setQuery({.excludedAttributes = {bass}, .anyOfAttributes = {dark}});
    EXPECT_THAT(find(), ElementsAre("Amber Steps"));
    query->setQuery({.filterAttributes = {bass, dark}});
    EXPECT_THAT(query->takeFilterAttributesOfType(1), ElementsAre(bass, dark));
    query->resultOrder = Search::ResultOrder::NameDescending;
    // This preset has no attributes, so finding it also shows that taking the attributes out has
    // emptied the filter.
    EXPECT_EQ(find().front(), "zither-Strum");
}

// The orders by name are sorted outside SQL; they must be the orders that SQL gives.
TEST_F(Database, TheOrdersByNameAreThoseOfSql) {
    // The names probe how SQLite reads a number from text: "1e2 hundred" is 100, "0x10 hex" is 0
    // and "1e999" is infinite. Its lower() folds ASCII letters only, and the two "Same" rows can
    // be told apart only by id.
    for (const char* name :
         {"10 Step", "2 Step", "2 step",       " 3 lead", "-1 minus", "1.5 half", "1e2 hundred", "0x10 hex",
          "Zebra",   "zebra",  "\xc3\x84rger", "",        "a",        "A",        "Same",        "Same",
          "_under",  "9",      "9.0",          "1e999"})
        addPreset(name);
    Statement unnamed(db, "INSERT INTO ITEMS(ITEM_NAME) VALUES(NULL)");
    // An INSERT yields no row, so step is false on success too, and finish tells whether it ended
    // well.
    ASSERT_TRUE(unnamed.step() || unnamed.finish());

    // The descending order compares text before numbers, so it is not the ascending one reversed:
    // "2 Step" comes before "10 Step" in both.
    for (const auto& [order, sql] :
         {std::pair(Search::ResultOrder::Name, "ITEM_NAME * 1, lower(ITEM_NAME), ITEM_ID"),
          {Search::ResultOrder::NameDescending, "lower(ITEM_NAME) DESC, ITEM_NAME * 1 DESC, ITEM_ID DESC"}}) {
        std::vector<uint32_t> expected;
        for (Statement rows(db, std::string("SELECT ITEM_ID FROM ITEMS ORDER BY ") + sql); rows.step();)
            expected.push_back(rows.id(0));
        query->resultOrder = order;
        ASSERT_TRUE(db.search(*query, found));
        std::vector<uint32_t> sorted;
        for (const PresetData& preset : found.results) sorted.push_back(preset.presetID);
        EXPECT_EQ(sorted, expected) << sql;
    }
}

TEST_F(Database, AnyNameIsStoredAndFound) {
    const juce::String names[] = {"O'Neil",
                                  "a/b\\c",
                                  "100%s%q",
                                  juce::String::fromUTF8("Жук 音色"),
                                  "x');DROP TABLE ITEMS;--",
                                  juce::String::repeatedString("long'", 200)};
    for (const auto& name : names) EXPECT_EQ(db.getPreset(addPreset(name)).name, name);
    for (const auto& name : names)
        EXPECT_THAT(find(name.upToFirstOccurrenceOf(")", false, false)), ElementsAre(name)) << name;
    // Case is folded beyond ASCII here, unlike in SQL's lower().
    EXPECT_THAT(find(juce::String::fromUTF8("жУ")), ElementsAre(names[3]));
}

TEST_F(Database, AFailedSearchSaysSoAndFindsNothing) {
    addPreset("a \"quoted\" name");
    EXPECT_EQ(find().size(), 1u);
    EXPECT_THAT(find("\"quoted"), IsEmpty());

    query->setQuery({.filterAttributes = {1000}});
    db.dropTable("ATTRIBUTES_MAP");
    // A stale row is planted so that the test can see the failed search clear it.
    found.results.resize(1);
    EXPECT_FALSE(db.search(*query, found));
    EXPECT_THAT(found.results, IsEmpty());
}

}  // namespace
