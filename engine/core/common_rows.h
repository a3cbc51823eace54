// Rows and texts that blocks of several families have alike.
#pragma once

#include <cmath>

#include "core/fig.h"
#include "dsp/dynamics.h"
#include "dsp/names.h"
#include "dsp/wave.h"

// What a block assumes until it has heard a note.
inline constexpr int kUnplayedNote = 57;
inline constexpr float kUnplayedVelocity = 0.707f;

// ---- Texts

inline constexpr VornShow showFine = show<"%0.5f">;
inline constexpr VornShow showOnOff = showSwitch<"off", "on">;
inline constexpr VornShow showGate = showSwitch<"unset", "set">;
inline constexpr VornShow showDegrees = show<"%0.0fo">;
inline constexpr VornShow showCents = show<"%0.2f cents">, showAddedCents = show<"%+0.2f cents">;

inline VornText showId(float value) { return value >= 1 ? showInt(value) : "-"; }

inline VornText showBalance(float value) {
    constexpr float kCentre = 0.005f;
    if (value < -kCentre) return show<"L %3.1f%%", -100>(value);
    return value > kCentre ? show<"R %3.1f%%", 100>(value) : "CENTER";
}

inline VornText showNote(float note) {
    VornText text;
    vorn_NoteNameText(note, text.chars);
    return text;
}

// A pitch above note 0, as octave, semitone and cents.
inline VornText pitchText(int cents) {
    return VornText::format("%d : %02d : %02d", cents / kCentsPerOctave, cents % kCentsPerOctave / kCentsPerSemi,
                            cents % kCentsPerSemi);
}

// ---- Rows

constexpr VornParam renamed(VornParam row, const char* name) {
    row.name = name;
    return row;
}

constexpr VornParam gateRow(const char* name) { return {name, 0, 1, 0, 0.5, showGate}; }
constexpr VornParam phaseRow(const char* name) { return {name, 0, 360, 0, 0.02, showDegrees}; }

constexpr VornParam curveRow(const char* name, double def = 0) {
    return {name, 0, double(curves::kCount) - 0.1, def, 1, showBy<vornwav_CurveName>};
}

constexpr VornParam shapeRow(const char* name) {
    return {name, 0, double(shapes::kCount) - 0.1, 0, 1, showBy<vornwav_ShapeName>};
}

// Marks a row that does not apply at present.
inline VornParmInfo markedUnused(VornParmInfo info) {
    info.ena = 0;
    vorn_StrCopy(info.name, VornText::format("%s(n)", info.name).view());
    return info;
}

// ---- The compressor and the kit's limiter

inline VornText showThresholdDb(float knob) { return show<"%3.2fdB">(vorndsp_CompThresholdDb(knob)); }
inline VornText showCompTime(float knob) { return show<"%3.3fms", 1000>(vorn_TaperPow8(knob)); }

inline VornText showSlope(float slope) {
    if (slope > 1.000005f) return show<"1.0:[%3.5f]">(slope);
    return slope < 0.999995f ? show<"[%3.5f]:1.0">(1 / slope) : "1.000:1.000";
}

inline VornText showRatio(float knob) { return showSlope(vorndsp_CompSlope(knob)); }

// From "threshold" to "rms window", by their defaults. An attack of 0 takes each peak in full at its first sample.
constexpr auto dynamicsRows(double threshold, double ratio, double attack, double release,
                            double shortestAttack = 0.001) {
    // clang-format off
    return rows({
        // name        min             max def        step  text
        {"threshold",  1e-5,           1,  threshold, 0.01, showThresholdDb},
        {"ratio",      -101.9,         20, ratio,     0.01, showRatio},
        {"attack",     shortestAttack, 1,  attack,    0.01, showCompTime},
        {"release",    0.001,          1,  release,   0.01, showCompTime},
        {"rms window", 0.01,           50, 10,        0.01, show<"%3.3fms">},
    });
    // clang-format on
}
