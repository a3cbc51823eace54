// The ready-made dialogs: an alert, a file chooser and text entry. Message thread only.
// Each function shows its dialog and returns at once; the result is that of zuxdlg::present.
#pragma once

#include <vector>

#include "dlg/zuxdlg.h"

class zuxdlg_alert : public zuxdlg {
public:
    static constexpr size_t kMaxMessageBytes = 1023;

    zuxdlg_alert(zuxParent parent, KivResultCode code, const juce::String& message);

private:
    void buildBody() override;

    juce::String fullMessage;
};

// A negative code adds its text below the message, and below that what it means in the user's language.
zuxdlg_alert* zuxdlg_alert_new(zuxParent parent, KivResultCode code, const juce::String& caption,
                               const juce::String& message);

enum zuxFileKind { kZuxFileAny, kZuxFileTrak, kZuxFileKit, kZuxFilePatch, kZuxFileSoundBank, kZuxFileSound };

// The platform's file chooser. The target reads getFile on kZuxDlgOpenChosen or kZuxDlgSaveChosen.
class zuxdlg_fileio : public zuxdlg {
public:
    enum Mode { kOpen, kSave };

    // Where the next chooser starts, in the whole process: the documents folder, then that of the last file chosen.
    static juce::File& lastFolder();
    static juce::String filterOf(zuxFileKind fileKind);

    // `defaultName` may come from a file: it is reduced to a plain name inside the last folder.
    zuxdlg_fileio(zuxParent parent, Mode chooserMode, const juce::String& title, const juce::String& defaultName,
                  const juce::String& filter);

    void show() override;
    // Ends the choice with this file, as the user does; an empty one cancels.
    void choose(const juce::File& file);

    const juce::File& getStartingFile() const { return startingFile; }
    const juce::File& getFile() const { return chosenFile; }

private:
    void onClosing() override { chooser.reset(); }

    Mode mode;
    juce::File startingFile, chosenFile;
    std::unique_ptr<juce::FileChooser> chooser;
};

zuxdlg_fileio* zuxdlg_fileio_openLoad(zuxParent parent, const juce::String& title, zux* target,
                                      const juce::String& filter, FourCC id);
zuxdlg_fileio* zuxdlg_fileio_openSave(zuxParent parent, const juce::String& title, const juce::String& defaultName,
                                      zux* target, const juce::String& filter, FourCC id);
zuxdlg_fileio* zuxdlg_fileio_openLoadKind(zuxParent parent, const juce::String& title, zux* target,
                                          zuxFileKind fileKind, FourCC id);
zuxdlg_fileio* zuxdlg_fileio_openSaveKind(zuxParent parent, const juce::String& title, const juce::String& defaultName,
                                          zux* target, zuxFileKind fileKind, FourCC id);

// Asks for lines of text. The target calls readField on kZuxDlgTextAccepted.
// While it is open the keys stay with its fields: a window that gets the focus back from a pop-up menu hands it to
// whatever had it before the menu, and the dialog takes it back from there.
class zuxdlg_getstrings : public zuxdlg, private juce::FocusChangeListener {
public:
    static constexpr FourCC kPairId = "Udfi"_cc;
    static constexpr FourCC kFirstFieldId = "UdgT"_cc;  // the others count up from it

    struct Line {
        juce::String label, value;
    };

    zuxdlg_getstrings(zuxParent parent, std::vector<Line> entryLines);
    ~zuxdlg_getstrings() override;

    void show() override;
    // Empty for a line that the dialog does not have.
    juce::String readField(int line);

private:
    void buildBody() override;
    void onClosing() override;
    void globalFocusChanged(juce::Component* focused) override;

    std::vector<Line> lines;
    juce::Component::SafePointer<juce::Component> lastField;  // the field that had the keys last
};

zuxdlg_getstrings* zuxdlg_getstrings_openOne(zuxParent parent, const juce::String& title, const juce::String& label,
                                             const juce::String& value, zux* target, FourCC id);
zuxdlg_getstrings* zuxdlg_getstrings_openPair(zuxParent parent, const juce::String& fullName,
                                              const juce::String& shortName, zux* target);
