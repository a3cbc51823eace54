// The kinds of parameter row that the modulators have in common.
#pragma once

#include "core/common_rows.h"
#include "core/param.h"
#include "dsp/wave.h"

// clang-format off
constexpr VornParam levelRow(const char* name, double def)    { return {name, -1, 1, def, 0.02, showTenthPercent}; }
// Starts at 1, which leaves the quantity it multiplies as it was; 0 takes it away and 2 doubles
// it.
constexpr VornParam scaleRow(const char* name)                { return {name, 0, 2, 1, 0.01, showTenthPercent}; }
// The sign matters here: 0 means no effect, and a negative amount turns the effect round. With
// keyTrackFactor, 0 gives the factor 1 at any note.
constexpr VornParam amountRow(const char* name, double def)   { return {name, -2, 2, def, 0.01, showTenthPercent}; }
// clang-format on

constexpr VornParam switchRow(const char* name, double def = 0, VornShow text = showPlain) {
    return {name, 0, 1, def, 1, text};
}

constexpr VornParam timeRow(const char* name, double def, VornShow text = show<"%0.3fsec">) {
    return VornParam(name, 0, 10, def, 0.01, text).time();
}

// It follows the row of its time.
constexpr VornParam fineRow(const char* name) {
    // The time row moves in steps of 0.01 sec, so a reach of 0.025 to either side, in steps of
    // 0.0001, covers the gaps between them.
    return VornParam(name, -0.025, 0.025, 0, 0.0001, show<"%+0.4fsec">).time();
}

constexpr VornParam outputRow(const char* name, double min, double max, VornShow text = showPlain) {
    return VornParam(name, min, max, 0, 1, text).output();
}

constexpr VornParam gateOutRow(const char* name) { return outputRow(name, 0, 1, showSwitch<>); }

// A maximum of 3.9 keeps the whole part within 0 to 3, one number for each of four choices.
constexpr VornParam noteGatesRow(const char* name) { return {name, 0, 3.9, 0, 1, showBy<vornwav_TriggerName>}; }

inline constexpr VornParam kResetModeRow{"trig mode", 0, 1.9, 0, 1, showBy<vornwav_ResetModeName>};
inline constexpr VornParam kRetrigModeRow{"trig mode", 0, 3.9, 0, 0.5, showBy<vornfig_RetrigModeName>};
inline constexpr VornParam kTrigStepRow = switchRow("trig step", 0, showGate);

// The rows of modcommon::Param. `outputFlags` go to the output's `rt`.
constexpr auto headerRows(uint32_t outputFlags = 0) {
    // The modulators' tables join these rows first, and a row's place is its index. A row added or
    // moved here would shift those that follow it.
    return rows({
        VornParam("output", -1, 1, 0, 0.01, showPlain, kParmRead, kParmSource | outputFlags),
        gateRow("reset trig"),
        gateRow("freeze gate"),
        VornParam("mod id", 0, 65535, 0, 1, showId).noDest(),
        VornParam("mod group", 0, 65535, 0, 1, showId).noDest(),
        VornParam("mod name", 0, 1, 0, 1, showPlain, kParmText, kParmRefreshes, kVornPropID_Name),
    });
}

// A sample-and-hold of the output.
inline constexpr auto kHoldRows = rows({switchRow("S&H trig in"), outputRow("S&H output", -1, 1)});
