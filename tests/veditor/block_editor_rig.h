// One block editor on the real engine and the real undo history, held by the simplest of owners.
#pragma once

#include "axio.h"
#include "ctl/zuxi_menupop.h"
#include "ux/fake_shell.h"
#include "zuxvedit_factory.h"

inline constexpr int kCentreWidth = 479, kSideWidth = 228;

// Sends bound controls to the engine, as the application does.
class EngineShell : public FakeShell, public kiv_unredo_host {
public:
    EngineShell();
    ~EngineShell() override;

    axio* zuxaGetAxio() override { return bridge; }
    int zuxaGetCurPart() const override { return 0; }
    KivResultCode zuxaAssignedParamChanged(zux& node) override;

    axio engine;
    kiv_unredo history;
    std::optional<kiv_unredo_control> lastSent;  // that the engine took
};

// A column with a single editor, which is made anew after any request for a refill.
class TestOwner : public zuxvedit_owner {
public:
    explicit TestOwner(EngineShell& shell) : zuxvedit_owner(shell), history(shell.history) {}

    void mxve_NotifyColumn(FourCC, int) override { requests.push_back("column"); }
    void mxve_NotifyAll(int) override { requests.push_back("all"); }
    void mxve_NotifyFocus(FourCC, VornPath) override { requests.push_back("focus"); }
    void mxve_SetUIInt(const juce::String& key, int value) override { uiInts[key] = value; }
    int mxve_GetUIInt(const juce::String& key, int fallback) override {
        return uiInts.contains(key) ? uiInts[key] : fallback;
    }

    void mxveur_BeginUndoPoint(const kiv_unredo_control& control) override { history.beginParamFromControl(control); }
    void mxveur_AddUndoPoint(const kiv_unredo_control& control, const juce::String& label) override;
    void mxveur_CancelUndoPoint(const kiv_unredo_control& control) override { history.cancelParamFromControl(control); }
    KivResultCode mxveur_SetParam(FourCC block, VornPath sub, int index, float value) override;
    KivResultCode mxveur_ChangeBlockType(FourCC block, VornPath sub, FourCC type, const juce::String& label) override;
    KivResultCode mxveur_SetBlockProp(FourCC block, VornPath sub, FourCC property, int32_t word, const void* data,
                                      const juce::String& label) override;
    KivResultCode mxveur_SetBlockBypass(FourCC block, VornPath sub, bool on, const juce::String& label) override;
    KivResultCode mxveur_AddSubBlock(FourCC block, VornPath sub, FourCC type, const juce::String& label) override;
    KivResultCode mxveur_DelSubBlock(FourCC block, VornPath sub, int child, const juce::String& label) override;

    bool refusesEdits = false;  // of a block's properties
    std::map<juce::String, int> uiInts;
    Events requests;  // "column", "all", "focus"
    Events labels;    // of the undo steps

private:
    kiv_unredo& history;
};

class BlockEditorTest : public testing::Test {
protected:
    BlockEditorTest();

    vedEngine engine() const { return vedEngine(owner); }
    float param(VornBlockAddress block, int index) const {
        return engine().readParam(block.slot, block.path, index).value;
    }
    // Makes the slot's block of this type, or else finds or adds such a child. Empty when the slot has no room for it.
    std::optional<VornBlockAddress> install(FourCC slot, FourCC type);
    // Appends a child to a container.
    std::optional<VornBlockAddress> append(VornBlockAddress container, FourCC type);

    // Replaces `editor`, with null when the block gets none.
    zuxveditor_blk* open(VornBlockAddress block, FourCC context = kVedCentre);
    zuxveditor_blk* reopen() { return open(shown, shownContext); }
    // Lets the editor rebuild itself, and reopens it if it has asked for a refill. Answers the requests.
    Events settle();

    // Null when the parameter has no control. A null address is the editor's own block.
    zux* controlOf(int index, std::optional<VornBlockAddress> block = {}) const;
    // These act as the user does, and settle. A menu that its target fills is filled first.
    Events click(zux& widget);
    Events choose(zux& menu, const std::function<bool(const zux_listitem&)>& wanted);
    Events chooseId(zux& menu, int32_t itemId);
    Events chooseText(zux& menu, const juce::String& text);

    // The base editor, in which a long name does not fit its half of a cell.
    bool isGeneric() const { return typeid(*editor) == typeid(zuxveditor_blk); }
    // No widget leaves the editor or hides another or a wire, no text is cut short, and the log has no error.
    void expectTidy();
    // Writes gallery/editors/NAME.png.
    void savePicture(const juce::String& name);

    EngineShell app;
    TestOwner owner{app};
    TestMouse mouse;
    zuxveditor_blk* editor = nullptr;

private:
    VornBlockAddress shown;
    FourCC shownContext = kVedCentre;
};

// Empties the log.
std::string takeLog();
