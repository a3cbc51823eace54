// The inspector's dialogs: loading, saving and naming. They bypass the library, so a file is exactly an engine buffer.

#include "dlg/zuxdlg_standard.h"
#include "inspector/zuxv_vorneditor.h"
#include "kiv_files.h"
#include "vorn.h"

namespace {

// An object that the engine saves and loads as a whole.
struct WholeObject {
    // This slot is what scopeId is compared with to tell whether the selection is a whole object.
    FourCC slot;
    const char *noun, *capitalised;
    zuxFileKind fileKind;
    // A dialog answers only with its id, and loadFile, saveFile and applyNames find the row again
    // from that, so no id may stand twice in the same column.
    FourCC loadDialog, saveDialog, nameDialog;
    // Both properties are addressed at kVornSlot_System with path 0, not at the row's own slot.
    FourCC bufferProperty, nameProperty;
};

// A parameter that holds a file.
struct FileParam {
    FourCC button, dialog, property;
    zuxFileKind fileKind;
    // The title goes to the file dialog, the failure text to the alert when the engine refuses the
    // file.
    const char *title, *failure;
};

// A parameter that holds a text.
struct TextParam {
    FourCC button, dialog, property;
};

using Grid = zuxv_vorneditorgrid;

// clang-format off
constexpr WholeObject kWholeObjects[] = {
    {kVornSlot_Patch, "patch", "Patch", kZuxFilePatch, "Udf0"_cc, "Udfa"_cc, zuxdlg_getstrings::kPairId, kVornPropID_PatchBuffer, kVornPropID_PatchName},
    {kVornSlot_Kit,   "kit",   "Kit",   kZuxFileKit,   "Udf1"_cc, "Udfb"_cc, "Udfj"_cc,                  kVornPropID_KitBuffer,   kVornPropID_KitName},
    {kVornSlot_Trak,  "trak",  "Trak",  kZuxFileTrak,  "Udf2"_cc, "Udfc"_cc, "Udfk"_cc,                  kVornPropID_TrakBuffer,  kVornPropID_TrakName},
};

// The grid draws these buttons from its own kTextKinds table. A button listed there but in neither
// of the two tables here would open no dialog.
constexpr FileParam kFileParams[] = {
    {Grid::kLoadSoundFile, "Udf5"_cc, kVornPropID_SoundFile, kZuxFileSound,     "select sound file", "Failed to Load Sound File"},
    {Grid::kLoadSoundBank, "Udf6"_cc, kVornPropID_SoundBank, kZuxFileSoundBank, "select sound bank", "Failed to Sound Bank"},
};

constexpr TextParam kTextParams[] = {
    {Grid::kEditName, "Udfp"_cc, kVornPropID_Name},
    {Grid::kEditTag,  "Udfq"_cc, kVornPropID_Tag},
};
// clang-format on

template <class Row, size_t Count>
const Row* findRow(const Row (&table)[Count], FourCC Row::*column, FourCC code) {
    // The column is a member pointer used as the projection, so one table can be searched by
    // button, by dialog or by slot. The first match wins.
    const Row* row = std::ranges::find(table, code, column);
    return row == std::end(table) ? nullptr : row;
}

// Null for a slot outside the table. getObjectName and openNameDialog dereference the result
// untested, so they need a whole object in scope.
const WholeObject* wholeObjectIn(FourCC slot) { return findRow(kWholeObjects, &WholeObject::slot, slot); }

// The file is read completely before the engine is touched, so an unreadable file leaves the
// loaded object as it was.
KivResultCode loadObject(const zux& inspector, const WholeObject& object, const juce::File& file) {
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes)) return KIV_ERR_BUFFER_FAILALLOC;
    const int instance = inspector.getApp().zuxaGetEngineInstance();
    if (instance < 0) return KIV_ERR_INST_NOT_INITIALIZED;
    // Sent before the new buffer goes in, and for a patch only; a kit or a trak is loaded without
    // it.
    if (object.slot == kVornSlot_Patch) VornSyn_Event(instance, kivMakeNoteKillEvent());
    // The braces only point into bytes, which lives until this function returns.
    return VornSyn_LoadBuffer(instance, inspector.getEngineObject(), kVornSlot_System, 0, object.bufferProperty,
                              {static_cast<const std::byte*>(bytes.getData()), bytes.getSize()});
}

// On a failure the old file stands, and `reason` may say more than the code.
KivResultCode saveObject(const zux& inspector, const WholeObject& object, const juce::File& file,
                         juce::String& reason) {
    // The order protects the disk: the engine must deliver the whole buffer before a folder is
    // made or the file is written.
    const int instance = inspector.getApp().zuxaGetEngineInstance();
    if (instance < 0) return KIV_ERR_INST_NOT_INITIALIZED;
    std::vector<std::byte> bytes;
    const auto saved =
        VornSyn_SaveBuffer(instance, inspector.getEngineObject(), kVornSlot_System, 0, object.bufferProperty, bytes);
    // Only negative codes are failures; zero and positive results go on to the file.
    if (saved < 0) return saved;
    if (const auto folder = kivCreateFolder(file.getParentDirectory()); folder.failed()) {
        reason = folder.getErrorMessage();
        return KIV_ERR_FILE_CREATEFAIL;
    }
    const auto written = kivWriteFile(file, bytes.data(), bytes.size());
    if (written < 0) reason = "Failed to replace data in file";
    return written;
}

}  // namespace

bool zuxv_vorneditor::isWholeObject() const { return wholeObjectIn(scopeId) != nullptr; }

// A property that does not answer gives an empty string, so callers can join the result to other
// text without a test.
juce::String zuxv_vorneditor::getSystemText(FourCC property) const {
    return engine().text(kVornSlot_System, 0, property).value_or("");
}

// A patch called "Warm Pad" with the short name "WP" gives "(WP) Warm Pad"; a kit or a trak gives
// its plain name.
juce::String zuxv_vorneditor::getObjectName() const {
    const auto name = getSystemText(wholeObjectIn(scopeId)->nameProperty);
    return scopeId == kVornSlot_Patch ? "(" + getSystemText(kVornPropID_PatchShortName) + ") " + name : name;
}

// The parameter buttons are tried first and work for any selected block, while load, save and name
// need a whole object in scope. False means that no dialog was opened, so the button is still
// unhandled.
bool zuxv_vorneditor::openDialogFor(FourCC buttonId) {
    const WholeObject* object = wholeObjectIn(scopeId);
    if (const auto* file = findRow(kFileParams, &FileParam::button, buttonId)) {
        zuxdlg_fileio_openLoadKind(this, file->title, this, file->fileKind, file->dialog);
    } else if (const auto* text = findRow(kTextParams, &TextParam::button, buttonId)) {
        zuxdlg_getstrings_openOne(this, "set object name", "object name", getGrid()->getParamText(text->property), this,
                                  text->dialog);
    } else if (object && buttonId == kLoad) {
        zuxdlg_fileio_openLoadKind(this, "select " + juce::String(object->noun) + " file", this, object->fileKind,
                                   object->loadDialog);
    } else if (object && buttonId == kSave) {
        zuxdlg_fileio_openSaveKind(this, "save " + juce::String(object->noun) + " file",
                                   getSystemText(object->nameProperty), this, object->fileKind, object->saveDialog);
    } else if (object && buttonId == kName) {
        openNameDialog();
    } else {
        return false;
    }
    return true;
}

// The pair dialog takes no id from here. It has its own, kPairId, which is why the patch row of
// kWholeObjects lists that as its nameDialog.
void zuxv_vorneditor::openNameDialog() {
    const WholeObject& object = *wholeObjectIn(scopeId);
    const auto name = getSystemText(object.nameProperty), field = juce::String(object.noun) + " name";
    if (scopeId == kVornSlot_Patch)
        zuxdlg_getstrings_openPair(this, name, getSystemText(kVornPropID_PatchShortName), this);
    else
        zuxdlg_getstrings_openOne(this, "set " + field, field, name, this, object.nameDialog);
}

// The event alone decides which type the dialog is cast to, without a check, so a case may only be
// added for an event that its dialog type sends.
void zuxv_vorneditor::onDialogEvent(zuxdlg& dialog, FourCC event) {
    switch (event) {
        case kZuxDlgOpenChosen: loadFile(dialog.getId(), static_cast<zuxdlg_fileio&>(dialog).getFile()); break;
        case kZuxDlgSaveChosen: saveFile(dialog.getId(), static_cast<zuxdlg_fileio&>(dialog).getFile()); break;
        case kZuxDlgTextAccepted: applyNames(static_cast<zuxdlg_getstrings&>(dialog)); break;
        default: return;
    }
    // Reached after failures and empty answers too, because a load can change names, sub-blocks
    // and parameters at once. Other events return before it.
    refreshAll();
}

// A whole object is read here and sent as bytes, whereas a file parameter gets only the full path
// as UTF-8. That path goes to the block selected when the dialog answers, not to one remembered
// from its opening.
void zuxv_vorneditor::loadFile(FourCC dialogId, const juce::File& file) {
    const auto report = [&](KivResultCode result, const juce::String& failure) {
        if (result < 0) zuxdlg_alert_new(this, result, failure, file.getFileName());
    };
    if (const auto* object = findRow(kWholeObjects, &WholeObject::loadDialog, dialogId)) {
        report(loadObject(*this, *object, file), "Failed to Load " + juce::String(object->capitalised));
        getApp().zuxaTellOfRefusedSounds();
    } else if (const auto* param = findRow(kFileParams, &FileParam::dialog, dialogId))
        report(engine().propSet(scopeId, subBlockPath, param->property, 0, file.getFullPathName().toRawUTF8()),
               param->failure);
}

void zuxv_vorneditor::saveFile(FourCC dialogId, const juce::File& file) {
    const auto* object = findRow(kWholeObjects, &WholeObject::saveDialog, dialogId);
    // An id that belongs to no save dialog ends here, before the engine or the disk is used.
    if (!object) return;
    juce::String reason;
    const auto result = saveObject(*this, *object, file, reason);
    if (result >= 0) return;
    // With a reason, a kit file named "drums" gives "Failed to Save Kit drums : Failed to replace
    // data in file". When the engine itself refuses, the reason is empty and the text ends after
    // the file name.
    const auto failure = "Failed to Save " + juce::String(object->capitalised) + " " + file.getFileName();
    zuxdlg_alert_new(this, result, reason.isEmpty() ? failure : failure + " : " + reason, file.getFileName());
}

// An empty field sends nothing, so the old name stays and cannot be cleared from here.
void zuxv_vorneditor::applyNames(zuxdlg_getstrings& dialog) {
    const auto send = [&](int line, FourCC slot, VornPath path, FourCC property) {
        if (const auto text = dialog.readField(line); text.isNotEmpty())
            engine().propSet(slot, path, property, kVornTextSize, text.toRawUTF8());
    };
    // A text parameter belongs to the selected block; the name of a whole object goes to the
    // system slot instead.
    if (const auto* param = findRow(kTextParams, &TextParam::dialog, dialog.getId())) {
        send(0, scopeId, subBlockPath, param->property);
    } else if (const auto* object = findRow(kWholeObjects, &WholeObject::nameDialog, dialog.getId())) {
        send(0, kVornSlot_System, 0, object->nameProperty);
        if (object->slot == kVornSlot_Patch) send(1, kVornSlot_System, 0, kVornPropID_PatchShortName);
    }
}
