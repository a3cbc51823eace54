/*
 * Builds the standard dialogs on zuxdlg: an alert, a platform file chooser and a form of text
 * fields. Each opener constructs the dialog, opens it, which builds any body, and passes it to
 * present(), which may return null. The answer goes to the target as an event of its own, sent
 * before kZuxDlgWillClose, with `result` already set. The alert has no target and so reports to
 * nobody. All choosers share the folder last used.
 */
#include "dlg/zuxdlg_standard.h"

#include "kiv_language.h"
#include "kiv_log.h"
#include "kiv_strings.h"

namespace {

// The height that the title bar and the button row leave for the body, less a little air.
int bodyHeight(const zuxdlg_metrics& m, zuxRect dialog) {
    // In a dialog of 318 by 274 with a title of 40, buttons of 28 and a margin of 8, this gives
    // 195. The alert's text then runs from 42 to 237, just above the button row at 238.
    return dialog.h - m.titleHeight - m.buttonHeight - m.bottomMargin - 3;
}

// No separators or control characters, and no start that JUCE would read as a parent or home folder.
juce::String plainFileName(const juce::String& name) {
    juce::String printable;
    for (const auto character : name)
        if (character >= ' ') printable += character;
    // Trimming comes last because removing separators can bare new dots: \"/../x\" becomes \"..x\"
    // and only then \"x\". The result may be empty.
    return juce::File::createLegalFileName(printable).trimCharactersAtStart(".~ ");
}

zuxdlg_fileio* openChooser(std::unique_ptr<zuxdlg_fileio> dialog, zux* target, FourCC id) {
    // The platform placement uses no frame, so an empty one will do.
    dialog->openPlaced(kZuxPlacePlatform, kZuxDlgFile, id, target, {});
    return zuxdlg::present(std::move(dialog));
}

zuxdlg_getstrings* openTextEntry(zuxParent parent, const juce::String& title,
                                 std::vector<zuxdlg_getstrings::Line> lines, zux* target, FourCC id) {
    // The lines go in through the constructor because openPlaced runs buildBody, which makes a
    // field for each.
    auto dialog = std::make_unique<zuxdlg_getstrings>(parent, std::move(lines));
    dialog->openPlaced(kZuxPlaceMedium, kZuxDlgText, id, target, {title, kZuxButtonsCancelOk});
    return zuxdlg::present(std::move(dialog));
}

}  // namespace

zuxdlg_alert::zuxdlg_alert(zuxParent parent, KivResultCode code, const juce::String& message) : zuxdlg(parent) {
    // Only negative codes are errors; others are neither logged nor explained in the text.
    if (code < 0) kivLogErr("alert - " + message, code);
    // The code's own text, as the table of results gives it, and on the line after it what it means to the user.
    const juce::String whole =
        code < 0 ? message + "\n" + kivResultText(code) + "\n" + kivLangResultWords(code) : message;
    // The limit applies to the joined text, so a very long message pushes out the words about the
    // code at its end.
    fullMessage = zuxUtf8(utf8Prefix(whole.toRawUTF8(), kMaxMessageBytes));
}

void zuxdlg_alert::buildBody() {
    const auto& m = getMetrics();
    const zuxRect area = getDesignBounds();
    const zuxRect rect{m.bottomMargin, m.titleHeight + 2, area.w - 2 * m.bottomMargin, bodyHeight(m, area)};
    const zuxViewLayoutRec body[] = {zuxLabel(kZuxDlgMessage, rect, {}).withFlagsB(kZuxTextCentred)};
    createChildren(body);
    if (zux* label = findChild(kZuxDlgMessage)) label->setText(fullMessage);
}

zuxdlg_alert* zuxdlg_alert_new(zuxParent parent, KivResultCode code, const juce::String& caption,
                               const juce::String& message) {
    auto dialog = std::make_unique<zuxdlg_alert>(parent, code, message);
    // Without a target no listener can delete the alert during its events, and nobody is told of
    // the click.
    dialog->openPlaced(kZuxPlaceSmall, kZuxDlgAlert, kZuxDlgAlert, nullptr, {caption, kZuxButtonsOk});
    return zuxdlg::present(std::move(dialog));
}

// One folder for the whole process, handed out by reference: choose() writes through it and the
// next chooser starts there. It begins as the user's documents folder in each run.
juce::File& zuxdlg_fileio::lastFolder() {
    static auto folder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    return folder;
}

juce::String zuxdlg_fileio::filterOf(zuxFileKind fileKind) {
    switch (fileKind) {
        case kZuxFileTrak: return "*.kivt";
        case kZuxFileKit: return "*.kivk,*.qveu";
        case kZuxFilePatch: return "*.kivp";
        case kZuxFileSoundBank: return "*.kivb,*.sxt";
        case kZuxFileSound: return "*.aif,*.aiff,*.wav";
        // An empty filter lets the chooser offer every file.
        default: return {};
    }
}

// An empty default name makes the starting file the folder itself. The chooser's initialiser reads
// `startingFile`, so that member must be declared before `chooser`.
zuxdlg_fileio::zuxdlg_fileio(zuxParent parent, Mode chooserMode, const juce::String& title,
                             const juce::String& defaultName, const juce::String& filter)
    : zuxdlg(parent),
      mode(chooserMode),
      startingFile(lastFolder().getChildFile(plainFileName(defaultName))),
      chooser(std::make_unique<juce::FileChooser>(title, startingFile, filter)) {
    // Stands until choose() runs, so a dialog that closes without an answer from the chooser does
    // not report success.
    result = KIV_ERR_FILE_OPENFAIL;
}

void zuxdlg_fileio::show() {
    const zuxWeak self(this);
    zuxdlg::show();
    // The target may have deleted or closed the dialog on kZuxDlgWillShow, or there was nowhere to
    // show it; the platform's window must not appear then.
    if (self == nullptr || !isOpen()) return;
    // With no chooser to ask, the target still gets an answer: cancelled.
    if (!chooser) return choose({});
    using Browser = juce::FileBrowserComponent;
    const int modeFlags = mode == kSave ? Browser::saveMode | Browser::warnAboutOverwriting : Browser::openMode;
    // Deleting the chooser drops the callback.
    chooser->launchAsync(modeFlags | Browser::canSelectFiles,
                         [this](const juce::FileChooser& finished) { choose(finished.getResult()); });
}

void zuxdlg_fileio::choose(const juce::File& file) {
    // An answer that arrives after the dialog was closed is dropped, so the target gets no choice
    // after the closing events.
    if (!isOpen()) return;
    // JUCE returns an empty File when the user cancels.
    const bool chosen = file != juce::File();
    chosenFile = file;
    result = chosen ? KIV_OK : KIV_OK_USER_CANCEL;
    // A cancelled choice leaves the shared folder alone, as an empty file has no useful parent.
    if (chosen) lastFolder() = file.getParentDirectory();
    const auto event = mode == kSave ? (chosen ? kZuxDlgSaveChosen : kZuxDlgSaveCancelled)
                                     : (chosen ? kZuxDlgOpenChosen : kZuxDlgOpenCancelled);
    // File, result and folder are all in place before the target hears of the choice. It may
    // delete the dialog in reply, and close() is then skipped; if it closed the dialog itself,
    // this close() does nothing.
    if (sendEvent(event)) close();
}

zuxdlg_fileio* zuxdlg_fileio_openLoad(zuxParent parent, const juce::String& title, zux* target,
                                      const juce::String& filter, FourCC id) {
    return openChooser(std::make_unique<zuxdlg_fileio>(parent, zuxdlg_fileio::kOpen, title, "", filter), target, id);
}

zuxdlg_fileio* zuxdlg_fileio_openSave(zuxParent parent, const juce::String& title, const juce::String& defaultName,
                                      zux* target, const juce::String& filter, FourCC id) {
    return openChooser(std::make_unique<zuxdlg_fileio>(parent, zuxdlg_fileio::kSave, title, defaultName, filter),
                       target, id);
}

zuxdlg_fileio* zuxdlg_fileio_openLoadKind(zuxParent parent, const juce::String& title, zux* target,
                                          zuxFileKind fileKind, FourCC id) {
    return zuxdlg_fileio_openLoad(parent, title, target, zuxdlg_fileio::filterOf(fileKind), id);
}

zuxdlg_fileio* zuxdlg_fileio_openSaveKind(zuxParent parent, const juce::String& title, const juce::String& defaultName,
                                          zux* target, zuxFileKind fileKind, FourCC id) {
    return zuxdlg_fileio_openSave(parent, title, defaultName, target, zuxdlg_fileio::filterOf(fileKind), id);
}

zuxdlg_getstrings::zuxdlg_getstrings(zuxParent parent, std::vector<Line> entryLines)
    : zuxdlg(parent), lines(std::move(entryLines)) {}

// Covers a dialog deleted without a close. The desktop holds a plain pointer, and removing a
// listener that is no longer registered does no harm.
zuxdlg_getstrings::~zuxdlg_getstrings() { juce::Desktop::getInstance().removeFocusChangeListener(this); }

void zuxdlg_getstrings::show() {
    // Set before the base shows the dialog, because the target may already close it from there and
    // must then see a cancel.
    result = KIV_OK_USER_CANCEL;  // only the OK button accepts
    const zuxWeak self(this);
    zuxdlg::show();
    // JUCE gives keyboard focus only to a component that is on screen.
    if (self == nullptr || !isShowing()) return;
    if (zux* field = findChild(kFirstFieldId)) {
        lastField = field->getComponent();
        lastField->grabKeyboardFocus();
    }
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

// Keeps typing in the form while its window has the focus. A text field inside the dialog becomes
// the one to return to; a button may take the focus but is not remembered. Focus that goes
// elsewhere in the same window is sent back to the last field, and the change which that causes
// ends in the isParentOf branch.
void zuxdlg_getstrings::globalFocusChanged(juce::Component* focused) {
    if (focused == nullptr || lastField == nullptr || !isShowing()) return;
    if (isParentOf(focused)) {
        if (dynamic_cast<juce::TextEditor*>(focused) != nullptr) lastField = focused;
        return;
    }
    // Only this window's own components: another window (a menu, a file chooser, a host's) keeps what it took.
    if (focused->getTopLevelComponent() == getTopLevelComponent()) lastField->grabKeyboardFocus();
}

void zuxdlg_getstrings::buildBody() {
    constexpr int kLabelHeight = 22, kFieldHeight = 24;
    const auto& m = getMetrics();
    const float width = float(getDesignBounds().w - 2 * m.bottomMargin), third = width / 3;
    // One step more than there are lines spaces their middles evenly and avoids dividing by zero
    // for an empty list. A body of 139 with two lines gives steps of about 46.
    const float step = float(bodyHeight(m, getDesignBounds())) / float(lines.size() + 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        const float middle = float(i + 1) * step;
        // Field ids run on from kFirstFieldId in line order; show() and readField() find the
        // fields by that rule.
        const FourCC fieldId = kFirstFieldId + FourCC(i);
        // Labels take the left third and fields the rest. In a dialog 374 wide with margins of 8,
        // the label starts at 8 and is 119 wide, and the field starts at 127 and is 238 wide.
        const zuxRect labelRect{m.bottomMargin, int(middle - kLabelHeight / 2), int(third), kLabelHeight};
        const zuxRect fieldRect{int(float(m.bottomMargin) + third), int(middle - kFieldHeight / 2), int(width - third),
                                kFieldHeight};
        const zuxViewLayoutRec row[] = {
            zuxLabel(kZuxNoId, labelRect, lines[i].label.toRawUTF8()).withFlagsB(kZuxTextCentred),
            zuxRec(kZuxTextEdit, fieldId, fieldRect).withFlagsB(kZuxTextCentred),
        };
        createChildren(row);
        if (zux* field = findChild(fieldId)) {
            field->setText(lines[i].value);
            // Return and Escape answer the dialog from any field, as the buttons do.
            if (auto* editor = dynamic_cast<juce::TextEditor*>(field->getComponent())) {
                editor->onReturnKey = [this] { closeWith(kZuxDlgOk); };
                editor->onEscapeKey = [this] { closeWith(kZuxDlgEscape); };
            }
        }
    }
}

// Copies the field's present text into `lines` and returns it. Without a field the stored text is
// returned, and a line out of range gives an empty string.
juce::String zuxdlg_getstrings::readField(int line) {
    if (line < 0 || line >= int(lines.size())) return {};
    juce::String& value = lines[size_t(line)].value;
    if (const zux* field = findChild(kFirstFieldId + FourCC(line))) value = field->getText();
    return value;
}

void zuxdlg_getstrings::onClosing() {
    // Comes before the event, as the target may delete the dialog there and no member may be
    // touched afterwards.
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    // Every way of closing ends here, and only a result of KIV_OK counts as accepted. The fields
    // still exist, so the target can call readField() while it handles the event.
    sendEvent(result == KIV_OK ? kZuxDlgTextAccepted : kZuxDlgTextCancelled);
}

zuxdlg_getstrings* zuxdlg_getstrings_openOne(zuxParent parent, const juce::String& title, const juce::String& label,
                                             const juce::String& value, zux* target, FourCC id) {
    return openTextEntry(parent, title, {{label, value}}, target, id);
}

zuxdlg_getstrings* zuxdlg_getstrings_openPair(zuxParent parent, const juce::String& fullName,
                                              const juce::String& shortName, zux* target) {
    // The order fixes the line numbers: readField(0) is the full name and readField(1) the short
    // one.
    return openTextEntry(parent, "set patch name", {{"full name", fullName}, {"short name", shortName}}, target,
                         zuxdlg_getstrings::kPairId);
}
