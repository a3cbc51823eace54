// The selectors, the save menu and the settings, worked with the mouse.

#include "ctl/zuxi_label.h"
#include "dlg/zuxdlg_standard.h"
#include "engine/support/hostile_sounds.h"
#include "kiv_files.h"
#include "kiv_language.h"
#include "kiv_strings.h"
#include "kiv_theme.h"
#include "panels/ux_maintop.h"
#include "small_factory.h"
#include "support/gallery.h"
#include "support/shown_words.h"
#include "zuxv_prefs.h"
#include "zuxz_menus.h"
#include "zuxz_selector_arp.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Selector = zuxz_selector;

// Reads the rows from top to bottom, separator included, so one ElementsAre checks both content
// and order. An empty list gives an empty vector.
std::vector<std::string> rowsOf(zuxi_listbox& list) {
    std::vector<std::string> rows;
    for (int row = 0; row < list.getNumRows(); ++row) rows.push_back(list.getRowText(row).toStdString());
    return rows;
}

// Chooses an item the way a closing popup would, without opening one. JUCE menus report 0 for a
// dismissed menu, so results count from 1 and row 0 is sent as 1. The flag is asserted first, so
// picking a disabled item fails. ASSERT_TRUE leaves just this function: the calling test runs on
// and may then find no dialog.
void pick(zuxi_menupop& menu, FourCC item) {
    const auto match = menu.getRootItem().findById(int32_t(item));
    ASSERT_TRUE(match && match.item->getFlag()) << fourCCText(item);
    menu.onMenuResult(match.row + 1);
}

// Runs a whole application with its views and works it through simulated clicks. Tests act on a
// selector or menu and then read back the shown name, the engine's values or the alert on top.
// Calling start() again inside a test acts as a restart and shows what was kept in storage.
class MainWindow : public testing::Test {
protected:
    MainWindow() { start(); }

    // The old application is destroyed before the new one is built. Without the reset, make_unique
    // would construct the second while the first still lived, and the restart would not read what
    // the first leaves behind on closing.
    void start(zuxUIKind kind = kZuxUIStandalone) {
        app.reset();
        app = std::make_unique<RunningApp>(kind, nullptr, smallFactory());
        app->zuxaCreateViews();
    }

    // Both selectors are looked up at each call because start() replaces the application. A
    // reference kept across start() would dangle.
    Selector& kits() { return *findNode<zuxz_selector_kit>(*app); }
    Selector& patterns() { return *findNode<zuxz_selector_arp>(*app); }
    void click(zux_view& view, FourCC child) { mouse.click(*view.findChild(child)->getComponent()); }
    static std::string nameIn(Selector& selector) {
        return selector.findChild(Selector::kNameId)->getText().toStdString();
    }

    // The caption and the text of the alert on top, which it closes.
    std::string takeAlert() {
        // The cast gives null both when no dialog is open and when the top one is of another kind,
        // so an empty result means "no alert". The text is joined before close(), while the
        // alert's children can still be read. Title and message are parted by "|", as in "Document
        // Not Installed|...".
        auto* alert = dynamic_cast<zuxdlg_alert*>(app->topDialog());
        if (!alert) return {};
        const auto text = alert->findChild(kZuxDlgTitle)->getText() + "|" + alert->findChild(kZuxDlgMessage)->getText();
        alert->close();
        return text.toStdString();
    }

    // Held by pointer so that start() can destroy and rebuild it within one test. The mouse below
    // lives on across such restarts.
    std::unique_ptr<RunningApp> app;
    TestMouse mouse;
};

class Selectors : public MainWindow {
protected:
    // The lists belong to the selector's menu and can be read while the popup is closed, which
    // several tests rely on after stepping with the arrows.
    static zuxi_listbox& list(Selector& selector, FourCC id) {
        return *selector.getMenu()->findChild<zuxi_listbox>(id);
    }
    zuxi_listbox& banks() { return list(kits(), Selector::kBankListId); }
    zuxi_listbox& presets() { return list(kits(), Selector::kPresetListId); }
    // Finds the component 5 pixels inside the row's top left corner, in the coordinates of the
    // scrolled content: row 4 is looked for at y = 4 * height + 5. JUCE's list box keeps
    // components for the rows on show, so the index should be one that is visible.
    static juce::Component& row(zuxi_listbox& rows, int index) {
        auto* inside = rows.getListBox().getViewport()->getViewedComponent();
        return *inside->getComponentAt(5, rows.getListBox().getRowHeight() * index + 5);
    }
};

// The bank has four entries, and the walk goes through rows 0, 1, 2 and 3 and back to 2. The
// arrows are disabled at the ends rather than wrapping round.
TEST_F(Selectors, TheArrowsStepThroughTheBankAndStopAtItsEnds) {
    EXPECT_EQ(nameIn(kits()), "Ostrevan");
    EXPECT_FALSE(kits().findChild(Selector::kPreviousId)->isEnabled());
    click(kits(), Selector::kNextId);
    click(kits(), Selector::kNextId);
    EXPECT_EQ(nameIn(kits()), "Wild");
    EXPECT_EQ(tempoOf(*app), 1);
    EXPECT_EQ(takeAlert(), "");

    // Row 3 fails to load, yet the position still moves onto it. That is why Next is now disabled,
    // and why Previous leads to row 2 and not to row 1.
    click(kits(), Selector::kNextId);
    EXPECT_THAT(takeAlert(), HasSubstr("Failed to Load Selected Preset|preset load failed..."));
    EXPECT_FALSE(kits().findChild(Selector::kNextId)->isEnabled());
    click(kits(), Selector::kPreviousId);
    EXPECT_EQ(presets().getSelectedRow(), 2);
}

// Separates looking from loading: a click on a bank changes just the list of presets beside it, a
// click on a preset loads it, and a double click also closes the popup.
TEST_F(Selectors, BrowsingABankLoadsNothingUntilAPresetIsClicked) {
    click(kits(), Selector::kNameId);
    ASSERT_TRUE(kits().isPopupOpen());
    EXPECT_TRUE(kits().findChild(Selector::kNameId)->isOn());
    EXPECT_THAT(rowsOf(banks()), ElementsAre("Factory", "Neon", "Template", "User", "-", "Horizons", "Workshop"));
    saveToGallery(*app, "preset-browser");

    // Row 1 is "Neon" and row 4 is the "-" line between the two groups of banks. The second click
    // must leave "Neon" selected with its presets listed.
    mouse.click(row(banks(), 1));
    mouse.click(row(banks(), 4));
    EXPECT_EQ(banks().getSelectedRow(), 1) << "the line cannot be chosen";
    EXPECT_THAT(rowsOf(presets()), ElementsAre("Bell"));
    // No preset of the browsed bank is the loaded one, so no row is marked and the name on the
    // selector stays as it was.
    EXPECT_EQ(presets().getSelectedRow(), -1);
    EXPECT_EQ(nameIn(kits()), "Ostrevan");

    // The changed tempo proves that one click was enough to load. The popup stays open so that
    // further presets can be tried.
    mouse.click(row(presets(), 0));
    EXPECT_EQ(tempoOf(*app), 140);
    EXPECT_TRUE(kits().isPopupOpen());
    mouse.doubleClick(row(presets(), 0));
    EXPECT_FALSE(kits().isPopupOpen());
    EXPECT_FALSE(kits().findChild(Selector::kNameId)->isOn());

    // After a restart both the preset and its bank must come back, although the bank was reached
    // by browsing.
    start();
    EXPECT_EQ(nameIn(kits()), "Bell");
    EXPECT_EQ(banks().getSelectedRow(), 1);
}

TEST_F(Selectors, TheBrowserOpensOnWhatAnotherInstanceHasSavedMeanwhile) {
    app->patches().saveCurrentAsNew("Mine");
    // The second instance is a temporary that is gone at the end of this statement. What it saved
    // can therefore reach the first instance just through storage, which the browser has to read
    // again when it opens.
    RunningApp(kZuxUIStandalone, nullptr, smallFactory()).patches().saveCurrentAsNew("Its");
    click(kits(), Selector::kNameId);
    EXPECT_THAT(rowsOf(presets()), ElementsAre("Its", "Mine"));
    // "Its" was saved last but is listed first, which moves "Mine" from row 0 to row 1. The mark
    // must follow the current preset and not stay on its old row number.
    EXPECT_EQ(presets().getSelectedRow(), 1);
}

TEST_F(Selectors, ThePatternFollowsThePresetAndAChoiceGoesIntoIt) {
    // Reads the pattern's name from the patch at each call, so the test can tell what is stored
    // from what the selector shows.
    const auto stored = [this] { return app->patches().getStringParam(kPatchKeyArpSelection, {}); };
    EXPECT_EQ(nameIn(patterns()), "Up");
    click(patterns(), Selector::kPreviousId);
    EXPECT_EQ(nameIn(patterns()), "Down");
    EXPECT_EQ(stored(), "Down");
    // Set past the selector, as other code would do it. The shown name must follow without a
    // click.
    app->zuxaLonerParam_SetString(kLonerParam_ArpSelection, "Up");
    EXPECT_EQ(nameIn(patterns()), "Up");

    // Showing a pattern that this build lacks must not replace it by one that it has.
    app->patches().selectPresetAt(2);
    // The name comes from the preset itself, so it can be shown although no row of the list
    // matches it. The selected row is -1 for that reason.
    EXPECT_EQ(nameIn(patterns()), "Sideways");
    EXPECT_EQ(list(patterns(), Selector::kPatternListId).getSelectedRow(), -1);
    EXPECT_EQ(stored(), "Sideways");
}

// Adds the steps of the save menu: pick an item, answer the dialog that this opens, then look at
// the selector, the files or the alert. The helpers take the dialog on top, so an alert left open
// by an earlier step has to be taken first.
class SaveMenu : public MainWindow {
protected:
    using enum zuxz_savemenu::Item;

    zuxz_savemenu& menu() { return *findNode<zuxz_savemenu>(*app); }
    // Reads the same flag that pick() insists on, so an item for which this is false cannot be
    // picked either.
    bool offers(zuxz_savemenu::Item item) { return menu().getItemById(int32_t(item))->getFlag(); }

    // Serves both saving under a new name and renaming, whose dialogs share the same first field.
    // The field's text is replaced as a whole and OK is clicked, even when the name is empty.
    void enterName(zuxz_savemenu::Item item, const juce::String& name) {
        pick(menu(), item);
        zuxdlg& dialog = *app->topDialog();
        dialog.findChild(zuxdlg_getstrings::kFirstFieldId)->setText(name);
        click(dialog, kZuxDlgOk);
    }

    // Answers the file dialog directly with a path, which need not exist. Casting to a reference
    // throws std::bad_cast if another kind of dialog is on top, so a wrong dialog ends the test at
    // once.
    void chooseFile(zuxz_savemenu::Item item, const juce::File& file) {
        pick(menu(), item);
        dynamic_cast<zuxdlg_fileio&>(*app->topDialog()).choose(file);
    }

    const juce::File folder = kivUserDataDir();
};

TEST_F(SaveMenu, SavesRenamesAndDeletesUserPresetsOnly) {
    // The preset loaded at the first start is not the user's own, so it cannot be overwritten,
    // renamed or deleted.
    EXPECT_FALSE(offers(kSave) || offers(kRename) || offers(kDelete));
    // An empty name must save nothing. Otherwise the selector would now show a new preset instead
    // of the old name.
    enterName(kSaveAs, "");
    EXPECT_EQ(nameIn(kits()), "Ostrevan");

    // Leaves two presets, "First" and "Another", since the rename acts on the one saved last. The
    // tempo is changed after the rename, so finding 66 after the restart proves that the plain
    // save wrote it.
    enterName(kSaveAs, "First");
    enterName(kSaveAs, "Second");
    enterName(kRename, "Another");
    app->zuxaLonerParam_SetValue(kLonerParam_Tempo, 66);
    pick(menu(), kSave);
    EXPECT_EQ(takeAlert(), "");

    start();
    EXPECT_EQ(nameIn(kits()), "Another");
    EXPECT_EQ(tempoOf(*app), 66);
    // With "Another" gone, the remaining user preset is loaded in its place, and the list must
    // hold that one alone.
    pick(menu(), kDelete);
    EXPECT_EQ(nameIn(kits()), "First");
    EXPECT_THAT(rowsOf(kits().getMenu()->getList()), ElementsAre("First"));
}

TEST_F(SaveMenu, RenamesASoundThatAHostHasRestored) {
    enterName(kSaveAs, "Mine");
    // The application is given back its own state, as a host does when it reopens a song. The
    // current sound then comes from that state and not from a choice in the browser, and renaming
    // must work all the same.
    juce::MemoryBlock state;
    app->zuxaGetStateData(state);
    app->zuxaSetStateData(state.getData(), state.getSize());
    enterName(kRename, "For this song");
    EXPECT_EQ(nameIn(kits()), "For this song");
}

TEST_F(SaveMenu, AnExportGetsANameThatImportOffersAndReplacesNothingUnasked) {
    // The order of the cases matters. The first shows that ".2" is not taken for an extension, so
    // ".qvln" is appended. The second types the same name again, finds the first file and gets
    // "(2)" before the extension. The third already ends in an extension that export knows and
    // keeps it.
    for (const auto& [typed, written] :
         {std::pair("Lead 1.2", "Lead 1.2.qvln"), {"Lead 1.2", "Lead 1.2(2).qvln"}, {"Lead.kivk", "Lead.kivk"}}) {
        chooseFile(kExport, folder.getChildFile(typed));
        EXPECT_TRUE(folder.getChildFile(written).existsAsFile()) << written;
    }
}

TEST_F(SaveMenu, ImportsWhatItExported) {
    // 0.875 is 7/8, which a float holds exactly, so the comparison after the import can ask for
    // equality.
    app->zuxaAutoParam_SetValue(kHostParam_MacroA1, 0.875f);
    // Neither the folder nor an extension exists yet: export has to create the one and append the
    // other, which gives "Gift.qvln".
    chooseFile(kExport, folder.getChildFile("new folder/Gift"));
    // Moves to another preset, so that the name and the macro's value checked below can come from
    // just the imported file.
    app->patches().selectPresetAt(1);
    chooseFile(kImport, folder.getChildFile("new folder/Gift.qvln"));
    EXPECT_EQ(takeAlert(), "");
    EXPECT_EQ(nameIn(kits()), "Gift");
    EXPECT_EQ(app->zuxaAutoParam_GetValue(kHostParam_MacroA1), 0.875f);
    // An imported preset counts as the user's own, so it can be saved over.
    EXPECT_TRUE(offers(kSave));
}

TEST_F(SaveMenu, ABadFileGetsAnAlertAndChangesNothing) {
    const auto file = folder.getChildFile("bad.qvln");
    // Each expected text is the title, the file's name, the result code and a sentence for the
    // user. An empty file counts as unreadable, while one with foreign content is read and then
    // refused. The same path is rewritten in each round.
    for (const auto& [content, shown] :
         {std::pair("", "Failed to Import Patch |bad.qvln\nKIV_ERR_FILE_READFAIL\nThe file could not be read."),
          {"Neither a kit nor a kit file, however long it goes on.",
           "Failed to Import Patch |bad.qvln\nKIV_ERR_FILE_UNKNOWNTYPE\nThe file is not a preset."}}) {
        ASSERT_EQ(kivWriteTextFile(file, content), KIV_OK);
        chooseFile(kImport, file);
        EXPECT_EQ(takeAlert(), shown);
        // The preset from the start must still be loaded after either failure.
        EXPECT_EQ(nameIn(kits()), "Ostrevan");
    }
}

// A preset whose sound file cannot be had loads without it, on import and on a kit change alike, and the window names
// the sound and why.
TEST_F(SaveMenu, AKitThatLeavesItsSoundOutSaysSo) {
    const auto sound = folder.getChildFile("wide.wav");
    // Writes the sound file's bytes, replacing what an earlier call put there. The path stays the
    // same throughout, so a preset that refers to it meets the new content at its next load.
    const auto put = [&](const std::string& bytes) {
        ASSERT_EQ(kivWriteFile(sound, bytes.data(), bytes.size()), KIV_OK);
    };
    put(hostile::waveOf(2, 16, 100));
    // The slot is first made a sound file oscillator and then given its file, since the path is a
    // property of the object in the slot.
    ASSERT_EQ(app->bridge().dspPropSet(0, kVornSlot_Osc1, 0, kVornPropID_ObjID, int32_t(kVornType_OscSoundFile)),
              KIV_OK);
    ASSERT_EQ(
        app->bridge().dspPropSet(0, kVornSlot_Osc1, 0, kVornPropID_SoundFile, 0, sound.getFullPathName().toRawUTF8()),
        KIV_OK);
    // Selects the first preset with this name. Callers check for a result of at least KIV_OK, so
    // the error for an unknown name has to lie below it.
    const auto select = [&](const juce::String& name) {
        for (const auto& preset : app->allPresets())
            if (preset.name == name) return app->patches().selectPresetByID(preset.presetID);
        return KIV_ERR_NOT_FOUND;
    };
    enterName(kSaveAs, "Wide");
    chooseFile(kExport, folder.getChildFile("Wide"));
    // Leaving the preset while its sound is still readable shows that no alert appears without
    // cause. It also makes the later steps load the preset afresh.
    ASSERT_GE(select("Ostrevan"), KIV_OK);
    EXPECT_EQ(takeAlert(), "");

    // From here the same path holds a file that cannot be read as a sound. The preset itself is
    // unharmed, so it must still load and take its name.
    put(hostile::waveOf(2881, 16));
    const auto told = testing::Eq(
        "Sounds not loaded|The preset plays without these sounds, which could not be loaded:\nwide.wav\n"
        "KIV_ERR_FILE_FORMATNOTSUPPORTED\nFiles of this kind cannot be read.");
    chooseFile(kImport, folder.getChildFile("Wide.qvln"));
    EXPECT_THAT(takeAlert(), told) << "on import";
    EXPECT_EQ(nameIn(kits()), "Wide");
    ASSERT_GE(select("Ostrevan"), KIV_OK);
    EXPECT_EQ(takeAlert(), "");
    ASSERT_GE(select("Wide"), KIV_OK);
    EXPECT_THAT(takeAlert(), told) << "on a kit change";
    // One load gives one alert: a second one waiting underneath would be returned here.
    EXPECT_EQ(takeAlert(), "") << "told once";
}

TEST_F(SaveMenu, AFailedExportLeavesTheFileAsItWas) {
    const auto file = folder.getChildFile("kept.qvln");
    ASSERT_EQ(kivWriteTextFile(file, "precious"), KIV_OK);
    // The target lies "inside" an ordinary file, so no file can be created there, whatever rights
    // the user has.
    chooseFile(kExport, file.getChildFile("below a file.qvln"));
    EXPECT_THAT(takeAlert(), HasSubstr("|below a file.qvln\nKIV_ERR_FILE_CREATEFAIL\nThe change could not be stored"));

    // With the engine destroyed and the patches cleared there is nothing left to export. The
    // failure has to show before the existing file is opened for writing, or "precious" would be
    // lost.
    app->bridge().destroy();
    app->patches().clear();
    chooseFile(kExport, file);
    EXPECT_THAT(takeAlert(), HasSubstr("Failed to Export Patch |kept.qvln"));
    EXPECT_EQ(file.loadFileAsString(), "precious");
}

TEST_F(MainWindow, TheHelpMenuSaysWhereAMissingDocumentBelongs) {
    auto& help = *findNode<zuxz_helpmenu>(*app);
    kivPrefsFolder().getChildFile("Quorvelin_Manual.pdf").createDirectory();  // a folder is no document
    // The items stay enabled without their documents, which pick() asserts. Choosing one gives an
    // alert that names both the missing file and the folder where it was looked for.
    for (const auto& [item, name] : {std::pair(zuxz_helpmenu::kGuide, "Quorvelin_QSG.pdf"),
                                     {zuxz_helpmenu::kGuideJapanese, "Quorvelin_QSG_J.pdf"},
                                     {zuxz_helpmenu::kManual, "Quorvelin_Manual.pdf"}}) {
        pick(help, item);
        const std::string said = takeAlert();
        EXPECT_THAT(said, HasSubstr(std::string("Document Not Installed|") + name + " is not installed"));
        EXPECT_THAT(said, HasSubstr(kivPrefsFolder().getFullPathName().toStdString()));
        EXPECT_THAT(said, HasSubstr("\"make install\" puts the documents there"));
    }
}

// The alerts and the name dialogs speak the chosen language, like the rest of the window.
TEST_F(SaveMenu, AlertsAndNameDialogsSpeakTheChosenLanguage) {
    // The language belongs to the process and not to one application, so later tests would inherit
    // it. A destructor puts it back even when an ASSERT leaves the test early.
    struct BackToEnglish {
        ~BackToEnglish() { kivLangSelect("en"); }
    } backToEnglish;
    const auto damaged = folder.getChildFile("bad.qvln");
    ASSERT_EQ(kivWriteTextFile(damaged, "Neither a kit nor a kit file."), KIV_OK);

    // The window was built in English. The change must reach dialogs opened from now on without a
    // restart.
    ASSERT_TRUE(kivLangSelect("de"));
    pick(*findNode<zuxz_helpmenu>(*app), zuxz_helpmenu::kManual);
    // The picture is taken first because takeAlert() closes the dialog.
    saveToGallery(*app->topDialog(), "alert-german-document");
    EXPECT_THAT(takeAlert(),
                AllOf(testing::StartsWith("Dokument nicht installiert|Quorvelin_Manual.pdf ist nicht installiert.\n"
                                          "Das Hilfemenü sucht es in\n" +
                                          kivPrefsFolder().getFullPathName().toStdString() + "\n"),
                      testing::EndsWith("\"make install\" legt die Dokumente dort ab.")));
    chooseFile(kImport, damaged);
    saveToGallery(*app->topDialog(), "alert-german");
    EXPECT_EQ(takeAlert(),
              "Patch konnte nicht importiert werden|bad.qvln\nKIV_ERR_FILE_UNKNOWNTYPE\nDie Datei ist kein Preset.");
    chooseFile(kExport, damaged.getChildFile("below a file.qvln"));
    EXPECT_THAT(takeAlert(), testing::StartsWith("Patch konnte nicht exportiert werden : "));
    enterName(kSaveAs, "Mein Klang");  // so that there is a preset of the user's to rename
    for (const auto& [item, title] :
         {std::pair(kSaveAs, "Patch speichern unter..."), {kRename, "Patch umbenennen..."}}) {
        // The dialogs are closed without OK, so neither round saves or renames anything.
        pick(menu(), item);
        ASSERT_EQ(app->topDialog()->getKind(), kZuxDlgText);
        EXPECT_EQ(app->topDialog()->findChild(kZuxDlgTitle)->getText(), title);
        app->topDialog()->close();
    }

    ASSERT_TRUE(kivLangSelect("ja"));
    chooseFile(kImport, damaged);
    // The file's name and the result code are the same as in German; the title and the sentence
    // are what gets translated.
    EXPECT_EQ(
        takeAlert(),
        "パッチを読み込めませんでした|bad.qvln\nKIV_ERR_FILE_UNKNOWNTYPE\nこのファイルはプリセットではありません。");
}

// The main window's panels and the dialogs of its menus, the settings and the about page; the editors have their own.
TEST_F(MainWindow, NoPanelOrDialogShowsTheProgramsOwnWords) {
    // Records a failure and goes on, so one run reports each place that shows internal wording.
    // The text given as "what" tells them apart.
    const auto expectPlainWords = [&](zux& shown, const std::string& what) {
        EXPECT_THAT(internalWordingIn(shown), testing::IsEmpty()) << what;
    };
    for (const auto panel : {kivapp::kPanelBackground, kivapp::kPanelTop, kivapp::kPanelPatch, kivapp::kPanelKeys})
        expectPlainWords(*app->getPanel(panel), "panel " + std::to_string(panel));

    auto& save = *findNode<zuxz_savemenu>(*app);
    pick(save, zuxz_savemenu::kSaveAs);
    expectPlainWords(*app->topDialog(), "save as");
    // The name is entered and confirmed because Rename is enabled for the user's own presets, and
    // the next step needs one.
    app->topDialog()->findChild(zuxdlg_getstrings::kFirstFieldId)->setText("Plain");
    click(*app->topDialog(), kZuxDlgOk);
    pick(save, zuxz_savemenu::kRename);
    expectPlainWords(*app->topDialog(), "rename");
    app->topDialog()->close();
    pick(*findNode<zuxz_helpmenu>(*app), zuxz_helpmenu::kManual);
    expectPlainWords(*app->topDialog(), "a missing document");
    app->topDialog()->close();
    const juce::File damaged = kivUserDataDir().getChildFile("damaged.qvln");
    ASSERT_EQ(kivWriteTextFile(damaged, "Neither a kit nor a kit file."), KIV_OK);
    // One case fails on reading and one on writing, so both alerts of the save menu are looked at.
    // The export target is again a path below an ordinary file.
    for (const auto& [item, file, code] :
         {std::tuple(zuxz_savemenu::kImport, damaged, KIV_ERR_FILE_UNKNOWNTYPE),
          {zuxz_savemenu::kExport, damaged.getChildFile("below a file.qvln"), KIV_ERR_FILE_CREATEFAIL}}) {
        pick(save, item);
        dynamic_cast<zuxdlg_fileio&>(*app->topDialog()).choose(file);
        ASSERT_EQ(app->topDialog()->getKind(), kZuxDlgAlert);
        // The code's own text stands on a line of its own, after the file's name; the rest is words.
        zux& message = *app->topDialog()->findChild(kZuxDlgMessage);
        auto lines = juce::StringArray::fromLines(message.getText());
        EXPECT_EQ(lines.indexOf(juce::String(kivResultText(code))), 1) << fourCCText(item);
        lines.removeString(kivResultText(code));
        message.setText(lines.joinIntoString("\n"));
        expectPlainWords(*app->topDialog(), "the alert of a failed " + fourCCText(item));
        app->topDialog()->close();
    }
    for (const FourCC button : {ux_maintop::kSettings, ux_maintop::kLogo}) {
        click(*app->getPanel(kivapp::kPanelTop), button);
        ASSERT_NE(app->topDialog(), nullptr) << fourCCText(button);
        expectPlainWords(*app->topDialog(), fourCCText(button));
        app->topDialog()->close();
    }
}

// Opens the settings dialog directly and compares what its controls show with what the engine
// uses. The controls are searched for in the whole application, so the dialog must be open before
// menu() or setVoices() is called.
class Settings : public MainWindow {
protected:
    zuxdlg& open() { return *zuxv_prefsapp::openDialog(*app, "test"_cc); }
    // Gives null when the control is absent, which one test uses to show that a plug-in has no
    // choice of audio output.
    zuxi_menupop* menu(FourCC control) { return findNode<zuxi_menupop>(*app, control); }
    void setVoices(float count) { findNode(*app, zuxv_prefs::kVoices)->setValue(count); }
    float system(int index) { return app->engineParam(kVornSlot_System, 0, index); }
};

TEST_F(Settings, TakeEffectAndAreThereAtTheNextStart) {
    // Taken before the language changes, to compare with the button's text afterwards.
    const auto english = kivLangTranslate("KEYBTN_DONE");
    zuxdlg& dialog = open();
    pick(*menu(zuxv_prefs::kLanguage), kivLangAt(2)->fourCC);
    // The menu's item ids are the positions in the list of themes, so 3 here is the theme that
    // kivThemeAt(3) names below.
    pick(*menu(zuxv_prefs::kTheme), 3);
    pick(*menu(zuxv_prefs::kBufferSize), 2);
    EXPECT_NE(dialog.findChild(kZuxDlgDone)->getText(), english);
    // The engine holds the buffer size as a number of doublings of 8: a value of 3 means 8 << 3 =
    // 64.
    EXPECT_EQ(8 << int(system(sysblock::kProcBufSet)), 64);
    saveToGallery(*app, "settings");
    // The voice count is read back after Done and the next one-second tick, whereas language and
    // buffer size are checked while the dialog is still open.
    setVoices(48);
    click(dialog, kZuxDlgDone);
    app->tickSecond();
    EXPECT_EQ(system(sysblock::kVoiceLimit), 48);

    start();
    EXPECT_EQ(kivLangCurrentCode(), kivLangAt(2)->code);
    EXPECT_EQ(kivThemeCurrentName(), kivThemeAt(3)->name);
    EXPECT_EQ(8 << int(system(sysblock::kProcBufSet)), 64);
    EXPECT_EQ(system(sysblock::kVoiceLimit), 48);

    start(kZuxUIPlugin);
    EXPECT_EQ(system(sysblock::kVoiceLimit), kPrefDefaultNumVoices) << "a plug-in has settings of its own";
    open();
    EXPECT_EQ(menu(zuxv_prefs::kAudioOutput), nullptr);
    EXPECT_EQ(menu(zuxv_prefs::kBufferSize)->getText(), "256");
}

TEST_F(Settings, LanguageAndThemeReachTheOtherInstancesOfTheProcess) {
    // One instance keeps its views during the change; the other has them removed and makes new
    // ones afterwards. Both ways of taking on the new look are compared with the instance in which
    // it was chosen.
    RunningApp shown(kZuxUIStandalone, nullptr, smallFactory()), hidden(kZuxUIStandalone, nullptr, smallFactory());
    for (RunningApp* other : {&shown, &hidden}) {
        other->zuxaCreateViews();
        snapshotOf(*other);  // it has painted itself in the old look
    }
    hidden.zuxaRemoveViews();

    zuxdlg& dialog = open();
    pick(*menu(zuxv_prefs::kLanguage), kivLangAt(3)->fourCC);
    pick(*menu(zuxv_prefs::kTheme), 3);
    // Closed before the pictures are taken, since the dialog lies over this one instance and not
    // over the others.
    click(dialog, kZuxDlgDone);
    hidden.zuxaCreateViews();

    // The tick lets waiting updates reach the views before the picture is taken. PNG loses
    // nothing, so equal bytes from the same encoder mean equal pixels.
    const auto pixelsOf = [](RunningApp& instance) {
        instance.tickFast();
        juce::MemoryOutputStream file;
        juce::PNGImageFormat().writeImageToStream(snapshotOf(instance), file);
        return file.getMemoryBlock();
    };
    const auto expected = pixelsOf(*app);
    EXPECT_TRUE(pixelsOf(shown) == expected);
    EXPECT_TRUE(pixelsOf(hidden) == expected);
}

TEST_F(Settings, CancellingKeepsTheVoiceCount) {
    zuxdlg& dialog = open();
    setVoices(3);
    click(dialog, kZuxDlgCloseBox);
    // The tick gives a wrongly kept change the chance to reach the engine. Without it the test
    // would pass even if closing did not cancel.
    app->tickSecond();
    EXPECT_EQ(system(sysblock::kVoiceLimit), kPrefDefaultNumVoices);
}

}  // namespace
