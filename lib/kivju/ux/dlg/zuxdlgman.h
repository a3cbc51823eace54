// Holds the open dialogs above the main view, shades what lies behind them, and deletes them once they have closed.
// The application object owns one. Message thread only.
#pragma once

#include <vector>

#include "dlg/zuxdlg.h"

class zuxdlgmanbg : public juce::Component {
public:
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0x7F180343)); }
};

class zuxdlgman : public juce::Component {
public:
    static constexpr int kSecondsUntilDeletion = 5;

    zuxdlgman();
    // Destroys and deletes the dialogs that were left to it, so it must go while the application object is still whole.
    ~zuxdlgman() override;

    // The application calls these two: for every message, and once a second.
    void sendAppMessage(FourCC message, int argument);
    void countDown();

    int getEntryCount() const { return int(entries.size()); }
    // The open dialog that was shown last, or null.
    zuxdlg* getTopDialog() const;
    const juce::Component& getBackground() const { return background; }

    void resized() override { background.setBounds(getLocalBounds()); }

private:
    // The other operations are reached as zux_shell::zuxaDlgOpen and its siblings.
    friend class zux_shell;
    friend class zuxdlg;

    // One for each dialog, in the order of showing.
    struct dlgEnt {
        zuxdlg* dialog;
        bool shade, deleteAfterClose;
        bool open = true;
        int countDown = 0;
    };

    void open(zuxdlg& dialog, bool deleteAfterClose, juce::Component& mainComponent);
    void close(zuxdlg& dialog);
    void forget(zuxdlg& dialog);
    void retire(dlgEnt entry);
    void restack();
    template <class Visit>
    void forEachOpenDialog(Visit visit);

    std::vector<dlgEnt> entries;
    zuxdlgmanbg background;
};
