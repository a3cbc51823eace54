/*
 * Drives block editors on a live engine and compares what the engine, the undo history, the
 * owner's list of requests and the layout hold afterwards. Tests of finished editors go through
 * open; those that need certain flags, a width or a layout of their own put a Probe in its place.
 * Setting up through the engine directly leaves no undo step, so the steps found later come from
 * the editor. Clicks and menu choices settle and may replace the editor, so widgets are looked up
 * anew after them. The table tests at the end need neither engine nor editor.
 */
#include "block_editor_rig.h"
#include "dlg/zuxdlg_standard.h"
#include "params/audio_block.h"
#include "params/containers.h"
#include "params/effects.h"
#include "params/modulators.h"
#include "params/shapers.h"
#include "ved_names.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Blk = zuxveditor_blk;

namespace {

constexpr VornBlockAddress kEffect{kVornSlot_KitEffect2};

// The base with its protected parts in reach, and a layout of the test's choosing.
class Probe : public Blk {
public:
    // The flags have to be set before createWithBounds, which builds the layout from them.
    Probe(const vedBlockSetup& setup, uint32_t editorFlags) : Blk(setup) { flags = editorFlags; }

    using Blk::ve_buildControlSet, Blk::ve_buildTabBar, Blk::ve_Cell, Blk::ve_Eighth, Blk::ve_newBox,
        Blk::ve_RenameBlock, Blk::ve_ScalePathToUI;

    void ve_buildLayout() override {
        // Counts each build, so a test can tell a rebuild from a click that changed nothing.
        ++builds;
        layout ? layout(*this) : Blk::ve_buildLayout();
    }

    std::function<void(Probe&)> layout;
    int builds = 0;
};

class BlockEditor : public BlockEditorTest {
protected:
    // Puts a Probe on the block and makes it the current editor. Unlike open, it neither removes
    // earlier editors nor notes the address, so a later reopen goes to whatever was last given to
    // open.
    Probe& probe(VornBlockAddress block, uint32_t flags, std::function<void(Probe&)> layout = {},
                 FourCC context = kVedCentre, int width = kCentreWidth) {
        auto made = std::make_unique<Probe>(vedBlockSetup{owner, block.slot, block.path, context, "LFO"}, flags);
        // Must come before createWithBounds, where the first build already calls it.
        made->layout = std::move(layout);
        made->createWithBounds({0, 0, width, 1});
        editor = made.get();
        return owner.addChild(std::move(made));
    }

    zux& child(FourCC id) { return *editor->findChild(id); }
    // Goes by the index alone and takes the first match. The editor must list that index, as the
    // result is used unchecked.
    const Blk::PARAMIDXCTRLS& row(int index) {
        return *std::ranges::find(editor->ve_getRows(), index, &Blk::PARAMIDXCTRLS::index);
    }
};

TEST_F(BlockEditor, ADragIsOneStepNamedAfterItsControl) {
    open(*install(kEffect.slot, kVornType_Reverb));
    const float before = param(kEffect, fxreverb::kDecay);
    const juce::String shown = row(fxreverb::kDecay).valueLabel->getText();

    // Two moves under one press make one step, and the engine follows while the button is still
    // down.
    mouse.press(*controlOf(fxreverb::kDecay)->getComponent()).dragBy(0, -20).dragBy(0, -20);
    EXPECT_GT(param(kEffect, fxreverb::kDecay), before);
    EXPECT_NE(row(fxreverb::kDecay).valueLabel->getText(), shown);
    // The step is not in the history until the release commits it.
    EXPECT_FALSE(app.history.canUndo());
    mouse.release();
    EXPECT_THAT(owner.labels, ElementsAre("decay"));
    app.history.undo(nullptr);
    EXPECT_EQ(param(kEffect, fxreverb::kDecay), before);

    // A step takes its name from the control's name label; without one it gets this general
    // wording.
    click(*controlOf(fxreverb::kFirstFeedbackPolarity));  // it has no name label
    EXPECT_EQ(owner.labels.back(), "parameter change");
}

TEST_F(BlockEditor, AReturnToTheDefaultCanBeUndone) {
    install(kEffect.slot, kVornType_Reverb);
    for (const bool byAltClick : {true, false}) {
        // Set past the history and before the editor opens, so the knob starts at 0.25 and the
        // reset becomes the step to undo.
        engine().paramSet(kEffect.slot, 0, audioblock::kOutLevel, 0.25f);
        open(kEffect);
        auto& knob = *controlOf(audioblock::kOutLevel)->getComponent();
        // The mouse keeps its keys from one round to the next, so Alt has to be let go before the
        // double-click.
        byAltClick ? mouse.holding(juce::ModifierKeys::altModifier).click(knob) : mouse.holding(0).doubleClick(knob);
        EXPECT_EQ(param(kEffect, audioblock::kOutLevel), 1);
        app.history.undo(nullptr);
        EXPECT_EQ(param(kEffect, audioblock::kOutLevel), 0.25f);
    }
}

// The preset menu's first item has the value -1, so its positions and its values differ.
TEST_F(BlockEditor, AMenuUndoesToItsValueAndRefreshesWhatItChanges) {
    open(*install(kEffect.slot, kVornType_Reverb));
    chooseText(*controlOf(fxreverb::kPreset), "Small");
    const float smallDecay = param(kEffect, fxreverb::kDecay);
    // The two presets have different decays, so this choice moves a parameter other than the
    // menu's own, and the decay knob must show the new value at once.
    chooseText(*controlOf(fxreverb::kPreset), "Cavern");
    EXPECT_NE(param(kEffect, fxreverb::kDecay), smallDecay);
    EXPECT_EQ(controlOf(fxreverb::kDecay)->getValue(), param(kEffect, fxreverb::kDecay));

    app.history.undo(nullptr);
    // If the step had stored the menu's position in place of its value, the undo would land on
    // another preset.
    EXPECT_EQ(int(param(kEffect, fxreverb::kPreset)), fxreverb::kSmall);

    auto& menu = dynamic_cast<zuxi_menupop&>(*controlOf(fxreverb::kPreset));
    menu.notifyGestureBegin();
    // A result of 0 means that nothing was chosen, so the gesture begun above must be dropped. The
    // two labels are those of the earlier choices; the undo took none away.
    menu.onMenuResult(0);
    EXPECT_EQ(owner.labels.size(), 2u) << "a dismissed menu is no step";
}

// An edit that moves other parameters of its block, and what comes before it.
class BlockEditorMovingEdit;
struct MovingEdit {
    const char* name;
    FourCC type;
    std::function<void(BlockEditorMovingEdit&)> prepare, edit;

    // GoogleTest prints this name for a failed case instead of the bytes of the struct.
    friend void PrintTo(const MovingEdit& each, std::ostream* out) { *out << each.name; }
};

class BlockEditorMovingEdit : public BlockEditorTest, public testing::WithParamInterface<MovingEdit> {
public:
    // Being a member gives the lambdas in it access to the fixture's protected helpers, which a
    // free function would not have.
    static std::vector<MovingEdit> cases();

protected:
    static constexpr FourCC kSlot = kVornSlot_Filter1;

    void set(int index, float value) { engine().paramSet(kSlot, 0, index, value); }
    // Every parameter that can be set, of the block and of its sub-blocks.
    std::map<std::pair<VornPath, int>, float> snapshot(VornPath sub = 0) const {
        // Values are keyed by path and index together, because a block and its children use the
        // same indices. The keys of a child therefore never clash with its parent's, and the merge
        // loses nothing.
        std::map<std::pair<VornPath, int>, float> values;
        // A block that gives no count adds no values, and the walk goes on to its children.
        const int count = engine().number(kSlot, sub, kVornPropID_ParmCount).value_or(0);
        for (int index = 0; index < count; ++index)
            if (const auto info = engine().paramInfo(kSlot, sub, index); info && (info->rw & kParmWrite))
                values[{sub, index}] = param({kSlot, sub}, index);
        for (const VornPath child : engine().childPaths(kSlot, sub)) values.merge(snapshot(child));
        return values;
    }
};

std::vector<MovingEdit> BlockEditorMovingEdit::cases() {
    return {
        // A configuration sets the children, their parameters and the knobs.
        {"Config", kVornType_FilterLumo,
         [](BlockEditorMovingEdit& test) {
             test.set(filtconfig::kConfig, filtconfig::kDiode);
             // Knob values chosen by hand, so that the new configuration has something to
             // overwrite and the undo something to bring back.
             test.set(filtconfig::kFirstKnob, 0.9f);
             test.set(filtconfig::kFirstKnob + 1, 0.3f);
         },
         [](BlockEditorMovingEdit& test) {
             test.choose(*test.controlOf(filtconfig::kConfig),
                         [](const zux_listitem& item) { return item.getText().startsWith("Bi-Quad"); });
         }},
        // It throws all the switches.
        {"AllOn", kVornType_BitMask,
         [](BlockEditorMovingEdit& test) {
             // Runs through 0, 1, 2 over and over, so the switches start out mixed and throwing
             // them all has an effect on several.
             for (int bit = bitmask::kFirstBit; bit <= bitmask::kLastBit; ++bit) test.set(bit, float(bit % 3));
         },
         [](BlockEditorMovingEdit& test) { test.click(*test.controlOf(bitmask::kAllOnTrig)); }},
        // The threshold of the release stays below that of the attack.
        {"AttackTrigger", kVornType_EnvFollow,
         [](BlockEditorMovingEdit& test) {
             test.set(envfollow::kAttackTrig, 0.8f);
             test.set(envfollow::kReleaseTrig, 0.6f);
         },
         [](BlockEditorMovingEdit& test) {
             // A drag this far down takes the attack below the release's 0.6, which forces the
             // release to move with it.
             test.mouse.press(*test.controlOf(envfollow::kAttackTrig)->getComponent()).dragBy(0, 200);
             test.mouse.release();
             // Using the mouse directly doesn't settle, as the fixture's click does, so the
             // messages are run here.
             test.settle();
         }},
        // The default of the attack's threshold is below this release's, and the knob is there before the editor hears.
        {"AttackTriggerToDefault", kVornType_EnvFollow,
         [](BlockEditorMovingEdit& test) {
             test.set(envfollow::kAttackTrig, 0.9f);
             test.set(envfollow::kReleaseTrig, 0.8f);
         },
         [](BlockEditorMovingEdit& test) {
             test.mouse.holding(juce::ModifierKeys::altModifier)
                 .click(*test.controlOf(envfollow::kAttackTrig)->getComponent());
             test.settle();
         }},
    };
}

TEST_P(BlockEditorMovingEdit, IsUndoneAndRedoneWithAllItMoved) {
    const MovingEdit& each = GetParam();
    ASSERT_TRUE(install(kSlot, each.type));
    // Runs before the editor opens, so the editor starts from these values.
    each.prepare(*this);
    open({kSlot});
    const auto before = snapshot();
    each.edit(*this);
    const auto edited = snapshot();
    ASSERT_EQ(owner.labels.size(), 1u);
    // Guards the test itself: unless the edit changed or added more than one value, the undo below
    // would prove nothing about the others.
    EXPECT_GT(std::ranges::count_if(edited,
                                    [&](const auto& value) {
                                        return !before.contains(value.first) || before.at(value.first) != value.second;
                                    }),
              1)
        << "the edit moved only its own parameter";

    app.history.undo(nullptr);
    EXPECT_EQ(snapshot(), before) << "after the undo";
    // Everything that moved belongs to a single step, so one undo must leave the history empty.
    EXPECT_FALSE(app.history.canUndo()) << "one step";
    app.history.redo(nullptr);
    // The redo has to restore the moved values too, and not merely set the edited parameter again.
    EXPECT_EQ(snapshot(), edited) << "after the redo";
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockEditorMovingEdit, testing::ValuesIn(BlockEditorMovingEdit::cases()),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(BlockEditor, TheTitleBarChangesTypeBypassesAndFocuses) {
    open(*install(kEffect.slot, kVornType_Reverb), kVedRight);
    auto& types = dynamic_cast<zuxi_menupop&>(child(Blk::kTypeMenuId));
    EXPECT_EQ(types.getButton().getText(), "2 : reverb");
    EXPECT_EQ(FourCC(types.getItemId()), kVornType_Reverb);
    EXPECT_EQ(FourCC(types.getItemAt(0)->getId()), kVornType_Null);
    EXPECT_EQ(types.getItemAt(1)->getText(), "chorus");
    EXPECT_EQ(FourCC(types.getItemAt(types.getItemCount() - 1)->getId()), kVornType_Wavefolder);

    // Choosing the type that the block already has is no edit; it makes no request and adds no
    // label.
    EXPECT_THAT(chooseId(types, kVornType_Reverb), IsEmpty());
    // The request makes settle reopen the editor, so the menu reference above is dead from here on
    // and the title bar is looked up by id again.
    EXPECT_THAT(chooseId(types, kVornType_Delay), ElementsAre("column"));
    EXPECT_EQ(editor->ve_getType(), kVornType_Delay);
    for (const int bypassed : {1, 0}) {
        click(child(Blk::kBypassId));
        // Starts at a value that is neither on nor off, so a property that was never read can't
        // pass for an answer.
        int32_t on = -1, possible = 0;
        engine().propGet(kEffect.slot, 0, kVornPropID_Bypass, on, &possible);
        EXPECT_EQ(on, bypassed);
        EXPECT_EQ(child(Blk::kTypeMenuId).hasFlagsA(kZuxDim), bypassed == 1);
    }
    // A change of type is named after the title as it was before the change, and the bypass steps
    // after the new one.
    EXPECT_THAT(owner.labels, ElementsAre("change type 2 : reverb", "bypass on 2 : delay", "bypass off 2 : delay"));
    EXPECT_THAT(click(child(Blk::kFocusId)), ElementsAre("focus"));
    // In the centre, the context that open takes by default, the editor has no focus button.
    EXPECT_EQ(open(kEffect)->findChild(Blk::kFocusId), nullptr);
}

TEST_F(BlockEditor, RenamesOnlyWhatTheEngineHasRenamed) {
    constexpr uint32_t kFlags = Blk::kHasBlockMenu | Blk::kCanRename | Blk::kTitleFromBlock | Blk::kTitleNumbered;
    const auto lfo = *append({kVornSlot_VoiceMods}, kVornType_Lfo);
    const auto rename = [&](const juce::String& name, bool closeEditorFirst = false) {
        chooseId(child(Blk::kBlockMenuId), Blk::kRenameItem);
        zuxdlg* dialog = app.dialogs->getTopDialog();
        ASSERT_NE(dialog, nullptr);
        // Closes the editor while its dialog is still up. Pressing OK then must not reach the
        // deleted editor or rename anything.
        if (closeEditorFirst) owner.removeAllChildren();
        dialog->findChild(zuxdlg_getstrings::kFirstFieldId)->setText(name);
        click(*dialog->findChild(kZuxDlgOk));
    };

    probe(lfo, kFlags);
    rename("");
    rename("wobble");
    EXPECT_EQ(child(Blk::kTitleId).getText(), "wobble");
    rename("too late", true);
    EXPECT_THAT(owner.labels, ElementsAre("rename block wobble"));
    // The title is put together from the star, the block's number among its siblings and the name
    // that the engine holds.
    EXPECT_EQ(probe(lfo, kFlags | Blk::kTitleStarred).ve_getTitle(), " * " + juce::String(lfo.path) + " : wobble");

    auto& nameless = probe(*install(kEffect.slot, kVornType_Reverb), 0);
    // The engine doesn't rename this block, so the call fails and the title remains the one given
    // to the editor at the start.
    EXPECT_LT(nameless.ve_RenameBlock("hall", "rename"), 0);
    EXPECT_EQ(child(Blk::kTitleId).getText(), "LFO");
}

TEST_F(BlockEditor, DeletingANestedBlockRefillsEveryColumn) {
    const auto bank = *install(kEffect.slot, kVornType_EffectBank);
    append(bank, kVornType_Chorus);
    const auto rack = *append(bank, kVornType_FilterBlock);
    append(rack, kVornType_DcBlocker);
    // The bank now holds a chorus and a rack, and the rack a DC blocker and this ladder. The probe
    // sits on the ladder, two levels down.
    probe(*append(rack, kVornType_Ladder), Blk::kHasBlockMenu | Blk::kCanDelete);

    EXPECT_THAT(chooseId(child(Blk::kBlockMenuId), Blk::kDeleteItem), ElementsAre("all"));
    // Only the ladder is gone: the bank keeps its two children, and the rack's first child is
    // still the DC blocker.
    EXPECT_EQ(engine().childCount(bank.slot, bank.path), 2);
    EXPECT_EQ(engine().childCount(rack.slot, rack.path), 1);
    EXPECT_EQ(engine().blockType(rack.slot, vornChildPath(rack.path, 1)), kVornType_DcBlocker);
}

TEST_F(BlockEditor, ListsABlockBeforeItsChildrenAndTheyBeforeItsSiblings) {
    const auto bank = *install(kEffect.slot, kVornType_EffectBank);
    const auto rack = *append(bank, kVornType_FilterBlock);
    append(bank, kVornType_Delay);
    append(rack, kVornType_DcBlocker);
    append(rack, kVornType_Gain);

    const auto listedBlocks = [&](uint32_t flags) {
        owner.removeAllChildren();
        std::vector<VornPath> paths;
        for (const auto& each : probe(bank, flags).ve_getRows()) {
            EXPECT_NE(each.info.xflag, kVornParmKind_IoMode);
            // Notes a path whenever it differs from the row before, so a block whose rows were
            // split up would show twice.
            if (paths.empty() || paths.back() != each.sub) paths.push_back(each.sub);
        }
        return paths;
    };
    EXPECT_THAT(listedBlocks(Blk::kOwnParamsOnly), ElementsAre(0));
    // The low byte is the place in the bank and the next byte the place within that child. 0x0201
    // is the second block in the first child, and it comes before 0x02, the bank's second child.
    EXPECT_THAT(listedBlocks(0), ElementsAre(0, 0x01, 0x0101, 0x0201, 0x02));
    savePicture("nested");
}

TEST_F(BlockEditor, ARebuildIsTheSameAtEveryScale) {
    const auto places = [&] {
        std::vector<zuxRect> rects{editor->getDesignBounds()};
        // Design bounds don't depend on the scale, so the two lists can be compared directly.
        editor->forEachChild([&](zux& widget) { rects.push_back(widget.getDesignBounds()); });
        return rects;
    };
    // Each of these divides its width by eight.
    for (const VornBlockAddress block :
         {*install(kEffect.slot, kVornType_Reverb), *install(kVornSlot_Filter1, kVornType_BitMask),
          *install(kVornSlot_VoiceMods, kVornType_StepGen), VornBlockAddress{kVedId_EnvMixer}}) {
        SCOPED_TRACE(fourCCText(block.slot));
        app.setScale(1);
        open(block);
        const auto unscaled = places();
        app.setScale(2);
        // Lays the editor out a second time at the double scale. Any rounding carried over from
        // the screen size would show up as a shifted widget.
        reopen()->ve_RequestRebuild();
        // The height hasn't changed, so the rebuild has no reason to ask the column for anything.
        EXPECT_THAT(settle(), IsEmpty());
        EXPECT_EQ(places(), unscaled);
        EXPECT_EQ(editor->getWidth(), 2 * kCentreWidth);
        expectTidy();
    }
}

TEST_F(BlockEditor, GridsAndPaths) {
    auto& side = probe(kEffect, 0, {}, kVedLeft, 308);
    // 308 less 8 leaves 300, so three columns are 100 apart and 92 wide. Column 2 starts at 8 +
    // 200.
    EXPECT_EQ(side.ve_Cell(ved::G1, 1, 2), (zuxRect{208, 68, 92, 40}));
    auto& wide = probe(kEffect, 0, {}, kVedCentre, 600);
    EXPECT_EQ(wide.ve_Eighth(7, 5), (zuxRect{530, 5, 62, 106}));
    // Column 3 starts at 8 + 3 * 592 / 7 = 261.7, which is cut to 261.
    EXPECT_EQ(wide.ve_Cell(ved::G2, 2, 3, 4), (zuxRect{261, 207, 76, 86}));  // 7 columns of 592 / 7 - 8

    app.setScale(2);
    juce::Path path;
    path.startNewSubPath(10, 20);
    path.lineTo(40, 20);
    // A level line has no height and is refused. The refusal leaves the points unscaled, as the
    // bounds below are exactly twice those first given.
    EXPECT_FALSE(wide.ve_ScalePathToUI(path));
    path.lineTo(40, 25);
    EXPECT_TRUE(wide.ve_ScalePathToUI(path));
    EXPECT_EQ(path.getBounds(), juce::Rectangle<float>(20, 40, 60, 10));
}

TEST_F(BlockEditor, TabsAreRememberedAndAHigherPageMovesTheEditorsBelow) {
    // A remembered tab beyond the last of the three is brought back to the last, page 2.
    owner.uiInts["tab"] = 9;
    int page = -1;
    auto& tabbed = probe(kEffect, 0, [&](Probe& self) {
        page = self.ve_buildTabBar({8, 30, 300, 26}, {"a", "b", "c"}, "tab");
        self.ve_newBox({8, 60, 10, page == 0 ? 100 : 50});
    });
    const auto clickTab = [&](int tab) {
        mouse.click(*tabbed.findChild<zux_view>(Blk::kTabBarId)->getChildAt(tab)->getComponent());
        // Drains without settling, because settle would replace the probe with an ordinary editor
        // and take the requests that are checked below.
        drainMessages();
    };
    EXPECT_EQ(page, 2);
    clickTab(2);
    // A click on the tab already shown doesn't rebuild.
    EXPECT_EQ(tabbed.builds, 1);
    clickTab(1);
    EXPECT_EQ(std::pair(page, owner.uiInts["tab"]), std::pair(1, 1));
    // Pages 1 and 2 have boxes of the same height, so the switch is remembered but the column is
    // left alone.
    EXPECT_THAT(owner.requests, IsEmpty());
    clickTab(0);
    // The box on page 0 ends at 60 + 100, and 8 of margin make 168. That is 50 more than before,
    // so the editors below have to move.
    EXPECT_EQ(tabbed.getDesignBounds().h, 168);
    EXPECT_THAT(owner.requests, ElementsAre("column"));
}

TEST_F(BlockEditor, WhatIsMissingLeavesAnEmptyCellOrNoEditor) {
    install(kEffect.slot, kVornType_Delay);
    probe(kEffect, 0, [](Probe& self) {
        // The delay has no parameter with this index, so the cell stays empty. A null control is
        // an answer that a layout must expect.
        EXPECT_EQ(self.ve_buildControlSet({0, 30, 70, 86}, ved::selector(500)), nullptr);
    });
    EXPECT_THAT(takeLog(),
                HasSubstr("KIVERR -4, zuxveditor_blk::ve_buildControlSet_XPolBtn - Param Control not found"));

    // No editor is made for this slot, nor for a path where there is no block. In both cases open
    // answers null.
    EXPECT_EQ(open({kVornSlot_System}), nullptr);
    EXPECT_EQ(open({kVornSlot_VoiceMods, 77}), nullptr);
    app.bridge = nullptr;
    EXPECT_EQ(open(kEffect), nullptr);
    // Without an engine an editor built directly must still come up, with no rows.
    EXPECT_THAT(probe(kEffect, Blk::kHasTypeMenu).ve_getRows(), IsEmpty());
}

TEST(BlockEditorTables, MenusHaveTheirLengthsAndOffsets) {
    using enum ved::Menu;
    // The values needn't match the positions. ShaperCurveBelow puts two items before the 65 curves
    // and so runs from -2 to 64, and the prefixes start at -1.
    const struct {
        ved::Menu table;
        size_t count;
        float first, last;
        const char* lastText;
    } kCases[] = {
        {Curves, 65, 0, 64, "Rand R9"},
        {Waves, 127, 0, 126, "Noise R9"},
        {CurvesOrMainOsc, 66, 0, 64, "Rand R9"},
        {ShaperCurveBelow, 67, -2, 64, "Rand R9"},
        {VoiceMode, 2, 0, 1, "Mono"},
        {PrefixUp, 9, -1, 7, "[E]  exa   (10^18)"},
        {PrefixDown, 9, -1, 7, "[a]  atto  (10^-18)"},
    };
    for (const auto& [table, count, first, last, lastText] : kCases) {
        const auto items = ved::menuItems(table);
        ASSERT_EQ(items.size(), count) << lastText;
        EXPECT_EQ(std::tuple(items.front().value, items.back().value, items.back().text.view()),
                  std::tuple(first, last, std::string_view(lastText)));
    }
    // Of the numbers tried, 0 and 51 alone divide by 51, so tables 1 to 50 must all have items and
    // the two at the ends none.
    for (int table = 0; table <= 51; ++table)
        EXPECT_EQ(ved::menuItems(ved::Menu(table)).empty(), table % 51 == 0) << table;
    EXPECT_EQ(ved::shapeMenuItems().size(), 131u);
}

TEST(BlockEditorTables, ShortNamesAndKeys) {
    // The type has a short name of its own, so the name passed along goes unused.
    EXPECT_EQ(ved_BlockTypeName5(kVornType_DiodeLadder, "unused"), "Dladr");
    // Here the name given is shortened instead, by characters and not by bytes; these four letters
    // take six bytes in UTF-8.
    EXPECT_EQ(ved_BlockTypeName4(kVornType_Lfo, zuxUtf8("größere")), zuxUtf8("größ"));
    // The key is made of the slot, the number of the sub-block and a letter for the side. The
    // centre adds no letter, and a path of 0 no number.
    EXPECT_EQ(ved_SubBlockPrefKey(kVornSlot_KitEffect2, 2, kVedRight), "VED_EFX2FiltSubBlk2R");
    EXPECT_EQ(ved_SubBlockPrefKey(kVornSlot_Filter3, 0, kVedCentre), "VED_Filt3SubBlk");
    EXPECT_EQ(ved_SubBlockPrefKey(kVornSlot_Osc1, 1, kVedLeft), "");
    // The index goes above the id's two low bytes, so 3 and 0x0102 give 0x030102, and the controls
    // of a row stay distinct.
    EXPECT_EQ(ved_CtlIdWithIndex(0x0102, 3), 0x030102u);
}

}  // namespace
