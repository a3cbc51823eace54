/*
 * Builds two drop-down menus, one that acts on the library's current patch and one that opens
 * documents and a web page. In the save menu, saving and deleting run at once, while the other
 * picks open a dialog with the menu as its listener. The dialog's answer comes back through
 * onDialogEvent, which passes it on to be named, imported or exported. Results of these actions go
 * through alertIfFailed, so the user hears only of failures. A message about presets makes the
 * save menu set its item flags again.
 */
#include "zuxz_menus.h"

#include "dlg/zuxdlg_standard.h"
#include "kiv_files.h"
#include "kiv_language.h"
#include "kiv_prefs.h"
#include "kivqir/kivqir_db.h"

namespace {

// clang-format off
constexpr KivLangText kSaveFailed{"KEYMSG_SaveFailed", "Failed to Save Patch"},
    kRenameFailed{"KEYMSG_RenameFailed", "Failed to Rename Patch"},
    kDeleteFailed{"KEYMSG_DeleteFailed", "Failed to Delete Patch"},
    kDeleteFailedText{"KEYMSG_DeleteFailedText", "delete failed..."},
    kImportFailed{"KEYMSG_ImportFailed", "Failed to Import Patch "},
    kExportFailed{"KEYMSG_ExportFailed", "Failed to Export Patch "},
    kWriteFailed{"KEYMSG_WriteFailed", "Failed to write data to file"},
    kDocumentMissing{"KEYMSG_DocumentMissing", "Document Not Installed"},
    kDocumentMissingText{"KEYMSG_DocumentMissingText",
                         "{document} is not installed.\nThe help menu looks for it in\n{folder}"},
#if JUCE_WINDOWS
    kDocumentHowTo{"KEYMSG_DocumentHowToWindows", "Copy the PDF files that come with the program there."},
#else
    kDocumentHowTo{"KEYMSG_DocumentHowTo", "\"make install\" puts the documents there."},
#endif
    kSaveAsTitle{"KEYDLG_SaveAsTitle", "save patch as..."},
    kRenameTitle{"KEYDLG_RenameTitle", "rename patch..."},
    kPatchName{"KEYDLG_PatchName", "patch name"},
    kImportTitle{"KEYDLG_ImportTitle", "import patch file"},
    kExportTitle{"KEYDLG_ExportTitle", "export patch file"};
// clang-format on

constexpr std::string_view kDiskGlyph = "\uF0C7";
constexpr std::string_view kForumAddress = QUORVELIN_FORUM_URL;
constexpr float kItemFontAdjust = 3;

constexpr zuxListItemRecord kSeparator{.id = kZuxSeparatorId, .text = "-"};

// The ids are what onItemPicked switches on, so the rows can be moved freely; the texts are
// language keys.
constexpr zuxListItemRecord kSaveItems[] = {
    zuxItem(zuxz_savemenu::kSave, "KEYMNU_Save"),
    zuxItem(zuxz_savemenu::kSaveAs, "KEYMNU_SaveAs"),
    zuxItem(zuxz_savemenu::kRename, "KEYMNU_Rename"),
    kSeparator,
    zuxItem(zuxz_savemenu::kImport, "KEYMNU_Import"),
    zuxItem(zuxz_savemenu::kExport, "KEYMNU_Export"),
    kSeparator,
    zuxItem(zuxz_savemenu::kDelete, "KEYMNU_Delete"),
};

constexpr zuxListItemRecord kHelpItems[] = {
    zuxItem(zuxz_helpmenu::kGuide, "KEYMNU_QSG_EN"),
    zuxItem(zuxz_helpmenu::kGuideJapanese, "KEYMNU_QSG_JP"),
    zuxItem(zuxz_helpmenu::kManual, "KEYMNU_HelpManual"),
    zuxItem(zuxz_helpmenu::kForum, "KEYMNU_KIVForum"),
};

// Not every file chooser adds the extension, and Import offers no file without one. The user was asked only about
// replacing the very file chosen, so the longer name gets a number if it is taken.
juce::File withPresetExtension(const juce::File& file) {
    // Removing the stars turns a pattern list such as "*.a;*.b" into ".a;.b", which
    // hasFileExtension reads as alternatives. The extension is appended and never replaces
    // another: with the extension "a", "Bass.old" becomes "Bass.old.a".
    if (file.exists() || file.hasFileExtension(kiv_patch::getOpenWildcards().removeCharacters("*"))) return file;
    return juce::File(file.getFullPathName() + "." + kiv_patch::getFileExtension()).getNonexistentSibling();
}

void kivShellOpenFile(const juce::File& document) {
    if (document.existsAsFile()) document.startAsProcess();
}

// An installation for one user cannot write to the shared folder, and has the documents beside the settings.
juce::File findDocument(const char* name) {
    // The user's own copy wins over the shared one. The shared path is returned without a test, so
    // the caller has to check that the file exists.
    const juce::File own = kivPrefsFolder().getChildFile(name);
    return own.existsAsFile() ? own : kivGetAppDataDir().getChildFile(name);
}

// A menu that only closed would leave the user wondering: a document that is not there is said in the window, with
// where it belongs.
void openDocument(zux& menu, const char* name) {
    const juce::File document = findDocument(name);
    if (document.existsAsFile()) return kivShellOpenFile(document);
    const juce::String where = kivLangTranslate(kDocumentMissingText)
                                   .replace("{document}", name)
                                   .replace("{folder}", kivPrefsFolder().getFullPathName());
    zuxdlg_alert_new(&menu, KIV_OK, kivLangTranslate(kDocumentMissing),
                     where + "\n" + kivLangTranslate(kDocumentHowTo));
}

}  // namespace

// The save menu

void zuxz_savemenu::placeAt(zuxRect rect, FourCC menuId) {
    createFromLayout(
        zuxRec(kZuxIconMenu, menuId, rect).withText(kDiskGlyph).font(kFontRoleMenu, kItemFontAdjust).items(kSaveItems));
    // Sets the flags at once; otherwise they would wait for the first message about presets.
    refreshItems();
}

void zuxz_savemenu::refreshItems() {
    kivqir_db* library = getApp().zuxaGetPatchDB();
    // Without a library the whole menu is disabled and the flags of its items stay as they were.
    setEnabled(library != nullptr);
    if (!library) return;
    const bool writable = library->isCurrentPresetWritable();
    setItemFlagById(kSave, writable);
    // Unlike Save and Delete, Rename keeps its flag when there is no current preset at all, not
    // only when that preset is writable.
    setItemFlagById(kRename, writable || library->hasNoCurrentPreset());
    setItemFlagById(kDelete, writable);
}

void zuxz_savemenu::onAppMessage(FourCC message, int) {
    if (message == kZuxMsgPresets) refreshItems();
}

void zuxz_savemenu::onItemPicked() {
    kivqir_db* library = getApp().zuxaGetPatchDB();
    if (!library) return;
    // The current name prefills the name dialogs, forms the proposed export file name and
    // identifies the patch in a save alert.
    const juce::String name = library->getName();
    switch (getItemId()) {
        case kSave: alertIfFailed(library->saveCurrentPreset(), kivLangTranslate(kSaveFailed), name); break;
        case kSaveAs:
            // Save As and Rename open the same kind of dialog and get the same event back, so the
            // dialog id is what tells them apart in takeName.
            zuxdlg_getstrings_openOne(this, kivLangTranslate(kSaveAsTitle), kivLangTranslate(kPatchName), name, this,
                                      kSaveAsDialog);
            break;
        case kRename:
            zuxdlg_getstrings_openOne(this, kivLangTranslate(kRenameTitle), kivLangTranslate(kPatchName), name, this,
                                      kRenameDialog);
            break;
        case kDelete:
            alertIfFailed(library->deleteCurrentPresetSelectNext(), kivLangTranslate(kDeleteFailed),
                          kivLangTranslate(kDeleteFailedText));
            break;
        case kImport:
            zuxdlg_fileio_openLoad(this, kivLangTranslate(kImportTitle), this, kiv_patch::getOpenWildcards(),
                                   kImportDialog);
            break;
        case kExport:
            zuxdlg_fileio_openSave(this, kivLangTranslate(kExportTitle), name + "." + kiv_patch::getFileExtension(),
                                   this, kiv_patch::getFileWildcard(), kExportDialog);
            break;
        default: break;
    }
}

void zuxz_savemenu::onDialogEvent(zuxdlg& dialog, FourCC event) {
    // The library is fetched anew, as the dialog answers later than the pick. takeName, importFile
    // and exportFile use it without a test and rely on this one.
    if (!getApp().zuxaGetPatchDB()) return;
    // The event decides the cast: accepted text is taken to come from a zuxdlg_getstrings and a
    // chosen file from a zuxdlg_fileio. A dialog of another type that sent one of these events to
    // this menu would break that.
    if (event == kZuxDlgTextAccepted) takeName(dialog.getId(), static_cast<zuxdlg_getstrings&>(dialog).readField(0));
    if (event == kZuxDlgOpenChosen) importFile(static_cast<zuxdlg_fileio&>(dialog).getFile());
    // Only a file to be written has its extension completed; a file to be opened is taken as
    // chosen.
    if (event == kZuxDlgSaveChosen) exportFile(withPresetExtension(static_cast<zuxdlg_fileio&>(dialog).getFile()));
}

void zuxz_savemenu::takeName(FourCC dialogId, const juce::String& name) {
    // Trimming serves only this test: a name of blanks is dropped without an alert, while any
    // other name is passed on with its outer blanks.
    if (name.trim().isEmpty()) return;
    kivqir_db& library = *getApp().zuxaGetPatchDB();
    if (dialogId == kSaveAsDialog) alertIfFailed(library.saveCurrentAsNew(name), kivLangTranslate(kSaveFailed), name);
    if (dialogId == kRenameDialog)
        alertIfFailed(library.renameCurrentPreset(name), kivLangTranslate(kRenameFailed), name);
}

void zuxz_savemenu::importFile(const juce::File& file) {
    const juce::String name = file.getFileName();
    // The lambda turns each way to fail into a code, so a single alert below covers them all.
    const auto import = [&]() -> KivResultCode {
        if (name.isEmpty()) return KIV_ERR_FILE_BADPATH;
        // No preset is as large as that, and reading it could exhaust the memory.
        if (size_t(file.getSize()) > kiv_patch::kMaxKitSize + kiv_patch::kMaxXmlSize) return KIV_ERR_FILE_UNKNOWNTYPE;
        juce::MemoryBlock data;
        // An empty file counts as a read failure and never reaches the library. So does a file
        // that has vanished: its size of 0 passes the test above, and then loading fails.
        if (!file.loadFileAsData(data) || data.isEmpty()) return KIV_ERR_FILE_READFAIL;
        return getApp().zuxaGetPatchDB()->importPresetData(data.getData(), data.getSize(), name);
    };
    alertIfFailed(import(), kivLangTranslate(kImportFailed), name);
}

void zuxz_savemenu::exportFile(const juce::File& file) {
    const juce::String name = file.getFileName(), heading = kivLangTranslate(kExportFailed);
    if (name.isEmpty()) return alertIfFailed(KIV_ERR_FILE_BADPATH, heading, name);

    juce::MemoryBlock data;
    // The state is fetched before the disk is touched, so a library that fails leaves neither a
    // folder nor a file behind.
    if (const auto result = getApp().zuxaGetPatchDB()->getState(data); result < 0)
        return alertIfFailed(result, heading, name);
    // The folder is created first because the chosen path may name one that does not exist yet.
    // The system's own message joins the heading, since the code alone would not say why it
    // failed.
    if (const auto folder = kivCreateFolder(file.getParentDirectory()); folder.failed())
        return alertIfFailed(KIV_ERR_FILE_CREATEFAIL, heading + " : " + folder.getErrorMessage(), name);
    // The heading is put together even when the write succeeds; alertIfFailed then drops it.
    alertIfFailed(kivWriteFile(file, data), heading + " : " + kivLangTranslate(kWriteFailed), name);
}

void zuxz_savemenu::alertIfFailed(KivResultCode result, const juce::String& heading, const juce::String& text) {
    // Zero and positive codes count as success and show nothing, so callers can pass on a result
    // without testing it.
    if (result < 0) zuxdlg_alert_new(this, result, heading, text);
}

// The help menu

void zuxz_helpmenu::placeAt(zuxRect rect, FourCC menuId) {
    createFromLayout(zuxRec(kZuxIconMenu, menuId, rect)
                         .withText("?")
                         .font(kZuxFontText, kItemFontAdjust)
                         .icon(kZuxFontText, kItemFontAdjust)
                         .items(kHelpItems));
    // This is set once, as the address is fixed when the program is built; the save menu's flags
    // follow the library instead.
    setItemFlagById(kForum, !kForumAddress.empty());
}

void zuxz_helpmenu::onItemPicked() {
    switch (getItemId()) {
        // The file names must match the installed documents exactly, since findDocument looks for
        // just this name in both folders. A miss ends in an alert, not in silence.
        case kGuide: return openDocument(*this, "Quorvelin_QSG.pdf");
        case kGuideJapanese: return openDocument(*this, "Quorvelin_QSG_J.pdf");
        case kManual: return openDocument(*this, "Quorvelin_Manual.pdf");
        case kForum: juce::URL(zuxUtf8(kForumAddress)).launchInDefaultBrowser(); break;
        default: break;
    }
}
