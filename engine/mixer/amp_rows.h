// The amp's parameter table, and the groups in which a generic editor shows it.
#pragma once

#include "mixer/mixer.h"

namespace amprows {

// The overlap row runs to 10.1, so the top of its range reaches this threshold and reads as a
// word.
inline constexpr float kImmediateOverlap = 10;
// Indexed by the row's value, 0 to 4, so the order must stay that of the release modes, which the
// amp also compares by order.
inline constexpr std::array kReleaseModeNames{"vamp", "va+oscany", "va+oscone", "osc any", "osc one"};

inline VornText showKeyRelease(float value) { return value > 1 ? "ON" : "OFF"; }

// OFF agrees with hurryEnvelopes(), which passes an overlap on to the envelopes only while the
// value is above 0.
inline VornText showOverlap(float value) {
    if (value >= kImmediateOverlap) return "IMMEDIATE";
    return value > 0 ? show<"%0.2f%%", 10>(value) : "OFF";
}

constexpr VornParam level(const char* name, double def = 0) { return levelRow(name, def, showLevelOrOff); }

// The right pan must directly follow the left: compileInputs() finds a channel's pan by adding 0
// or 1 to the left one's row.
constexpr auto stereoInput(const char* balance, const char* panLeft, const char* panRight) {
    return rows({balanceRow(balance), balanceRow(panLeft, -1), balanceRow(panRight, 1)});
}

// clang-format off
inline constexpr auto kFixed = join(
    rows({level("mstr LEV MIX ", 1), level("mstr LEV EFX1"), level("mstr LEV EFX2"), level("mstr LEV EFX3"),
          level("mstr LEV PAFX")}),
    balanceRows("mstr BAL MIX", "mstr BAL EFX1", "mstr BAL EFX2", "mstr BAL EFX3", "mstr BAL PAFX"),
    polarityRows("mstr POL mix", "mstr POL EFX1", "mstr POL EFX2", "mstr POL EFX3", "mstr POL PAFX"),
    rows({VornParam("key release",    0, 1.9,  1.9, 1,    showKeyRelease).time(),
          VornParam("env count",      0, 8.9,  0,   1).readOnly(),
          VornParam("voc rel.mode",   0, 4.9,  0,   1,    showName<kReleaseModeNames>).time(),
          VornParam("overlap reduce", 0, 10.1, 0,   0.02, showOverlap)}),
    VornParams<6>{});

// One envelope's rows, repeated for each. Their order must match the row constants, and their
// number must be kGroupRows, by which groupOf() and rowOf() divide: 13 levels, 16 input pans and
// balances, 5 output balances, 17 polarities and 9 spares make 60.
inline constexpr auto kGroup = join(
    rows({level("LEV IN: osc1"), level("LEV IN: osc2"), level("LEV IN: osc3"), level("LEV IN: flt1", 1),
          level("LEV IN: flt2"), level("LEV IN: flt3"), level("LEV IN: auin"), level("LEV IN: fdbk"),
          level("LEV OUT: MAIN", 1), level("LEV OUT: EFX1"), level("LEV OUT: EFX2"), level("LEV OUT: EFX3"),
          level("LEV OUT: PAFX")}),
    balanceRows("PAN IN: osc1", "PAN IN: osc2"), stereoInput("BAL IN: osc3", "PAN IN: osc3L", "PAN IN: osc3R"),
    balanceRows("PAN IN: flt1", "PAN IN: flt2"), stereoInput("BAL IN: flt3", "PAN IN: flt3L", "PAN IN: flt3R"),
    stereoInput("BAL IN: audin", "PAN IN: audinL", "PAN IN: audinR"),
    stereoInput("BAL IN: fdbk", "PAN IN: fdbkL", "PAN IN: fdbkR"),
    balanceRows("BAL OUT: MAIN", "BAL OUT: EFX1", "BAL OUT: EFX2", "BAL OUT: EFX3", "BAL OUT: PAFX"),
    polarityRows("POL IN: osc1", "POL IN: osc2", "POL IN: osc3L", "POL IN: osc3R",
                 "POL IN: flt1", "POL IN: flt2", "POL IN: flt3L", "POL IN: flt3R",
                 "POL IN: audinL", "POL IN: audinR", "POL IN: fdbkL", "POL IN: fdbkR",
                 "POL OUT: MAIN", "POL OUT: EFX1", "POL OUT: EFX2", "POL OUT: EFX3", "POL OUT: PAFX"),
    VornParams<9>{});
// clang-format on

// A run of rows, up to the next.
struct Section {
    // Counted from the start of the table in kFixedSections, but from the start of the envelope's
    // group in kGroupSections.
    int firstRow;
    int editorGroup;
};

inline constexpr int kLastEditorGroup = 65000;
// ParamExtra() adds this for each group before the row's own: the output levels, 102 for the first
// envelope, are 302 for the third.
inline constexpr int kEditorGroupsPerEnvelope = 100;

// clang-format off
inline constexpr Section kFixedSections[]{
    {ampblock::kMasterLevel, 10}, {ampblock::kMasterBalance, 20}, {ampblock::kMasterPolarity, 30},
    {ampblock::kKeyRelease, 40},  {ampblock::kOverlapReduce, kLastEditorGroup}};

// Must ascend by first row, as editorGroupOf() searches by halving.
inline constexpr Section kGroupSections[]{
    {ampblock::kInLevel, 101},        {ampblock::kOutLevel, 102},
    {ampblock::kPanOsc1, 5103},       {ampblock::kOutBalance, 5104},
    {ampblock::kPolarityOsc1, 10105}, {ampblock::kOutPolarity, 10106},
    {ampblock::kFirstGroupSpare, kLastEditorGroup}};
// clang-format on

constexpr int editorGroupOf(std::span<const Section> sections, int row) {
    // The first section that starts after the row is one too far, so the one before it holds the
    // row: "env count" lies between kKeyRelease and kOverlapReduce and gets 40. A row ahead of the
    // first section would step out of the array.
    return std::prev(std::ranges::upper_bound(sections, row, {}, &Section::firstRow))->editorGroup;
}

}  // namespace amprows
