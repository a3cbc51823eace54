// The lists that show the patch library: banks, presets and patterns. Without a library they are empty.
// Message thread only.
#pragma once

#include "ctl/zuxi_listbox.h"

// Choosing a bank narrows the library's search to it.
class zuxi_listbox_bank : public zuxi_listbox {
public:
    using zuxi_listbox::zuxi_listbox;

    int getNumRows() override { return int(rows.size()); }
    juce::String getRowText(int row) override { return hasRow(row) ? rows[size_t(row)].name : juce::String(); }
    bool isRowEnabled(int row) override { return hasRow(row) && rows[size_t(row)].enabled; }
    void refreshRows() override;
    // The banks too may have changed: a library that waited for its database has only now got any.
    void onPresetsChanged() override { refreshRows(); }

    // The first bank when the current preset is in none.
    void selectCurrentBank();
    // Runs the library's search for the selected bank.
    void applyBankFilter();

private:
    struct Row {
        uint32_t id;
        juce::String name;
        bool enabled;
    };

    bool hasRow(int row) const { return juce::isPositiveAndBelow(row, rows.size()); }
    void setupListBox() override;
    void selectedRowsChanged(int row) override;
    int findCurrentBankRow() const;

    std::vector<Row> rows;
    int previousRow = 0;
};

// The result of the library's search. Choosing a preset loads it.
class zuxi_listbox_patch : public zuxi_listbox {
public:
    using zuxi_listbox::zuxi_listbox;

    int getNumRows() override;
    juce::String getRowText(int row) override;
    void refreshRows() override;
    void onPresetsChanged() override;
    Steps canStep() override;
    void selectNext() override;
    void selectPrevious() override;

    void selectCurrentPreset();

private:
    void setupListBox() override;
    void selectedRowsChanged(int row) override;
    int getCurrentPresetRow() const;
};

// The factory patterns. Its text is the chosen pattern's name; its value is the row, or -1 for an unknown name.
class zuxi_listbox_arp : public zuxi_listbox {
public:
    using zuxi_listbox::zuxi_listbox;

    int getNumRows() override;
    juce::String getRowText(int row) override;
    Steps canStep() override;
    void selectNext() override;
    void selectPrevious() override;

    // Setting the text shows a choice that has been made already, so nobody is told.
    juce::String getText() const override { return currentName; }
    void setText(const juce::String& name) override;
    void setTextSilently(const juce::String& name) override { setText(name); }
    const juce::String& getCurrentName() const { return currentName; }
    // Chooses as the user does.
    void selectByName(const juce::String& name) { selectRow(findRow(name), true); }

private:
    void selectedRowsChanged(int row) override;
    int findRow(const juce::String& name) const;
    void storeChoice(const juce::String& name, int row);

    juce::String currentName;
};
