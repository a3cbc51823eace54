/*
 * Lays out a route's source and destination rows and carries the user's choices to the engine. An
 * End names one side of the route together with the block that holds its parameters; child ids are
 * built from it in ve_buildRouteRow and turned back into it by endOf. When a menu opens,
 * onChildQuery has ve_FillRouteList fill the menu and its table, and when the gesture ends
 * applyRouteChoice looks the item up in that same table. Filling must therefore come before
 * choosing. Whether an end is unfolded is kept by the owner, under expansionKey.
 */
#include "route/zuxveditor_blk_matrix_route.h"

#include "ctl/zuxi_menupop.h"
#include "params/routes.h"

using namespace ved;

namespace {

// Places 0 to 73 belong to a run. It has to stay shorter than the distance between two first ids,
// or the expand id of one destination could equal the remove id of another.
constexpr FourCC kIdsInRun = 74;
constexpr std::string_view kExpandedIcon = "\u1401", kCollapsedIcon = "\u1405", kRemoveIcon = "\uF00D";

// sourceModifier is the parameter that selects the source's controller. It differs by route type,
// and the cells of kModifier count from it.
struct RouteKind {
    FourCC type;
    const char *name, *title;
    int sourceModifier;
};

// clang-format off
constexpr RouteKind kKinds[] = {
    {kVornType_ModSource, "Route",     "Matrix Route",       modsource::kModifierSelect},
    {kVornType_Route1xN,  "Route 1xN", "Matrix Route (1xN)", route1xn::kModifierSelect},
    {kVornType_Route1x1,  "Route 1x1", "Matrix Route (1x1)", route1x1::kSourceModifierSelect},
};

// The controller that scales an end. Its parameters count from the one that selects it.
constexpr Cell kModifier[] = {
    {0, 0, menu(0, Menu::RouteModifier).span(2)},
    {0, 2, knob(1).named("scale").fromCentre()},
    {0, 3, knob(2).named("bias").fromCentre()},
};

// The cells hold the parameter numbers of a destination block. For a route 1x1
// buildDestinationDetails passes destParam(0) as the first parameter, which shifts the whole table
// to the route's own numbers.
constexpr Cell kShaping[] = {
    {0, 0, menu(moddest::kPolarity, Menu::RoutePolarity).named("polarity")},
    {0, 1, menu(moddest::kCurve, Menu::Curves).named("curve")},
    {0, 2, knob(moddest::kOffset).named("dc").fromCentre()},
    {0, 3, knob(moddest::kSetMin).named("set min").fromCentre()},
    {0, 4, knob(moddest::kSetMax).named("set max").fromCentre()},
    {0, 5, menu(moddest::kSetMode, Menu::RouteMode)},
    {1, 4, knob(moddest::kLagUp)},
    {1, 5, knob(moddest::kLagDown)},
};
// clang-format on

const RouteKind& kindOf(FourCC type) {
    const auto* kind = std::ranges::find(kKinds, type, &RouteKind::type);
    // A type outside the table is shown as a kVornType_ModSource route, so callers need no check
    // of their own.
    return kind == std::end(kKinds) ? kKinds[0] : *kind;
}

// One comparison covers both ends of the run, which depends on FourCC being unsigned: an id below
// the first then wraps to a huge number and fails.
std::optional<int> placeInRun(FourCC id, FourCC first) {
    return id - first < kIdsInRun ? std::optional(int(id - first)) : std::nullopt;
}

}  // namespace

zuxveditor_blk_matrix_route::zuxveditor_blk_matrix_route(const vedBlockSetup& setup)
    : zuxveditor_blk(setup.named(kindOf(setup.type).name)) {
    flags = kHasBlockMenu | kFocusInCentre | kCanDelete;
    title = setup.block == kVornSlot_PatchRoutes ? " * " : "";
    title << int(setup.sub & 0xFF) << " : " << kindOf(setup.type).title;
    // Asked once, here. The block menu's item ids are positions in this list, so ve_FillBlockMenu
    // and ve_doBlockMenuCmd must see it unchanged. It stays empty for a route 1x1, whose menu then
    // offers no additions.
    if (!isOneToOne()) addableTypes = ve_Engine().addableTypes(setup.block, setup.sub);
}

// --- The ends.

int zuxveditor_blk_matrix_route::destinationCount() const {
    if (isOneToOne()) return 1;
    // A route 1xN gives its count as a parameter, so that value and not the number of child blocks
    // decides how many rows appear.
    if (ve_getType() == kVornType_Route1xN) return ve_getParamInt(route1xn::kNumTargets);
    return ve_Engine().childCount(ve_getBlock(), ve_getSub());
}

zuxveditor_blk_matrix_route::End zuxveditor_blk_matrix_route::destination(int number) const {
    // Numbers count from 0 here and children from 1 in the engine: destination 0 is child 1. For a
    // route 1x1 the path is the route's own.
    return {false, number, isOneToOne() ? ve_getSub() : vornChildPath(ve_getSub(), number + 1)};
}

std::optional<zuxveditor_blk_matrix_route::End> zuxveditor_blk_matrix_route::endOf(FourCC childId, FourCC sourceId,
                                                                                   FourCC firstDestId) const {
    // The caller passes the first ids of the kind of control it is asking about, as the menus and
    // the expand buttons have separate ones. The number is not compared with destinationCount.
    if (childId == sourceId) return source();
    if (const auto number = placeInRun(childId, firstDestId)) return destination(*number);
    return std::nullopt;
}

// From the polarity to the lags, a route 1x1 has the parameters of a destination block in the same order.
int zuxveditor_blk_matrix_route::destParam(int paramOfChild) const {
    // Shifts by the distance between the two polarities. If they were 2 and 9, parameter 4 of a
    // destination block would be 11 in the route. This holds only while both lists keep the same
    // order.
    return isOneToOne() ? paramOfChild - moddest::kPolarity + route1x1::kPolarity : paramOfChild;
}

juce::String zuxveditor_blk_matrix_route::expansionKey(const End& end) const {
    // The number is the destination's place, so the unfolded state belongs to the place and not to
    // the block that stands there.
    juce::String key = end.isSource ? "VED_MATRIX_XPNS" : "VED_MATRIX_XPND";
    return key << int32_t(ve_getBlock()) << int32_t(ve_getSub()) << end.number;
}

// --- Layout.

void zuxveditor_blk_matrix_route::ve_buildLayout() {
    constexpr int kSourceHeight = 55;
    ve_newLabel(ve_LabelRow(0, 0), "source");
    ve_buildRouteRow(source(), ve_ListRow(0, 0, kLabelHeight));
    int y = kSourceHeight;
    if (ve_isCentre() && isExpanded(source())) y += buildSourceDetails(ve_ListRow(0, 0, y).y);

    ve_newLabel(ve_LabelRow(0, y), "destination");
    y += kLabelHeight;
    for (int number = 0, count = destinationCount(); number < count; ++number) {
        const End end = destination(number);
        // The row index already counts the rows above, so y grows only by the heights of unfolded
        // details. If destination 0 adds 100, destination 1 is row 1 moved down by a further 100.
        ve_buildRouteRow(end, ve_ListRow(number, 0, y));
        if (ve_isCentre() && isExpanded(end)) y += buildDestinationDetails(end, ve_ListRow(number + 1, 0, y).y);
    }
}

void zuxveditor_blk_matrix_route::ve_buildRouteRow(const End& end, zuxRect rect) {
    auto [amountRect, valueRect, menuRect] = ve_ListRowParts(rect);
    const int amount = end.isSource ? int(modsource::kLevel) : destParam(moddest::kLevel);
    const Control control = (ve_isCentre() ? slider(amount) : knob(amount)).fromCentre().of(ve_getBlock(), end.sub);
    ve_buildControlSetIn({.control = amountRect, .value = valueRect}, control);

    const auto idOf = [&](FourCC sourceId, FourCC firstDestId) {
        return end.isSource ? sourceId : firstDestId + FourCC(end.number);
    };
    if (ve_isCentre()) {
        // The buttons are 11 narrower than the space they take, which leaves a gap. With a side of
        // 30 and a menu from 100 to 300, the menu first shrinks to 130 to 300; a remove button
        // then takes 281 to 300 and the menu ends at 270.
        const int side = rect.h, width = side - 11;
        const auto icon = isExpanded(end) ? kExpandedIcon : kCollapsedIcon;
        ve_newWidget(zuxButton(idOf(kSourceExpandId, kDestExpandId), {menuRect.x, rect.y, width, side}, icon)
                         .font(kFontDefault, 3)
                         .frame(0));
        menuRect.x += side;
        menuRect.w -= side;
        if (!end.isSource && !isOneToOne()) {
            const zuxRect place{menuRect.right() - width, rect.y, width, side};
            ve_newWidget(
                zuxButton(kDestRemoveId + FourCC(end.number), place, kRemoveIcon).font(kZuxFontIcons, -2).frame(0));
            menuRect.w -= side;
        }
    }
    ve_ShowRouteText(end, ve_newWidget(zuxRec(kZuxMenu, idOf(kSourceMenuId, kDestMenuId), menuRect)
                                           .font(kZuxFontText, ve_isCentre() ? 0 : -3)
                                           .withStyle(kZuxTargetMenu)
                                           .withFlagsB(kZuxFixedCaption)
                                           .frame(2)));
}

int zuxveditor_blk_matrix_route::buildSourceDetails(int top) {
    ve_Place(G3, kModifier, {.dy = top - kTitleHeight, .firstParam = kindOf(ve_getType()).sourceModifier});
    return closeDetails(top, 1);
}

int zuxveditor_blk_matrix_route::buildDestinationDetails(const End& end, int top) {
    // Moves the grid so that its first row begins at top, wherever G3 would normally put it.
    const int dy = top - ve_Cell(G3, 0, 0).y;
    const int modifier = isOneToOne() ? int(route1x1::kDestModifierSelect) : int(moddest::kModifierSelect);
    ve_Place(G3, kShaping, {.dy = dy, .firstParam = destParam(0), .sub = end.sub});
    ve_Place(G3, kModifier, {.row = 1, .dy = dy, .firstParam = modifier, .sub = end.sub});
    return closeDetails(top, 2);
}

int zuxveditor_blk_matrix_route::closeDetails(int top, int gridRows) {
    constexpr int kPadding = 6;
    const int height = gridRows * ve_Cell(G3, 0, 0).h + kPadding;
    ve_newDrawObj2(ve_Row(4, ve_ListRow(0, 0, 0).x, top + height));
    return height + kPadding;
}

// --- Choosing an end.

void zuxveditor_blk_matrix_route::ve_ShowRouteText(const End& end, zux& menu) const {
    const FourCC property = end.isSource ? kVornPropID_RouteSourceInfo : kVornPropID_RouteDestInfo;
    // The text comes from the engine and not from a table, since the tables hold nothing until a
    // menu has opened. A failed read is labelled as a default option.
    menu.setText(ModRoutesEntryLabel(
        ve_Engine().record<VornRouteOption>(ve_getBlock(), end.sub, property).value_or(VornRouteOption{})));
}

KivResultCode zuxveditor_blk_matrix_route::onChildQuery(zux& child, FourCC query, int32_t*) {
    if (query != kZuxQueryMenuItems) return KIV_ERR_NO_HANDLER;
    // This has to precede the cast below, which is unchecked: only the ids given to menus in
    // ve_buildRouteRow may reach it.
    const auto end = endOf(child.getId(), kSourceMenuId, kDestMenuId);
    if (!end) return KIV_ERR_NOT_FOUND;
    ve_FillRouteList(*end, static_cast<zuxi_menupop&>(child));
    return KIV_OK;
}

void zuxveditor_blk_matrix_route::ve_FillRouteList(const End& end, zuxi_menupop& menu) {
    const vedEngine engine = ve_Engine();
    const FourCC endProperty = end.isSource ? kVornPropID_RouteSource : kVornPropID_RouteDest;
    const FourCC listProperty = end.isSource ? kVornPropID_RouteSourceOptions : kVornPropID_RouteDestOptions;
    auto list = engine.record<VornRouteOptionList>(ve_getBlock(), end.sub, listProperty);
    const auto current = engine.record<VornRouteEnd>(ve_getBlock(), end.sub, endProperty);

    MODROUTESTABLE& table = end.isSource ? sourceTable : destTable;
    // The address notes whose list this is, for applyRouteChoice to compare. If the engine gives
    // no list, the menu is left with "< none >" alone.
    table = {.route = {ve_getBlock(), end.sub}, .list = std::move(list).value_or(VornRouteOptionList{})};
    menu.removeAllItems();
    ModRoutesListBuilder builder(table, menu.getRootItem(), current.value_or(VornRouteEnd{}));
    builder.build(end.isSource);
    menu.setItemId(builder.getSelectedId());
}

// It records no undo step.
void zuxveditor_blk_matrix_route::applyRouteChoice(const End& end, int itemId) {
    const MODROUTESTABLE& table = end.isSource ? sourceTable : destTable;
    const auto option = table.optionOf(itemId);
    // The destinations share one table, so an item id means something only for the end that filled
    // it last. If destination 1 filled it, a choice for destination 0 is dropped here.
    if (!option || table.route != VornBlockAddress{ve_getBlock(), end.sub}) return;

    const vedEngine engine = ve_Engine();
    const FourCC property = end.isSource ? kVornPropID_RouteSource : kVornPropID_RouteDest;
    // The range is reset only after the engine has taken a destination; a refusal leaves the old
    // limits as they were. A limit whose info cannot be read is skipped.
    if (engine.propSet(ve_getBlock(), end.sub, property, 0, &*option) < 0 || end.isSource) return;

    // A new destination begins with its whole range.
    const int low = destParam(moddest::kSetMin), high = destParam(moddest::kSetMax);
    if (const auto info = engine.paramInfo(ve_getBlock(), end.sub, low))
        engine.paramSet(ve_getBlock(), end.sub, low, info->min);
    if (const auto info = engine.paramInfo(ve_getBlock(), end.sub, high))
        engine.paramSet(ve_getBlock(), end.sub, high, info->max);
}

// --- Events.

bool zuxveditor_blk_matrix_route::ve_OnControlGestureEnd(zux& child, bool committed) {
    // The text is read again even when the gesture was cancelled, and after a refused choice it
    // shows what the engine still holds.
    if (const auto end = endOf(child.getId(), kSourceMenuId, kDestMenuId)) {
        if (committed) applyRouteChoice(*end, child.getItemId());
        ve_ShowRouteText(*end, child);
    } else if (const auto folded = endOf(child.getId(), kSourceExpandId, kDestExpandId)) {
        if (!committed) return true;
        owner.mxve_SetUIInt(expansionKey(*folded), !isExpanded(*folded));
    } else if (const auto number = placeInRun(child.getId(), kDestRemoveId)) {
        if (committed) ve_DelSubBlock(ve_getBlock(), ve_getSub(), *number + 1, "remove Route destination");
        return true;
    } else {
        return false;
    }
    // The side columns may list the routes of a block.
    ve_isCentre() ? ve_NotifyColumns() : ve_NotifyColumn();
    return true;
}

void zuxveditor_blk_matrix_route::ve_FillBlockMenu(zuxi_menupop& menu) {
    menu.addItemRecord(zuxItem(kDeleteItem, "delete route"));
    // Ids follow the positions in addableTypes, including entries whose flag is off, so that a
    // command leads back to its type by subtraction.
    int32_t item = kAddDestItem;
    for (const auto& type : addableTypes) menu.addItem(item++, 0, type.flag, "add " + type.text.toString());
}

bool zuxveditor_blk_matrix_route::ve_doBlockMenuCmd(FourCC item) {
    const auto place = placeInRun(item, kAddDestItem);
    if (!place) return zuxveditor_blk::ve_doBlockMenuCmd(item);
    // An item of the run that lies past the list adds nothing but still counts as handled. Other
    // items, such as the delete item, have already gone to the base class.
    if (size_t(*place) < addableTypes.size())
        ve_AddSubBlock(ve_getBlock(), ve_getSub(), FourCC(addableTypes[size_t(*place)].id), "add Route destination");
    return true;
}
