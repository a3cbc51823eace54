// The grids of a block editor, the routine that places a table on them, and the layout of a block without a table.
#include "blk/zuxveditor_blk.h"

using namespace ved;

namespace {

// A positive pitch wins and columns is then not read. The fixed count applies when pitch is 0, as
// in G5.
struct GridRule {
    int pitch;    // as many columns as fit at this pitch,
    int columns;  // or this many
    int rowHeight, gap;
};

struct GridRules {
    GridRule side, centre;
};

// clang-format off
constexpr GridRules kGrids[] = {
    {{100, 0, 40, 8}, {100, 0, 44, 8}},  // G1
    {{ 60, 0, 76, 8}, { 80, 0, 86, 8}},  // G2
    {{ 48, 0, 76, 6}, { 70, 0, 86, 6}},  // G3
    {{ 60, 0, 76, 4}, { 60, 0, 86, 4}},  // G4
    {{  0, 4, 76, 3}, {  0, 8, 86, 3}},  // G5
};
// clang-format on

constexpr int kRowGap = 3, kRuleInset = 12, kGroupHeaderHeight = 30;

// The grid value is the index into kGrids, so the rows of that table must stay in the order of the
// enumerators.
const GridRule& ruleOf(Grid grid, bool centre) { return centre ? kGrids[grid].centre : kGrids[grid].side; }

// The parameters whose value is a text or a file, by the property that holds it.
struct TextKind {
    FourCC property, buttonId;
    // Decides the button's caption, LOAD or NAME, and whether ve_GetParamText cuts the value down
    // to a file name.
    bool isFile = false;
};

constexpr TextKind kTextKinds[] = {
    {kVornPropID_Name, zuxveditor_blk::kNameId},
    {kVornPropID_Tag, zuxveditor_blk::kTagId},
    {kVornPropID_SoundBank, zuxveditor_blk::kLoadBankId, true},
    {kVornPropID_SoundFile, zuxveditor_blk::kLoadSoundId, true},
};

// Returns null for a property that is not in the table. Both callers handle that: one places no
// text or button, the other returns the text uncut.
const TextKind* textKindOf(const VornParmInfo& info) {
    const auto* kind = std::ranges::find(kTextKinds, info.xflag, &TextKind::property);
    return kind == std::end(kTextKinds) ? nullptr : kind;
}

}  // namespace

// --- Rectangles.

int zuxveditor_blk::ve_Columns(Grid grid) const {
    // The count never drops below 1 for a grid with a pitch, since ve_Span divides by it. With 550
    // pixels after the margin, G1 gives 550 / 100 = 5 columns.
    const GridRule& rule = ruleOf(grid, ve_isCentre());
    return rule.pitch > 0 ? std::max((ve_Width() - kMargin) / rule.pitch, 1) : rule.columns;
}

// The gap lies to the left of a cell, and multiplying before dividing keeps rounding from adding
// up across the columns. With 550 pixels and 5 columns of G1, column 2 starts at 220 + 8 = 228 and
// is 110 - 8 = 102 wide, while column 4 ends exactly at 550. Nothing is clipped: a column beyond
// the count runs past the right edge.
zuxRect zuxveditor_blk::ve_Span(Grid grid, int row, int column, int columns, int dy) const {
    const GridRule& rule = ruleOf(grid, ve_isCentre());
    const int across = ve_Width() - kMargin, count = ve_Columns(grid);
    return {column * across / count + rule.gap, row * (rule.rowHeight + kRowGap) + kRowGap + kTitleHeight + dy,
            columns * across / count - rule.gap, rule.rowHeight};
}

// The indent is added to x and taken from the width, so the right edge stays put whatever the
// indent.
zuxRect zuxveditor_blk::ve_RowG3(int row, int indent, int dy) const {
    const zuxRect first = ve_Cell(G3, row, 0, dy);
    return {first.x + indent, first.y, ve_Width() - indent - kMargin, first.h};
}

zuxRect zuxveditor_blk::ve_LabelRow(int indent, int dy) const {
    return {indent + kMargin, kTitleHeight + dy, ve_Width() - indent - kMargin, kLabelHeight};
}

// Rows are height + 3 apart, which is 33 in the centre. The label row supplies x, y and width, and
// its height is then replaced.
zuxRect zuxveditor_blk::ve_ListRow(int row, int indent, int dy) const {
    const int height = ve_isCentre() ? 30 : kBoxHeight;
    zuxRect rect = ve_LabelRow(indent, row * (height + kRowGap) + kRowGap + dy);
    rect.h = height;
    return rect;
}

// Splits a row into name, middle and value, with the value taking what is left up to kMargin
// before the right edge. In a centre row 500 wide the name takes 110 less the margin, the middle
// 50, and the value starts at 160 + kMargin. In a side column the middle part has width 0.
zuxveditor_blk::ListRowParts zuxveditor_blk::ve_ListRowParts(zuxRect row) const {
    const int name = row.w * (ve_isCentre() ? 22 : 18) / 100, middle = ve_isCentre() ? row.w / 10 : 0;
    const int valueX = row.x + name + (ve_isCentre() ? middle + kMargin : 0);
    return {{row.x, row.y, name - kMargin, row.h},
            {row.x + name, row.y, middle, row.h},
            {valueX, row.y, row.right() - kMargin - valueX, row.h}};
}

// With 560 pixels after the margin, a cell is 560 / 8 - 12 = 58 wide, column 1 starts at 82 and
// column 7 ends at 560.
zuxRect zuxveditor_blk::ve_Eighth(int column, int y) const {
    constexpr int kCount = 8, kGap = 12;
    const int width = (ve_Width() - kMargin) / kCount - kGap;
    return {kGap + column * (width + kGap), y, width, width + 2 * kLabelHeight};
}

bool zuxveditor_blk::ve_ScalePathToUI(juce::Path& path) const {
    const auto from = path.getBounds();
    // A path that is a straight horizontal or vertical line has empty bounds too, so it is left
    // unscaled and reported as false.
    if (from.isEmpty()) return false;
    const auto [scaleX, scaleY] = getUIScale();
    // The floor of 1 applies to the position as well as the size, so a path that starts at 0 is
    // moved to 1. The two axes scale separately and proportions are not kept.
    const auto scaled = [](float length, float scale) { return std::max(length * scale, 1.0f); };
    path.scaleToFit(scaled(from.getX(), scaleX), scaled(from.getY(), scaleY), scaled(from.getWidth(), scaleX),
                    scaled(from.getHeight(), scaleY), false);
    return true;
}

// --- Tables.

void zuxveditor_blk::ve_newRule(int y) { ve_newFramedBox({kRuleInset, y, ve_Width() - 2 * kRuleInset, 1}); }

void zuxveditor_blk::ve_Place(Grid grid, Layout layout, const Placement& placement) {
    // The cell is taken by value, because the control is changed below and the tables are shared
    // constants.
    for (auto [row, column, control] : layout) {
        // All the required bits must be set, and a single excluded bit is enough to skip. With
        // required 3 and conditions 1, bit 2 is left over and the control is not built.
        if ((control.required & ~placement.conditions) || (control.excluded & placement.conditions)) continue;
        // dyPerRow counts from the table's own row plus one, so row 0 is already moved by one
        // step: a step of 5 puts row 2 down by 15.
        const int dy = placement.dy + placement.dyPerRow * (row + 1) + control.dy;
        zuxRect rect =
            ve_Span(control.grid.value_or(grid), row + placement.row, column + placement.column, control.columns, dy);
        // Headings and rules take nothing but y from their cell, so they can share a cell with a
        // control.
        if (control.kind == Control::kHeading) {
            ve_newLabel(ve_Row(kLabelHeight, kMargin, rect.y), zuxUtf8(*control.caption));
        } else if (control.kind == Control::kRule) {
            ve_newRule(rect.y);
        } else {
            // dx moves the control, while the inset narrows it equally on both sides.
            rect.x += control.dx + control.inset;
            rect.w -= 2 * control.inset;
            // Shifting the index lets one table serve several runs of parameters laid out in the
            // same order.
            control.param += placement.firstParam;
            // A control that already names a block keeps it, even when the placement gives a
            // sub-block.
            if (placement.sub && !control.block) control = control.of(ve_getBlock(), *placement.sub);
            ve_buildControlSet(rect, control);
        }
    }
}

// --- The layout of any block: its rows in order, each sub-block's under a header.

void zuxveditor_blk::ve_buildLayout() {
    // Starts as the editor's own block, so rows that belong to it get no header.
    std::pair group(ve_getBlock(), ve_getSub());
    int gridRow = 0, column = 0, dy = 0;
    const auto nextGridRow = [&] { ++gridRow, column = 0; };

    for (auto& row : rows) {
        // The comparison is with the previous row, so the rows of a sub-block must be adjacent or
        // its header is repeated.
        if (group != std::pair(row.block, row.sub)) {
            group = {row.block, row.sub};
            // A header needs a fresh line. When the last row was just filled, column is already 0
            // and no empty row is added.
            if (column != 0) nextGridRow();
            const int top = ve_Cell(G1, gridRow, 0, dy).y;
            ve_newFramedBox(ve_Row(2, kMargin, top + 4));
            ve_newLabel(ve_Row(20, kMargin, top + 8), groups[group].name);
            // Added after the header is placed, so the header sits in the 30 pixels that its rows
            // then skip. The shift adds up: rows under the second header are 60 lower.
            dy += kGroupHeaderHeight;
        }
        zuxRect cell = ve_Cell(G1, gridRow, column, dy);
        cell.h = 2 * kLabelHeight;  // in the side columns too, where the rows lie closer
        if (row.info.rw & kParmText)
            ve_PlaceTextParam(row, cell);
        else
            ve_PlaceParamControls(row, ve_SplitCell(cell, slider(row.index)), slider(row.index));
        if (++column == ve_Columns(G1)) nextGridRow();
    }
}

void zuxveditor_blk::ve_PlaceTextParam(PARAMIDXCTRLS& row, zuxRect cell) {
    const int half = cell.w / 2;
    row.nameLabel = &ve_newLabel({cell.x, cell.y, half, kLabelHeight}, zuxUtf8(row.info.name));
    const TextKind* kind = textKindOf(row.info);
    if (!kind) return;

    // The value goes on the second line over the full width, since the right half of the first
    // line belongs to the button.
    row.textLabel = &ve_newLabel({cell.x, cell.y + kLabelHeight, cell.w, kLabelHeight}, ve_GetParamText(row));
    row.textLabel->setProperty(kZuxPropFrameWidth, 1.0);
    row.textLabel->setProperty(kZuxPropFrameColour, juce::Colour::fromFloatRGBA(0, 0.431f, 0.7f, 1));
    const zuxRect place{cell.x + half + kMargin, cell.y, half - kMargin, 18};
    ve_newWidget(zuxButton(kind->buttonId, place, kind->isFile ? "LOAD" : "NAME").font(kZuxFontText, -3));
}

juce::String zuxveditor_blk::ve_GetParamText(const PARAMIDXCTRLS& row) const {
    const juce::String text = ve_GetPropText(row.sub, row.info.xflag, " . . .");
    const TextKind* kind = textKindOf(row.info);
    // Cuts after the last separator of either kind, so "kits/kick.wav" gives "kick.wav". With no
    // separator the index is -1 and the whole text stays.
    return kind && kind->isFile ? text.substring(text.lastIndexOfAnyOf("/\\") + 1) : text;
}
