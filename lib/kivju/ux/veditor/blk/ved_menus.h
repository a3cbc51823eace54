// The item tables of the block editors' menus.
#pragma once

#include "zux_layout.h"

namespace ved {

inline constexpr std::string_view kDropDownIcon = "\uF107";

// An item's value is what its parameter becomes: its position, unless said otherwise.
// clang-format off
enum class Menu {
    None             = 0,
    Curves           = 1,   Waves            = 2,   OscTrigger       = 3,   ShapeType        = 4,
    MorphType        = 5,   Harmonics        = 6,   Noises           = 7,   TrigOutput       = 8,
    TrackMode        = 9,   WaveSync         = 10,
    CurvesOrMainOsc  = 11,  // "Main Osc" and "Linear" both have the value 0
    EnvTrigger       = 12,  EnvRunMode       = 13,  AdsrLoop         = 14,  AsrLoop          = 15,
    GlideTrigger     = 16,  Clock            = 17,  TimeSync         = 18,  TimeOrTuned      = 19,
    TapTime          = 20,  CvMode           = 21,  CvScale          = 22,
    RoutePolarity    = 23,  RouteMode        = 24,  RouteModifier    = 25,
    FilterLumo       = 26,  FilterConfig     = 27,  FilterBlockOrder = 28,  FilterBankOrder  = 29,
    EffectBankOrder  = 30,  EffectLumo       = 31,  EffectConfig     = 32,
    ReverbPreset     = 33,  // from -1
    VoiceMode        = 34,  StealMode        = 35,  StealOrder       = 36,  ClipLevel        = 37,
    Sweep            = 38,
    ShaperCurve      = 39,  // from -1
    ShaperCurveBelow = 40,  // from -2
    ClipMode         = 41,  ControlFill      = 42,  ControlType      = 43,  ControlPolarity  = 44,
    ControlDisplay   = 45,  NumberFormat     = 46,  UnitOrder        = 47,  Prefix           = 48,
    PrefixUp         = 49,  // from -1
    PrefixDown       = 50,  // from -1
};
// clang-format on

// The ids of the shape menu's items that are no wave. A wave's id is its shape number.
enum ShapeItem { kShapeNone = 2001, kShapeAudioInLeft, kShapeAudioInRight, kShapeAudioInBoth };

// Empty for a table that does not exist. The tables last as long as the program.
std::span<const zuxListItemRecord> menuItems(Menu table);
std::span<const zuxListItemRecord> shapeMenuItems();

}  // namespace ved
