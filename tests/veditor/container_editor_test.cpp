// The editors of the banks, splits and configurations. The pictures are in gallery/editors/filled-*.png.

#include "block_editor_rig.h"
#include "engine/support/engine_rig.h"
#include "mult/zuxveditor_blk_mult_banks.h"
#include "params/audio_block.h"
#include "params/containers.h"
#include "ved_names.h"

namespace {

using Mults = zuxveditor_blk_mults;
using Ints = std::vector<int>;

// Installs one container block, opens its editor and works it through the same buttons and menus a
// user has. The helpers ask the engine for counts, types and positions on each call, so a test
// compares a click with what the engine really holds, not with what the editor shows.
class ContainerEditor : public BlockEditorTest {
protected:
    void show(FourCC slot, FourCC type) {
        // The slot is emptied first, so install starts from nothing. A failed ASSERT leaves only
        // this helper, not the test that called it.
        ASSERT_GE(engine().propSet(slot, 0, kVornPropID_ObjID, kVornType_Null), 0);
        container = install(slot, type).value();
        open(container);
    }

    void set(VornBlockAddress block, int index, float value) {
        ASSERT_GE(engine().paramSet(block.slot, block.path, index, value), 0);
    }

    // Indices start at 0 here, but the step given to vornChildPath starts at 1: child(0) passes 1.
    VornBlockAddress child(int index) const { return {container.slot, vornChildPath(container.path, index + 1)}; }
    FourCC typeOf(int index) const { return engine().blockType(container.slot, child(index).path); }
    int count() const { return engine().childCount(container.slot, container.path); }
    // The key is made with kVedCentre, so this is the choice kept for the centre view. The tests
    // expect -1 when nothing is chosen.
    int& selection() { return owner.uiInts[ved_SubBlockPrefKey(container.slot, container.path, kVedCentre)]; }

    zux* button(int index) { return editor->findChild(Mults::kFirstButtonId + FourCC(index)); }
    // Takes a position from 0, not a sub-block's index. The engine counts positions from 1, so
    // add(2) gives position 3.
    zux* addMenu(int position) { return editor->findChild(Mults::kFirstAddMenuId + FourCC(position)); }
    zux& blockMenu() { return *editor->findChild(Mults::kBlockMenuId); }
    // The menu's item ids are the type codes themselves.
    void add(int position, FourCC type = kVornType_Gain) { chooseId(*addMenu(position), int32_t(type)); }

    void remove(int index) {
        // A click on a button that is already on would clear the selection, so only one that is
        // off is clicked before the menu is used.
        if (!button(index)->isOn()) click(*button(index));
        chooseId(blockMenu(), int32_t(Mults::kFirstRemoveItem) + index);
    }

    // From 1, as the engine counts them.
    Ints positions(int firstPosition) const {
        Ints numbers;
        // Entry i belongs to sub-block i, in index order: adding at 2 and then at 0 gives {3, 1}.
        for (int i = 0; i < count(); ++i) numbers.push_back(int(param(container, firstPosition + i)));
        return numbers;
    }

    VornBlockAddress container;
};

// --- The diagrams, against what is heard.

struct Rack {
    FourCC type, slot;
    // How many places to fill, and how many order values to step through.
    int positions, orders;  // a split has no order
};

// Checks the drawn wires against rendered sound: the gain worked out along the wires must follow
// the measured level.
class Diagram : public ContainerEditor, public testing::WithParamInterface<Rack> {
protected:
    // Makes the slot's output all that is heard, quiet enough for sixteen branches.
    void listenTo(FourCC slot) {
        using namespace ampblock;
        const VornBlockAddress amp{kVornSlot_Amp}, mixer{kVornSlot_OscMixer};
        // All inputs go to 0 first, so nothing but the one raised below reaches the output.
        for (int input = 0; input < kInputCount; ++input) set(amp, groupParam(0, input), 0);
        const Input heard = slot == kVornSlot_Filter1 ? kFilter1 : slot == kVornSlot_Filter3 ? kFilter3 : kOsc1;
        set(amp, groupParam(0, heard), 0.4f);
        // Feeds oscillator 0 to every filter, so the filter slots have a signal to pass.
        for (int filter = 0; filter < oscmixer::kDestCount; ++filter) set(mixer, oscmixer::level(0, filter), 0.5f);
        // A filter slot is heard directly. For other slots the oscillator's main output is shut
        // and its first effect output opened, so the sound has to pass through the effect.
        if (heard != kOsc1) return;
        set(amp, kMasterLevel + int(kMain), 0);
        set(amp, kMasterLevel + int(kEffect1), 1);
        set(amp, groupParam(0, kOutLevel + int(kEffect1)), 1);
        set({kVornSlot_KitMixer}, kitmixer::kBusLevel + int(kitbus::kEffect1), 1);
    }

    std::array<double, 2> heardLevels() {
        // A new player for each measurement, loaded with the kit as it stands now, so no tail or
        // phase from the last rendering gets into the level.
        EngineRig player;
        EngineRig::Bytes kit;
        VornSyn_SaveBuffer(app.engineInstance, 0, kVornSlot_System, 0, kVornPropID_KitBuffer, kit);
        EXPECT_GE(player.load(kit), 0);
        player.noteOn(60);
        const StereoSignal sound = player.render(4096);
        return {rms(sound.left), rms(sound.right)};
    }

    // Follows the wires by their ends alone. The sub-block is -1 for the output, and for the input.
    double drawnGainInto(int target, int channel) {
        const auto touched = [&](juce::Point<int> point) {
            for (int i = 0; i < count(); ++i)
                if (button(i)->getDesignBounds().toJuce().expanded(1).contains(point)) return i;
            EXPECT_TRUE(point.x < 10 || point.x > kCentreWidth - 10) << "a wire ends at " << point.toString();
            return -1;
        };
        double sum = 0;
        for (const ved::Wire& wire : static_cast<Mults*>(editor)->ve_getWires()) {
            // The last point is the end a wire feeds and the first its source, so -1 means the
            // output here and the input two lines below.
            if (wire.channel != channel || touched(wire.points.back()) != target) continue;
            const int source = touched(wire.points.front());
            // Gains multiply along a chain and add where wires meet; the input counts as 1 and
            // ends the recursion. With gains 0.95 and 0.75, two sub-blocks side by side give 1.7,
            // and in a row 0.7125.
            sum += source < 0 ? 1 : param(child(source), audioblock::kOutBoost) * drawnGainInto(source, channel);
        }
        return sum;
    }

    // Gives every sub-block another gain: each channel must change as its wires say.
    void expectHeardAsDrawn() {
        // The last wire carries the highest channel: 0 when the diagram is mono, and then both
        // ears are compared with the same wires.
        const int last = static_cast<Mults*>(editor)->ve_getWires().back().channel;
        const auto heardOverDrawn = [&](float firstGain, float step) {
            // With sixteen sub-blocks the step is 0.025, so the gains run from 0.95 down to 0.575:
            // all different and none near silence.
            for (int i = 0; i < count(); ++i) set(child(i), audioblock::kOutBoost, firstGain - step * float(i));
            const auto [left, right] = heardLevels();
            // Silence would make the ratios below meaningless, so both sides must sound.
            EXPECT_GT(std::min(left, right), 0);
            return std::pair(left / drawnGainInto(-1, 0), right / drawnGainInto(-1, last));
        };
        // The level of source and mixer is an unknown factor in both ratios. Dividing one by the
        // other cancels it, and 1 is left if the wires tell the truth.
        const auto plain = heardOverDrawn(1, 0), varied = heardOverDrawn(0.95f, 0.4f / float(count()));
        EXPECT_NEAR(varied.first / plain.first, 1, 1e-3);
        EXPECT_NEAR(varied.second / plain.second, 1, 1e-3);
    }
};

TEST_P(Diagram, ShowsTheRoutingThatIsHeard) {
    const auto [type, slot, places, orders] = GetParam();
    show(slot, type);
    listenTo(slot);
    // In a bank out of turn, so that no sub-block's index is its position.
    for (int i = 0; i < places; ++i) add(orders ? (5 * i + 1) % places : i);
    // 5 shares no factor with 3, 8 or 16, so the formula above meets each place once: for 3 places
    // it gives 1, 0, 2.
    ASSERT_EQ(count(), places);

    const juce::String name = "filled-" + fourCCText(type) + "-" + fourCCText(slot) + "-";
    // A split still gets one pass, without choosing an order.
    for (int order = 0; order < std::max(orders, 1); ++order) {
        SCOPED_TRACE("order " + std::to_string(order));
        if (orders) {
            EXPECT_EQ(chooseId(*controlOf(bank::kOrder), order), Events{"column"});
        }
        expectTidy();
        savePicture(name + juce::String(order));
        expectHeardAsDrawn();
    }
    open(container, kVedLeft);
    expectTidy();
    savePicture(name + "side");
}

// clang-format off
constexpr Rack kRacks[] = {
    {kVornType_EffectBank,  kVornSlot_KitEffect1, 16, 6}, {kVornType_EffectSplit, kVornSlot_KitEffect1, 2, 0},
    {kVornType_FilterBank,  kVornSlot_Filter1,    8,  4}, {kVornType_FilterBank,  kVornSlot_Filter3,    8, 4},
    {kVornType_FilterBlock, kVornSlot_Filter1,    3,  4}, {kVornType_FilterBlock, kVornSlot_Filter3,    3, 4},
    {kVornType_FilterSplit, kVornSlot_Filter1,    2,  0}, {kVornType_FilterSplit, kVornSlot_Filter3,    2, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Containers, Diagram, testing::ValuesIn(kRacks),
                         [](const auto& each) { return fourCCText(each.param.type) + fourCCText(each.param.slot); });

TEST_F(ContainerEditor, AnInnerBankIsDrawnMonoInTheBranchOfOneChannel) {
    show(kVornSlot_KitEffect2, kVornType_EffectBank);
    add(0, kVornType_FilterBlock);
    for (const auto& [order, lastChannel] : {std::pair(efxbank::kAbStereo, 1), {efxbank::kAbSplit, 0}}) {
        set(container, bank::kOrder, float(order));
        // The inner editor is opened again after each change of the outer bank's order, which
        // alone decides whether a second channel is drawn.
        EXPECT_EQ(static_cast<Mults*>(open(child(0)))->ve_getWires().back().channel, lastChannel);
        EXPECT_EQ(controlOf(oscmixer::kFilter1To2, VornBlockAddress{kVornSlot_OscMixer}), nullptr);
    }
}

// --- Adding and removing.

struct Bank {
    FourCC type, slot;
    // Parameter index of the position of sub-block 0; those of the others follow it.
    int firstPosition;
};

class BankEditor : public ContainerEditor, public testing::WithParamInterface<Bank> {
protected:
    // Filled from the back, so index and position differ from the start: the Svf is sub-block 0 at
    // position 3, the Gain sub-block 1 at position 1. Each add is an undo step that the tests
    // below count on.
    BankEditor() {
        show(GetParam().slot, GetParam().type);
        add(2, kVornType_Svf);
        add(0, kVornType_Gain);
    }

    // Hides the inherited version, so the call has to name its class.
    Ints positions() const { return ContainerEditor::positions(GetParam().firstPosition); }
};

TEST_P(BankEditor, SubBlocksKeepTheirPlacesThroughRemovalUndoAndRedo) {
    add(1, kVornType_Ladder);
    EXPECT_EQ(positions(), (Ints{3, 1, 2}));
    EXPECT_TRUE(button(2)->isOn());
    const zuxRect ladderBox = button(2)->getDesignBounds();

    remove(0);
    // Removal moves the indices down by one, but the positions stay: the ladder becomes sub-block
    // 1 and is still at 2, in the same box.
    EXPECT_EQ(positions(), (Ints{1, 2}));
    EXPECT_EQ(typeOf(1), kVornType_Ladder);
    EXPECT_EQ(button(1)->getDesignBounds(), ladderBox);
    EXPECT_EQ(selection(), 1);
    // The freed third place offers its add menu again.
    EXPECT_NE(addMenu(2), nullptr);

    // Undoes the removal, then the ladder, then the Gain. The Svf must return to index 0, not to
    // the end.
    for (const Ints& expected : {Ints{3, 1, 2}, Ints{3, 1}, Ints{3}}) {
        app.history.undo(nullptr);
        EXPECT_EQ(positions(), expected);
        EXPECT_EQ(typeOf(0), kVornType_Svf);
    }
    for (const Ints& expected : {Ints{3, 1}, Ints{3, 1, 2}, Ints{1, 2}}) {
        app.history.redo(nullptr);
        EXPECT_EQ(positions(), expected);
    }
}

TEST_P(BankEditor, ARefusedEditLeavesThePositionsAlone) {
    owner.refusesEdits = true;
    remove(0);
    EXPECT_EQ(positions(), (Ints{3, 1}));
    add(1);
    EXPECT_EQ(positions(), (Ints{3, 1}));
    // The parameter of a third sub-block still reads 0, so the refused add left no position
    // behind.
    EXPECT_EQ(param(container, GetParam().firstPosition + 2), 0);
}

TEST_P(BankEditor, RemoveAllIsNoUndoStep) {
    // Labels left by earlier edits would otherwise be counted.
    owner.labels.clear();
    chooseId(blockMenu(), Mults::kRemoveAllItem);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(selection(), -1);
    EXPECT_EQ(owner.labels, Events{});
}

// Test names must be unique within a suite. The type is enough here, while the racks above repeat
// types and need the slot as well.
INSTANTIATE_TEST_SUITE_P(Banks, BankEditor,
                         testing::Values(Bank{kVornType_EffectBank, kVornSlot_KitEffect3, efxbank::kFirstPosition},
                                         Bank{kVornType_FilterBank, kVornSlot_Filter2, fltbank::kFirstPosition},
                                         Bank{kVornType_FilterBlock, kVornSlot_Filter1, fltblock::kFirstPosition}),
                         [](const auto& each) { return fourCCText(each.param.type); });

// As if the first sub-block could not be read.
struct BankWithAGap : zuxveditor_blk_mult_filt_bank8 {
    using zuxveditor_blk_mult_filt_bank8::zuxveditor_blk_mult_filt_bank8;

    // Dropping the first entry puts the engine's sub-block 1 at list index 0, so code that mixes
    // up the two indices is caught. The list must not be empty.
    void ve_BuildSubBlockList() override {
        zuxveditor_blk_mult_filt_bank8::ve_BuildSubBlockList();
        subBlocks.erase(subBlocks.begin());
    }
};

TEST_F(ContainerEditor, AnUnreadableSubBlockDoesNotShiftTheOthers) {
    show(kVornSlot_Filter1, kVornType_FilterBank);
    // count() is read anew for each add, so the three go to positions 1, 2 and 3.
    for (const FourCC type : {kVornType_Gain, kVornType_Svf, kVornType_Ladder}) add(count(), type);
    const zuxRect svfBox = button(1)->getDesignBounds();
    const auto openWithGap = [&] {
        auto made = std::make_unique<BankWithAGap>(vedBlockSetup{owner, container.slot, 0, kVedCentre, "bank"});
        made->createWithBounds({0, 0, kCentreWidth, 1});
        owner.removeAllChildren();
        // button() and blockMenu() search through this pointer, so it has to follow the new
        // editor.
        editor = &owner.addChild(std::move(made));
    };

    openWithGap();
    EXPECT_EQ(button(1)->getDesignBounds(), svfBox);
    click(*button(1));
    EXPECT_EQ(selection(), 1);
    openWithGap();
    // Picked by the name the engine gives sub-block 1, so an item that is off by one would remove
    // another filter and fail below.
    chooseText(blockMenu(), "remove filter : " + *engine().blockName(container.slot, child(1).path));
    EXPECT_EQ(typeOf(0), kVornType_Gain);
    EXPECT_EQ(typeOf(1), kVornType_Ladder);
    EXPECT_EQ(positions(fltbank::kFirstPosition), (Ints{1, 3}));
}

TEST_F(ContainerEditor, ASplitFillsItsBranchesInOrder) {
    show(kVornSlot_Osc1, kVornType_OscSplit);
    while (count() > 0) remove(0);
    // With branch A empty, B cannot be chosen yet.
    EXPECT_FALSE(button(1)->isEnabled());
    add(0, kVornType_OscShape);
    auto& menu = dynamic_cast<zuxi_menupop&>(blockMenu());
    EXPECT_EQ(menu.getItemAt(0)->getText(), "remove OSC A : shape waves");
    EXPECT_EQ(menu.getItemAt(1)->getText(), "add OSC B");
    chooseText(menu, "amoeba");
    EXPECT_EQ(typeOf(1), kVornType_OscAmoeba);
    EXPECT_EQ(selection(), 1);
    savePicture("filled-FOOS");

    // B is already on, so this click clears the selection.
    click(*button(1));
    EXPECT_EQ(selection(), -1);
    // B's block moves up into A; the undo puts the removed one back before it.
    remove(0);
    EXPECT_EQ(button(0)->getText(), "amoeba");
    app.history.undo(nullptr);
    EXPECT_EQ(typeOf(0), kVornType_OscShape);
}

}  // namespace
