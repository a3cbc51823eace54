// The patch editor's frame: focus, tabs, trays, add menus and the view that an undo brings back.
#include <thread>

#include "ctl/zuxi_valuecontrol.h"
#include "kiv_prefs.h"
#include "params/mixers.h"
#include "patch_editor_fixture.h"
#include "support/gallery.h"
#include "ved_names.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

using Blocks = std::vector<VornBlockAddress>;

class FrameTest : public PatchEditorTest {
protected:
    // Empties the three route containers and the voice modulators, so that blocks a test adds are
    // numbered from 1 and the expected paths can be written out as plain numbers.
    FrameTest() {
        for (FourCC slot : {kVornSlot_VoiceRoutes, kVornSlot_PatchRoutes, kVornSlot_KitRoutes}) {
            engine().propSet(slot, 0, kVornPropID_ObjID, kVornType_Routes);
            engine().propSet(slot, 0, kVornPropID_GroupRemoveAll, 0);
        }
        engine().propSet(kVornSlot_VoiceMods, 0, kVornPropID_GroupRemoveAll, 0);
    }

    // Gives block and sub-block of each editor from top to bottom. The tests compare the order
    // too, not just the set.
    Blocks shownIn(FourCC context) const {
        Blocks blocks;
        for (const auto* shown : editorsIn(context)) blocks.push_back({shown->ve_getBlock(), shown->ve_getSub()});
        return blocks;
    }
    static Blocks lfos(std::initializer_list<VornPath> paths) {
        Blocks blocks;
        for (VornPath path : paths) blocks.push_back({kVornSlot_VoiceMods, path});
        return blocks;
    }

    // The value of a tab bar is the index of its selected child.
    juce::String selectedTab(FourCC barId) {
        auto& bar = find<zux_view>(barId);
        return bar.getChildAt(int(bar.getValue()))->getText();
    }

    // Reads the items that the menu holds at present, without opening it, so it shows what the
    // last page or tab change put there.
    std::vector<std::string> addMenuItems() {
        auto& menu = find<zuxi_menupop>(zuxvedit::kCentreAddMenu);
        std::vector<std::string> items;
        for (int i = 0; i < menu.getItemCount(); ++i) items.push_back(menu.getItemAt(i)->getText().toStdString());
        return items;
    }

    // From the block's first source parameter to the other's first destination.
    void addRoute(FourCC container, VornBlockAddress from, VornBlockAddress to) {
        // The new route becomes the last child and children are numbered from 1, so the count
        // taken after the addition is its path.
        addBlock(container, 0, kVornType_Route1x1);
        const auto route = VornPath(engine().childCount(container, 0));
        // The first pass sets the source end and the second the destination. Both search from
        // parameter 0 for the first one that can take the role; the search has no bound of its own
        // and relies on value() throwing when there is no parameter info.
        for (const auto& [block, isSource] : {std::pair(from, true), std::pair(to, false)}) {
            VornRouteEnd end{block.slot, block.path, 0, engine().blockType(block.slot, block.path)};
            const auto fits = [&](const VornParmInfo& info) { return isSource ? info.isSource() : info.isDest(); };
            while (!fits(engine().paramInfo(block.slot, block.path, end.paramIndex).value())) ++end.paramIndex;
            const FourCC property = isSource ? kVornPropID_RouteSource : kVornPropID_RouteDest;
            // A fatal failure here leaves addRoute() but not the test that called it.
            ASSERT_GE(engine().propSet(container, route, property, 0, &end), 0);
        }
    }

    // As a host does it: from a thread of its own.
    void changeProgram() {
        // Picks a program that differs from the current one, so that a change really happens: 1
        // becomes 2, and anything else becomes 1.
        const int program = app->zuxaGetCurrentProgram() == 1 ? 2 : 1;
        // Joined at once, so this thread handles no messages until the call has returned. A
        // program change that waited for this thread would hang here.
        std::jthread([&] { app->zuxaSetCurrentProgram(program); }).join();
        ASSERT_EQ(app->zuxaGetCurrentProgram(), program);
        // First what the change itself posted, then a tick, then whatever the tick posted in turn.
        // Checks made earlier could still see the old state.
        pumpMessages();
        app->tickFast();
        pumpMessages();
    }
};

TEST_F(FrameTest, ReopensAtThePageTabsAndScrollPositionsThatItHad) {
    EXPECT_TRUE(find(kOsc1Page).isOn());
    EXPECT_EQ(selectedTab(zuxvedit::kCentreTabs), "OSCILLATOR 1");
    // Six envelopes make the centre column tall enough to be scrolled by 40.
    for (int i = 0; i < 6; ++i) addBlock(kVornSlot_Amp, 0, kVornType_EnvAdsr);
    click(kModsPage);
    clickTab(zuxvedit::kCentreTabs, "AMP ENVS");
    clickTab(zuxvedit::kRightTabs, "MATRIX");
    column(kVedCentre).scrollToY(40);

    click(kZuxDlgCloseBox);
    // The page, tabs and scroll position have to outlive the window, as this is a new one and
    // `editor` is replaced.
    openEditor();
    EXPECT_TRUE(find(kModsPage).isOn());
    EXPECT_FALSE(find(kOsc1Page).isOn());
    EXPECT_EQ(selectedTab(zuxvedit::kCentreTabs), "AMP ENVS");
    EXPECT_EQ(selectedTab(zuxvedit::kRightTabs), "MATRIX");
    EXPECT_EQ(find<zux_view>(zuxvedit::kRightTabs).getChildCount(), 3) << "the side tabs are those of AMP ENVS";
    EXPECT_EQ(column(kVedCentre).getScrollY(), 40);
    EXPECT_THAT(addMenuItems(), ElementsAre("add : Envelope ASR", "add : Envelope ADSR"));
}

TEST_F(FrameTest, TheAddMenuFollowsTheTabAndItsContainer) {
    click(kAmpPage);
    EXPECT_FALSE(find<zuxi_menupop>(zuxvedit::kCentreAddMenu).getButton().isEnabled());
    // The container's type decides what can be added. Turned into a matrix, the voice routes take
    // matrix routes, while the kit routes are still the plain container set up by the constructor
    // and so offer 1x1 and 1xN.
    setType(kVornSlot_VoiceRoutes, kVornType_RouteMatrix);
    click(kMatrixPage);
    EXPECT_THAT(addMenuItems(), ElementsAre("add : Matrix Route"));
    clickTab(zuxvedit::kCentreTabs, "GLOBAL MATRIX");
    EXPECT_THAT(addMenuItems(), ElementsAre("add : 1x1 Route", "add : 1xN Route"));
    chooseText(find(zuxvedit::kCentreAddMenu), "add : 1xN Route");
    // Path 1, because the constructor emptied the kit routes.
    EXPECT_THAT(shownIn(kVedCentre), ElementsAre(VornBlockAddress{kVornSlot_KitRoutes, 1}));
    EXPECT_EQ(engine().blockType(kVornSlot_KitRoutes, 1), kVornType_Route1xN);
}

TEST_F(FrameTest, TraysFindWhatIsConnected) {
    using namespace vedtray;
    setType(kVornSlot_Filter1, kVornType_FilterBank);
    // Emptied first, so that the ladder added next is child 1 of the bank.
    engine().propSet(kVornSlot_Filter1, 0, kVornPropID_GroupRemoveAll, 0);
    addBlock(kVornSlot_Filter1, 0, kVornType_Ladder);
    for (int i = 0; i < 2; ++i) addBlock(kVornSlot_VoiceMods, 0, kVornType_Lfo);
    const VornBlockAddress lfo1{kVornSlot_VoiceMods, 1}, lfo2{kVornSlot_VoiceMods, 2}, bank{kVornSlot_Filter1, 0},
        ladder{kVornSlot_Filter1, 1}, control{kVornSlot_KitControls, 1};
    // Routes 1 and 2 make the same connection twice, to show that a tray lists a block once. Route
    // 3 starts at a control instead of a modulator, and route 4 joins two modulators.
    addRoute(kVornSlot_VoiceRoutes, lfo2, ladder);
    addRoute(kVornSlot_VoiceRoutes, lfo2, ladder);
    addRoute(kVornSlot_VoiceRoutes, control, ladder);
    addRoute(kVornSlot_VoiceRoutes, lfo1, lfo2);
    const auto route = [](VornPath path) { return VornBlockAddress{kVornSlot_VoiceRoutes, path}; };

    // The routes end at the ladder, child 1, so the bank itself at path 0 has no modulators, but
    // its tree has lfo2. Trays of members go member by member: lfo1 owns route 4 and lfo2 owns
    // routes 1 and 2, which gives 4, 1, 2. Trays of a route container go route by route instead,
    // so lfo2 comes before lfo1, and the control of route 3 is left out of the modulators.
    const std::pair<zuxvedit_tray, Blocks> cases[] = {
        {{kModsOf, kVornSlot_Filter1}, {}},
        {{kModsOfTree, kVornSlot_Filter1}, {lfo2}},
        {{kControlsOfTree, kVornSlot_Filter1}, {control}},
        {{kDestsOfMembers, kVornSlot_VoiceMods}, {lfo2, ladder}},
        {{kRoutesFrom, kVornSlot_VoiceMods, 2}, {route(1), route(2)}},
        {{kRoutesFromMembers, kVornSlot_VoiceMods}, {route(4), route(1), route(2)}},
        {{kRoutesToMembers, kVornSlot_VoiceMods}, {route(4)}},
        {{kRouteMods, kVornSlot_VoiceRoutes}, {lfo2, lfo1}},
        {{kRouteSources, kVornSlot_VoiceRoutes, 3}, {control}},
        {{kSubBlocks, kVornSlot_VoiceMods}, {lfo1, lfo2}},
        {{kSlot, kVornSlot_Filter1}, {bank}},
    };
    for (int i = 0; const auto& [tray, expected] : cases) EXPECT_EQ(tray.fill(*editor, kVedCentre), expected) << i++;

    // Each column remembers its own choice, and forgets one that is gone.
    const zuxvedit_tray slot{kSlot, kVornSlot_Filter1};
    // The key includes the column, so a choice stored for the right one must not change what the
    // centre shows.
    const auto key = ved_SubBlockPrefKey(kVornSlot_Filter1, 0, kVedRight);
    // Choices count from 0 while paths count from 1, so 0 picks the ladder at path 1.
    editor->mxve_SetUIInt(key, 0);
    EXPECT_THAT(slot.fill(*editor, kVedRight), ElementsAre(bank, ladder));
    EXPECT_THAT(slot.fill(*editor, kVedCentre), ElementsAre(bank));
    // The bank has a single child, so choice 1 points at nothing. Filling the tray then shows the
    // bank alone and stores -1, which the check tells apart from the default of 0.
    editor->mxve_SetUIInt(key, 1);
    EXPECT_THAT(slot.fill(*editor, kVedRight), ElementsAre(bank));
    EXPECT_EQ(editor->mxve_GetUIInt(key, 0), -1);
}

TEST_F(FrameTest, RefillsEveryColumnThatWasAskedFor) {
    click(kAmpPage);
    clickTab(zuxvedit::kLeftTabs, "OMIX");
    // A weak pointer turns null when its editor is destroyed, which tells a refilled column from
    // an untouched one. at() throws if a column is empty, so each of the three must show an editor
    // by now.
    const auto firstOf = [&](FourCC context) { return zuxWeak(editorsIn(context).at(0)); };
    const zuxWeak left = firstOf(kVedLeft), centre = firstOf(kVedCentre), right = firstOf(kVedRight);
    // Two requests before a single update: the second must not replace the first. The columns are
    // refilled only when messages are handled, so the old editors are still there until then.
    editor->mxve_NotifyColumn(kVedLeft, kVedFillKeepScroll);
    editor->mxve_NotifyColumn(kVedRight, kVedFillKeepScroll);
    EXPECT_NE(left, nullptr) << "not before the update";
    drainMessages();
    EXPECT_EQ(left, nullptr);
    EXPECT_EQ(right, nullptr);
    EXPECT_NE(centre, nullptr);
}

TEST_F(FrameTest, UndoReturnsToWhereTheEditWasMade) {
    // Eight LFOs give the column enough height for a scroll position of 60. They leave no undo
    // step, so the add from the menu below is the only one.
    for (int i = 0; i < 8; ++i) addBlock(kVornSlot_VoiceMods, 0, kVornType_Lfo);
    click(kModsPage);
    clickTab(zuxvedit::kLeftTabs, "MATRIX");
    column(kVedCentre).scrollToY(60);
    // A stored choice belongs to the view that comes back: it is 3 when the edit is made and 4
    // afterwards, and the undo has to bring back 3.
    editor->mxve_SetUIInt("choice", 3);
    EXPECT_FALSE(find(zuxvedit::kUndo).isEnabled());
    chooseText(find(zuxvedit::kCentreAddMenu), "add : LFO");
    EXPECT_GT(column(kVedCentre).getScrollY(), 60) << "the new block is in view";

    // Focuses the ninth LFO, the very block that the undo removes, so the undo has to leave the
    // focus page as well as change the engine.
    editor->mxve_NotifyFocus(kVornSlot_VoiceMods, 9);
    editor->mxve_SetUIInt("choice", 4);
    drainMessages();
    EXPECT_EQ(selectedTab(zuxvedit::kCentreTabs), "MODULATOR : FOCUS EDIT");
    EXPECT_EQ(shownIn(kVedCentre), lfos({9}));

    chooseText(find(zuxvedit::kHistoryMenu), "undo: add LFO");
    EXPECT_EQ(shownIn(kVedCentre), lfos({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(selectedTab(zuxvedit::kLeftTabs), "MATRIX");
    // The position from before the add, not the one to which the add scrolled to show the new
    // block.
    EXPECT_EQ(column(kVedCentre).getScrollY(), 60);
    EXPECT_EQ(editor->mxve_GetUIInt("choice", 0), 3);
    EXPECT_FALSE(find(zuxvedit::kUndo).isEnabled());

    // Starting the redo from another page shows that it, too, goes back to the page of the edit.
    // The count is then 8 + 1.
    click(kOsc2Page);
    click(zuxvedit::kRedo);
    EXPECT_TRUE(find(kModsPage).isOn());
    EXPECT_EQ(editorsIn(kVedCentre).size(), 9u);
}

TEST_F(FrameTest, AStepThatKnowsNoPageKeepsThePresentOne) {
    const auto level = ampblock::kMasterLevel;
    const float before = app->engineParam(kVornSlot_Amp, 0, level);
    // The first step is made by a direct call and the second, the bypass click below, on the focus
    // page. Neither has an ordinary page to return to.
    ASSERT_GE(editor->mxveur_SetParam(kVornSlot_Amp, 0, level, before / 2), 0);
    setType(kVornSlot_KitInputEffect, kVornType_Delay);
    editor->mxve_NotifyFocus(kVornSlot_KitInputEffect, 0);
    drainMessages();
    EXPECT_EQ(selectedTab(zuxvedit::kCentreTabs), "FOCUS EDIT");
    EXPECT_THAT(editorsIn(kVedLeft), IsEmpty());
    click(find(*editorsIn(kVedCentre).at(0), zuxveditor_blk::kBypassId));

    // Neither edit concerns this page, so a jump caused by a step would show in the tab or in the
    // column.
    click(kFilter2Page);
    // Two undos take back both steps, the redo brings the first one back and the last undo removes
    // it again. Both values must therefore end as they began.
    for (const auto button : {zuxvedit::kUndo, zuxvedit::kUndo, zuxvedit::kRedo, zuxvedit::kUndo}) {
        click(button);
        EXPECT_EQ(selectedTab(zuxvedit::kCentreTabs), "FILTER 2");
        EXPECT_THAT(shownIn(kVedCentre), testing::Contains(VornBlockAddress{kVornSlot_Filter2, 0}));
    }
    EXPECT_EQ(app->engineParam(kVornSlot_Amp, 0, level), before);
    EXPECT_EQ(engine().number(kVornSlot_KitInputEffect, 0, kVornPropID_Bypass), 0);
}

TEST_F(FrameTest, ARefusedEditIsLoggedAndLeavesNoStep) {
    // Drops what has been logged so far, so that the message found below comes from the refused
    // add.
    takeLog();
    EXPECT_LT(editor->mxveur_AddSubBlock(kVornSlot_VoiceMods, 0, kVornType_Ladder, "add"), 0);
    EXPECT_THAT(takeLog(), HasSubstr("zuxvedit::mxveur_AddSubBlock - VornSyn_PropSet kVornPropID_GroupAdd"));
    // Each call fails for its own reason: a type that does not belong in the slot, a child that
    // does not exist, a path in an empty container and a parameter index out of range. The single
    // check of the history at the end covers them all.
    EXPECT_LT(editor->mxveur_ChangeBlockType(kVornSlot_Osc1, 0, kVornType_Lfo, "change"), 0);
    EXPECT_LT(editor->mxveur_DelSubBlock(kVornSlot_VoiceMods, 0, 7, "remove"), 0);
    EXPECT_LT(editor->mxveur_SetBlockBypass(kVornSlot_VoiceMods, 7, true, "bypass"), 0);
    EXPECT_LT(editor->mxveur_SetParam(kVornSlot_Amp, 0, 9999, 0), 0);
    EXPECT_FALSE(app->zuxaGetUnRedo()->hasHistory());
}

TEST_F(FrameTest, ADeleteLeavesNoEditorOfTheOldNumbering) {
    // The Random stands between two LFOs, so after the delete path 1 has another type than before.
    // An editor kept from the old numbering would show the wrong kind of block.
    for (FourCC type : {kVornType_Lfo, kVornType_Random, kVornType_Lfo}) addBlock(kVornSlot_VoiceMods, 0, type);
    // The route gives the side columns something that is renumbered too: its ends 2 and 3 become 1
    // and 2 when block 1 goes.
    addRoute(kVornSlot_VoiceRoutes, {kVornSlot_VoiceMods, 2}, {kVornSlot_VoiceMods, 3});
    click(kModsPage);
    EXPECT_EQ(shownIn(kVedLeft), lfos({2}));
    chooseId(find(*editorsIn(kVedCentre).at(0), zuxveditor_blk::kBlockMenuId), zuxveditor_blk::kDeleteItem);
    EXPECT_EQ(shownIn(kVedCentre), lfos({1, 2}));
    EXPECT_EQ(shownIn(kVedLeft), lfos({1}));
    EXPECT_EQ(shownIn(kVedRight), lfos({2}));
}

TEST_F(FrameTest, AProgramChangeIsSafeInTheMiddleOfAnything) {
    // Adds an LFO through the menu, which leaves an undo step and gives the case an editor to work
    // on. The new block is last in the column. The reference is good only until the column is
    // refilled.
    const auto freshLfo = [&]() -> zuxveditor_blk& {
        click(kModsPage);
        chooseText(find(zuxvedit::kCentreAddMenu), "add : LFO");
        return *editorsIn(kVedCentre).back();
    };
    // Each begins something, and answers how the user goes on afterwards.
    const std::function<std::function<void()>()> beginnings[] = {
        [&] {
            // The program change has to close the menu itself: the answer false means that no menu
            // was open any more.
            openMenu(find(freshLfo(), zuxveditor_blk::kBlockMenuId));
            return [] { EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()); };
        },
        [&] {
            // The LFO is added for its undo step, which gives the history menu an entry.
            freshLfo();
            openMenu(find(zuxvedit::kHistoryMenu));
            return [&] {
                juce::PopupMenu::dismissAllActiveMenus();
                // Delivers a choice from the old menu after its history is gone. It must do
                // nothing.
                find<zuxi_menupop>(zuxvedit::kHistoryMenu).onMenuResult(1);
            };
        },
        [&] {
            // The name is entered only after the program change, when the block to be renamed no
            // longer exists.
            chooseId(find(freshLfo(), zuxveditor_blk::kBlockMenuId), zuxveditor_blk::kRenameItem);
            return [&] { enter({"too late"}); };
        },
        [&] {
            // The button stays down across the program change. The later move and release must not
            // write to the block that now has the same address.
            press(find<zuxi_valuecontrol>(freshLfo())).dragBy(5, -5).dragBy(20, -20);
            return [&] { mouse.dragBy(30, -30).release(); };
        },
    };
    takeLog();
    for (const auto& begin : beginnings) {
        // Order matters: begin, change the program, take the bytes, then go on. As the bytes are
        // those of the freshly loaded kit, any late write by goOn() shows up as a difference.
        const auto goOn = begin();
        changeProgram();
        const auto loaded = kitBytes();
        goOn();
        pumpMessages();
        EXPECT_EQ(kitBytes(), loaded);
        EXPECT_FALSE(app->zuxaGetUnRedo()->hasHistory());
        EXPECT_FALSE(find(zuxvedit::kUndo).isEnabled());
    }
    EXPECT_THAT(takeLog(), Not(HasSubstr("KIVERR")));
}

TEST_F(FrameTest, TheTopBoxesShowTheEngineAndSilenceIt) {
    // Closed first, because the preferences are to be read as the window opens.
    click(kZuxDlgCloseBox);
    // Both values are out of range. Opening turns the style into 1 and the channel into 0, and the
    // corrected channel is also written back to the preferences.
    kivPrefsSetInt(kPrefEditorScopeChannel, 7);
    kivPrefsSetInt(kPrefEditorStyle, 5);
    app->setScale(1.5f);
    openEditor();
    EXPECT_EQ(editor->mxve_GetEditStyle(), 1);
    EXPECT_EQ(kivPrefsGetInt(kPrefEditorScopeChannel, -1), 0);
    chooseText(find(zuxvedit::kChannelMenu), "Channel 2");
    EXPECT_EQ(find(zuxvedit::kChannelName).getText(), "CH 2");
    // Channels are stored from 0 but shown from 1, so "CH 2" is stored as 1.
    EXPECT_EQ(kivPrefsGetInt(kPrefEditorScopeChannel), 1);

    // The boxes are refreshed by the tick, so each reading of the voice count comes after one. The
    // idle text is taken before the note, to compare with later.
    app->tickFast();
    const auto idle = find(zuxvedit::kVoiceCount).getText();
    app->noteOn(60);
    app->render(0.2);
    app->tickFast();
    EXPECT_NE(find(zuxvedit::kVoiceCount).getText(), idle);
    EXPECT_TRUE(find(zuxvedit::kCpuLoad).getText().matchesWildcard("*.?%", false));
    saveToGallery(*app, "pages/scaled");
    // The voices end while the engine renders, so audio has to run before the count can fall back
    // to idle.
    click(zuxvedit::kAllVoicesOff);
    app->render(0.2);
    app->tickFast();
    EXPECT_EQ(find(zuxvedit::kVoiceCount).getText(), idle);
}

}  // namespace
