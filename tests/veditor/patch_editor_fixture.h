// The running application with the patch editor open.
#pragma once

#include "editor_fixture.h"
#include "vorn.h"
#include "zuxvedit.h"

class PatchEditorTest : public EditorWindowTest {
protected:
    static constexpr FourCC kModsPage = "~~92"_cc, kMatrixPage = "~~93"_cc, kOsc1Page = "~~01"_cc,
                            kOsc2Page = "~~02"_cc, kFilter1Page = "~~21"_cc, kFilter2Page = "~~22"_cc,
                            kAmpPage = "~~31"_cc, kEffect1Page = "~~51"_cc;

    // Every test starts with the window open and `editor` set. A test that closes it has to call
    // openEditor() again before it uses `editor`.
    PatchEditorTest() { openEditor(); }

    void openEditor() { editor = &open<zuxvedit>(ux_maintop::kPatchEditor); }
    zux_viewport& column(FourCC context) const { return *editor->findChild<zux_viewport>(context); }

    // Lists editors in child order, or none when the column has no content. A child of another
    // type makes the reference cast throw.
    std::vector<zuxveditor_blk*> editorsIn(FourCC context) const {
        std::vector<zuxveditor_blk*> editors;
        if (zux_view* stack = column(context).getContent())
            stack->forEachChild([&](zux& child) { editors.push_back(&dynamic_cast<zuxveditor_blk&>(child)); });
        return editors;
    }

    // Clicks the first tab with this text. A missing tab is a non-fatal failure, so the test goes
    // on.
    void clickTab(FourCC barId, const juce::String& title) {
        auto& bar = find<zux_view>(barId);
        for (int i = 0; i < bar.getChildCount(); ++i)
            if (bar.getChildAt(i)->getText() == title) return click(*bar.getChildAt(i));
        ADD_FAILURE() << "no tab " << title;
    }

    // The saved kit as bytes, so that two calls can be compared to see whether anything was edited
    // between them.
    std::vector<std::byte> kitBytes() const {
        std::vector<std::byte> bytes;
        EXPECT_GE(
            VornSyn_SaveBuffer(app->zuxaGetEngineInstance(), 0, kVornSlot_System, 0, kVornPropID_KitBuffer, bytes), 0);
        return bytes;
    }

    zuxvedit* editor;
};
