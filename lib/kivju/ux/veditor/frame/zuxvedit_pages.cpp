/*
 * Describes the pages of the patch editor as plain data: a page is a list of spreads, and a spread
 * has one centre tab with lists of tabs to its left and right. A tab lists trays, which pair a
 * kind of content with a slot and sometimes a sub-block. kFocusButtons ties a button to its page
 * builder and to the slots that it stands for. Lookups go by button id or by slot, and
 * zuxvedit_PageOfBlock chooses between a button's own page and a page about one block by comparing
 * builders.
 */
#include "frame/zuxvedit_pages.h"

#include "zuxvedit_factory.h"

using namespace vedtray;

namespace {

using Page = zuxvedit_page;
using Tab = zuxvedit_tab;
using Tabs = std::vector<Tab>;

// clang-format off
enum TabId : FourCC {
    // An id stands for a kind of tab and not for one tab: kTabAmp, for example, appears with the
    // titles "VAMP" and "VOICE AMP".
    kTabBlock       = "Y.01"_cc, kTabOsc         = "Y.02"_cc, kTabFilter       = "Y.03"_cc, kTabAmp      = "Y.04"_cc,
    kTabVoiceMode   = "Y.05"_cc, kTabEffect      = "Y.06"_cc, kTabInput        = "Y.07"_cc, kTabOutput   = "Y.08"_cc,
    kTabOscMixer    = "Y.09"_cc, kTabPreMixer    = "Y.0:"_cc, kTabMain         = "Y.0;"_cc, kTabVoiceMods = "Y.0<"_cc,
    kTabGlobalMods  = "Y.0>"_cc, kTabVoiceMatrix = "Y.0?"_cc, kTabGlobalMatrix = "Y.0A"_cc, kTabCtls     = "Y.0B"_cc,
    kTabControlList = "Y.0C"_cc, kTabSources     = "Y.0D"_cc, kTabDests        = "Y.0E"_cc, kTabMods     = "Y.0F"_cc,
    kTabMatrix      = "Y.0G"_cc, kTabAmpEnvs     = "Y.0H"_cc,
};

// The builders index this array and the next two with the button's row, so the order must match
// the rows in kFocusButtons.
constexpr FourCC kOscillators[] = {kVornSlot_Osc1, kVornSlot_Osc2, kVornSlot_Osc3};
constexpr FourCC kFilters[]     = {kVornSlot_Filter1, kVornSlot_Filter2, kVornSlot_Filter3};
constexpr FourCC kEffects[]     = {kVornSlot_KitEffect1, kVornSlot_KitEffect2, kVornSlot_KitEffect3};
constexpr FourCC kVoiceMods[]   = {kVornSlot_VoiceMods};
// The order matters here and in kGlobalRoutes, because the last slot receives what the add menu
// creates.
constexpr FourCC kGlobalMods[]  = {kVornSlot_PatchMods, kVornSlot_KitMods};
constexpr FourCC kAmpEnvs[]     = {kVornSlot_Amp};
constexpr FourCC kVoiceRoutes[] = {kVornSlot_VoiceRoutes};
constexpr FourCC kGlobalRoutes[] = {kVornSlot_PatchRoutes, kVornSlot_KitRoutes};
constexpr FourCC kControlSlots[] = {kVornSlot_PatchControls, kVornSlot_KitControls};

// A tray of each kind for each slot, kind by kind.
std::vector<zuxvedit_tray> trays(std::initializer_list<zuxvedit_tray_kind> kinds, std::span<const FourCC> slots) {
    // Two kinds and two slots give four trays: first kind with both slots, then second kind with
    // both. Within a tab the trays of one kind thus stay together.
    std::vector<zuxvedit_tray> all;
    for (const auto& kind : kinds)
        for (const FourCC slot : slots) all.push_back({kind, slot});
    return all;
}

// Rows count from 0 and titles from 1, so row 2 of the filters becomes "FILTER 3".
std::string numbered(const char* title, int row) { return title + std::to_string(row + 1); }

// --- Tabs that several pages have.

Tab modsOf(FourCC slot)        { return {kTabMods,     "MODS",   {{kModsOfTree, slot}}}; }
Tab controlsOf(FourCC slot)    { return {kTabCtls,     "CTLS",   {{kControlsOfTree, slot}}}; }
Tab routesTo(FourCC slot)      { return {kTabMatrix,   "MTRX",   {{kRoutesTo, slot}}}; }
// Shows the mixer block in relation to the given slot, which travels as the tray's third value;
// oscMixer() below shows the mixer's own slot instead.
Tab oscMixerFor(FourCC slot)   { return {kTabOscMixer, "OMIX",   {{kBlock, kVedId_OscMixer, slot}}}; }
Tab oscMixer()                 { return {kTabOscMixer, "OMIX",   {{kBlock, kVornSlot_OscMixer}}}; }
Tab filters()                  { return {kTabFilter,   "FILT",   trays({kSlot}, kFilters)}; }
Tab amp(const char* title)     { return {kTabAmp,      title,    {{kAmp, kVornSlot_Amp}}}; }
// The fourth value is the container that the tab's add menu fills. Tabs without it keep the
// default and offer nothing to add.
Tab ampEnvs(const char* title) { return {kTabAmpEnvs,  title,    {{kSubBlocks, kVornSlot_Amp}}, kVornSlot_Amp}; }
Tab preMixer()                 { return {kTabPreMixer, "PREMIX", {{kBlock, kVornSlot_KitInputMixer}}}; }
Tab mainMixer()                { return {kTabMain,     "MAIN",   {{kBlock, kVornSlot_KitMixer}}}; }
Tab overview(const char* title) { return {kTabCtls,    title,    {{kBlock, kVornSlot_KitControls}}}; }

// --- The signal chain.

Page oscillatorPage(int row) {
    // The row must lie within the array; the three oscillator buttons pass 0 to 2.
    const FourCC slot = kOscillators[row];
    const Tabs left{modsOf(slot), controlsOf(slot),
                    {kTabInput, "INPT", {{kBlock, kVedId_AudioIn}, {kBlock, kVornSlot_KitInputEffect}}}, routesTo(slot)};
    const Tabs right{oscMixerFor(slot), filters()};
    // Two spreads with the same sides, so switching between the oscillator and the voice mode
    // changes only the middle.
    return {{{kTabOsc, numbered("OSCILLATOR ", row), {{kSlot, slot}}}, left, right},
            {{kTabVoiceMode, "VOICE MODE", {{kBlock, kVornSlot_Patch}}}, left, right}};
}

Page oscMixerPage(int) {
    // The parameter is unnamed because a single button uses this builder, but it must be there:
    // the builders in kFocusButtons share one signature.
    return {{oscMixer(),
             {{kTabOsc, "OSCS", trays({kSlot}, kOscillators)}, {kTabMods, "MODS", {{kModsOf, kVornSlot_OscMixer}}}},
             {filters()}}};
}

Page filterPage(int row) {
    const FourCC slot = kFilters[row];
    return {{{kTabFilter, numbered("FILTER ", row), {{kSlot, slot}}},
             {oscMixerFor(slot), modsOf(slot), controlsOf(slot), routesTo(slot)},
             {amp("VAMP")}}};
}

Page ampPage(int) {
    // The first spread has the amp in the middle and its envelopes on the right, the second has
    // them the other way round. Only the ampEnvs tab names a container, so envelopes are added
    // from the middle.
    return {{amp("VOICE AMP"),
             {oscMixer(), {kTabCtls, "CTLS", {{kControlsOf, kVornSlot_OscMixer}}},
                          {kTabMods, "MODS", {{kModsOf, kVornSlot_OscMixer}}}},
             {preMixer(), {kTabAmpEnvs, "AENV", {{kSubBlocks, kVornSlot_Amp}}}}},
            {ampEnvs("AMP ENVS"),
             {{kTabCtls, "CTLS", {{kControlsOfMembers, kVornSlot_Amp}}},
              {kTabMods, "MODS", {{kModsOfMembers, kVornSlot_Amp}}}},
             {amp("VAMP")}}};
}

Page preMixerPage(int) { return {{preMixer(), {amp("VAMP")}, {{kTabEffect, "EFX", trays({kSlot}, kEffects)}}}}; }

Page effectPage(int row) {
    // As with the filters, the row selects the slot and numbers the title.
    const FourCC slot = kEffects[row];
    return {{{kTabEffect, numbered("EFFECT BUS ", row), {{kSlot, slot}}},
             {{kTabPreMixer, "PREMIX", {{kBlock, kVornSlot_KitInputMixer}, {kAmp, kVornSlot_Amp}}},
              modsOf(slot), controlsOf(slot), routesTo(slot)},
             {mainMixer()}}};
}

Page mainPage(int) {
    return {{mainMixer(),
             {preMixer(), modsOf(kVornSlot_KitMixer), controlsOf(kVornSlot_KitMixer), routesTo(kVornSlot_KitMixer)},
             {{kTabOutput, "AUDIO OUTPUT", {{kBlock, kVedId_AudioOut}}}}}};
}

Page inputPage(int) {
    // The same slot serves as the block in the middle and as the reference for the three mixers on
    // the right.
    constexpr FourCC slot = kVornSlot_KitInputEffect;
    return {{{kTabInput, "AUDIO INPUT FILTER", {{kBlock, slot}}},
             {{kTabInput, "AUDIO INPUT", {{kBlock, kVedId_AudioIn}}}},
             {oscMixerFor(slot), {kTabAmp,      "VAMP",   {{kBlock, kVedId_AmpMixer, slot}}},
                                 {kTabPreMixer, "PREMIX", {{kBlock, kVedId_PreMixer, slot}}}}}};
}

// --- Modulation.

Page controlsPage(int) {
    // The overview spread follows the tree of the kit's controls, the second one their members,
    // hence the different tray kinds on the right.
    constexpr FourCC slot = kVornSlot_KitControls;
    return {{overview("CONTROL OVERVIEW"),
             {{kTabCtls, "CTLS", trays({kSubBlocks}, kControlSlots)}},
             {{kTabDests, "DESTS", {{kDestsOfTree, slot}}}, {kTabMatrix, "MATRIX", {{kRoutesFromTree, slot}}}}},
            {{kTabControlList, "CONTROLS", trays({kSubBlocks}, kControlSlots)},
             {overview("CTLS")},
             {{kTabDests, "DESTS", {{kDestsOfMembers, slot}}}, {kTabMatrix, "MATRIX", {{kRoutesFromMembers, slot}}}}}};
}

// The last of the containers takes the new modulators.
zuxvedit_spread modulatorSpread(TabId id, const char* title, std::span<const FourCC> slots) {
    // Left is what acts on the modulators and right is what they act on. back() requires at least
    // one slot; for the global modulators it is kVornSlot_KitMods, while the trays still list both
    // containers.
    return {{id, title, trays({kSubBlocks}, slots), slots.back()},
            {{kTabMods,   "MODS",   trays({kControlsOfMembers, kModsOfMembers}, slots)},
             {kTabMatrix, "MATRIX", trays({kRoutesToMembers}, slots)}},
            {{kTabDests,  "DESTS",  trays({kDestCtlsOfMembers, kDestsOfMembers}, slots)},
             {kTabMatrix, "MATRIX", trays({kRoutesFromMembers}, slots)}}};
}

Page modulatorsPage(int) {
    // Not const, as the two mixer tabs are put in front of the usual ones. They go to the
    // beginning so that they are the first tabs of their sides.
    auto envelopes = modulatorSpread(kTabAmpEnvs, "AMP ENVS", kAmpEnvs);
    envelopes.left.insert(envelopes.left.begin(), oscMixer());
    envelopes.right.insert(envelopes.right.begin(), amp("VAMP"));
    return {modulatorSpread(kTabVoiceMods, "VOICE MODS", kVoiceMods),
            modulatorSpread(kTabGlobalMods, "GLOBAL MODS", kGlobalMods), envelopes};
}

zuxvedit_spread matrixSpread(TabId id, const char* title, std::span<const FourCC> slots) {
    // Same shape as modulatorSpread, with tray kinds for routes: controls and modulators that feed
    // them on the left, their destinations on the right. New global routes go to
    // kVornSlot_KitRoutes.
    return {{id, title, trays({kSubBlocks}, slots), slots.back()},
            {{kTabCtls,   "CTLS",   trays({kRouteControls}, slots)},
             {kTabMods,   "MODS",   trays({kRouteMods}, slots)},
             {kTabMatrix, "MATRIX", trays({kRoutesToMembers}, slots)}},
            {{kTabDests,  "DESTS",  trays({kRouteDests}, slots)},
             {kTabMatrix, "MATRIX", trays({kRoutesFromMembers}, slots)}}};
}

Page matrixPage(int) {
    return {matrixSpread(kTabVoiceMatrix, "VOICE MATRIX", kVoiceRoutes),
            matrixSpread(kTabGlobalMatrix, "GLOBAL MATRIX", kGlobalRoutes)};
}

// --- One block in the middle.

Page controlFocusPage(FourCC block, VornPath sub) {
    // Apart from the overview, the trays carry block and sub together, so the page is about one
    // control and not its container.
    return {{{kTabBlock, "CONTROL EDIT", {{kBlock, block, sub}}},
             {overview("CTLS"), {kTabMatrix, "MATRIX", {{kRoutesTo, block, sub}}}},
             {{kTabMods, "DESTS", {{kDestsOf, block, sub}}}, {kTabMatrix, "MATRIX", {{kRoutesFrom, block, sub}}}}}};
}

Page modulatorFocusPage(FourCC block, VornPath sub) {
    // Sources are on the left and destinations on the right, as in modulatorSpread, but for a
    // single modulator.
    return {{{kTabBlock, "MODULATOR : FOCUS EDIT", {{kBlock, block, sub}}},
             {{kTabMods,   "MODS",   {{kControlsOf, block, sub}, {kModsOf, block, sub}}},
              {kTabMatrix, "MATRIX", {{kRoutesTo, block, sub}}}},
             {{kTabDests,  "DESTS",  {{kDestCtlsOf, block, sub}, {kDestsOf, block, sub}}},
              {kTabMatrix, "MATRIX", {{kRoutesFrom, block, sub}}}}}};
}

Page routeFocusPage(FourCC block, VornPath sub) {
    return {{{kTabBlock, "MATRIX ROUTE : FOCUS EDIT", {{kBlock, block, sub}}, kVornSlot_VoiceRoutes},
             {{kTabSources, "SOURCES",      {{kRouteSources, block, sub}, {kRoutesTo, block, sub}}}},
             {{kTabDests,   "DESTINATIONS", {{kRouteDests, block, sub}, {kRoutesFrom, block, sub}}}}}};
}

// The row has two jobs: it places the button in the bar and is the argument of the builder. FLT2
// in row 1 calls filterPage(1), which takes kFilters[1] and the title "FILTER 2". Moving a button
// to another row would therefore change the slot that it shows. No slot may stand in two entries,
// since the first match wins. INPT has none, so a search by slot does not find it.
constexpr zuxvedit_focusbutton kFocusButtons[] = {
    {"~~91"_cc, "CTLS", 0, 0, controlsPage,   {kVornSlot_PatchControls, kVornSlot_KitControls}},
    {"~~92"_cc, "MODS", 1, 0, modulatorsPage, {kVornSlot_VoiceMods, kVornSlot_PatchMods, kVornSlot_KitMods}},
    {"~~93"_cc, "MTRX", 2, 0, matrixPage,     {kVornSlot_VoiceRoutes, kVornSlot_PatchRoutes, kVornSlot_KitRoutes}},
    {"~~94"_cc, "INPT", 1, 1, inputPage,      {}},
    {"~~01"_cc, "OSC1", 0, 2, oscillatorPage, {kVornSlot_Osc1}},
    {"~~02"_cc, "OSC2", 1, 2, oscillatorPage, {kVornSlot_Osc2}},
    {"~~03"_cc, "OSC3", 2, 2, oscillatorPage, {kVornSlot_Osc3}},
    {"~~11"_cc, "MIX",  1, 3, oscMixerPage,   {kVornSlot_OscMixer}},
    {"~~21"_cc, "FLT1", 0, 4, filterPage,     {kVornSlot_Filter1}},
    {"~~22"_cc, "FLT2", 1, 4, filterPage,     {kVornSlot_Filter2}},
    {"~~23"_cc, "FLT3", 2, 4, filterPage,     {kVornSlot_Filter3}},
    {"~~31"_cc, "AMP",  1, 5, ampPage,        {kVornSlot_Amp}},
    {"~~41"_cc, "MIX",  1, 6, preMixerPage,   {kVornSlot_KitInputMixer}},
    {"~~51"_cc, "EFX1", 0, 7, effectPage,     {kVornSlot_KitEffect1}},
    {"~~52"_cc, "EFX2", 1, 7, effectPage,     {kVornSlot_KitEffect2}},
    {"~~53"_cc, "EFX3", 2, 7, effectPage,     {kVornSlot_KitEffect3}},
    {"~~61"_cc, "OUT",  1, 8, mainPage,       {kVornSlot_KitMixer}},
};
// clang-format on

const zuxvedit_focusbutton* findButton(auto matches) {
    // On an array the search gives a plain pointer, whose end value must not be read; callers get
    // nullptr instead. A pointer that is returned stays valid, because the table is static.
    const auto* button = std::ranges::find_if(kFocusButtons, matches);
    return button == std::end(kFocusButtons) ? nullptr : button;
}

}  // namespace

std::span<const zuxvedit_focusbutton> zuxvedit_FocusButtons() { return kFocusButtons; }

const zuxvedit_focusbutton* zuxvedit_FocusButtonById(FourCC id) {
    return findButton([id](const auto& button) { return button.id == id; });
}

const zuxvedit_focusbutton* zuxvedit_FocusButtonOfSlot(FourCC slot) {
    // A button can stand for several slots: kVornSlot_KitMods leads to MODS just as
    // kVornSlot_VoiceMods does.
    return findButton([slot](const auto& button) { return std::ranges::count(button.slots, slot) > 0; });
}

Page zuxvedit_PageOfBlock(FourCC block, VornPath sub) {
    const auto* button = zuxvedit_FocusButtonOfSlot(block);
    // Without a button there is no context to show, so the page is one spread with the block alone
    // in the middle. kVornSlot_KitInputEffect ends up here, as INPT lists no slots.
    if (!button) return {{{kTabBlock, "FOCUS EDIT", {{kBlock, block, sub}}}}};
    // The builder tells the kind of block. A control container with sub 0 falls through to the
    // button's own page, whereas modulators and routes get their focus page whatever the sub.
    if (button->build == controlsPage && sub != 0) return controlFocusPage(block, sub);
    if (button->build == modulatorsPage) return modulatorFocusPage(block, sub);
    if (button->build == matrixPage) return routeFocusPage(block, sub);
    // For the remaining slots, such as oscillators and filters, the sub is ignored and the
    // button's page is the answer.
    return button->build(button->row);
}
