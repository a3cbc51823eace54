// The inspector's parameter grid: one row for each parameter of a block. Message thread only.
#pragma once

#include "ved_engine.h"
#include "zux_view.h"

class zuxv_vorneditorgrid : public zux_view {
public:
    // The buttons of text and file rows. The grid's target hears of them, and of the end of a slider's gesture.
    enum ButtonId : FourCC {
        kLoadSoundBank = "UdaW"_cc,
        kLoadSoundFile = "UdaX"_cc,
        kEditName = "UdaY"_cc,
        kEditTag = "UdaZ"_cc,
    };
    static constexpr FourCC kFirstSliderId = "Us00"_cc;  // + the parameter's index

    struct RowStyle {
        enum Order { kAcross, kDown };
        enum Shape { kOneLine, kTwoLines };  // the slider between name and value, or below them

        const char *label, *name;
        Order order;
        Shape shape;
        int columns, columnGap, rowGap, rowHeight;
        float textAdjust;
        bool showsHidden = false;
    };
    static constexpr int kDefaultRowStyle = 1;
    static std::span<const RowStyle> getRowStyles();

    // Nothing unless the node is one of the sliders.
    static std::optional<int> paramIndexOf(const zux& node);

    zuxv_vorneditorgrid(zuxParent parent, VornBlockAddress shown, const RowStyle& rowStyle, bool withInfo)
        : zux_view(parent), block(shown), style(rowStyle), infoShown(withInfo) {}

    // The grid grows downward to hold its rows.
    void createWithBounds(zuxRect rect) override;
    void onChildValueChanged(zux& child) override;

    // Refreshes the rows that an edit concerns. False when the block's parameters are no longer the grid's.
    bool onRowChanged(int index, bool committed);
    // What the row of a text or file property shows.
    juce::String getParamText(FourCC property) const;

private:
    // A widget that the row does not have is null.
    struct PARAMIDXCTRLS {
        int index = 0;
        VornParmInfo info;
        VornParmExtra extra;
        zux *nameLabel = nullptr, *infoLabel = nullptr, *slider = nullptr, *valueLabel = nullptr, *textLabel = nullptr;
    };

    vedEngine engine() const { return vedEngine(*this); }
    int countParams() const { return engine().number(block.slot, block.path, kVornPropID_ParmCount).value_or(0); }
    void readRows();
    bool startsGroup(size_t row) const { return row > 0 && rows[row].extra.group != rows[row - 1].extra.group; }
    int getColumnWidth() const;
    int getRowHeight() const;
    zuxRect cellAt(int column, int line) const;
    void placeAcross();
    void placeDown();
    void addDivider(zuxRect cell);
    void buildRow(PARAMIDXCTRLS& row, zuxRect cell);
    void addSlider(PARAMIDXCTRLS& row, zuxRect rect);
    zux& addLabel(zuxRect rect, float textAdjust, bool framed = false);
    void refreshRow(PARAMIDXCTRLS& row, bool setSlider, bool full);

    const VornBlockAddress block;
    const RowStyle style;
    const bool infoShown;
    int paramCount = 0;
    std::vector<PARAMIDXCTRLS> rows;  // in the order of showing
};
