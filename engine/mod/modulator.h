// What the modulators share: a name, triggers, the saved chunk, the output binding and the free runner.
#pragma once

#include "core/block.h"
#include "mod/free_runner.h"
#include "mod/modulator_rows.h"
#include "mod/output_binding.h"
#include "params/modulators.h"

// The last note that a block has received.
struct VornNoteMemory {
    static VornNoteMemory of(const kivMediaEvent& event) { return {event.dataA, event.valueA}; }

    int note = kUnplayedNote;
    float velocity = kUnplayedVelocity;
};

// A block that begins with the rows of modcommon::Param.
class VornModulator : public FIG {
public:
    int ParamSet(int index, float value) override;
    int PropSet(FourCC property, int32_t word, const void* data) override;
    int PropGet(FourCC property, int32_t& word, void* data) override;
    void SaveChunk(VornChunkWriter& chunk) override;
    int LoadChunk(VornChunkReader chunk) override;

    // A key restarts, retunes or redraws every kind of modulator.
    bool HearsKeys() const override { return !bypassed; }

    // A shared copy that writes its samples keeps them for the voices' routes, which read it within the step.
    void Placed() override {
        if (isRunning() && !voice && Binding()) trace.make();
    }
    bool TraceSource(int index) override {
        if (index != modcommon::kOutput || !trace.want()) return false;
        engine->tracesSources = true;
        return true;
    }
    float ReadSourceWithin(int index, int end) override {
        const float* const kept = index == modcommon::kOutput && !bypassed ? trace.at(end) : nullptr;
        return kept ? *kept : ReadSource(index);
    }

protected:
    // The first version whose chunk has a name, in the types that are older than that.
    static constexpr uint32_t kVersionWithName = 0x01020000;

    VornModulator(const VornBlockType& type, std::span<const VornParam> table) : FIG(type, table), name(type.name) {}

    // A parameter has gone from below 0.5 to 0.5 or more.
    virtual void Triggered(int /*index*/) {}

    virtual VornText LongNameSuffix() const { return {}; }
    virtual VornOutputBinding* Binding() { return nullptr; }

    virtual std::span<const char* const> DrawingNames() const { return {}; }
    virtual void Draw(int /*drawing*/, VornDrawRequest&) const {}

    // Reads a chunk of that version, and then brings what it lacks up to date.
    virtual int ReadChunk(VornChunkReader chunk, uint32_t version);
    virtual void ChunkRead(uint32_t /*version*/) {}

    // The parameter list from before the header had its id, group and name rows.
    int ReadShortHeaderChunk(VornChunkReader chunk);

    void ZeroRows(int first, int last);
    float& stored(int index) { return Values()[size_t(index)]; }
    float unlessBypassed(float output) const { return bypassed ? 0 : output; }

    // The value of a time row and of the fine row that follows it.
    float seconds(int timeRow) const { return ParamValue(timeRow) + ParamValue(timeRow + 1); }

    VornText name;
    VornSourceTrace trace;  // of the output row, which Binding's render keeps
};

// A modulator whose voices share a free runner.
class VornSharingModulator : public VornModulator {
public:
    void Init() override;
    void ClearShared() override;

protected:
    using VornModulator::VornModulator;

    // Null in the copies that do not run.
    VornFreeRunner* runner() const { return shared.get(*this); }

    // A copy takes off the list only what it has put there: its last note may by now be another voice's.
    void RegisterNote(int note);
    void UnregisterNote(int note);

private:
    VornShared<VornFreeRunner> shared;
    bool registered = false;
};

// Whether a block's note is over, for good or because the copy is about to be replaced.
constexpr bool leavesNote(const kivMediaEvent& event) { return endsNote(event) || event.code == kEvent_Retire; }

// ---- The "clock" and "sync div" rows

inline constexpr auto kClockRows =
    rows({VornParam("clock", 0, 999, 0, 1).refreshes(), {"sync div", 0, 29, 8, 1, showBy<VornTransport_DivName>}});

// A modulator that can follow a clock source. `ClockRow` is the first of kClockRows.
template <int ClockRow>
class VornClockedModulator : public VornSharingModulator {
public:
    void ParamChanged(int index) override {
        if (index == ClockRow) clockSource = sourceAt(ParamValue(index));
    }

    VornText ParamText(int index, float value) const override {
        if (index != ClockRow) return FIG::ParamText(index, value);
        return value < 1 ? "internal" : VornTransport_SlotName(*this, sourceAt(value));
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = FIG::ParamInfo(index);
        if (index == ClockRow) info.max = float(VornTransport_SlotCount(*this)) + 0.9f;
        return info;
    }

protected:
    using VornSharingModulator::VornSharingModulator;

    bool synced() const { return clockSource != kVornNoClock; }
    int division() const { return toInt(ParamValue(ClockRow + 1)); }

    int clockSource = kVornNoClock;

private:
    int sourceAt(float value) const {
        return value < 1 ? kVornNoClock : VornTransport_SlotIdAt(*this, toInt(value) - 1);
    }
};
