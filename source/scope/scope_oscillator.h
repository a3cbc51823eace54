// What the parts of the scope ring share: the user's selection, and the way to the selected oscillator.
// Message thread only.
#pragma once

#include "zux.h"

struct VornDrawRequest;
struct VornParmInfo;

enum ScopeEditMode { kScopeEditNone, kScopeEditWave, kScopeEditPitchVolume, kScopeEditPhaseDc };

// The ring shows the output, or an oscillator by its number from 1.
inline constexpr int kScopeOutput = 0;
inline constexpr int kScopeOscillatorCount = 3;

// An oscillator's kind is its number of segments, each of which plays one wave, or one of these.
enum ScopeKind { kScopeKindUntyped = -2, kScopeKindOther = -1, kScopeKindNone = 0 };

constexpr bool scopeEditsXY(int editMode) { return editMode == kScopeEditPitchVolume || editMode == kScopeEditPhaseDc; }
constexpr bool scopeHasSegment(int kind, int segment) { return segment >= 1 && segment <= kind; }

// An oscillator slot of the part that a node shows. Without such a slot, or without an engine, every call fails.
class ScopeOscillator {
public:
    ScopeOscillator(const zux& node, int number);

    // kFourCCNone for a block that does not tell.
    KivResultCode getType(FourCC& type) const;
    int getKind() const;

    KivResultCode getBypass(bool& bypassed, bool& canBypass) const;
    KivResultCode setBypass(bool bypassed) const;

    // `field` is a shapetresk::WaveField. A failure leaves the result alone.
    KivResultCode getField(int segment, int field, float& value) const;
    KivResultCode getFieldInfo(int segment, int field, VornParmInfo& info) const;
    // Refuses a segment that the block in the slot does not play now: a host may have changed the preset meanwhile.
    KivResultCode setField(int segment, int field, float value) const;

    // The count that comes back is never more than was asked for.
    KivResultCode draw(int drawing, VornDrawRequest& request) const;

private:
    KivResultCode getParam(int index, float& value) const;
    KivResultCode getProperty(FourCC property, int32_t& word, void* data = nullptr) const;

    axio* bridge;
    int part;
    FourCC slot;
};
