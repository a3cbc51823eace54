/*
 * Checks the menus and labels that name the two ends of a route, and the editor in which they are
 * chosen. Some tests hand a made-up option list to ModRoutesListBuilder through build() and
 * compare the whole menu as one line of text. Others open an editor on a route in the engine,
 * choose from its menus and read the ends back from the engine, so that a right caption over a
 * wrong value is noticed. The table and the menu are shared and refilled by build(), so an id is
 * valid only until the next build.
 */
#include "block_editor_rig.h"
#include "params/routes.h"
#include "route/zuxveditor_blk_matrix_route.h"

using testing::ElementsAre;
using Route = zuxveditor_blk_matrix_route;

namespace {

// Makes an option as the engine would list it. The block name starts with the slot's code and a
// colon, which the menus and labels have to cut off: the name for "delay" appears there as plain
// "delay".
VornRouteOption option(FourCC slot, VornPath path, FourCC type, int index, const char* block, const char* name = "p") {
    VornRouteOption made{{slot, path, index, type}};
    made.paramOption = 1;
    vorn_StrCopy(made.zoneName, "zone");
    vorn_StrCopy(made.blockName, fourCCText(slot) + ':' + block);
    vorn_StrCopy(made.paramName, name);
    return made;
}

// "a[b|c]" is an item with a sub-menu of two.
std::string outline(const zux_listitem& menu) {
    std::string text;
    for (int i = 0; i < menu.getChildCount(); ++i) {
        const zux_listitem& item = *menu.getItemAt(i);
        text += (i ? "|" : "") + item.getText().toStdString();
        if (item.getChildCount() > 0) text += '[' + outline(item) + ']';
    }
    return text;
}

class RouteEditor : public BlockEditorTest {
protected:
    // The options are taken by value, so `current` may refer to an element of the caller's own
    // vector while this copy is extended and moved away.
    std::string build(std::vector<VornRouteOption> options, bool isSource, const VornRouteEnd& current = {}) {
        // The blank option at the front becomes "< none >", and the others move up by one.
        options.insert(options.begin(), VornRouteOption{});
        table.list.options = std::move(options);
        // The menu is shared by successive builds and must be emptied first, or the outline would
        // still contain the items of the one before.
        menu.removeAllItems();
        ModRoutesListBuilder builder(table, menu.getRootItem(), current);
        builder.build(isSource);
        selectedId = builder.getSelectedId();
        return outline(menu.getRootItem());
    }

    zux& child(FourCC id) { return *editor->findChild(id); }
    juce::String caption(FourCC id) { return editor->findChild<zuxi_menupop>(id)->getButton().getText(); }

    MODROUTESTABLE table;
    zuxi_menupop menu{app};
    int selectedId = 0;
};

TEST_F(RouteEditor, MenusGroupByFamilyBlockAndDestination) {
    // Several options stand on either side of a limit. Oscillator parameters 63 and 109 are listed
    // but 64 and 108 are not, and system parameter 66 is listed but 67 is not. Index 12 is the
    // destination of a 1x1 route but is left out for a 1xN route, whose destinations are children
    // of their own. In a path such as 0x0202 the low byte is the route and the high byte the
    // destination within it.
    const std::vector options = {
        option(kVornSlot_VoiceMods, 1, kVornType_Lfo, 3, "1:lfo", "out"),
        option(kVornSlot_VoiceMods, 2, kVornType_MidiCc, 3, "2:cc"),
        option(kVornSlot_VoiceRoutes, 1, kVornType_Route1x1, 5, "1:a->b", "src"),
        option(kVornSlot_VoiceRoutes, 1, kVornType_Route1x1, 12, "1:a->b", "dst"),
        option(kVornSlot_VoiceRoutes, 2, kVornType_Route1xN, 11, "2:src: lfo", "bias"),
        option(kVornSlot_VoiceRoutes, 2, kVornType_Route1xN, 12, "2:src: lfo"),
        option(kVornSlot_VoiceRoutes, 0x0102, kVornType_ModDest, 7, "2.1:trg:x"),
        option(kVornSlot_VoiceRoutes, 0x0202, kVornType_ModDest, 7, "2.2:trg:y"),
        option(kVornSlot_Osc2, 0, kVornType_OscQuorvelin, 63, "q", "63"),
        option(kVornSlot_Osc2, 0, kVornType_OscQuorvelin, 64, "q"),
        option(kVornSlot_Osc2, 0, kVornType_OscQuorvelin, 108, "q"),
        option(kVornSlot_Osc2, 0, kVornType_OscQuorvelin, 109, "q", "109"),
        option(kVornSlot_Amp, 0, kVornType_Amp, 0, "amp"),
        option(kVornSlot_Amp, 1, kVornType_EnvAdsr, 0, "1:env"),
        option(kVornSlot_KitControls, 3, kVornType_Control, 6, "3:c Macro A1"),
        option(kVornSlot_System, 0, kVornType_System, 66, "sys", "66"),
        option(kVornSlot_System, 0, kVornType_System, 67, "sys"),
    };
    // These parts are the same in both menus. Only the order of the families differs, and sources
    // have controls where destinations have matrix routes.
    const std::string mods = "Modulator[voice : 1:lfo[out]|amp env : 1:env[p]]", mixer = "Mixer[voice amp mixer[p]]",
                      osc = "Oscillator[Oscillator 2[63|109]]";
    // The current end is the MIDI CC, which the menu leaves out, so no item is selected and the id
    // stays 0.
    EXPECT_EQ(build(options, true, options[1]),
              "< none >|System[66]|Controls[Macro A1[target value]]|" + mods + '|' + mixer + '|' + osc);
    EXPECT_EQ(selectedId, 0);

    // The current end is destination 2 of route 2, the last item of this menu. That is why the id
    // after it, checked below, belongs to nothing.
    EXPECT_EQ(build(options, false, options[7]), "< none >|" + osc + '|' + mixer + '|' + mods +
                                                     "|System[66]|Matrix Route[voice : 1 : a->b[src|dest : b[dst]]|"
                                                     "voice : 2 : lfo[bias|dest 1: x[p]|dest 2: y[p]]]");
    EXPECT_EQ(table.optionOf(selectedId)->path, 0x0202u);
    // Id 1 is "< none >", which has an option, though one without a slot. Id 2 is a family heading
    // and has none.
    EXPECT_EQ(table.optionOf(1)->slot, kFourCCNone);
    for (const int noOption : {-1, 0, 2, selectedId + 1}) EXPECT_FALSE(table.optionOf(noOption)) << noOption;
}

TEST_F(RouteEditor, AFullListKeepsItsLastOption) {
    std::vector<VornRouteOption> options;
    // Together with the blank option from build() this fills the list exactly. Dividing by 4
    // spreads the options over many blocks, so the menu has many headings as well.
    for (int i = 1; i < VornRouteOptionList::kCapacity; ++i)
        options.push_back(option(kVornSlot_Filter1, VornPath(i / 4), kVornType_Gain, i, "f"));
    build(options, true, options.back());
    // Headings take ids too, so the id of the last option lies above the capacity. Anything that
    // used the capacity as the limit for ids would lose this option.
    EXPECT_GT(selectedId, VornRouteOptionList::kCapacity);
    EXPECT_EQ(table.optionOf(selectedId)->paramIndex, options.back().paramIndex);
}

TEST(RouteLabel, NamesAnEndInOneLine) {
    // The prefix comes from the slot, and the rest depends on the kind of block. A control drops
    // its number and the letter before its name, and its parameter gets a fixed wording. A matrix
    // destination shows numbers instead of names: path 0x0304 is destination 3 of route 4, while a
    // 1x1 route has no destination number.
    const std::pair<VornRouteOption, const char*> kCases[] = {
        {{}, "< none >"},
        {option(kVornSlot_KitControls, 3, kVornType_Control, 5, "3:c Mix"), "CTL: Mix : control value"},
        {option(kVornSlot_KitEffect3, 0, kVornType_Delay, 8, "delay"), "EFX 3 : delay : p"},
        {option(kVornSlot_PatchEffect, 0, kVornType_Delay, 8, "delay"), "PATCH FX : delay : p"},
        {option(kVornSlot_Filter1, 2, kVornType_Comb, 8, "2:comb"), "Filter 1 : 2:comb : p"},
        {option(kVornSlot_PatchMods, 2, kVornType_MidiCc, 8, "2:cc"), "global mod : 2:cc : p"},
        {option(kVornSlot_Amp, 0, kVornType_Amp, 8, "amp"), "vamp mix : p"},
        {option(kVornSlot_KitMixer, 0, kVornType_SarelMixer, 8, "sarel"), "PKPM:sarel : p"},
        {option(kVornSlot_KitRoutes, 0x0304, kVornType_ModDest, 7, "r"), "global mtrx:4: dst:3: p"},
        {option(kVornSlot_VoiceRoutes, 1, kVornType_Route1x1, 7, "r"), "voice mtrx:1: dst: p"},
        {option(kVornSlot_KitInputEffect, 0, kVornType_Gain, 1, "gain"), "zone : PKFI:gain : p"},
    };
    for (const auto& [end, label] : kCases) EXPECT_EQ(ModRoutesEntryLabel(end), label);
}

// The families that the menus of a route in each container offer, from the route's own scope outwards.
TEST_F(RouteEditor, EachScopeOffersTheFamiliesAroundIt) {
    // Gives the Effects family something to list, as it is expected in every menu below.
    install(kVornSlot_KitEffect1, kVornType_Delay);
    const auto families = [&](FourCC menuId) {
        auto& list = *editor->findChild<zuxi_menupop>(menuId);
        // Sends the editor the query that makes it fill the menu, so the items can be read without
        // opening it.
        editor->onChildQuery(list, kZuxQueryMenuItems, nullptr);
        std::string shown;  // what follows "< none >"
        for (int i = 1; i < list.getItemCount(); ++i)
            shown += (i > 1 ? "|" : "") + list.getItemAt(i)->getText().toStdString();
        return shown;
    };
    // Oscillators and modulators are offered to voice routes alone. Patch and kit routes share the
    // same narrower choice, and matrix routes appear only as destinations.
    const struct {
        FourCC routes;
        std::string sources, dests;
    } cases[]{
        {kVornSlot_VoiceRoutes, "System|Modulator|Effects", "Oscillator|Mixer|Modulator|Effects|System|Matrix Route"},
        {kVornSlot_PatchRoutes, "System|Effects", "Mixer|Effects|System|Matrix Route"},
        {kVornSlot_KitRoutes, "System|Effects", "Mixer|Effects|System|Matrix Route"},
    };
    for (const auto& [routes, sources, dests] : cases) {
        open(*install(routes, kVornType_Route1x1));
        EXPECT_EQ(families(Route::kSourceMenuId), sources) << fourCCText(routes);
        EXPECT_EQ(families(Route::kDestMenuId), dests) << fourCCText(routes);
    }
}

class EachRouteType : public RouteEditor, public testing::WithParamInterface<FourCC> {};

// The same steps run for each type. A 1x1 route holds its destination itself; the other two types
// keep destinations as children that can be added and removed, and `oneToOne` selects between the
// two forms.
TEST_P(EachRouteType, RoutesAnLfoToTheCutoff) {
    const bool oneToOne = GetParam() == kVornType_Route1x1;
    const auto lfo = *append({kVornSlot_VoiceMods}, kVornType_Lfo);
    install(kVornSlot_Filter1, kVornType_Ladder);
    const auto route = *install(kVornSlot_VoiceRoutes, GetParam());
    open(route);
    EXPECT_EQ(editor->findChild<zuxi_menupop>(Route::kBlockMenuId)->getItemCount(), oneToOne ? 1 : 2);
    // With two destinations the second is the one edited, so the offset in the control ids and the
    // child path are both put to use.
    for (int i = 0; i < 2 && !oneToOne; ++i) chooseId(child(Route::kBlockMenuId), Route::kAddDestItem);
    const FourCC last = oneToOne ? 0 : 1;
    const VornBlockAddress dest{route.slot, oneToOne ? route.path : vornChildPath(route.path, 2)};
    // Reads the end from the engine's record rather than from the caption, and compares slot and
    // path but not the parameter.
    const auto endOf = [&](VornBlockAddress block, FourCC property) {
        const auto end = *engine().record<VornRouteEnd>(block.slot, block.path, property);
        return VornBlockAddress{end.slot, end.path};
    };
    // Gives the id of the first entry under the first item that starts with `group`, or 0 if there
    // is none.
    const auto firstIn = [&](FourCC menuId, const juce::String& group) {
        auto& list = *editor->findChild<zuxi_menupop>(menuId);
        editor->onChildQuery(list, kZuxQueryMenuItems, nullptr);
        int flat = 0;
        while (list.getItemAt(flat) && !list.getItemAt(flat)->getText().startsWith(group)) ++flat;
        return list.getItemAt(flat) ? list.getItemAt(flat)->getIdAt(0) : 0;
    };

    // The colon after the path keeps "voice : 1:" from also matching a block such as "voice :
    // 10:".
    const juce::String lfoGroup = "voice : " + juce::String(lfo.path) + ":";
    EXPECT_THAT(chooseId(child(Route::kSourceMenuId), firstIn(Route::kSourceMenuId, lfoGroup)), ElementsAre("all"));
    EXPECT_EQ(endOf(route, kVornPropID_RouteSource), lfo);
    chooseText(child(Route::kDestMenuId + last), "cutoff(s)");
    EXPECT_THAT(caption(Route::kDestMenuId + last).toStdString(), testing::MatchesRegex("Filter 1 : .* : cutoff.s."));
    chooseText(child(Route::kDestMenuId + last), "Filter");  // a sub-menu is no choice
    EXPECT_EQ(endOf(dest, kVornPropID_RouteDest), VornBlockAddress{kVornSlot_Filter1});

    click(child(Route::kSourceExpandId));
    for (FourCC each = 0; each <= last; ++each) click(child(Route::kDestExpandId + each));
    // The maximum belongs to the route itself for 1x1 and to the destination block otherwise, so
    // both the index and the address depend on the type.
    const zux& setMax = *controlOf(oneToOne ? int(route1x1::kSetMax) : int(moddest::kSetMax), dest);
    EXPECT_EQ(setMax.getProportion(), 1);
    chooseText(*controlOf(oneToOne ? int(route1x1::kDestModifierSelect) : int(moddest::kModifierSelect), dest),
               "velocity");
    expectTidy();
    savePicture(fourCCText(GetParam()) + "-expanded");
    open(route, kVedLeft);
    expectTidy();
    savePicture(fourCCText(GetParam()) + "-expanded-side");

    open(route);
    EXPECT_EQ(editor->findChild(Route::kDestRemoveId) == nullptr, oneToOne);
    // Removes the first destination, so the second moves up into its row. After that the first
    // menu shows the filter for every type.
    if (!oneToOne) click(child(Route::kDestRemoveId));
    EXPECT_TRUE(caption(Route::kDestMenuId).startsWith("Filter 1"));
    chooseText(child(Route::kDestMenuId), kModRoutesNone);
    EXPECT_EQ(caption(Route::kDestMenuId), kModRoutesNone);

    // Counted beforehand, as the container may hold other routes than this one.
    const int routes = engine().childCount(route.slot, 0);
    chooseText(child(Route::kBlockMenuId), "delete route");
    EXPECT_EQ(engine().childCount(route.slot, 0), routes - 1);
}

// Names each case after its type's code, which must be unique and made of letters, digits or
// underscores to be a valid test name.
INSTANTIATE_TEST_SUITE_P(Routes, EachRouteType,
                         testing::Values(kVornType_ModSource, kVornType_Route1xN, kVornType_Route1x1),
                         [](const auto& each) { return fourCCText(each.param); });

}  // namespace
