// The undo and redo history of the sound. An edit is bracketed by a begin, which captures the state before it, and
// a commit or a cancel. Message thread only.
#pragma once

#include <deque>

#include "undo/kiv_unredo_entry.h"

// A widget that is bound to an engine parameter, and the value of that parameter as the widget has it.
struct kiv_unredo_control {
    FourCC engineBlockId;
    uint32_t engineParamId;  // the sub index
    int assignIndex;         // the parameter index
    float value = 0;
    // Of an edit that may move other parameters of the block: their values before it. The step puts them back too.
    std::vector<kiv_unredo_param> others;
};

class kiv_unredo {
public:
    using HostInfo = kiv_unredo_hostinf;
    static constexpr size_t kMaxDepth = 100;

    void setHost(kiv_unredo_host& newHost) { host = &newHost; }
    // Drops every step, and every edit that was begun.
    void clear();

    // A begin replaces an earlier one for the same address. A commit or cancel without a begin does nothing.
    // When the state could not be captured, the commit records no step. Host information may be null.
    void beginParam(FourCC block, uint32_t sub, int param) { begin({Param, block, sub, param}); }
    void commitParam(FourCC block, uint32_t sub, int param, const HostInfo* info = nullptr) {
        commit({Param, block, sub, param}, info);
    }
    void cancelParam(FourCC block, uint32_t sub, int param) { cancel({Param, block, sub, param}); }

    // Takes the value from the control, without asking the engine.
    void beginParamFromControl(const kiv_unredo_control& control);
    void commitParamFromControl(const kiv_unredo_control& control, const HostInfo* info) {
        commit(addressOf(control), info);
    }
    void cancelParamFromControl(const kiv_unredo_control& control) { cancel(addressOf(control)); }

    void beginBypassBlock(FourCC block, uint32_t sub) { begin({Bypass, block, sub}); }
    void commitBypassBlock(FourCC block, uint32_t sub, const HostInfo* info) { commit({Bypass, block, sub}, info); }
    void cancelBypassBlock(FourCC block, uint32_t sub) { cancel({Bypass, block, sub}); }

    void beginRenameBlock(FourCC block, uint32_t sub, FourCC nameProperty) {
        begin({Rename, block, sub}, nameProperty);
    }
    void commitRenameBlock(FourCC block, uint32_t sub, const HostInfo* info) { commit({Rename, block, sub}, info); }
    void cancelRenameBlock(FourCC block, uint32_t sub) { cancel({Rename, block, sub}); }

    void beginBlock(FourCC block, uint32_t sub) { begin({Block, block, sub}); }
    void commitBlock(FourCC block, uint32_t sub, const HostInfo* info) { commit({Block, block, sub}, info); }
    void cancelBlock(FourCC block, uint32_t sub) { cancel({Block, block, sub}); }

    void beginKit() { begin({Kit, 0, 0}); }
    void commitKit(const HostInfo* info) { commit({Kit, 0, 0}, info); }
    void cancelKit() { cancel({Kit, 0, 0}); }

    bool canUndo() const { return !undoSteps.empty(); }
    bool canRedo() const { return !redoSteps.empty(); }
    bool hasHistory() const { return canUndo() || canRedo(); }

    // `target`, unless null, receives the step's state, from which the editor restores its view.
    // A step that the engine refuses is gone from both lists.
    void undo(kiv_unredo_state* target) { step(undoSteps, redoSteps, target); }
    void redo(kiv_unredo_state* target) { step(redoSteps, undoSteps, target); }
    // Redoes or undoes up to and including the item of fillMenu that has this id.
    void undoRedoSteps(int itemId, kiv_unredo_state* target);

    // Fills a zux_list with the redo steps and then the undo steps, the nearest first. Item ids count from 1.
    template <class Menu>
    void fillMenu(Menu& menu) const {
        int itemId = 0;
        const auto addItems = [&](const Steps& steps, const char* prefix) {
            for (size_t i = steps.size(); i-- > 0;)
                menu.addItem(++itemId, float(i), true, juce::String(prefix) + steps[i]->getState().hostInfo.label);
        };
        menu.setUpdatesSuspended(true);
        menu.removeAllItems();
        addItems(redoSteps, "redo: ");
        if (canRedo() && canUndo()) menu.addSeparator();
        addItems(undoSteps, "undo: ");
        menu.setUpdatesSuspended(false);
    }

private:
    using enum kiv_unredo_kind;
    using Steps = std::deque<std::unique_ptr<kiv_unredo_entry>>;  // the last is taken next

    struct Pending {
        kiv_unredo_address address;
        std::unique_ptr<kiv_unredo_entry> entry;  // null when nothing could be captured
    };

    static kiv_unredo_address addressOf(const kiv_unredo_control& control) {
        return {Param, control.engineBlockId, control.engineParamId, control.assignIndex};
    }

    // Replaces the address's pending edit by a new one, and returns the place of its entry.
    std::unique_ptr<kiv_unredo_entry>& open(const kiv_unredo_address& address, FourCC nameProperty = kFourCCNone);
    void begin(const kiv_unredo_address& address, FourCC nameProperty = kFourCCNone);
    void commit(const kiv_unredo_address& address, const HostInfo* info);
    void cancel(const kiv_unredo_address& address);
    static void step(Steps& from, Steps& to, kiv_unredo_state* target);

    kiv_unredo_host* host = nullptr;
    std::vector<Pending> pending;
    Steps undoSteps;
    Steps redoSteps;
};
