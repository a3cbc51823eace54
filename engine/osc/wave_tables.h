// The cycles that oscillators play, as constant tables: the shapes, and after them the harmonic presets.
#pragma once

#include <array>
#include <string_view>

#include "params/oscillators.h"
#include "params/waves.h"

// A form is a shape number, a preset counted from here, or white noise.
inline constexpr int kFirstPresetForm = shapes::kCount;
inline constexpr int kWhiteNoiseForm = kFirstPresetForm + oscmodes::kPresetCount;

struct VornCycleTable {
    static constexpr int kCells = 1024;
    static constexpr int kOctaves = 9;

    // Every jump and corner of a cycle lies on a border between cells.
    struct Cell {
        float start, rise;
    };
    std::array<Cell, kCells> cells;

    int pieces;      // the cycle has no jump or corner inside any of this many equal pieces
    int gentleFrom;  // 0 when the pieces are straight; else they need this many samples a cycle to pass unfiltered

    // For reading at any phase: octaves[k] has the harmonics up to 2^k, and its first value again at the end.
    std::array<std::array<float, kCells + 1>, kOctaves> octaves;
};

// Builds all that the oscillators share, once for the process. Not on the audio thread.
void vornosc_InitTables();

// Null for the forms that have no fixed cycle: silence, the random shapes and noise. Any thread.
const VornCycleTable* vornosc_CycleTable(int form);

std::string_view vornosc_FormName(int form);
