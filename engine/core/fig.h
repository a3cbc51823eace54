// FIG: what the engine calls on a block of any type. To write a block, start from block.h.
//
// A block is plain single-threaded code, and exists several times over:
// - The edit copy is made first. It answers gets, is saved, and takes every set and every structural change.
// - Running copies, one for each voice of its scope, are cloned from it. They render and take events.
// - One resting copy stands beside them and keeps the unmodulated values.
// Parameter sets, bypass and reset reach the running and resting copies on the audio thread, so these must not
// allocate. Any other change makes new copies.
#pragma once

#include <memory>
#include <vector>

#include "core/chunk.h"
#include "core/context.h"
#include "core/param.h"
#include "core/ports.h"

// clang-format off
// Category masks: a slot takes the types whose mask shares a bit with its own.
enum VornMask : uint32_t {
    kMaskNone = 0,  // found only in a fixed slot or inside a container
    kMaskOsc = 0x1, kMaskOscMixer = 0x2, kMaskVoiceFilter = 0x4, kMaskAmp = 0x8, kMaskVoiceMods = 0x20,
    kMaskVoiceRoutes = 0x40,
    kMaskPatchEffect = 0x100, kMaskPatchMixer = 0x200, kMaskPatchMods = 0x400, kMaskPatchRoutes = 0x800,
    kMaskPatchControls = 0x1000,
    kMaskKitEffect = 0x10000, kMaskKitInputMixer = 0x20000, kMaskKitMixer = 0x40000, kMaskKitMods = 0x100000,
    kMaskKitRoutes = 0x200000, kMaskKitControls = 0x400000,
    kMaskGenerator = 0x1000000,

    kMaskEffect    = kMaskPatchEffect | kMaskKitEffect,
    kMaskProcessor = kMaskVoiceFilter | kMaskEffect,
    kMaskMods      = kMaskVoiceMods | kMaskPatchMods | kMaskKitMods,
    kMaskRoutes    = kMaskVoiceRoutes | kMaskPatchRoutes | kMaskKitRoutes,
    kMaskControls  = kMaskPatchControls | kMaskKitControls,
};

enum VornFigFlags : uint32_t {
    kFigContainer = 1,  // it has children: see FIG::GroupRule
    kFigSource    = 2,  // routes list it among their sources
    kFigNoBypass  = 4,
    kFigNoDest    = 8,  // routes do not list it among their destinations
    kFigFixed     = 16, // its children are those that Init adds, for good
};
// clang-format on

// What a type answers to a bad parameter call.
struct VornParamErrors {
    int setIndex, setValue, getIndex;
};

inline constexpr VornParamErrors kFilterErrors{KIV_ERR_OBJ_NOT_INITIALIZED, KIV_ERR_OBJ_NOT_INITIALIZED,
                                               KIV_ERR_NOT_FOUND};
inline constexpr VornParamErrors kMixerErrors{KIV_ERR_INVALID_PARAM, KIV_ERR_VALUE_OUTOFRANGE, KIV_ERR_INVALID_PARAM};
inline constexpr VornParamErrors kModulatorErrors{KIV_ERR_INVALID_PARAM, KIV_ERR_VALUE_OUTOFRANGE, KIV_ERR_NOT_FOUND};

struct VornBlockType {
    FourCC figID;
    const char* name;
    uint32_t mask = kMaskNone;
    uint32_t figFlags = 0;
    uint32_t version = 0x01000000;  // of its chunk
    VornParamErrors errors = kModulatorErrors;
};

// A type that a container takes. Those that are not registered are passed over.
struct VornFigTypeRule {
    FourCC type;
    int instanceLimit = 1024;
    int depthLimit = kVornMaxDepth;  // the container must lie less deep than this
};

struct VornFigGroupRule {
    int maxChildren = 0;
    std::span<const VornFigTypeRule> types;
};

enum class VornCopy : uint8_t { Edit, Resting, Running };

// Where a block stands. The engine keeps this up to date, down through all children.
struct FIGOBJ {
    bool isEdit() const { return figLoca == VornCopy::Edit; }
    bool isRunning() const { return figLoca == VornCopy::Running; }
    VornScope scope() const { return vornScopeOf(slotID); }
    int baseDepth() const { return vornPathDepth(figGroupID); }
    VornPartState& part() const { return engine->parts[size_t(partIndex)]; }
    // On the edit side, before the host gives the rate: RateChanged will follow, so storage sized by the rate can wait
    // for it rather than be made, filled and made again.
    bool rateToCome() const { return engine && engine->awaitingRate; }

    VornContext* engine = nullptr;
    VornVoice* voice = nullptr;  // only in the running copies of a voice
    FourCC slotID = kVornSlot_None;
    VornPath figGroupID = 0;
    int partIndex = 0;
    VornCopy figLoca = VornCopy::Edit;
    float sampleRate = 44100;
    float tuneRef = 440;
};

// A container's children. A copy has copies of them.
class VornFigGroup {
public:
    VornFigGroup() = default;
    VornFigGroup(const VornFigGroup& other);
    VornFigGroup& operator=(const VornFigGroup& other);  // of the same shape; allocates nothing

    int size() const { return int(blocks.size()); }
    bool empty() const { return blocks.empty(); }
    FIG& operator[](int index) const { return *blocks[size_t(index)]; }
    auto begin() const { return blocks.begin(); }
    auto end() const { return blocks.end(); }

private:
    friend class FIG;
    std::vector<std::unique_ptr<FIG>> blocks;
};

// A voice's copy of a block, and its render.
struct VornVoicePass {
    FIG* block;
    const VornPass* pass;
};

class FIG : public FIGOBJ {
public:
    virtual ~FIG() = default;

    // A new edit copy of a registered type, with Init run; null for another type.
    static std::unique_ptr<FIG> Create(FourCC type, const FIGOBJ& place, const VornPortSlots& ports = {});

    // ---- Supplied by the adaptor

    virtual std::unique_ptr<FIG> Clone() const = 0;
    virtual void Assign(const FIG& other) = 0;  // from another copy of the same block; allocates nothing
    virtual std::span<float> Values() = 0;

    // ---- Life. Init and the loads run only on a new edit copy, and may allocate.

    // The values are at their defaults. This sets each of them once, in order.
    virtual void Init();
    virtual void RateChanged() {}   // on the edit copy, which may then touch and replace what it shares
    virtual void PortsChanged() {}  // portAssign is new
    virtual void Reset() {}         // clears the signal memories
    virtual void ClearShared() {}   // silences what the copies share, after the output has not been finite
    // It has been told where it stands (by Bind), on the edit side or in the audio side's recovery, where it must
    // find what it made the first time.
    virtual void Placed() {}

    // ---- Audio thread

    virtual void Shred(const VornPass&) {}          // also while bypassed
    virtual int Event(const kivMediaEvent& event);  // passes it to the children

    // In a patch or kit slot: whether a key ('A~ko', 'A~ku') changes what the block gives at once. Such a block takes
    // the key at the start of a sub-block, so a note that it hears must not begin part-way into one.
    virtual bool HearsKeys() const { return false; }

    // In a voice slot, the render of several voices at once; this copy is the first of them. Their ports 41 to 48 lie
    // apart, so a type that gains by it may work on them side by side.
    virtual void ShredTogether(std::span<const VornVoicePass> voices) {
        for (const auto& [block, pass] : voices) block->Shred(*pass);
    }

    // ---- Parameters

    // Checks index and range, stores the value and calls ParamChanged. Routes call this in every sub-block.
    virtual int ParamSet(int index, float value);
    virtual void ParamChanged(int /*index*/) {}

    // Whether the ear follows the row more closely than its range tells (a resonant cutoff, the pitch of an operator
    // that modulates another), and by how many times a straight line's stray in it grows in what is heard (the
    // steepest slope of a law that bends it); 0 for most rows. Routes hold a fast sweep of such a row to a share of its
    // span, so much less again.
    virtual float ParamStrayGain(int /*index*/) const { return 0; }

    // A route has let go of the parameter. Where its set overwrites other rows, a type takes those back too.
    virtual void Unmodulate(int index, const FIG& resting);

    // These are called with an index below the count or inside the table.
    virtual int ParamCount() const { return int(table.size()); }
    virtual float ParamValue(int index) const = 0;  // the stored value, unless a type derives it
    // Where ParamValue finds the value, for a type that gives the stored one; null where it derives it. Routes read
    // their parameters at every sub-block, and a load there costs less than a call that the processor mispredicts.
    virtual const float* StoredValue(int /*index*/) const { return nullptr; }
    virtual float ReadSource(int index) { return ParamValue(index); }  // a route's read, which may draw a random number
    // A voice's route reads this shared block, which renders a whole step before the voices: whether the block keeps
    // what a route reads of it at each sample of the step, and that value `end` samples into the step.
    virtual bool TraceSource(int /*index*/) { return false; }
    virtual float ReadSourceWithin(int index, int /*end*/) { return ReadSource(index); }
    virtual VornText ParamText(int index, float value) const { return row(index).show(value); }
    virtual VornParmInfo ParamInfo(int index) const;
    virtual VornParmExtra ParamExtra(int /*index*/) const { return {}; }

    // Whether only a running copy knows the value. The render publishes these, and gets answer from there.
    virtual bool IsLive(int index) const;

    // ---- Properties. A type answers its own and leaves the rest to these.

    virtual int PropSet(FourCC property, int32_t word, const void* data);
    virtual int PropGet(FourCC property, int32_t& word, void* data);

    // ---- Saving. These write and replay the version word, the count and the values. The engine saves the children.

    virtual void SaveChunk(VornChunkWriter& chunk);
    virtual int LoadChunk(VornChunkReader chunk) { return LoadParams(chunk); }
    virtual void LoadFinished() {}  // the whole tree stands; children first

    // ---- Containers. The engine adds, removes, addresses, saves and loads children; the container renders them.

    virtual VornFigGroupRule GroupRule() const { return {}; }
    virtual void ChildAdded(int /*index*/) {}
    virtual void ChildRemoved(int /*index*/) {}
    virtual void ChildrenChanged() {}  // after either of these, and after a child's bypass has changed

    int AddChild(FourCC childType, int position = -1);
    int RemoveChild(int index);
    void RemoveAllChildren();
    int CheckReplace(int index, FourCC childType) const;
    void ReplaceChild(int index, std::unique_ptr<FIG> block);  // after that check

    // ---- Calls with a path. They walk down the children; a block without any ignores the path.

    virtual int pParamSet(VornPath path, int index, float value);
    virtual int pParamGet(VornPath path, int index, float& value, VornText* text);
    virtual int pPropSet(VornPath path, FourCC property, int32_t word, const void* data);
    virtual int pPropGet(VornPath path, FourCC property, int32_t& word, void* data);

    // The block at exactly that path, or null.
    FIG* Find(VornPath path);

    // This block and all below it, parents first.
    template <class Visit>
    void ForEach(Visit&& visit) {
        visit(*this);
        for (const auto& child : children) child->ForEach(visit);
    }

    // ---- For the engine and for containers

    void Bind(const FIGOBJ& place);  // with the children
    void SetSampleRate(float rate);  // with the children
    void FinishLoad();               // with the children
    void OfferPorts(const VornPortSlots& ports);
    void AssignPorts(const VornPortAssign& ports);

    // Tells the engine that the set under way on this edit copy cannot be repeated on the audio thread: the top-level
    // block gets new copies instead. Adding and removing children does this by itself.
    void ContentsChanged() const;

    FourCC figID() const { return type->figID; }
    const VornParam& row(int index) const { return table[size_t(index)]; }

    const VornBlockType* type;
    std::span<const VornParam> table;
    uint32_t serial = 0;  // the same in all copies of a block, and in no other block of the instance
    int32_t runState = kStageNever;
    VornPortSlots portSlots;
    VornPortAssign portAssign;
    // Last, beside what a block type keeps first: a render that passes over many small blocks (a voice's routes, at
    // every sub-block) finds the two in the cache line of the block's own first members.
    VornFigGroup children;
    bool bypassed = false;

protected:
    FIG(const VornBlockType& type, std::span<const VornParam> table) : type(&type), table(table) {}
    FIG(const FIG&) = default;
    FIG& operator=(const FIG&) = default;

    // Reads version, count and values, and sets each value; those that are refused keep their own.
    int LoadParams(VornChunkReader chunk, uint32_t minVersion = 0);

    // The same without ParamSet. What is missing or not finite takes its default.
    int LoadParamArray(VornChunkReader chunk, uint32_t minVersion = 0);

    // The last part of each: a count and its values.
    void ReplayValues(VornChunkReader& chunk);
    void CopyValues(VornChunkReader& chunk);

    // The chunk of modulators and generators, whose head has a magic word and a name. A wrong magic loads nothing.
    void SaveNamedChunk(VornChunkWriter& chunk, uint32_t magic, const VornText& name);
    int LoadNamedChunk(VornChunkReader chunk, uint32_t magic, VornText& name);

    // The "io mode" parameter. A mode that the offered ports do not allow changes nothing.
    void PortModeSet(float mode, bool readsInputs = true);
    float PortModeValue() const;
    VornText PortModeText() const;

private:
    int CheckAdd(FourCC childType, int leaving = 0) const;
    int GroupPropSet(FourCC property, int32_t word, const void* data);
    int GroupPropGet(FourCC property, int32_t& word, void* data);
    std::vector<VornFigTypeRule> AllowedTypes() const;
    void GroupChanged();
    FIGOBJ ChildPlace(int index) const;
    FIG* ChildAt(VornPath path) const;
};

// For PropGet: copy an answer into the caller's record or text buffer, where there is one.
template <class Record>
int answer(void* data, const Record& record) {
    if (data) *static_cast<Record*>(data) = record;
    return KIV_OK;
}

inline int answerText(void* data, std::string_view text, int capacity = kVornTextSize) {
    if (data && capacity > 0) vorn_StrCopy({static_cast<char*>(data), size_t(capacity)}, text);
    return KIV_OK;
}

inline int answerWord(int32_t& word, int64_t value) {
    word = int32_t(value);
    return KIV_OK;
}

// Memory that all copies of a block share: a delay line, a free runner, a play slot. It is made on the edit side, and
// freed there with the last copy. Running copies may touch it; the edit copy only while no render can.
template <class T>
class VornShared {
public:
    VornShared() = default;
    VornShared(const VornShared& other) : entry(other.entry) {
        if (entry) entry->copied = true;
    }
    VornShared& operator=(const VornShared&) = default;

    // In Init or RateChanged.
    template <class... Arguments>
    T& make(Arguments&&... arguments) {
        entry = std::make_shared<Entry>(std::forward<Arguments>(arguments)...);
        return entry->object;
    }

    // Null when this copy must leave it alone.
    T* get(const FIGOBJ& block) const {
        const bool mine =
            entry && (block.isRunning() || (block.isEdit() && (!entry->copied || block.engine->ownsAudio)));
        return mine ? &entry->object : nullptr;
    }

private:
    struct Entry {
        template <class... Arguments>
        explicit Entry(Arguments&&... arguments) : object(std::forward<Arguments>(arguments)...) {}

        T object;
        bool copied = false;  // edit side
    };

    std::shared_ptr<Entry> entry;
};
