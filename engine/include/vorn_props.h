// Properties, and the records that they pass. "word" is the in/out integer of a get or the value of a set.
#pragma once

#include <atomic>
#include <vector>

#include "vorn_ids.h"

inline constexpr int kVornTextSize = 32;       // names and display texts, with the terminator
inline constexpr int kVornLongTextSize = 128;  // long names
inline constexpr int kVornShortNameSize = 8;
inline constexpr int kVornFilePathSize = 4096;

// clang-format off
// Any block.
inline constexpr FourCC
    kVornPropID_ObjID        = "p+OI"_cc,  // word: the type. Set on a slot: replaces its block
    kVornPropID_ObjName      = "p+OS"_cc,  // char[32]: the type's display name
    kVornPropID_ObjLongName  = "p+OL"_cc,  // char[128]
    kVornPropID_ObjRole      = "p+OR"_cc,  // char[128]: the name that the user gave it
    kVornPropID_ObjVersion   = "p+OV"_cc,  // word
    kVornPropID_ChoiceCount  = "p+ON"_cc,  // word: the number of types that the slot takes
    kVornPropID_ChoiceType   = "p+OD"_cc,  // word in: n; out: the n-th of them
    kVornPropID_ChoiceName   = "p+NT"_cc,  // word in: a type; char[32]: its display name
    kVornPropID_SlotName     = "p*NM"_cc,  // char[32]
    kVornPropID_Latency      = "p*LA"_cc,  // word
    kVornPropID_BlockBuffer  = "p*BB"_cc,  // VornBuffer: the block with its sub-blocks
    kVornPropID_BlockRelease = "p*BR"_cc,  // set, VornBuffer: frees it
    kVornPropID_ParmCount    = "p@PN"_cc,  // word
    kVornPropID_ParmInfo     = "p@PI"_cc,  // word in: index; VornParmInfo
    kVornPropID_ParmExtra    = "p@PX"_cc,  // word in: index; VornParmExtra
    kVornPropID_ParmString   = "p@PS"_cc,  // word in: index; VornParmString
    kVornPropID_Bypass       = "pvBY"_cc,  // word: bypassed; a get also fills an int32_t: it can be bypassed
    kVornPropID_Reset        = "pvRS"_cc,  // set: clears the signal memories
    kVornPropID_ResetParams  = "pvRZ"_cc,  // set, on a route's source or destination: back to the defaults
    kVornPropID_SampleRate   = "pvSR"_cc,  // word: the bits of a float. Set on the system: the device's rate
    kVornPropID_Name         = "pxN0"_cc,  // text; a get takes the capacity in the word
    kVornPropID_Tag          = "pxN2"_cc,  // likewise
    kVornPropID_SoundFile    = "pxSF"_cc,  // a UTF-8 path; a get fills char[kVornFilePathSize]
    kVornPropID_SoundBank    = "pxSB"_cc,  // likewise
    kVornPropID_Draw_Count   = "pd00"_cc,  // word
    kVornPropID_Draw_Name    = "pd01"_cc,  // word in: n; out: the drawing's id; char[128]
    kVornPropID_Draw_Object  = "pd02"_cc;  // word: the drawing's id; VornDrawRequest

// Containers.
inline constexpr FourCC
    kVornPropID_GroupInfo      = "p>GI"_cc,  // word in: 0 for the container or a child's number; VornGroupInfo
    kVornPropID_GroupCount     = "p>GN"_cc,  // word: the number of children
    kVornPropID_GroupTypeCount = "p>SN"_cc,  // word: the number of types that it takes
    kVornPropID_GroupTypeInfo  = "p>SI"_cc,  // word in: n; VornGroupInfo
    kVornPropID_GroupAdd       = "p>GA"_cc,  // set, word: the position from 0, or -1 to append; FourCC: the type
    kVornPropID_GroupDelete    = "p>GD"_cc,  // set, word: the child's number
    kVornPropID_GroupRemoveAll = "p>GR"_cc;

// Controls.
inline constexpr FourCC
    kVornPropID_ControlIdInfo    = "c@C1"_cc,  // word in: a control id; VornControlInfo
    kVornPropID_ControlCvInfo    = "c@C2"_cc,  // word in: a CV link; VornControlInfo
    kVornPropID_ControlIndexInfo = "c@CI"_cc,  // word in: a member's index; VornControlInfo
    kVornPropID_ControlCount     = "c@CN"_cc;

// Routes.
inline constexpr FourCC
    kVornPropID_RouteSource        = "pqRS"_cc,  // VornRouteEnd; a set also takes a VornRouteOption
    kVornPropID_RouteDest          = "pqRD"_cc,
    kVornPropID_RouteSourceInfo    = "pqCS"_cc,  // VornRouteOption
    kVornPropID_RouteDestInfo      = "pqCD"_cc,
    kVornPropID_RouteSourceOptions = "pqLS"_cc,  // VornRouteOptionList
    kVornPropID_RouteDestOptions   = "pqLD"_cc,
    kVornPropID_RouteDestList      = "pzRL"_cc,  // on the matrix, word: a position; VornRouteOptionList
    kVornPropID_RoutesFromBlock    = "p$RS"_cc,  // VornRouteQuery: the routes whose source is the block
    kVornPropID_RoutesToBlock      = "p$RD"_cc,  // the routes whose destination it is
    kVornPropID_SourcesOfBlock     = "p$BS"_cc,  // the blocks that modulate it
    kVornPropID_DestsOfBlock       = "p$BD"_cc,  // the blocks that it modulates
    kVornPropID_SourceBlocks       = "p$MS"_cc,  // VornBlockList: the sources of a route, or of all in a container
    kVornPropID_DestBlocks         = "p$MD"_cc;

// The system. The part index of the call picks the patch.
inline constexpr FourCC
    kVornPropID_PartCount       = "p0NP"_cc,
    kVornPropID_PoolSlotCount   = "p0SB"_cc,  // word: the number of slots in that scope
    kVornPropID_TrakSlotCount   = "p0TB"_cc,
    kVornPropID_KitSlotCount    = "p0KB"_cc,
    kVornPropID_PatchSlotCount  = "p0PB"_cc,
    kVornPropID_VoiceSlotCount  = "p0VB"_cc,
    kVornPropID_SystemSlotInfo  = "p0SI"_cc,  // word in: n; VornSlotInfo
    kVornPropID_PoolSlotInfo    = "p0SP"_cc,
    kVornPropID_TrakSlotInfo    = "p0TI"_cc,
    kVornPropID_KitSlotInfo     = "p0KI"_cc,
    kVornPropID_PatchSlotInfo   = "p0PI"_cc,
    kVornPropID_VoiceSlotInfo   = "p0VI"_cc,
    kVornPropID_PortMap         = "p0PM"_cc,  // set, VornPortMap
    kVornPropID_CvTable         = "p0CV"_cc,  // set, VornCvTable
    kVornPropID_HeldNotes       = "p%AN"_cc,  // VornNoteList
    kVornPropID_VoiceNotes      = "p%AV"_cc,
    kVornPropID_PatchBuffer     = "p=PB"_cc,  // VornBuffer: a get saves, a set loads
    kVornPropID_PatchRelease    = "p=PR"_cc,  // set, VornBuffer: frees a saved one
    kVornPropID_PatchName       = "p=PN"_cc,  // char[32]
    kVornPropID_PatchShortName  = "p=PS"_cc,  // char[8]
    kVornPropID_KitBuffer       = "p^KB"_cc,
    kVornPropID_KitRelease      = "p^KR"_cc,
    kVornPropID_KitName         = "p^KN"_cc,
    kVornPropID_TrakBuffer      = "p[TB"_cc,
    kVornPropID_TrakRelease     = "p[TR"_cc,
    kVornPropID_TrakName        = "p[TN"_cc;

// The first word of a buffer, in either byte order.
inline constexpr FourCC kVornMagic_Kit = "KIVK"_cc, kVornMagic_Patch = "KIVP"_cc, kVornMagic_Trak = "KIVT"_cc;

// VornParmInfo::xflag. A text or file parameter has the code of the property that holds its value.
inline constexpr FourCC kVornParmKind_Plain = "x___"_cc, kVornParmKind_IoMode = "x_io"_cc,
                        kVornParmKind_StereoOut = "x_so"_cc;

enum : uint32_t { kParmRead = 1, kParmWrite = 2, kParmReadWrite = 3, kParmText = 0x100 };               // rw
enum : uint32_t { kParmNoDest = 1, kParmSource = 2, kParmDerived = 4, kParmRefreshes = 8,               // rt
                  kParmMainOutput = 0x100 };
// clang-format on

struct VornParmInfo {
    float min = 0, max = 0, def = 0, step = 0;
    uint32_t vflag = 0;  // 1 on times
    int32_t ena = 1;     // 0: it does not apply at present
    uint32_t rw = 0, rt = 0;
    FourCC xflag = kVornParmKind_Plain;
    char name[kVornTextSize]{};

    constexpr bool isSource() const { return (rt & kParmSource) && (rw & kParmRead); }
    constexpr bool isDest() const { return !(rt & kParmNoDest) && (rw & kParmWrite); }
};

// How a generic editor arranges a parameter.
struct VornParmExtra {
    uint32_t flags = 0;  // bit 0 or 1: hidden
    int32_t group = 0, order = 0;
};

// Asks for the text of a value that the parameter need not have.
struct VornParmString {
    float value = 0;
    char text[kVornTextSize]{};
};

struct VornGroupInfo {
    int32_t valid = 0;  // of a type: one can be added now
    int32_t isMember = 0;
    int32_t canAdd = 0;
    char name[kVornTextSize]{};
    FourCC type = kFourCCNone;
};

struct VornSlotInfo {
    FourCC type = kFourCCNone;
    FourCC id = kFourCCNone;
    char name[kVornTextSize]{};
    char shortName[16]{};
    char tag[kVornShortNameSize]{};
};

// For a load the bytes are the caller's. Those of a save are the engine's until they are released.
struct VornBuffer {
    uint32_t flags = 0;
    uint32_t size = 0;
    const void* data = nullptr;
};

struct VornDrawRequest {
    int32_t count = 0;  // in: the points wanted, at least 2; out: those made
    int32_t parameter = 1;
    float* samples = nullptr;
    int32_t divisions = 1;         // out: the cycles that the drawing spans
    float split = 0.5f;            // out: the duty cycle
    int32_t* waveMasks = nullptr;  // optional, one for each point: bit k - 1 is set where wave k is heard
};

struct VornNoteList {
    struct Entry {
        int32_t part, note;
        int32_t value;  // a held note's velocity, or 1 for a voice whose key is down
    };
    static constexpr int kCapacity = 128;

    int32_t count = 0;
    Entry entries[kCapacity];
};

struct VornControlInfo {
    FourCC slot = kFourCCNone;
    int32_t paramIndex = 0;  // of the control's value in its container
    int32_t id = 0, group = 0, order = 0, type = 0, fillType = 0;
    VornParmInfo info;
};

struct VornBlockAddress {
    FourCC slot = kFourCCNone;
    VornPath path = 0;

    bool operator==(const VornBlockAddress&) const = default;
};

struct VornBlockList {
    static constexpr int kCapacity = 256;

    int32_t count = 0;
    VornBlockAddress blocks[kCapacity];
};

struct VornRouteQuery {
    VornBlockAddress block;  // in
    VornBlockList found;
};

struct VornRouteEnd {
    FourCC slot = kFourCCNone;
    VornPath path = 0;
    int32_t paramIndex = -1;
    FourCC type = kVornType_Null;
};

struct VornRouteOption : VornRouteEnd {
    int32_t zoneIndex = 0, blockIndex = 0;
    int32_t paramOption = 0;  // 0 is the block's "none"
    char zoneName[kVornTextSize]{}, blockName[kVornTextSize]{}, paramName[kVornTextSize]{};
};

// Zone by zone and block by block, each block's "none" first.
struct VornRouteOptionList {
    static constexpr int kCapacity = 16383;

    std::vector<VornRouteOption> options;
};

// Which of the device's channels the engine uses.
struct VornPortMap {
    uint32_t counts = 2 << 16 | 2;  // inputs << 16 | outputs, at most two of each
    int32_t inputs[2]{0, 1}, outputs[2]{0, 1};
};

// Control voltages that the host shares with the audio side. The entries must outlive the instance.
struct VornCvTable {
    struct Entry {
        std::atomic<float> output{0}, contributions[2]{};
    };

    int32_t count = 0;
    Entry* entries = nullptr;
};
