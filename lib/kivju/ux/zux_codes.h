// The vocabulary of the toolkit: widget kinds, flag bits, properties and application messages.
#pragma once

#include <cstdint>

#include "axio_messages.h"
#include "kiv_fourcc.h"

// clang-format off
enum zuxWidgetKind : FourCC {
    // The factory makes none of these three.
    kZuxNode             = ":X__"_cc,
    kZuxView             = ":Xvs"_cc,
    kZuxViewport         = ":Xvx"_cc,

    kZuxBox              = ":Xbx"_cc,
    kZuxListFrame        = ":Xli"_cc,  // the three frames are plain boxes that hold a place
    kZuxTabFrame         = ":Xta"_cc,
    kZuxViewportFrame    = ":Xvp"_cc,
    kZuxButton           = ":Xbt"_cc,
    kZuxButtonArray      = ":Xba"_cc,
    kZuxLumoButton       = ":Xbf"_cc,
    kZuxShapeButton      = ":Xbh"_cc,
    kZuxShapeLabelButton = ":Xbi"_cc,
    kZuxValueButton      = ":Xbv"_cc,
    kZuxDrawObject       = ":Xdo"_cc,
    kZuxDrawVector       = ":Xdv"_cc,
    kZuxKeyboard         = ":Xkb"_cc,
    kZuxKnob             = ":Xkn"_cc,
    kZuxRotaryKnob       = ":Xkr"_cc,
    kZuxLabel            = ":Xla"_cc,
    kZuxValueLabel       = ":Xlv"_cc,
    kZuxLumoValueLabel   = ":Xly"_cc,
    kZuxLcd              = ":Xlc"_cc,
    kZuxLogo             = ":Xlo"_cc,
    kZuxMenu             = ":Xmp"_cc,
    kZuxIconMenu         = ":Xmq"_cc,
    kZuxBoxButtonMenu    = ":Xmb"_cc,
    kZuxTargetMenu       = ":XMX"_cc,  // as a menu record's style: the target fills the items when the menu opens
    kZuxMeter            = ":Xmt"_cc,
    kZuxModViewer        = ":Xmv"_cc,
    kZuxModEditor        = ":Xme"_cc,
    kZuxSlider           = ":Xsl"_cc,
    kZuxLumoSlider       = ":Xsf"_cc,
    kZuxTextEdit         = ":Xte"_cc,
};

// The id of a node that nobody looks up.
inline constexpr FourCC kZuxNoId = 0x3A4000;

// Flag word A: how a widget looks and reacts. The paint styles are named for what a button draws; knobs and sliders
// read the same numbers as arc modes.
inline constexpr uint32_t
    kZuxStyleNone        = 0,
    kZuxStyleFillOn      = 1,
    kZuxStyleFillOff     = 2,
    kZuxStyleHalf        = 3,
    kZuxStyleDotSmall    = 4,
    kZuxStyleDotMedium   = 5,
    kZuxStyleDotLarge    = 6,
    kZuxStyleCrossHalf   = 7,
    kZuxStyleCrossMarker = 8,
    kZuxStyleHalfMarker  = 9,
    kZuxStyleMask        = 0xF,
    kZuxInverted         = 0x10,
    kZuxStyleByte        = 0xFF,       // what kivTypeIndexMap replaces
    kZuxCircular         = 0x200,
    kZuxTabSlantBack     = 0x1000,
    kZuxKeepFrameColour  = 0x4000,     // a disabled button's frame does not take the Disabled colour
    kZuxModePush         = 0,
    kZuxModeMomentary    = 0x10000,
    kZuxModeToggle       = 0x20000,
    kZuxModeDisplay      = 0x30000,    // takes no input
    kZuxModeMask         = 0xF0000,
    kZuxDim              = 0x100000,
    kZuxDim2             = 0x200000,
    kZuxFamilyA          = 0,
    kZuxFamilyB          = 0x1000000,
    kZuxFamilyC          = 0x2000000,
    kZuxFamilyD          = 0x3000000,
    kZuxFamilyMask       = 0xF000000,
    kZuxLabelDimFrame    = 0x4000000,  // labels only; lies in the family bits, so the label is of family D
    kZuxTab              = 0x10000000;
inline constexpr int kZuxFamilyShift = 24;

// Flag word B: text and behaviour.
inline constexpr uint32_t
    kZuxTextLeft         = 0,
    kZuxTextRight        = 0x100,
    kZuxTextCentred      = 0x200,
    kZuxTextMask         = 0xFF00,
    kZuxFixedCaption     = 0x10000,    // a list does not take over the selected item's text
    kZuxLogoFont         = 0x20000,
    kZuxNoGapX           = 0x1000000,  // button arrays
    kZuxNoGapY           = 0x2000000,
    kZuxDimFrame         = 0x4000000,  // buttons
    kZuxFrameOnlyWhenOn  = 0x8000000,
    kZuxCutOutText       = 0x10000000; // while the button is on, its text has the background's colour

// What a node's value is bound to.
inline constexpr uint32_t
    kZuxAssignEngine      = 0x1,
    kZuxAssignHost        = 0x2,
    kZuxAssignApp         = 0x4,
    kZuxAssignPatchNumber = 0x100,
    kZuxAssignPatchText   = 0x200,     // also selects the text form of an application parameter
    kZuxAssignPatchMask   = 0xF00;

// The bits of postValueUpdate and applyValue.
inline constexpr uint32_t
    kZuxUpdateValue   = 0x4,
    kZuxUpdateText    = 0x8,
    kZuxUpdateRows    = 0x10,
    kZuxUpdateEnabled = 0x20;

// The flags of an entry in the application's update ring.
inline constexpr uint32_t
    kZuxPostRepaint = 0x1,
    kZuxPostApply   = 0x2;

enum zuxInteraction { kZuxIdle, kZuxPressed, kZuxDragging, kZuxReleased };
enum zuxAlignment   { kZuxAlignLeft = 1, kZuxAlignRight, kZuxAlignCentre };
enum zuxUIKind      { kZuxUIStandalone, kZuxUIPlugin, kZuxUIKindCount = 8 };

enum zuxProperty : FourCC {
    kZuxPropBackColour    = ":Pbc"_cc,
    kZuxPropControlColour = ":Pcc"_cc,
    kZuxPropOnColour      = ":Pco"_cc,
    kZuxPropFrameColour   = ":Pfc"_cc,
    kZuxPropFrameWidth    = ":Pfw"_cc,
    kZuxPropGraphColour   = ":Pgc"_cc,
    kZuxPropGraphWidth    = ":Pgw"_cc,
    kZuxPropIconSize      = ":Pit"_cc,
    kZuxPropRowHeight     = ":Plh"_cc,
    kZuxPropMenuHeight    = ":Pmh"_cc,
    kZuxPropRadioGroup    = ":Prg"_cc,
};

// onChildQuery: a menu is about to open, and its target may fill it.
inline constexpr FourCC kZuxQueryMenuItems = ":PmX"_cc;

enum ZuxAppMsg : FourCC {              // argument:
    kZuxMsgSyncMode     = kAxioMsgSyncMode,    // the mode
    kZuxMsgBufferSize   = kAxioMsgBufferSize,  // the size's index
    kZuxMsgVoiceMode    = ":Qd3"_cc,   // the mode
    kZuxMsgVoiceCount   = kAxioMsgVoiceCount,
    kZuxMsgLanguage     = ":Ql1"_cc,
    kZuxMsgTheme        = ":Qt1"_cc,
    kZuxMsgPart         = ":Qpc"_cc,   // the part
    kZuxMsgPresets      = ":Qpr"_cc,   // 1 when another preset was loaded, 0 when only the library's data changed
    kZuxMsgEditorWindow = ":Qw0"_cc,   // 1 opened, 0 closed
    kZuxMsgArpEnable    = ":Qxe"_cc,   // 1 on, 0 off
    kZuxMsgArpSelection = ":Qxs"_cc,   // the factory pattern's index, or -1
};
// clang-format on

// Turns the display style that the engine reports for a control (1 to 18) into the style byte of flag word A.
constexpr uint32_t kivTypeIndexMap(int displayStyle) {
    if (displayStyle >= 1 && displayStyle <= 8) return uint32_t(displayStyle + 1);
    if (displayStyle >= 9 && displayStyle <= 17) return kZuxInverted | uint32_t(displayStyle - 8);
    return displayStyle == 18 ? kZuxStyleNone : kZuxStyleFillOn;
}
