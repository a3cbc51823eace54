// Every type's editor in every slot that takes the type, in the centre and in a side column. The test works each
// control and each tab, and does the same in every further layout that this brings up.
// One type: --gtest_filter='*/FXRW'. The pictures are in gallery/editors, one for each arrangement.

#include "block_editor_rig.h"
#include "mult/zuxveditor_blk_mults.h"

namespace {

constexpr FourCC kSlots[] = {kVornSlot_Osc1,           kVornSlot_Osc3,        kVornSlot_Filter1,
                             kVornSlot_Filter2,        kVornSlot_Filter3,     kVornSlot_KitEffect1,
                             kVornSlot_KitEffect2,     kVornSlot_KitEffect3,  kVornSlot_VoiceMods,
                             kVornSlot_PatchMods,      kVornSlot_Amp,         kVornSlot_VoiceRoutes,
                             kVornSlot_PatchRoutes,    kVornSlot_KitControls, kVornSlot_OscMixer,
                             kVornSlot_PatchMixer,     kVornSlot_KitMixer,    kVornSlot_KitInputMixer,
                             kVornSlot_KitInputEffect, kVornSlot_Patch,       kVornSlot_Kit,
                             kVornSlot_Generator,      kVornSlot_KitMods,     kVornSlot_Trak,
                             kVornSlot_SamplePool,     kVornSlot_System};

// The fixed ids, with what the pages pass in place of a sub index.
const std::map<FourCC, std::vector<VornPath>> kFixedIds = {
    {kVedId_AudioIn, {0}},
    {kVedId_AudioOut, {0}},
    {kVedId_AmpMixer, {0}},
    {kVedId_EnvMixer, {0}},
    {kVedId_PreMixer, {0, kVornSlot_KitInputEffect}},
    {kVedId_OscMixer,
     {0, kVornSlot_Osc1, kVornSlot_Osc2, kVornSlot_Osc3, kVornSlot_Filter1, kVornSlot_Filter2, kVornSlot_Filter3,
      kVornSlot_KitInputEffect}},
};

// A longer menu holds shapes or curves, of which one will do.
constexpr int kMostItemsTried = 24;
// The base editor treats all parameters alike.
constexpr size_t kMostSlidersTried = 8;

std::vector<FourCC> allCodes() {
    std::vector<FourCC> codes;
    for (const auto& [id, subs] : kFixedIds) codes.push_back(id);
    for (const VornTypeInfo& info : VornSyn_BlockTypes()) codes.push_back(info.type);
    return codes;
}

class EveryEditor : public BlockEditorTest, public testing::WithParamInterface<FourCC> {
protected:
    using Parameter = std::tuple<FourCC, VornPath, int>;

    void explore(VornBlockAddress block) {
        for (const FourCC context : {kVedCentre, kVedLeft}) {
            SCOPED_TRACE(fourCCText(block.slot) + (context == kVedCentre ? " in the centre" : " at the side"));
            if (open(block, context)) visit();
        }
    }

private:
    // Tells layouts apart: by what stands where, whether it is enabled and how a container's boxes are wired, and on
    // request by the parameters too.
    std::string signature(bool withParameters) {
        juce::String text;
        editor->forEachChild([&](zux& widget) {
            if (widget.getDesignBounds().y < zuxveditor_blk::kTitleHeight) return;
            text << int(widget.getKind()) << widget.getDesignBounds().toJuce().toString() << int(widget.isEnabled());
            if (withParameters) text << ':' << widget.getAssignIndex() << ':' << int(widget.getMaximum());
        });
        // The same boxes may be wired for one channel or for two.
        if (const auto* container = dynamic_cast<const zuxveditor_blk_mults*>(editor))
            for (const auto& wire : container->ve_getWires())
                for (const auto point : wire.points) text << '~' << point.toString();
        return text.toStdString();
    }

    void visit() {
        if (!visited.insert(signature(true)).second) return;
        expectTidy();
        if (drawn.insert(signature(false)).second) {
            const juce::String column = editor->ve_isCentre() ? "-centre-" : "-side-";
            savePicture(juce::String(fourCCText(GetParam())) + column + juce::String(++pictureCounts[column]));
        }

        std::vector<Parameter> untried;
        for (const auto& row : editor->ve_getRows()) {
            if (row.nameLabel && row.nameFromEngine) {
                EXPECT_EQ(row.nameLabel->getText(), zuxUtf8(row.info.name));
            }
            if (row.control && row.info.ena > 0 &&
                tried.emplace(editor->ve_getContext(), row.block, row.sub, row.index).second)
                untried.emplace_back(row.block, row.sub, row.index);
        }
        if (isGeneric() && untried.size() > kMostSlidersTried) untried.resize(kMostSlidersTried);
        for (const Parameter& parameter : untried) work(parameter);
        visitTabs();
    }

    void visitTabs() {
        const auto bar = [&] { return editor->findChild<zux_view>(zuxveditor_blk::kTabBarId); };
        if (!bar()) return;
        const int selected = int(bar()->getValue());
        for (int tab = 0; bar() && tab < bar()->getChildCount(); ++tab) {
            click(*bar()->getChildAt(tab));
            visit();
        }
        if (zux* first = bar()->getChildAt(selected)) click(*first);
    }

    void work(const Parameter& parameter) {
        const auto [slot, path, index] = parameter;
        const auto control = [&] { return controlOf(index, VornBlockAddress{slot, path}); };
        SCOPED_TRACE("parameter " + std::to_string(index) + " of " + fourCCText(slot) + " " + std::to_string(path));
        if (!control()) return;  // a tab that an undo has not brought back

        const auto* menu = dynamic_cast<zuxi_menupop*>(control());
        if (!menu) return change(parameter, [&] { move(*control()); });
        const int count = menu->getItemCount();
        EXPECT_GE(menu->getValue(), 0) << "the menu has no item for the parameter's value";
        for (int item = count > kMostItemsTried ? count - 1 : 0; item < count && control(); ++item) {
            const auto record = static_cast<zuxi_menupop*>(control())->getItemRecordAt(item);
            if (record.value != control()->getParamValue()) change(parameter, [&] { chooseId(*control(), record.id); });
        }
    }

    // Clicks a button; takes a knob or slider to its farther end.
    void move(zux& control) {
        const float distance = control.getProportion() < 0.5f ? 2000 : -2000;
        mouse.press(*control.getComponent());
        if (dynamic_cast<juce::Slider*>(&control)) mouse.dragBy(distance, -distance);
        mouse.release();
        settle();
    }

    // The gesture must reach its parameter, and an undo must take it back.
    void change(const Parameter& parameter, const std::function<void()>& gesture) {
        const auto [slot, path, index] = parameter;
        const float before = param({slot, path}, index);
        const bool momentary = controlOf(index, VornBlockAddress{slot, path})->getMode() == kZuxModeMomentary;
        app.lastSent.reset();
        gesture();
        ASSERT_TRUE(app.lastSent.has_value());
        EXPECT_EQ(Parameter(app.lastSent->engineBlockId, app.lastSent->engineParamId, app.lastSent->assignIndex),
                  parameter);
        if (momentary) return;
        EXPECT_NE(app.lastSent->value, before);
        expectShowsTheEngine();

        if (!isGeneric()) visit();
        app.history.undo(nullptr);
        // Menus and buttons hold one value for each stretch of the range.
        EXPECT_EQ(std::trunc(param({slot, path}, index)), std::trunc(before)) << "after the undo";
        reopen();
    }

    // An edit may move other parameters of the block too, and the engine may keep another value than the one sent.
    void expectShowsTheEngine() {
        for (const auto& row : editor->ve_getRows()) {
            const auto reading = engine().readParam(row.block, row.sub, row.index);
            SCOPED_TRACE(row.info.name);
            if (row.valueLabel) {
                EXPECT_EQ(row.valueLabel->getText(), reading.text);
            }
            if (row.control && !dynamic_cast<const zuxi_menupop*>(row.control)) {
                EXPECT_NEAR(row.control->getParamValue(), std::clamp(reading.value, row.info.min, row.info.max), 1e-4);
            }
        }
    }

    std::set<std::string> visited, drawn;
    std::set<std::tuple<FourCC, FourCC, VornPath, int>> tried;  // with the column
    std::map<juce::String, int> pictureCounts;
};

TEST_P(EveryEditor, IsTidyAndMovesItsParameters) {
    const FourCC code = GetParam();
    if (kFixedIds.contains(code)) {
        for (const VornPath sub : kFixedIds.at(code)) explore({code, sub});
        return;
    }
    bool placed = false;
    for (const FourCC slot : kSlots) {
        auto block = install(slot, code);
        if (code == kVornType_ModDest && (block = install(slot, kVornType_Route1xN))) block = append(*block, code);
        if (block) explore(*block);
        placed |= block.has_value();
    }
    // Only another engine type has a place for the CV sources, which get no editor.
    EXPECT_TRUE(placed || code == kVornType_CvMods) << "no slot takes it";
}

INSTANTIATE_TEST_SUITE_P(Types, EveryEditor, testing::ValuesIn(allCodes()), [](const auto& each) {
    return juce::String(fourCCText(each.param)).removeCharacters("*").toStdString();
});

}  // namespace
