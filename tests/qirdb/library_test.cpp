/*
 * Runs the preset library against an engine, a database and preset files on disk. The Library
 * fixture starts it on small factory archives made by a second engine, where each kit is
 * recognised by the number it sets. A restart begins a new run on the same files, while a rebuild
 * also deletes the database, so that what survives must come from the preset files. Failures are
 * provoked through a second database connection, spoilt files, a limit on writing or a host that
 * withholds its engine. The last test loads the program's own archives instead.
 */
#include <thread>

#include "kiv_resources.h"
#include "library_fixture.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

namespace {

struct Listener : kivqir_listener {
    // Turns the code into text, so that expectations can be written as ":Qp1".
    void onAppMessage(FourCC message, int argument) override { heard.emplace_back(fourCCText(message), argument); }
    std::vector<std::pair<std::string, int>> heard;
};

// Factory ids: Amber 1, Ostrevan 2, INIT 3, Guest 4. The first user preset gets 5.
class Library : public testing::Test {
protected:
    void SetUp() override {
        // Amber and Ostrevan are archives inside the bank's archive, while the other banks hold
        // raw kits. The library must take both, and name a preset after its entry, not after the
        // inner "x".
        content.banks[0] = zipOf({{"Amber.kivk", maker.kitFile(2, "x")}, {"Ostrevan.kivk", maker.kitFile(1, "x")}});
        content.banks[1] = zipOf({{"INIT.kivk", maker.rawKit(3)}});
        content.banks[3] = zipOf({{"Guest.kivk", maker.rawKit(4)}});
        const auto trak = maker.buffer(kVornPropID_TrakBuffer);
        // The entries are out of order and one holds no trak, for the test of sorting and loading
        // by name.
        content.traks = zipOf({{"up.kivt", trak}, {"Broken.kivt", bytesOf("no trak")}, {"-none-.kivt", trak}});
        restart();
    }

    void restart() {
        app.reset();
        app.emplace(content, 20);
    }

    // The run has to end before its database is deleted, and the next one starts with only the
    // preset files.
    void rebuild() {
        app.reset();
        databaseFile().deleteFile();
        restart();
    }

    kivqir_db& library() { return app->library; }

    TestApp maker;
    TestContent content;
    // Declared last, so the library is destroyed before the blocks that its content points into.
    std::optional<TestInstance> app;
};

TEST_F(Library, FirstStartListsTheBanksAndPlaysTheDefault) {
    // Ostrevan is the default although Amber has the lower id.
    EXPECT_EQ(app->sound(), 1);
    EXPECT_EQ(library().getName(), "Ostrevan");
    EXPECT_TRUE(library().isCurrentPresetReadOnly());
    EXPECT_THAT(library().getCurrentPresetAttributes(), ElementsAre(kQirBankFactory));
    EXPECT_EQ(library().findAttribute("Pad", kQirTypeCategory), 1003u);
    EXPECT_EQ(library().getAttributesOfType(kQirTypeBank).size(), 6u);
    EXPECT_EQ(app->sounds(), (Sounds{{"Amber", 2}, {"Guest", 4}, {"INIT", 3}, {"Ostrevan", 1}}));
    EXPECT_EQ(Outsider().config("kivdbversion"), 3008);
    EXPECT_EQ(library().kivqir_init(*app), KIV_ERR_LIB_ALREADY_INITIALIZED);

    library().replaceSearchAttribute(kQirTypeBank, 129);
    EXPECT_THAT(app->names(), ElementsAre("Guest"));
    library().selectPresetAt(0);
    // The preset selected last is remembered: the new run plays Guest, not the default.
    restart();
    EXPECT_EQ(app->sound(), 4);
}

TEST_F(Library, WorksWithoutFactoryContent) {
    app.reset();
    content = {.build = 2};
    restart();
    EXPECT_TRUE(library().hasNoCurrentPreset());
    EXPECT_EQ(library().getNumPrograms() + library().getNumFactoryTraks(), 1);
    EXPECT_EQ(app->saveAs("Only", 9), KIV_OK);
    EXPECT_EQ(library().deleteCurrentPresetSelectNext(), KIV_OK);
    EXPECT_TRUE(library().hasNoCurrentPreset());
    // There is no neighbour to load, so the engine keeps the sound of the deleted preset.
    EXPECT_EQ(app->sound(), 9);
}

TEST_F(Library, AnUpdateKeepsIdsMendsNamesAndLeavesUserPresets) {
    app->saveAs("Mine", 9);
    app.reset();
    // Mine, with id 5, now carries the factory bank's attribute as well. The update must not take
    // it for a factory preset and remove it.
    Outsider().addPresetAttribute(5, kQirBankFactory);
    const auto accented = juce::String::fromUTF8("Éclat");
    // Ostrevan is dropped, and "AMBER" differs from the stored name only in case. It keeps id 1
    // and takes the new spelling, while the added preset gets 6 because Mine has 5.
    content.banks[0] = zipOf({{accented + ".kivk", maker.rawKit(6)}, {"AMBER.kivk", maker.rawKit(2)}});

    // The second round brings a higher build with the same content, and has to leave names and ids
    // as the first made them.
    for (content.build = 2; content.build <= 3; ++content.build) {
        restart();
        EXPECT_EQ(app->sounds(), (Sounds{{"AMBER", 2}, {accented, 6}, {"Guest", 4}, {"INIT", 3}, {"Mine", 9}}));
        EXPECT_EQ(library().getPresetByID(1).name, "AMBER");
        EXPECT_EQ(library().getPresetByID(6).name, accented);
    }
}

TEST_F(Library, AFailedUpdateChangesNothingAndIsTriedAgain) {
    app.reset();
    content.banks[0] = zipOf({{"Ostrevan.kivk", maker.rawKit(1)}});
    // The new build drops Amber and adds New. With the insert refused, the removal of Amber must
    // be undone too.
    content.banks[4] = zipOf({{"New.kivk", maker.rawKit(7)}});
    content.build = 2;
    // The trigger is stored in the database, so it stays in force after this connection is closed.
    Outsider().refuse("INSERT ON ITEMS");
    restart();
    EXPECT_THAT(app->names(), ElementsAre("Amber", "Guest", "INIT", "Ostrevan"));
    Outsider().allow();
    // The build is the same as in the failed run, so that run must not have recorded it as done.
    restart();
    EXPECT_THAT(app->names(), ElementsAre("Guest", "INIT", "New", "Ostrevan"));
}

TEST_F(Library, ADamagedKitFileGivesItsCodeAndLeavesTheSound) {
    const auto good = maker.kitFile(9, "x");
    // Stored without compression, the kit starts after 30 bytes of header and 14 of name. Byte 100
    // therefore lies inside it, and flipping it leaves an archive that still unpacks to the right
    // length.
    const auto stored = zipOf({{"PATCHDATA.KIVK", maker.rawKit(9)}}, 0);
    auto flipped = stored;
    flipped[100] = char(~flipped[100]);
    // The entry holds 65536 + 64 zero bytes. Clearing the third byte of its size takes away 65536,
    // so the directory promises 64 bytes where unpacking yields 65600.
    auto understated = zipOf({{"PATCHDATA.KIVK", juce::MemoryBlock(1 << 16 | 64, true)}});
    understated[understated.getSize() - 22 - 14 - 46 + 26] = 0;  // the third byte of the directory's size field

    // The cases also cover a kit one byte over the limit, an entry name in the wrong case and a
    // raw kit cut short.
    const std::pair<juce::MemoryBlock, KivResultCode> cases[] = {
        {{}, KIV_ERR_FILE_UNKNOWNTYPE},
        {{good.getData(), good.getSize() / 2}, KIV_ERR_FILE_UNKNOWNTYPE},
        {flipped, KIV_ERR_FILE_CHUNKDATABAD},
        {understated, KIV_ERR_FILE_CHUNKDATABAD},
        {zipOf({{"PATCHDATA.KIVK", juce::MemoryBlock(kiv_patch::kMaxKitSize + 1, true)}}), KIV_ERR_FILE_CHUNKTOOBIG},
        {zipOf({{"PATCHDATA.KIVK", juce::MemoryBlock(32, true)}}), KIV_ERR_FILE_CHUNKSMISSING},
        {zipOf({{"patchdata.kivk", maker.rawKit(9)}}), KIV_ERR_FILE_UNKNOWNTYPE},
        {bytesOf("RIFF and then a sound file, which is no preset"), KIV_ERR_FILE_UNKNOWNTYPE},
        {{maker.rawKit(9).getData(), 100}, KIV_ERR_FILE_CHUNKDATABAD},
    };
    for (const auto& [file, code] : cases) {
        SCOPED_TRACE(file.getSize());
        // Importing and restoring a state must give the same code for the same bytes.
        EXPECT_EQ(library().importPresetData(file.getData(), file.getSize(), "bad.qvln"), code);
        EXPECT_EQ(library().setState(file.getData(), file.getSize()), code);
        // Sound, name and id are all checked, since a kit refused halfway could have changed one
        // of them.
        EXPECT_EQ(app->sound(), 1);
        EXPECT_EQ(library().getName(), "Ostrevan");
        EXPECT_EQ(library().getCurrentPresetID(), 2u);
    }
    EXPECT_THAT(userContents(), IsEmpty());
}

// Whole in the list, in the host's program names and in the engine, dots and backslashes included.
TEST_F(Library, NamesSurviveSavingAndARebuildWhole) {
    const juce::String names[] = {
        "It's 100% \"3/4\"", "Lead v1.2",  "Bass 2.1",
        "Bass 2.2",          "Mr. Bright", ".",
        "back\\slash",       "Pad.kivk",   juce::String::fromUTF8("Очень длинное имя для одного звука")};
    for (const auto& name : names) {
        ASSERT_EQ(app->saveAs(name, 9), KIV_OK);
        // Selecting and saving again sends the name through loading and overwriting too, where a
        // dot could be taken for the start of an extension.
        library().selectPresetAt(library().findCurrentPresetIndex());
        ASSERT_EQ(library().saveCurrentPreset(), KIV_OK);
        EXPECT_EQ(library().getProgramPreset(0).name, name);
        EXPECT_EQ(library().getName(), name);
    }
    library().addSearchAttribute(kQirBankUser);
    EXPECT_THAT(app->names(), testing::UnorderedElementsAreArray(names));
    rebuild();
    // The files are named after the ids, as in 5.qvln, so a rebuilt database gives each preset its
    // former id. The name is read both from the row and through the library.
    for (uint32_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(Outsider().getPreset(5 + i).name, names[i]);
        EXPECT_EQ(library().getPresetByID(5 + i).name, names[i]);
    }
    EXPECT_EQ(library().getPresetByID(1).name, "Amber") << "a factory preset's entry loses its extension";
}

TEST_F(Library, ImportGoesByContentAndNamesThePresetAfterTheFile) {
    const auto file = maker.kitFile(9, "inner"), raw = maker.rawKit(10);
    // Either kind of slash ends the folder part, and only the last extension goes, so "Bass
    // 2.1.qvln" keeps its "2.1". The kit's inner name is ignored, and the extension does not
    // decide how the bytes are read.
    EXPECT_EQ(library().importPresetData(file.getData(), file.getSize(), "C:\\sounds\\Lead 3.kivk"), KIV_OK);
    EXPECT_EQ(library().importPresetData(raw.getData(), raw.getSize(), "/home/a.b/Raw.qvln"), KIV_OK);
    EXPECT_EQ(library().importPresetData(raw.getData(), raw.getSize(), "Bass 2.1.qvln"), KIV_OK);
    library().addSearchAttribute(kQirBankUser);
    EXPECT_EQ(app->sounds(), (Sounds{{"Lead 3", 9}, {"Raw", 10}, {"Bass 2.1", 10}}));
}

TEST_F(Library, FactoryPresetsCannotBeChanged) {
    EXPECT_EQ(library().saveCurrentPreset(), KIV_ERR_DB_CANNOT_UPDATE_FACT);
    EXPECT_EQ(library().renameCurrentPreset("Mine"), KIV_ERR_DB_CANNOT_UPDATE_FACT);
    EXPECT_EQ(library().deleteCurrentPresetSelectNext(), KIV_ERR_DB_DELETE_ITEM_FAILED);
    // Found under its old name, so the refused rename has left the list alone.
    EXPECT_EQ(app->select("Ostrevan"), KIV_OK);
}

TEST_F(Library, APresetThatFailedToLoadIsNotOverwrittenButCanBeRetriedOrDeleted) {
    app->saveAs("Za", 8);
    app->saveAs("Zb", 9);
    const auto good = contentOf(userFile("5.qvln"));
    const auto newer = bytesOf("PK, but in a format that is yet to be invented");
    putFile(userFile("5.qvln"), newer);

    // Za is preset 5 and Zb is 6. Deleting Zb succeeds even though the neighbour it moves on to
    // cannot be loaded.
    EXPECT_EQ(library().deleteCurrentPresetSelectNext(), KIV_OK);
    EXPECT_EQ(library().getCurrentPresetID(), 5u);
    // The engine does not hold the sound of preset 5, so saving now would replace its file with
    // something else.
    EXPECT_EQ(library().saveCurrentPreset(), KIV_ERR_FILE_NOFILELOADED);
    // Renaming changes the entry in the list but must leave the unreadable file as it is.
    EXPECT_EQ(library().renameCurrentPreset("Zc"), KIV_OK);
    EXPECT_EQ(contentOf(userFile("5.qvln")), newer);
    // A preset that failed to load does not count as open, so selecting it tries the file again.
    // After a successful load the same call answers KIV_OK_ALREADY_OPEN.
    EXPECT_EQ(library().selectPresetByID(5), KIV_ERR_FILE_UNKNOWNTYPE);

    putFile(userFile("5.qvln"), good);
    EXPECT_EQ(library().selectPresetByID(5), KIV_OK);
    EXPECT_EQ(app->sound(), 8);
    EXPECT_EQ(library().selectPresetByID(5), KIV_OK_ALREADY_OPEN);

    userFile("5.qvln").deleteFile();
    EXPECT_EQ(app->select("Zc"), KIV_ERR_FILE_NOTEXIST);
    // The code tells that there was no file to delete, yet the preset leaves the list, which is
    // back to the four factory presets.
    EXPECT_EQ(library().deleteCurrentPreset(), KIV_ERR_FILE_ISNOTFILE);
    EXPECT_EQ(library().getNumPresets(), 4);
}

TEST_F(Library, AFailedSaveRenameOrDeleteSaysSoAndChangesNothing) {
    app->saveAs("Mine", 9);
    const auto before = userContents();
    // An edit that is never saved: if a failed call wrote it after all, the last check would find
    // 10 instead of 9.
    app->setSound(10);

    app->connected = false;
    EXPECT_EQ(library().saveCurrentPreset(), KIV_ERR_OBJ_NOT_INITIALIZED);
    EXPECT_EQ(library().renameCurrentPreset("Other"), KIV_ERR_OBJ_NOT_INITIALIZED);
    app->connected = true;
    {
        const FullDisk full;
        EXPECT_EQ(library().saveCurrentPreset(), KIV_ERR_FILE_WRITEFAIL);
        EXPECT_EQ(library().renameCurrentPreset("Other"), KIV_ERR_DB_UPDATE_ITEM_FAILED);
        // Deleting writes no preset file, but the database has to write in order to drop the row.
        EXPECT_EQ(library().deleteCurrentPreset(), KIV_ERR_DB_DELETE_ITEM_FAILED);
    }
    EXPECT_EQ(library().getName(), "Mine");

    juce::String noise;
    // Random text compresses badly, and its copies lie at least 100,000 characters apart, beyond
    // the 32 KB that deflate looks back. The kit therefore stays huge when packed. The fixed seed
    // makes each run alike.
    for (juce::Random random(1); noise.length() < 100'000;) noise << juce::String::toHexString(random.nextInt64());
    library().setStringParam("HUGE"_cc, juce::String::repeatedString(noise, 100));
    EXPECT_EQ(library().saveCurrentPreset(), KIV_ERR_FILE_CHUNKTOOBIG);

    EXPECT_EQ(userContents(), before);
    EXPECT_EQ(app->select("Mine"), KIV_OK);
    EXPECT_EQ(app->sound(), 9);
}

TEST_F(Library, AFailedSaveAsLeavesNoRowAndNoFile) {
    Outsider outsider;
    // The preset's own row can still be inserted; the refusal comes when it is linked to an
    // attribute, so that row has to be undone.
    outsider.refuse("INSERT ON ATTRIBUTES_MAP");
    EXPECT_EQ(app->saveAs("Untagged", 9), KIV_ERR_DB_ADD_ITEM_FAILED);
    outsider.allow();

    putFile(userFile(""), bytesOf("a file where the folder belongs"));
    EXPECT_EQ(app->saveAs("Homeless", 9), KIV_ERR_FILE_CREATEFAIL);
    // Removed so that the last attempt can make the folder and fails at the database instead.
    userFile("").deleteFile();

    Brellix::Qir::Statement reader(outsider, "SELECT * FROM ITEMS");
    // The open read blocks the commit, so any file already written for the preset must be taken
    // away again.
    ASSERT_TRUE(reader.step());
    EXPECT_EQ(app->saveAs("Uncommitted", 9), KIV_ERR_DB_ADD_ITEM_FAILED);

    EXPECT_TRUE(library().hasNoCurrentPreset());
    EXPECT_EQ(library().getNumPresets(), 4);
    EXPECT_THAT(userContents(), IsEmpty());
}

TEST_F(Library, APresetDeletedElsewhereIsNotMistakenForTheNextOne) {
    app->saveAs("First", 8);
    TestInstance other(content);
    other.select("First");
    other.library.deleteCurrentPreset();
    // The first library still has id 5 as its current preset. Second gets a new id, so the calls
    // below find no row instead of hitting the wrong one.
    other.saveAs("Second", 9);

    EXPECT_FALSE(library().isCurrentPresetWritable());
    EXPECT_EQ(library().saveCurrentPreset(), KIV_ERR_DB_CANNOT_UPDATE_FACT);
    EXPECT_EQ(library().renameCurrentPreset("Third"), KIV_ERR_DB_UPDATE_ITEM_FAILED);
    EXPECT_EQ(library().deleteCurrentPreset(), KIV_ERR_DB_DELETE_ITEM_FAILED);
    other.library.addSearchAttribute(kQirBankUser);
    EXPECT_EQ(other.sounds(), (Sounds{{"Second", 9}}));
    // The file of Second is still there; the failed calls neither deleted it nor added another.
    EXPECT_EQ(userContents().size(), 1u);
}

TEST_F(Library, DeletingSelectsTheNeighbourOrElseTheFactoryBank) {
    for (const char* name : {"a", "b", "c"}) app->saveAs(name, 9);
    library().replaceSearchAttribute(kQirTypeBank, kQirBankUser);
    app->select("b");
    // After "b" comes its successor "c". That one is last, so its predecessor "a" follows.
    // Deleting "a" empties the user bank, and the search moves to the factory bank, where Amber is
    // first.
    for (const char* next : {"c", "a", "Amber"}) {
        EXPECT_EQ(library().deleteCurrentPresetSelectNext(), KIV_OK);
        EXPECT_EQ(library().getName(), next);
    }
    EXPECT_THAT(userContents(), IsEmpty());
}

TEST_F(Library, StateRestoresTheEditedSoundAndItsProgram) {
    EXPECT_EQ(library().getNumPrograms(), 4);
    EXPECT_EQ(library().getProgramPreset(3).name, "INIT");
    EXPECT_EQ(library().getProgramPreset(4).name, "Ostrevan");
    app->setSound(20);
    library().setFloatParam("TMPO"_cc, 90);
    juce::MemoryBlock state;
    ASSERT_EQ(library().getState(state), KIV_OK);

    app->select("INIT");
    ASSERT_EQ(library().setState(state.getData(), state.getSize()), KIV_OK);
    EXPECT_EQ(library().getCurrentProgram(), 2);
    // The program is already open, so a host that selects it again after restoring the state does
    // not reload it, and the edited sound 20 stays in place of the preset's own 1.
    EXPECT_EQ(library().selectPresetByID(library().getProgramPresetID(2)), KIV_OK_ALREADY_OPEN);
    EXPECT_EQ(app->sound(), 20);
    EXPECT_EQ(library().getFloatParam("TMPO"_cc, 0), 90);

    app->saveAs("Mine", 9);
    library().getState(state);
    library().setState(state.getData(), state.getSize());
    // A state saved from a user preset restores the sound, but no link to an entry in the list.
    EXPECT_TRUE(library().hasNoCurrentPreset());
    // Without a current preset the new name goes to the kit alone, and taking a state must not
    // reset it.
    EXPECT_EQ(library().renameCurrentPreset("Unsaved"), KIV_OK);
    library().getState(state);
    EXPECT_EQ(library().getName(), "Unsaved");
}

TEST_F(Library, StateFallsBackOnTheLastKitOnlyIfThereIsOne) {
    juce::MemoryBlock state;
    app->connected = false;
    // No engine can be asked, so the state is made from the kit that the library still holds.
    // After clear there is none, and the call fails.
    EXPECT_EQ(library().getState(state), KIV_OK);
    library().clear();
    EXPECT_EQ(library().getState(state), KIV_ERR_OBJ_NOT_INITIALIZED);
}

TEST_F(Library, TraksAreSortedAndLoadedByName) {
    // The sorted list is "-none-", "Broken", "up", and looking up a name ignores its case.
    EXPECT_EQ(library().findFactoryTrak("-NONE-"), 0);
    EXPECT_EQ(library().getFactoryTrakName(1), "Broken");
    EXPECT_EQ(library().loadFactoryTrakByName("down", true), KIV_ERR_NOT_FOUND);
    EXPECT_LT(library().loadFactoryTrakByName("Broken", true), KIV_OK);
    EXPECT_EQ(app->param(kVornSlot_Generator, kPrmID_trak_common_enabled), 1);
    EXPECT_EQ(library().loadFactoryTrakByName("Up", false), KIV_OK);
    // The flag passed with the name ends up in this parameter, so loading with false switches it
    // off.
    EXPECT_EQ(app->param(kVornSlot_Generator, kPrmID_trak_common_enabled), 0);
}

TEST_F(Library, AnnouncesWhatChanged) {
    Listener listener;
    EXPECT_TRUE(library().addListener(listener));
    EXPECT_FALSE(library().addListener(listener));
    // Drops the messages from starting up, so that only those of the calls below are compared.
    app->shown.clear();
    app->saveAs("Mine", 9);
    EXPECT_THAT(listener.heard, ElementsAre(Pair(":Qp1", 5), Pair(":Qp4", 5), Pair(":Qp1", 5), Pair(":Qps", 5)));
    library().saveCurrentPreset();
    library().selectPresetByID(5);
    library().deleteCurrentPresetSelectNext();
    EXPECT_THAT(app->shown, ElementsAre(kQirPatchLoaded, kQirDataChanged, kQirPatchLoaded));
    // The listener is a local variable and the library outlives it, so it must be removed before
    // the test ends.
    EXPECT_EQ(library().removeListener(listener), 1);
}

TEST_F(Library, AHostThreadGetsItsSoundAtOnceAndLeavesTheViewsToTheMessageThread) {
    app->shown.clear();
    app->applied = 0;
    // Joined at once, so the checks below run after the thread has finished and do not race with
    // it.
    std::jthread([this] { library().selectPresetByID(1); }).join();
    EXPECT_EQ(app->applied, 1);
    EXPECT_THAT(app->shown, IsEmpty());
    // The message held back by the other thread is delivered first, then the one passed here.
    library().notifyApp(kQirPatchChanged, kQirDataChanged);
    EXPECT_THAT(app->shown, ElementsAre(kQirPatchLoaded, kQirDataChanged));
}

TEST_F(Library, AHostThreadNeverGetsHalfOfOnePresetAndHalfOfAnother) {
    // Index and name come from one state. If the preset changed while the state was being put
    // together, the index would point to a program with another name.
    const std::jthread host([this](std::stop_token stop) {
        juce::MemoryBlock state;
        for (kiv_patch patch; !stop.stop_requested();) {
            library().getState(state);
            patch.loadData(state);
            EXPECT_EQ(library().getProgramPreset(patch.getIndex()).name, patch.getName());
        }
    });
    // Switches between the presets 1, 2 and 3. When the test ends, the thread's destructor asks it
    // to stop and waits for it, while the library is still there.
    for (uint32_t i = 0; i < 100; ++i) library().selectPresetByID(1 + i % 3);
}

}  // namespace

TEST(FactoryContent, EveryKitAndPatternLoadsFromTheProgramsArchives) {
    TestContent content;
    // TestContent owns its blocks, so the program's bytes are copied into it.
    const auto copyOf = [](KivBytes bytes) { return juce::MemoryBlock(bytes.data(), bytes.size()); };
    for (size_t i = 0; i < content.banks.size(); ++i) content.banks[i] = copyOf(kivGetFactoryBank(kQirFactoryBanks[i]));
    content.traks = copyOf(kivGetFactoryTraks());
    TestInstance app(content);
    kivqir_db& library = app.library;
    EXPECT_EQ(library.getName(), "Ostrevan");

    for (int i = 0; i < library.getNumPresets(); ++i) {
        SCOPED_TRACE(library.getPresetAt(i).name);
        EXPECT_EQ(library.selectPresetAt(i), KIV_OK);
        EXPECT_EQ(app.sound(), kVornMaxVoices);
        // The fallback 1000 comes back for a key that the kit lacks, so a lower value shows that
        // the key is there.
        for (const FourCC key : {"TMPO"_cc, "SYNC"_cc, "ARPE"_cc, "INPV"_cc, "OUTV"_cc})
            EXPECT_LT(library.getFloatParam(key, 1000), 1000) << fourCCText(key);
        // Each kit names a trak, and a name that is not in the factory list would give a negative
        // index.
        EXPECT_GE(library.findFactoryTrak(library.getStringParam("ARPS"_cc, "")), 0);
    }
    EXPECT_EQ(library.getFactoryTrakName(0), "-none-");
    for (int i = 0; i < library.getNumFactoryTraks(); ++i) EXPECT_EQ(library.kivFactoryTrakToDSP(i, true), KIV_OK);
}
