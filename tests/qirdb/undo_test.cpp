/*
 * Checks the undo history through a test app: a begin call captures the present state, the edit
 * follows, and a commit of the same kind and address makes the step. The fixture is itself the
 * history's host, so undo and redo write through the bridge that the edits use. The tests compare
 * kit buffers and the menu's numbering, and look at which begin a commit takes and what is left
 * when a capture or an undo fails.
 */
#include <gmock/gmock.h>

#include "library_rig.h"
#include "params/audio_block.h"

using testing::ElementsAre;

namespace {

constexpr FourCC kSlot = kVornSlot_Filter1;

struct Menu {
    void setUpdatesSuspended(bool) {}
    void removeAllItems() { items.clear(); }
    void addItem(int id, float, bool, const juce::String& text) { items.push_back(juce::String(id) + " " + text); }
    void addSeparator() { items.push_back("-"); }

    std::vector<juce::String> items;
};

class Undo : public testing::Test, protected TestApp {
protected:
    void SetUp() override {
        history.setHost(*this);
        set(kSlot, kVornPropID_ObjID, kVornType_Gain);
        setSound(1);
    }

    void set(FourCC slot, FourCC property, int32_t word, const void* data = nullptr) {
        ASSERT_GE(bridge.dspPropSet(0, slot, 0, property, word, data), KIV_OK);
    }

    void setLevel(float level) { bridge.dspParamSet(0, kSlot, 0, audioblock::kOutLevel, level); }
    void setName(const std::string& name) {
        set(kVornSlot_System, kVornPropID_KitName, int(name.size()), name.c_str());
    }

    // The begin must come before the change, as it captures the value to go back to. The info
    // names the step: changeSound(2) makes a step "to 2" with focusId 2.
    void changeSound(int number) {
        const kiv_unredo_hostinf info{.focusId = number, .label = "to " + juce::String(number)};
        history.beginParam(kVornSlot_Patch, 0, patchblock::kVoices);
        setSound(number);
        history.commitParam(kVornSlot_Patch, 0, patchblock::kVoices, &info);
    }

    std::vector<juce::String> menuItems() {
        Menu menu;
        history.fillMenu(menu);
        return menu.items;
    }

    kiv_unredo history;
};

TEST_F(Undo, EveryKindRestoresTheKitExactlyAndRedoRestoresThat) {
    setName("Жук и 音色");
    const std::function<void()> edits[] = {
        [&] { changeSound(2); },
        [&] {
            history.beginBypassBlock(kSlot, 0);
            set(kSlot, kVornPropID_Bypass, 1);
            history.commitBypassBlock(kSlot, 0, nullptr);
        },
        [&] {
            history.beginRenameBlock(kVornSlot_System, 0, kVornPropID_KitName);
            setName("plain");
            history.commitRenameBlock(kVornSlot_System, 0, nullptr);
        },
        [&] {
            history.beginBlock(kSlot, 0);
            setLevel(0.125f);
            history.commitBlock(kSlot, 0, nullptr);
        },
        [&] {
            history.beginKit();
            set(kSlot, kVornPropID_ObjID, kVornType_Null);
            history.commitKit(nullptr);
        },
    };
    std::vector kits{buffer(kVornPropID_KitBuffer)};
    for (const auto& edit : edits) {
        edit();
        ASSERT_NE(buffer(kVornPropID_KitBuffer), kits.back()) << kits.size();
        kits.push_back(buffer(kVornPropID_KitBuffer));
    }
    // Five edits leave six kits: the first undo is compared with kits[4], the last with kits[0].
    for (size_t i = kits.size() - 1; i-- > 0;) {
        history.undo(nullptr);
        EXPECT_EQ(buffer(kVornPropID_KitBuffer), kits[i]) << i;
    }
    for (size_t i = 1; i < kits.size(); ++i) {
        history.redo(nullptr);
        EXPECT_EQ(buffer(kVornPropID_KitBuffer), kits[i]) << i;
    }
}

TEST_F(Undo, TheMenuListsTheStepsAndJumpsToThem) {
    for (int sound = 2; sound <= 6; ++sound) changeSound(sound);
    kiv_unredo_state state;
    // Back from 6 to 4. The redo steps are numbered first, nearest first, and the undo steps go on
    // after them: 1 and 2 redo, 3 to 5 undo.
    history.undoRedoSteps(2, &state);
    EXPECT_THAT(menuItems(),
                ElementsAre("1 redo: to 5", "2 redo: to 6", "-", "3 undo: to 4", "4 undo: to 3", "5 undo: to 2"));
    // There are five steps, so number 6 does nothing. Number 4 then takes back "to 4" and "to 3";
    // with one undo left, number 3 is a redo, from 2 up to 5.
    history.undoRedoSteps(6, &state);
    EXPECT_EQ(sound(), 4);
    history.undoRedoSteps(4, &state);
    EXPECT_EQ(sound(), 2);
    history.undoRedoSteps(3, &state);
    EXPECT_EQ(sound(), 5);
    EXPECT_EQ(state.hostInfo.focusId, 5);

    for (int i = 0; i < 101; ++i) changeSound(1 + i % 2);
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(menuItems().size(), 100u);
}

TEST_F(Undo, ACommitTakesTheLatestBeginOfItsOwnParameter) {
    kiv_unredo_control control{kVornSlot_Patch, 0, patchblock::kVoices, 30};
    history.beginParam(kVornSlot_Patch, 0, patchblock::kVoiceMode);
    // Two begins on the same parameter, with 30 and then 40: the first commit takes the 40, the
    // second adds no step. The cancel names a parameter that was not begun and must disturb
    // neither.
    history.beginParamFromControl(control);
    control.value = 40;
    history.beginParamFromControl(control);
    history.cancelParam(kVornSlot_Patch, 0, patchblock::kStealMode);
    history.commitParam(kVornSlot_Patch, 0, patchblock::kVoices);
    history.commitParamFromControl(control, nullptr);
    history.undo(nullptr);
    EXPECT_EQ(sound(), 40);
    EXPECT_FALSE(history.canUndo());

    // The begin of kVoiceMode is still open from above; clear drops it, so this commit has nothing
    // to pair with.
    history.clear();
    history.commitParam(kVornSlot_Patch, 0, patchblock::kVoiceMode);
    EXPECT_FALSE(history.hasHistory());
}

TEST_F(Undo, WhatCouldNotBeCapturedOrAppliedLeavesNoStep) {
    changeSound(2);
    history.undo(nullptr);
    // No kit can be read while disconnected, so the begin captures nothing and the later commit
    // must make no step. The redo left by the undo goes too.
    connected = false;
    history.beginKit();
    connected = true;
    history.commitKit(nullptr);
    EXPECT_FALSE(history.hasHistory());

    const kiv_unredo_control nowhere{"none"_cc, 0, 0};
    history.beginParamFromControl(nowhere);
    history.commitParamFromControl(nowhere, nullptr);
    history.undo(nullptr);
    EXPECT_FALSE(history.hasHistory());
    EXPECT_FALSE(kiv_unredo_entry::create(*this, {kiv_unredo_kind::Param, "none"_cc, 0})->apply());
}

}  // namespace
