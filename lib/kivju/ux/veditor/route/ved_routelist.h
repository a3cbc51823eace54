// Turns the engine's flat list of a route's possible sources or destinations into a menu. Message thread only.
#pragma once

#include "vorn_props.h"
#include "zux_list.h"

inline constexpr const char* kModRoutesNone = "< none >";

// What one menu offered when it last opened.
struct MODROUTESTABLE {
    static constexpr int kNoOption = -1;

    VornBlockAddress route;
    VornRouteOptionList list;
    std::vector<int> valueMap;  // by item id: the option's index, or kNoOption for a sub-menu. Option 0 is no end.

    // Empty for a sub-menu, and for an id that the menu did not have.
    std::optional<VornRouteOption> optionOf(int itemId) const;
};

class ModRoutesListFilter;

// Makes a sub-menu for each family of blocks, and in that one for each block. Item ids count from 1.
class ModRoutesListBuilder {
public:
    ModRoutesListBuilder(MODROUTESTABLE& routes, zux_listitem& rootItem, const VornRouteEnd& currentEnd)
        : table(routes), root(rootItem), current(currentEnd) {}

    void build(bool isSource);
    // The item of the current end; 0 when the menu does not offer it.
    int getSelectedId() const { return selectedId; }

private:
    void runFilter(ModRoutesListFilter&& filter);
    zux_listitem& addItem(zux_listitem& menu, const juce::String& text, int option = MODROUTESTABLE::kNoOption);

    MODROUTESTABLE& table;
    zux_listitem& root;
    VornRouteEnd current;
    int selectedId = 0;
};

// One line that names an end, whether or not a menu would offer it.
juce::String ModRoutesEntryLabel(const VornRouteOption& option);
