/*
 * Fills three lists from the patch library and passes choices back to it. A chosen bank becomes
 * the library's search filter, the preset list shows what that search finds, and the pattern list
 * keeps its choice as name, value and item id. Code that follows the library selects rows without
 * a report, while a user's choice and the step methods report. The selectedRowsChanged overrides
 * run in both cases and use isReportingSelection where the difference matters.
 */
#include "ctl/zuxi_listbox_library.h"

#include "dlg/zuxdlg_standard.h"
#include "kiv_language.h"
#include "kivqir/kivqir_db.h"

namespace {

// The banks above it are listed apart, below a line.
constexpr uint32_t kBankDivide = 128;

constexpr KivLangText kLoadFailed{"KEYMSG_LoadFailed", "Failed to Load Selected Preset"},
    kLoadFailedText{"KEYMSG_LoadFailedText", "preset load failed..."};

kivqir_db* libraryOf(const zux& node) { return node.getApp().zuxaGetPatchDB(); }

// Row 4 of 5 can only step back. With no row, -1 of 5, only next is possible, and it leads to row
// 0.
zuxi_listbox::Steps stepsFrom(int row, int count) { return {count > 1 && row > 0, count > 1 && row < count - 1}; }

}  // namespace

// Banks

void zuxi_listbox_bank::setupListBox() {
    zuxi_listbox::setupListBox();
    refreshRows();
}

void zuxi_listbox_bank::refreshRows() {
    rows.clear();
    std::vector<Row> extras;
    if (auto* library = libraryOf(*this)) {
        // Banks keep the library's order within their group, and the dividing id itself gets no
        // row: ids 130, 3 and 128 give the rows 3, "-", 130.
        for (const auto& bank : library->getAttributesOfType(kQirTypeBank))
            if (bank.id != kBankDivide)
                (bank.id < kBankDivide ? rows : extras).push_back({bank.id, bank.name, bank.enabled == bank.kEnabled});
    }
    if (!extras.empty()) rows.push_back({0, "-", false});
    rows.insert(rows.end(), extras.begin(), extras.end());
    zuxi_listbox::refreshRows();
    selectCurrentBank();
}

int zuxi_listbox_bank::findCurrentBankRow() const {
    if (auto* library = libraryOf(*this)) {
        for (const auto bank : library->getCurrentPresetAttributes(kQirTypeBank)) {
            // The test for enabled also passes over the separator, whose id of 0 could otherwise
            // match a bank.
            const auto row = std::ranges::find_if(rows, [bank](const Row& r) { return r.enabled && r.id == bank; });
            if (row != rows.end()) return int(row - rows.begin());
        }
    }
    return 0;
}

void zuxi_listbox_bank::selectCurrentBank() {
    // Also when the row stays: another list may have changed the search, which all share.
    if (const int row = findCurrentBankRow(); row == getSelectedRow())
        applyBankFilter();
    else
        selectRow(row, false);
}

void zuxi_listbox_bank::applyBankFilter() {
    // Remembered as the row to return to when the user picks one that cannot be chosen.
    previousRow = getSelectedRow();
    auto* library = libraryOf(*this);
    if (!library) return;
    if (hasRow(previousRow))
        library->replaceSearchAttribute(kQirTypeBank, rows[size_t(previousRow)].id);
    else
        library->removeSearchAttribute(kQirTypeBank);
}

void zuxi_listbox_bank::selectedRowsChanged(int row) {
    // The nested selectRow comes back here with reporting off and so takes the other branch, which
    // restores the filter and cannot loop. A reported row of -1 counts as disabled too.
    if (isReportingSelection() && !isRowEnabled(row))
        selectRow(previousRow, false);
    else
        applyBankFilter();
    zuxi_listbox::selectedRowsChanged(row);
}

// Presets

void zuxi_listbox_patch::setupListBox() {
    zuxi_listbox::setupListBox();
    onPresetsChanged();
}

int zuxi_listbox_patch::getNumRows() { return libraryOf(*this) ? libraryOf(*this)->getNumPresets() : 0; }

juce::String zuxi_listbox_patch::getRowText(int row) {
    return libraryOf(*this) ? libraryOf(*this)->getPresetAt(row).name : juce::String();
}

int zuxi_listbox_patch::getCurrentPresetRow() const {
    return libraryOf(*this) ? libraryOf(*this)->findCurrentPresetIndex() : -1;
}

void zuxi_listbox_patch::refreshRows() {
    // The selection is a row number, which may stand for another preset once the search result has
    // changed.
    selectRow(-1, false);
    zuxi_listbox::refreshRows();
}

void zuxi_listbox_patch::onPresetsChanged() {
    refreshRows();
    // Must follow refreshRows, which has just cleared the selection.
    selectCurrentPreset();
}

void zuxi_listbox_patch::selectCurrentPreset() { selectRow(getCurrentPresetRow(), false); }

// Steps start at the library's current preset, not at the selected row, which may be none.
zuxi_listbox::Steps zuxi_listbox_patch::canStep() { return stepsFrom(getCurrentPresetRow(), getNumRows()); }

void zuxi_listbox_patch::selectNext() {
    // Reporting is on, so selectedRowsChanged loads the preset as if the user had clicked it.
    if (canStep().next) selectRow(getCurrentPresetRow() + 1, true);
}

void zuxi_listbox_patch::selectPrevious() {
    if (canStep().previous) selectRow(getCurrentPresetRow() - 1, true);
}

void zuxi_listbox_patch::selectedRowsChanged(int row) {
    if (isReportingSelection() && row >= 0 && libraryOf(*this)) {
        // Loading a preset can lead to this list being deleted, so no member is touched afterwards
        // until that is ruled out.
        const zuxWeak self(this);
        const auto result = libraryOf(*this)->selectPresetAt(row);
        if (self == nullptr) return;
        if (result < 0)
            zuxdlg_alert_new(this, result, kivLangTranslate(kLoadFailed), kivLangTranslate(kLoadFailedText));
    }
    zuxi_listbox::selectedRowsChanged(row);
}

// Patterns

int zuxi_listbox_arp::getNumRows() { return libraryOf(*this) ? libraryOf(*this)->getNumFactoryTraks() : 0; }

juce::String zuxi_listbox_arp::getRowText(int row) {
    return libraryOf(*this) ? libraryOf(*this)->getFactoryTrakName(row) : "???";
}

int zuxi_listbox_arp::findRow(const juce::String& name) const {
    return libraryOf(*this) ? libraryOf(*this)->findFactoryTrak(name) : -1;
}

void zuxi_listbox_arp::storeChoice(const juce::String& name, int row) {
    currentName = name;
    setValueSilently(float(row));
    setItemIdSilently(row);
}

void zuxi_listbox_arp::setText(const juce::String& name) {
    const int row = findRow(name);
    selectRow(row, false);
    // Needed even though selectRow may have stored the choice: an already selected row brings no
    // callback, and an unknown name has no row. Such a name is kept as the text, with the value
    // -1.
    storeChoice(name, row);
}

void zuxi_listbox_arp::selectedRowsChanged(int row) {
    // A cleared selection leaves the last name and value in place.
    if (row < 0) return;
    storeChoice(getRowText(row), row);
    zuxi_listbox::selectedRowsChanged(row);
}

zuxi_listbox::Steps zuxi_listbox_arp::canStep() { return stepsFrom(getSelectedRow(), getNumRows()); }

void zuxi_listbox_arp::selectNext() {
    if (canStep().next) selectRow(getSelectedRow() + 1, true);
}

void zuxi_listbox_arp::selectPrevious() {
    if (canStep().previous) selectRow(getSelectedRow() - 1, true);
}
