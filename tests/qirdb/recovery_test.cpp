// Nothing may lose a user's preset: not a crash, not a damaged database, not another process.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "engine/support/bounded_run.h"
#include "engine/support/hostile_sounds.h"
#include "kivqir/process_lock.h"
#include "library_fixture.h"
#include "support/mouse.h"

using testing::AnyOf;
using testing::Eq;
using testing::IsEmpty;

namespace {

// The process is killed just before the call that counts this down to 0.
int callsToLive = 0;
// No file can be given a name that ends so.
const char* refusedName = nullptr;
// Nor a name that holds this.
const char* refusedPart = nullptr;

template <class... Arguments>
int countedCall(const char* name, Arguments... arguments) {
    if (callsToLive > 0 && --callsToLive == 0) raise(SIGKILL);
    return reinterpret_cast<int (*)(Arguments...)>(dlsym(RTLD_NEXT, name))(arguments...);
}

}  // namespace

// The calls by which SQLite, JUCE and the standard library make a change to the disk final.
#pragma GCC visibility push(default)
extern "C" {
int fsync(int descriptor) { return countedCall("fsync", descriptor); }
int fdatasync(int descriptor) { return countedCall("fdatasync", descriptor); }
int rename(const char* from, const char* to) noexcept {
    if ((!refusedName || !std::string_view(to).ends_with(refusedName)) &&
        (!refusedPart || std::string_view(to).find(refusedPart) == std::string_view::npos))
        return countedCall("rename", from, to);
    errno = EACCES;
    return -1;
}
int unlink(const char* path) noexcept { return countedCall("unlink", path); }
int remove(const char* path) noexcept { return countedCall("remove", path); }
}
#pragma GCC visibility pop

namespace {

// No database may be open here: SQLite's connections do not survive a fork.
pid_t spawn(const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    return child;
}

int statusOf(pid_t child) {
    int status = -1;
    waitpid(child, &status, 0);
    return status;
}

class Recovery : public testing::Test {
protected:
    // Files in need of a rebuild, whose names clash with the ids that they will get.
    void putPresets() {
        putFile(userFile("0.qvln"), maker.kitFile(1, "a"));
        putFile(userFile("1.qvln"), maker.kitFile(2, "b"));
        putFile(userFile("2.qvln"), maker.kitFile(3, "c"));
    }

    // Kills `work` at each of its steps in turn, and has `check` look at what the next start finds.
    void killEverywhere(const std::function<void()>& work, const std::function<void(const Sounds&)>& check) {
        for (int step = 1;; ++step) {
            SCOPED_TRACE(step);
            kivPrefsFolder().deleteRecursively();
            putPresets();
            const int status = statusOf(spawn([&] {
                fatalStep = step;
                work();
                return true;
            }));
            check(TestInstance(content).sounds());
            if (status == 0) {
                EXPECT_GT(step, 3) << "the calls are no longer counted";
                return;
            }
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }
    }

    // The same for an edit of preset "b", whose sound has been changed to 9.
    void killEdit(const std::function<void(kivqir_db&)>& edit, const std::vector<Sounds>& outcomes) {
        killEverywhere(
            [&] {
                TestInstance app(content);
                app.select("b");
                app.setSound(9);
                callsToLive = fatalStep;
                edit(app.library);
                callsToLive = 0;
            },
            [&](const Sounds& found) {
                EXPECT_THAT(found, AnyOf(Eq(presets), testing::AnyOfArray(outcomes)));
                EXPECT_EQ(userFile("").findChildFiles(juce::File::findFiles, false).size(), int(found.size()))
                    << "every file kept is listed";
            });
    }

    const Sounds presets{{"a", 1}, {"b", 2}, {"c", 3}};
    TestApp maker;
    TestContent content;
    int fatalStep = 0;
};

TEST_F(Recovery, KilledInARebuild) {
    killEverywhere(
        [&] {
            callsToLive = fatalStep;
            const TestInstance app(content);
        },
        [&](const Sounds& found) { EXPECT_EQ(found, presets); });
}

// What a repair sets aside is never lost: killed at any step, the next start finds the damaged file where it was, or
// kept under its new name.
TEST_F(Recovery, KilledInARepair) {
    const juce::MemoryBlock damaged = bytesOf(std::string(5000, 'x'));
    killEverywhere(
        [&] {
            putFile(databaseFile(), damaged);
            callsToLive = fatalStep;
            const TestInstance app(content);
        },
        [&](const Sounds& found) {
            EXPECT_EQ(found, presets);
            const auto kept = kivPrefsFolder().findChildFiles(juce::File::findFiles, false, "quorvelin.patch_db.*");
            EXPECT_EQ(std::ranges::count_if(kept, [&](const juce::File& file) { return contentOf(file) == damaged; }),
                      1);
        });
}

TEST_F(Recovery, KilledInASave) {
    killEdit([](kivqir_db& library) { library.saveCurrentAsNew("d"); }, {{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 9}}});
    killEdit(&kivqir_db::saveCurrentPreset, {{{"a", 1}, {"b", 9}, {"c", 3}}});
}

TEST_F(Recovery, KilledInARename) {
    killEdit([](kivqir_db& library) { library.renameCurrentPreset("d"); },
             {{{"a", 1}, {"b", 9}, {"c", 3}}, {{"a", 1}, {"c", 3}, {"d", 9}}});
}

TEST_F(Recovery, KilledInADelete) { killEdit(&kivqir_db::deleteCurrentPresetSelectNext, {{{"a", 1}, {"c", 3}}}); }

TEST_F(Recovery, ARebuildAndLaterSavesKeepEveryFile) {
    putPresets();
    putFile(userFile("1.qvln.tmpkiv"), maker.kitFile(4, "leftover"));
    putFile(userFile("My Bass.qvln"), maker.kitFile(5, "a"));
    putFile(userFile("raw.qvln"), maker.rawKit(6));
    putFile(userFile("3.qvln"), bytesOf("too short"));
    putFile(userFile("4.qvln"), juce::MemoryBlock(5'000'000, true));
    putFile(userFile("7.qvln"), bytesOf("PK, and in the way of the next preset to be saved"));
    putFile(userFile("5.qvln/inside"), bytesOf("a folder in the way"));
    const auto before = userContents();

    TestInstance app(content);
    EXPECT_EQ(userContents(), before);
    EXPECT_EQ(app.saveAs("new", 7), KIV_OK);
    EXPECT_EQ(app.library.getCurrentPresetID(), 7u);
    EXPECT_TRUE(std::ranges::includes(userContents(), before));
    EXPECT_THAT(app.sounds(),
                testing::UnorderedElementsAreArray(
                    Sounds{{"a", 1}, {"a", 5}, {"b", 2}, {"c", 3}, {"leftover", 4}, {"Untitled", 6}, {"new", 7}}));
}

// A file that one name refuses is tried again in the same start under another; one that every name refuses gets no
// row, stays whole, and is tried again at the next start.
TEST_F(Recovery, AFileThatCannotBeMovedGetsNoRowAndIsTriedAgain) {
    putPresets();
    for (const auto& [name, listed] :
         {std::pair{"/2.qvln.tmpkiv", presets}, {"/2.qvln", presets}, {".tmpkiv", Sounds{}}}) {
        const auto before = userContents();
        refusedName = name;
        EXPECT_EQ(TestInstance(content).sounds(), listed) << name;
        EXPECT_EQ(userContents(), before) << name;
        refusedName = nullptr;
        EXPECT_EQ(TestInstance(content).sounds(), presets) << name;
        kivPrefsFolder().deleteRecursively();
        putPresets();
    }
}

// Whatever SQLite answers to a file, or does not, only another connection's lock keeps it from being rebuilt. The user
// is told when the file was damaged or was not this library, and not when it was merely of an older format; what was
// damaged is kept under another name.
TEST_F(Recovery, AnUnusableDatabaseIsSetAsideAndRebuilt) {
    const auto sql = [](const std::string& statements) { return [=] { Outsider().exec(statements); }; };
    const auto replaced = [](const std::function<void()>& put) {
        return [=] {
            ASSERT_TRUE(databaseFile().deleteFile());
            put();
        };
    };
    const auto folder = [](const juce::File& where) {
        return [=] { putFile(where.getChildFile("inside"), bytesOf("a folder in the way")); };
    };
    struct Damage {
        const char* what;
        std::function<void()> make;
        bool told = true;
    };
    const Damage damages[] = {
        {"not a database", [] { putFile(databaseFile(), bytesOf(std::string(5000, 'x'))); }},
        {"empty", [] { putFile(databaseFile(), {}); }, false},
        {"cut short",
         [] {
             putFile(databaseFile(), {contentOf(databaseFile()).getData(), 5000});
         }},
        {"of an older format", [] { Outsider().setConfig("kivdbversion", 3007); }, false},
        {"without its version", [] { Outsider().removeConfig("kivdbversion"); }},
        {"without its settings", [] { Outsider().dropTable("QIR_CONFIG"); }},
        {"of a schema format that SQLite does not know",
         [] {
             auto file = contentOf(databaseFile());
             static_cast<uint8_t*>(file.getData())[47] = 9;  // the last byte of the header's big-endian word at 44
             putFile(databaseFile(), file);
         }},
        {"a folder", replaced(folder(databaseFile()))},
        {"with a folder for a journal", folder(juce::File(databaseFile().getFullPathName() + "-journal"))},
        {"without its table of presets", sql("DROP TABLE ITEMS")},
        {"another program's, of a higher version", replaced([] {
             Brellix::Qir::SqliteInterface foreign;
             ASSERT_TRUE(foreign.open(databaseFile().getFullPathName(), true));
             EXPECT_EQ(foreign.sqlite3Exec("CREATE TABLE QIR_CONFIG(ID, VALUE); CREATE TABLE SONGS(TITLE); "
                                           "INSERT INTO QIR_CONFIG VALUES('kivdbversion', '9999')"),
                       0);
         })},
        {"a pipe, where SQLite would wait for ever",
         replaced([] { ASSERT_EQ(mkfifo(databaseFile().getFullPathName().toRawUTF8(), 0600), 0); })},
        {"in write-ahead mode with a folder for its index, so that it can only be read",
         [=] {
             Outsider().exec("PRAGMA journal_mode = WAL");
             folder(juce::File(databaseFile().getFullPathName() + "-shm"))();
         }},
        {"with a view for its table of presets",
         sql("DROP TABLE ITEMS; CREATE VIEW ITEMS AS SELECT 1 AS ITEM_ID, '' AS ITEM_NAME, 0 AS TIMESTAMP_DATA, "
             "0 AS FLAGS")},
        {"with a full-text index that lost its content", sql("DROP TABLE ITEMS_FTS_content")},
        {"with a column of another name", sql("ALTER TABLE ITEMS RENAME COLUMN ITEM_NAME TO TITLE")},
    };
    content.banks[0] = zipOf({{"Ostrevan.kivk", maker.rawKit(64)}, {"Amber.kivk", maker.rawKit(63)}});
    Sounds expected = presets;
    expected.insert({{"Ostrevan", 64}, {"Amber", 63}});
    const auto setAside = [] {
        std::set<juce::String> names;
        for (const auto& entry : kivPrefsFolder().findChildFiles(juce::File::findFilesAndDirectories, false))
            if (const auto name = entry.getFileName(); name.startsWith("quorvelin.patch_db.damaged-") &&
                                                       !name.endsWith("-journal") && !name.endsWith("-wal") &&
                                                       !name.endsWith("-shm"))
                names.insert(name);
        return names;
    };
    putPresets();
    for (const auto& [what, damage, told] : damages) {
        SCOPED_TRACE(what);
        {
            TestInstance before(content);
            EXPECT_FALSE(before.library.takeRebuildNotice());
            EXPECT_EQ(before.sounds(), expected);
        }
        Outsider().addPresetAttribute(1, 1000);
        damage();
        const auto damagedBytes = std::filesystem::is_regular_file(databaseFile().getFullPathName().toStdString())
                                      ? std::optional(contentOf(databaseFile()))
                                      : std::nullopt;
        const auto earlier = setAside();
        const bool withCompanion = juce::File(databaseFile().getFullPathName() + "-journal").exists() ||
                                   juce::File(databaseFile().getFullPathName() + "-shm").exists();

        TestInstance rebuilt(content);
        EXPECT_EQ(rebuilt.library.takeRebuildNotice(), told);
        EXPECT_EQ(rebuilt.sounds(), expected);
        EXPECT_THAT(Outsider().getPresetAttributes(1, kQirTypeCategory), IsEmpty());
        std::vector<juce::String> added;
        std::ranges::set_difference(setAside(), earlier, std::back_inserter(added));
        EXPECT_EQ(added.size(), told ? 1u : 0u) << "only what was damaged is kept";
        if (added.size() != 1) continue;
        EXPECT_TRUE(!withCompanion || kivPrefsSiblingFile(added[0] + "-journal").exists() ||
                    kivPrefsSiblingFile(added[0] + "-shm").exists())
            << "what SQLite keeps beside the file goes with it";
        if (damagedBytes) {
            EXPECT_EQ(contentOf(kivPrefsSiblingFile(added[0])), *damagedBytes) << "kept whole";
        }
    }
}

// A file that SQLite can read but not write, and that cannot be moved aside, lists its presets until it can.
TEST_F(Recovery, AReadOnlyDatabaseThatCannotBeSetAsideIsReadAsItIs) {
    putPresets();
    EXPECT_EQ(TestInstance(content).sounds(), presets);
    Outsider().exec("PRAGMA journal_mode = WAL");
    putFile(juce::File(databaseFile().getFullPathName() + "-shm").getChildFile("inside"), bytesOf("a folder"));
    refusedPart = ".damaged-";
    {
        TestInstance readOnly(content);
        EXPECT_FALSE(readOnly.library.takeRebuildNotice());
        EXPECT_EQ(readOnly.sounds(), presets);
        EXPECT_LT(readOnly.saveAs("d", 4), KIV_OK);
    }
    refusedPart = nullptr;
    TestInstance rebuilt(content);
    EXPECT_TRUE(rebuilt.library.takeRebuildNotice());
    EXPECT_EQ(rebuilt.saveAs("d", 4), KIV_OK);
}

// Bits flipped in the table of presets leave the settings readable: only a check of the whole file finds the damage.
TEST_F(Recovery, ADamagedTableOfPresetsIsRebuiltWithEveryPreset) {
    ArchiveEntries factory;
    Sounds expected = presets;
    for (int sound = 10; sound < 60; ++sound) {
        factory.emplace_back("Factory " + juce::String(sound) + ".kivk", maker.rawKit(sound));
        expected.emplace("Factory " + juce::String(sound), sound);
    }
    content.banks[0] = zipOf(factory);
    putPresets();
    EXPECT_EQ(TestInstance(content).sounds(), expected);

    int pageSize = 0, itemsPage = 0;
    {
        Outsider outsider;
        const auto first = [](void* value, int, char** texts, char**) {
            *static_cast<int*>(value) = std::atoi(texts[0]);
            return 0;
        };
        outsider.sqlite3Exec("PRAGMA page_size", first, &pageSize);
        outsider.sqlite3Exec("SELECT rootpage FROM sqlite_master WHERE name = 'ITEMS'", first, &itemsPage);
    }
    ASSERT_GT(pageSize, 0);
    ASSERT_GT(itemsPage, 0);
    juce::MemoryBlock file = contentOf(databaseFile());
    std::mt19937 random(32);
    for (int flip = 0; flip < 15; ++flip) {
        const auto at = size_t(itemsPage - 1) * size_t(pageSize) + random() % size_t(pageSize);
        static_cast<uint8_t*>(file.getData())[at] ^= uint8_t(1 << random() % 8);
    }
    putFile(databaseFile(), file);
    EXPECT_EQ(Outsider().config("kivdbversion"), 3008) << "the settings should have survived";

    {
        TestInstance damaged(content);
        EXPECT_TRUE(damaged.library.takeRebuildNotice());
        EXPECT_FALSE(damaged.library.takeRebuildNotice());
        EXPECT_EQ(damaged.sounds(), expected);
    }
    TestInstance after(content);
    EXPECT_FALSE(after.library.takeRebuildNotice());
    EXPECT_EQ(after.sounds(), expected);
}

// A preset that names a sound file whose chunks lie: the start that loads it, its import and a plug-in state that
// holds it each take a moment, not minutes and gigabytes.
TEST_F(Recovery, ASoundFileThatLiesHoldsUpNoStartImportOrState) {
    const juce::File sound = kivPrefsFolder().getChildFile("liar.wav");
    const auto put = [&](const std::string& bytes) { putFile(sound, juce::MemoryBlock(bytes.data(), bytes.size())); };
    put(hostile::wave(hostile::format() + hostile::samples(100)));
    const int engine = maker.bridge.getInstanceIndex();
    ASSERT_EQ(VornSyn_PropSet(engine, 0, kVornSlot_Osc1, 0, kVornPropID_ObjID, int32_t(kVornType_OscSoundFile)),
              KIV_OK);
    ASSERT_EQ(
        VornSyn_PropSet(engine, 0, kVornSlot_Osc1, 0, kVornPropID_SoundFile, 0, sound.getFullPathName().toRawUTF8()),
        KIV_OK);
    const juce::MemoryBlock kit = maker.kitFile(5, "liar");
    {
        TestInstance app(content);
        ASSERT_EQ(app.library.importPresetData(kit.getData(), kit.getSize(), "liar.qvln"), KIV_OK);
    }

    for (const std::string& bytes : hostile::all()) {
        put(bytes);
        const BoundedRun run = runBounded(256 << 20, [&] {
            TestInstance app(content);
            return app.library.getCurrentPreset().name == "liar" && app.sound() == 5 &&
                   app.library.importPresetData(kit.getData(), kit.getSize(), "again.qvln") == KIV_OK &&
                   app.library.setState(kit.getData(), kit.getSize()) == KIV_OK;
        });
        EXPECT_TRUE(run.finished) << bytes.size() << " bytes";
        EXPECT_LT(run.milliseconds, 3000) << bytes.size() << " bytes";
    }
}

// A file is listed by its row, whatever that row's tags: one that has lost them is not imported a second time.
TEST_F(Recovery, ARowThatLostItsTagsKeepsItsFile) {
    putPresets();
    EXPECT_EQ(TestInstance(content).sounds(), presets);
    const auto names = [] {
        std::set<juce::String> found;
        for (const auto& file : userFile("").findChildFiles(juce::File::findFiles, false))
            found.insert(file.getFileName());
        return found;
    };
    const auto before = names();
    Outsider().exec("DELETE FROM ATTRIBUTES_MAP");
    EXPECT_EQ(TestInstance(content).sounds(), presets);
    EXPECT_EQ(names(), before);
}

TEST_F(Recovery, ABusyDatabaseIsLeftAlone) {
    putPresets();
    EXPECT_EQ(TestInstance(content).sounds(), presets);
    Outsider outsider;
    outsider.addPresetAttribute(1, 1000);
    outsider.exec("BEGIN EXCLUSIVE");
    TestInstance blocked(content, 5);
    EXPECT_THAT(blocked.names(), IsEmpty());
    EXPECT_EQ(blocked.saveAs("d", 4), KIV_ERR_DB_ADD_ITEM_FAILED);
    outsider.exec("COMMIT");
    EXPECT_EQ(Outsider().getPresetAttributes(1, kQirTypeCategory).size(), 1u);
}

// The start must not wait for the database, nor lose the preset that it was to load, nor a sound played meanwhile.
TEST_F(Recovery, AHeldDatabaseIsFollowedOnceItIsFree) {
    putPresets();
    TestInstance(content).select("b");
    for (const bool playedMeanwhile : {false, true}) {
        SCOPED_TRACE(playedMeanwhile);
        Outsider outsider;
        outsider.exec("BEGIN EXCLUSIVE");
        const auto start = juce::Time::getMillisecondCounterHiRes();
        TestInstance waiting(content);
        EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 2000) << "the start waited for the database";
        EXPECT_TRUE(waiting.library.isWaitingForDatabase());
        EXPECT_THAT(waiting.names(), IsEmpty());
        pumpMessages(1500);
        EXPECT_TRUE(waiting.library.isWaitingForDatabase());
        if (playedMeanwhile) waiting.setSound(9);
        outsider.exec("COMMIT");

        for (int round = 0; round < 100 && waiting.library.isWaitingForDatabase(); ++round) pumpMessages(50);
        EXPECT_FALSE(waiting.library.isWaitingForDatabase());
        EXPECT_EQ(waiting.names(), (std::vector<juce::String>{"a", "b", "c"}));
        EXPECT_EQ(waiting.sound(), playedMeanwhile ? 9 : 2);
        EXPECT_EQ(waiting.library.getCurrentPreset().name, playedMeanwhile ? "" : "b");
    }
    EXPECT_EQ(TestInstance(content).library.getCurrentPreset().name, "b") << "the stored choice was lost";
    EXPECT_EQ(TestInstance(content).sounds(), presets);
}

// Another program's start holds the database only a moment: a save asked for meanwhile waits for it, and saves the
// sound that plays, not the preset that was current last time ("c", loaded last).
TEST_F(Recovery, ASaveWhileTheDatabaseIsHeldWaitsAMomentForIt) {
    putPresets();
    EXPECT_EQ(TestInstance(content).sounds(), presets);
    Outsider outsider;
    outsider.exec("BEGIN EXCLUSIVE");
    TestInstance waiting(content);
    ASSERT_TRUE(waiting.library.isWaitingForDatabase());
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        outsider.exec("COMMIT");
    });
    EXPECT_EQ(waiting.saveAs("d", 4), KIV_OK);
    release.join();
    EXPECT_FALSE(waiting.library.isWaitingForDatabase());
    EXPECT_EQ(TestInstance(content).names(), (std::vector<juce::String>{"a", "b", "c", "d"}));
    auto saved = presets;
    saved.emplace("d", 4);
    EXPECT_EQ(TestInstance(content).sounds(), saved);
}

// Another program may hold the database for as long as it likes: a quit meanwhile must neither wait for it nor forget
// the current preset, and a later quit that reaches the database has the last word.
TEST_F(Recovery, AQuitWhileTheDatabaseIsHeldKeepsTheCurrentPreset) {
    putPresets();
    const auto quitWhileHeld = [&](const juce::String& name) {
        std::optional<TestInstance> app(std::in_place, content);
        EXPECT_EQ(app->select(name), KIV_OK);
        Outsider outsider;
        outsider.exec("BEGIN EXCLUSIVE");
        const auto start = juce::Time::getMillisecondCounterHiRes();
        app.reset();
        EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 2000) << "the quit waited for the database";
        outsider.exec("COMMIT");
    };
    quitWhileHeld("b");
    EXPECT_EQ(TestInstance(content).library.getCurrentPreset().name, "b");
    EXPECT_EQ(TestInstance(content).library.getCurrentPreset().name, "b") << "the next start lost it again";

    quitWhileHeld("c");
    {
        TestInstance later(content);
        EXPECT_EQ(later.library.getCurrentPreset().name, "c");
        EXPECT_EQ(later.select("a"), KIV_OK);
    }
    EXPECT_EQ(TestInstance(content).library.getCurrentPreset().name, "a");
    EXPECT_EQ(TestInstance(content).sounds(), presets);

    // A rebuilt database deals its ids anew.
    quitWhileHeld("b");
    putFile(databaseFile(), bytesOf(std::string(5000, 'x')));
    EXPECT_TRUE(TestInstance(content).library.hasNoCurrentPreset()) << "the old file's choice was taken";
}

TEST_F(Recovery, WithoutTheLockOnlyAFinishedDatabaseIsOpened) {
    putPresets();
    EXPECT_EQ(TestInstance(content).sounds(), presets);
    const ProcessLock held(databaseFile(), 0);
    ASSERT_TRUE(held.isHeld());
    EXPECT_EQ(TestInstance(content).sounds(), presets);
    Outsider().setConfig("kivdbversion", 1);
    EXPECT_THAT(TestInstance(content).names(), IsEmpty());
    EXPECT_EQ(Outsider().config("kivdbversion"), 1);
}

TEST_F(Recovery, ProcessesStartAndSaveAtOnce) {
    constexpr int kProcesses = 6, kSaves = 5;
    content.banks[0] = zipOf({{"Ostrevan.kivk", maker.rawKit(64)}});
    Sounds expected{{"Ostrevan", 64}};
    for (int sound = 1; sound <= kProcesses * kSaves; ++sound) expected.emplace(juce::String(sound), sound);

    std::vector<pid_t> children;
    for (int process = 0; process < kProcesses; ++process)
        children.push_back(spawn([&] {
            TestInstance app(content);
            for (int sound = process * kSaves + 1; sound <= (process + 1) * kSaves; ++sound)
                if (app.saveAs(juce::String(sound), sound) != KIV_OK) return false;
            return true;
        }));
    for (const pid_t child : children) EXPECT_EQ(statusOf(child), 0);
    EXPECT_EQ(TestInstance(content).sounds(), expected);
}

}  // namespace
