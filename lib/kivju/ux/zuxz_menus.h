// The save menu and the help menu of the main window and the patch editor. Message thread only.
#pragma once

#include "ctl/zuxi_menupop.h"

class zuxz_savemenu : public zuxi_menupop_icon {
public:
    // clang-format off
    enum Item : FourCC {
        kSave   = ":-:A"_cc, kSaveAs = ":-:B"_cc, kRename = ":-:C"_cc,
        kDelete = ":-:D"_cc, kImport = ":-:E"_cc, kExport = ":-:F"_cc,
    };
    enum Dialog : FourCC {
        kSaveAsDialog = ":-:4"_cc, kRenameDialog = ":-:5"_cc, kExportDialog = ":-:6"_cc, kImportDialog = ":-:7"_cc,
    };
    // clang-format on

    using zuxi_menupop_icon::zuxi_menupop_icon;

    void placeAt(zuxRect rect, FourCC menuId);
    // Enables what can be done with the current preset.
    void refreshItems();

    void onDialogEvent(zuxdlg& dialog, FourCC event) override;
    void onAppMessage(FourCC message, int argument) override;
    void onPresetsChanged() override { refreshItems(); }

private:
    void onItemPicked() override;
    void takeName(FourCC dialogId, const juce::String& name);
    void importFile(const juce::File& file);
    void exportFile(const juce::File& file);
    void alertIfFailed(KivResultCode result, const juce::String& heading, const juce::String& text);
};

class zuxz_helpmenu : public zuxi_menupop_icon {
public:
    enum Item : FourCC { kGuide = "UChA"_cc, kGuideJapanese = "UChB"_cc, kForum = "UChC"_cc, kManual = "UChD"_cc };

    using zuxi_menupop_icon::zuxi_menupop_icon;

    void placeAt(zuxRect rect, FourCC menuId);

private:
    void onItemPicked() override;
};
