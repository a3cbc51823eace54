/*
 * Keeps the dialogs in a list ordered by showing, and derives from it which one is on top, where
 * the shade goes and whether the manager sits in the main view at all. Opening puts a dialog at
 * the end of the list, closing only marks its entry and starts a countdown, and the tick retires
 * entries whose time is up. Opening, closing and forgetting each end in restack, which brings the
 * screen in line with the list.
 */
#include "dlg/zuxdlgman.h"

#include <algorithm>

zuxdlgman::zuxdlgman() {
    addChildComponent(background);
    // The manager covers the main view but lets clicks through where it has no child. A visible
    // shade is such a child and catches the clicks beside the dialog.
    setInterceptsMouseClicks(false, true);
}

zuxdlgman::~zuxdlgman() {
    while (!entries.empty()) retire(entries.back());
}

// A visit may show, close or delete any dialog.
template <class Visit>
void zuxdlgman::forEachOpenDialog(Visit visit) {
    // The copy fixes who is visited: a dialog first shown during the round is left out of it, and
    // one that an earlier visit closed or deleted is skipped.
    std::vector<zuxWeak> links;
    for (const dlgEnt& entry : entries)
        if (entry.open) links.emplace_back(entry.dialog);
    for (const zuxWeak& link : links)
        if (auto* dialog = static_cast<zuxdlg*>(link.get()); dialog && dialog->isOpen()) visit(*dialog);
}

void zuxdlgman::open(zuxdlg& dialog, bool deleteAfterClose, juce::Component& mainComponent) {
    // Showing a dialog again drops its old entry, so it moves to the top and a deletion still
    // counting down is called off.
    std::erase_if(entries, [&](const dlgEnt& entry) { return entry.dialog == &dialog; });
    entries.push_back({&dialog, dialog.wantsShade(), deleteAfterClose});
    dialog.manager = this;
    setBounds(mainComponent.getLocalBounds());
    addAndMakeVisible(dialog);
    dialog.toFront(false);
    mainComponent.addAndMakeVisible(this);
    toFront(false);
    restack();
}

void zuxdlgman::close(zuxdlg& dialog) {
    const auto entry = std::ranges::find(entries, &dialog, &dlgEnt::dialog);
    if (entry == entries.end()) return;
    entry->open = false;
    // Starting from 5, the ticks leave 4, 3, 2, 1 and 0, and the fifth one retires the entry.
    entry->countDown = kSecondsUntilDeletion;
    removeChildComponent(&dialog);
    restack();
}

void zuxdlgman::forget(zuxdlg& dialog) {
    std::erase_if(entries, [&](const dlgEnt& entry) { return entry.dialog == &dialog; });
    dialog.manager = nullptr;
    removeChildComponent(&dialog);
    restack();
}

// Takes the entry by value because forget erases the original. As the dialog is forgotten first, a
// call to close during destroyNode finds no entry and returns.
void zuxdlgman::retire(dlgEnt entry) {
    forget(*entry.dialog);
    if (!entry.deleteAfterClose) return;
    const std::unique_ptr<zuxdlg> owned(entry.dialog);
    owned->destroyNode();
}

// Puts the shade right behind the topmost dialog that wants it, and leaves the main view when nothing is open.
void zuxdlgman::restack() {
    // The search runs from the top down. With an overlay that wants no shade above a dialog that
    // does, the shade goes behind the lower one and leaves both uncovered.
    const auto shaded =
        std::find_if(entries.rbegin(), entries.rend(), [](const dlgEnt& e) { return e.open && e.shade; });
    background.setVisible(shaded != entries.rend());
    if (shaded != entries.rend())
        background.toBehind(shaded->dialog);
    else
        background.toBack();
    if (auto* mainComponent = getParentComponent(); mainComponent && !getTopDialog())
        mainComponent->removeChildComponent(this);
}

zuxdlg* zuxdlgman::getTopDialog() const {
    const auto top = std::find_if(entries.rbegin(), entries.rend(), [](const dlgEnt& entry) { return entry.open; });
    return top == entries.rend() ? nullptr : top->dialog;
}

void zuxdlgman::sendAppMessage(FourCC message, int argument) {
    forEachOpenDialog([=](zuxdlg& dialog) { dialog.onAppMessage(message, argument); });
}

void zuxdlgman::countDown() {
    for (dlgEnt& entry : entries)
        if (!entry.open) --entry.countDown;
    // Deleting one dialog may take others with it, so each search starts afresh.
    const auto findDue = [this] {
        return std::ranges::find_if(entries, [](const dlgEnt& entry) { return !entry.open && entry.countDown <= 0; });
    };
    // Each retire removes at least its own entry, so the loop ends.
    for (auto due = findDue(); due != entries.end(); due = findDue()) retire(*due);
}

bool zux_shell::zuxaDlgOpen(zuxdlg& dialog, bool deleteAfterClose) {
    auto* manager = zuxaGetDialogManager();
    auto* mainComponent = zuxaGetMainComponent();
    if (!manager || !mainComponent) return false;
    manager->open(dialog, deleteAfterClose, *mainComponent);
    return true;
}

void zux_shell::zuxaDlgClose(zuxdlg& dialog) {
    if (auto* manager = zuxaGetDialogManager()) manager->close(dialog);
}

bool zux_shell::zuxaDlgIsOpen(const zuxdlg& dialog) {
    const auto* manager = zuxaGetDialogManager();
    return manager && std::ranges::any_of(manager->entries,
                                          [&](const auto& entry) { return entry.dialog == &dialog && entry.open; });
}

void zux_shell::zuxaDlgCloseAll() {
    if (auto* manager = zuxaGetDialogManager())
        manager->forEachOpenDialog([](zuxdlg& dialog) { dialog.closeFromManager(); });
}

void zux_shell::zuxaDlgRelayout() {
    auto* manager = zuxaGetDialogManager();
    const auto* mainComponent = zuxaGetMainComponent();
    if (!manager || !mainComponent) return;
    manager->setBounds(mainComponent->getLocalBounds());
    manager->forEachOpenDialog([](zuxdlg& dialog) { dialog.applyBounds(); });
}
