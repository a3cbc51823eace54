// New blocks, loads and saves. A load builds all its blocks aside, and installs them only when none was refused.
#include <ranges>

#include "core/edit_side.h"
#include "core/registry.h"

// Binds the new block to the edit side itself, at the current engine rate; makeCopies later binds
// clones of it to the audio side. The result is null when FIG::Create makes nothing for the type.
// createDefault handles that, and the other callers ask fits first.
std::unique_ptr<FIG> VornEditSide::create(int slot, FourCC type) {
    const VornSlot& row = layout.row(slot);
    const FIGOBJ place{
        .engine = this, .slotID = row.id, .partIndex = layout.partOf(slot), .sampleRate = transport.sampleRate};
    return FIG::Create(type, place, row.ports);
}

std::unique_ptr<FIG> VornEditSide::createDefault(int slot) {
    auto made = create(slot, layout.row(slot).defaultType);
    // Null stands in when the default cannot be made, because block() dereferences a slot's
    // pointer unchecked.
    if (!made) made = create(slot, kVornType_Null);
    // A default amp starts with an envelope as its child. create alone, which serves saved blocks
    // and type changes, adds none.
    if (made->figID() == kVornType_Amp) made->AddChild(kVornType_EnvAdsr);
    return made;
}

// Besides the types that the row takes, a slot accepts its default type, even one that takes()
// refuses. Otherwise a save of an untouched slot could be refused when it is loaded again.
bool VornEditSide::fits(int slot, FourCC type) const {
    const VornSlot& row = layout.row(slot);
    const VornFigRow* const found = VornFigRegistry_Find(type);
    // Follows the fallback in createDefault: with an unregistered default the slot holds Null, so
    // Null has to fit.
    const FourCC defaultType = VornFigRegistry_Find(row.defaultType) ? row.defaultType : kVornType_Null;
    return found && (row.takes(*found->type) || type == defaultType);
}

// Path 0 means the slot's top block, which fits judges; any other path means a child, which its
// parent must agree to exchange. The checks come before markUnsent, so a refused change leaves
// both block and marks as they were.
int VornEditSide::changeType(int slot, VornPath path, FourCC type) {
    const FIG* const old = block(slot).Find(path);
    if (!old) return KIV_ERR_INVALID_INSTANCE;
    if (!VornFigRegistry_Find(type)) return KIV_ERR_NOT_FOUND;
    FIG& parent = *block(slot).Find(vornParentPath(path));
    // vornLastChild counts from 1, the child list from 0: a last child of 3 gives index 2.
    const int child = vornLastChild(path) - 1;
    if (const int result = path               ? parent.CheckReplace(child, type)
                           : fits(slot, type) ? KIV_OK
                                              : KIV_ERR_NOT_ALLOWED;
        result < 0)
        return result;

    auto made = path ? FIG::Create(type, *old) : create(slot, type);
    made->PropSet(kVornPropID_Bypass, old->bypassed, nullptr);
    // Marked before the tree is touched. If memory runs out from here on, the mark stays and
    // catchUp makes the copies later.
    markUnsent(slot);
    if (path)
        parent.ReplaceChild(child, std::move(made));
    else
        blocks[size_t(slot)] = std::move(made);
    commit();
    return KIV_OK;
}

// The old block stays in place until the new one is fully restored, so an error return changes no
// block.
int VornEditSide::restoreBlock(int slot, VornPath path, std::span<const std::byte> bytes) {
    const FIG* const old = block(slot).Find(path);
    if (!old) return KIV_ERR_INVALID_INSTANCE;
    VornSavedBlock saved;
    if (const int result = VornBlockData_ReadBlock(bytes, saved); result < 0) return result;

    FIG& parent = *block(slot).Find(vornParentPath(path));
    const int child = vornLastChild(path) - 1;
    if (path ? parent.CheckReplace(child, saved.type) < 0 : !fits(slot, saved.type)) return KIV_ERR_FILE_CHUNKDATABAD;

    // An early return leaves this set; catchUp clears it before the next call.
    loading = true;
    auto made = path ? FIG::Create(saved.type, *old) : create(slot, saved.type);
    if (const int result = VornBlockData_Restore(*made, saved); result < 0) return result;

    // The pointer is moved away below, but the block stays at its address, so this reference
    // remains good.
    FIG& restored = *made;
    markUnsent(slot, Change::Restore);
    if (path)
        parent.ReplaceChild(child, std::move(made));
    else
        blocks[size_t(slot)] = std::move(made);
    restored.FinishLoad();
    restored.Event({.code = kEvent_LoadEnd});
    loading = false;
    if (path) parent.ChildrenChanged();
    commit();
    return KIV_OK;
}

// A slot that the buffer does not name gets its default.
int VornEditSide::buildScope(VornScope scope, int part, const VornSavedBuffer& saved, Blocks& built) {
    const auto [first, end] = layout.range(scope, part);
    for (int slot = first; slot < end; ++slot) {
        // The first chunk with the slot's id wins. Later ones with the same id, and ids that the
        // scope lacks, are passed over without an error.
        const auto chunk = std::ranges::find(saved.blocks, layout.row(slot).id, &VornSavedBlock::slot);
        if (chunk == saved.blocks.end()) {
            built[slot] = createDefault(slot);
            continue;
        }
        // One block that does not fit or restore refuses the whole load. What was built so far
        // goes away with load's local map.
        if (!fits(slot, chunk->type)) return KIV_ERR_FILE_CHUNKDATABAD;
        built[slot] = create(slot, chunk->type);
        if (const int result = VornBlockData_Restore(*built[slot], *chunk); result < 0) return result;
    }
    return KIV_OK;
}

// A patch is the part's Patch slots and its Voice slots, both looked up in the same buffer, just
// as write puts them there.
int VornEditSide::buildPatch(int part, const VornSavedBuffer& saved, Blocks& built) {
    const int result = buildScope(VornScope::Patch, part, saved, built);
    return result < 0 ? result : buildScope(VornScope::Voice, part, saved, built);
}

int VornEditSide::buildKit(const VornSavedBuffer& saved, Blocks& built) {
    int result = buildScope(VornScope::Kit, 0, saved, built);
    // load has resized patches to one entry per part, so the index is in range. The first refused
    // patch ends the loop.
    for (int part = 0; part < layout.partCount && result >= 0; ++part)
        result = buildPatch(part, saved.patches[size_t(part)], built);
    return result;
}

// Without memory for the copies, the old blocks come back.
void VornEditSide::install(Blocks built, Change change) {
    const VornPlaySlot oldPlaySlot = transport.playSlot;
    for (auto& [slot, made] : built) {
        markUnsent(slot, change);
        // The swap leaves the old block in the map, where the catch branch can find it. On the
        // constructor's first install the old ones are null.
        blocks[size_t(slot)].swap(made);
    }
    try {
        loading = true;
        // Two passes, so that a block which looks at other slots during the load-end event finds
        // them finished.
        for (const int slot : std::views::keys(built)) block(slot).FinishLoad();
        for (const int slot : std::views::keys(built)) block(slot).Event({.code = kEvent_LoadEnd});
        loading = false;
        commit();
    } catch (const std::bad_alloc&) {
        for (auto& [slot, old] : built) {
            // commit throws only before it sends, so the audio side has seen nothing of the new
            // blocks and a second swap undoes the change here.
            blocks[size_t(slot)].swap(old);
            unsent[size_t(slot)] = false;
        }
        unsentChange = Change::Edit;
        transport.playSlot = oldPlaySlot;
        throw;
    }
}

namespace {

// Puts a context's random draws back as they were, unless released.
class RandomDraws {
public:
    explicit RandomDraws(VornContext& context)
        : context(context), noise(context.noise), levels(context.randomLevels), steps(context.randomSteps) {}
    ~RandomDraws() {
        // Runs on an error return and on an exception alike, since only release turns it off.
        if (!kept) return;
        context.noise = noise;
        context.randomLevels = levels;
        context.randomSteps = steps;
    }
    RandomDraws(const RandomDraws&) = delete;
    RandomDraws& operator=(const RandomDraws&) = delete;
    void release() { kept = false; }

private:
    VornContext& context;
    const VornNoiseIndex noise;
    const VornXorShift levels, steps;
    bool kept = true;
};

}  // namespace

// Until install the current blocks and names are untouched. The names follow last, so they change
// only when install did not throw.
int VornEditSide::load(FourCC magic, int part, std::span<const std::byte> bytes) {
    VornSavedBuffer saved;
    if (const int result = VornBlockData_ReadBuffer(bytes, magic, saved); result < 0) return result;
    // Without this check an empty buffer would load as all defaults, because buildScope fills each
    // slot that it does not find.
    if (saved.blocks.empty() || (magic == kVornMagic_Kit && saved.patches.empty())) return KIV_ERR_FILE_CHUNKSMISSING;
    // Makes the patches match the parts. With 4 parts and 2 saved patches, the last two parts get
    // default blocks and the name "patch"; surplus patches are dropped.
    if (magic == kVornMagic_Kit) saved.patches.resize(patchNames.size(), {.names = {"patch", "patch"}});

    loading = true;
    // A kit's blocks draw as they would in a fresh instance, whatever was loaded before; a refused load draws nothing.
    RandomDraws kept(*this);
    // Must come after the draws are kept, or a refused kit would leave the generators reseeded.
    if (magic == kVornMagic_Kit) seedRandom(randomSeries);
    Blocks built;
    const int result = magic == kVornMagic_Kit     ? buildKit(saved, built)
                       : magic == kVornMagic_Patch ? buildPatch(part, saved, built)
                                                   : buildScope(VornScope::Trak, 0, saved, built);
    if (result < 0) return result;

    // A trak goes out as Restore, which lets the sound go on; a patch or a kit ends it.
    install(std::move(built), magic == kVornMagic_Trak ? Change::Restore : Change::Load);
    kept.release();
    namesOf(magic, part) = std::move(saved.names);
    for (size_t patch = 0; patch < saved.patches.size(); ++patch)
        patchNames[patch] = std::move(saved.patches[patch].names);
    return KIV_OK;
}

void VornEditSide::write(VornChunkWriter& writer, FourCC magic, int part) {
    const auto writeScope = [&](VornScope scope) {
        const auto [first, end] = layout.range(scope, part);
        for (int slot = first; slot < end; ++slot) VornBlockData_Write(writer, block(slot));
    };

    const VornBufferScope buffer(writer, magic, namesOf(magic, part));
    if (magic == kVornMagic_Trak) {
        writeScope(VornScope::Trak);
    } else if (magic == kVornMagic_Patch) {
        writeScope(VornScope::Patch);
        writeScope(VornScope::Voice);
    } else {
        writeScope(VornScope::Kit);
        // Each patch is written by the same function while the kit's buffer scope is still alive,
        // so the patches nest inside the kit.
        for (int patch = 0; patch < layout.partCount; ++patch) write(writer, kVornMagic_Patch, patch);
    }
}

// The part matters for a patch alone, and is not checked here: systemPropSet and systemPropGet
// refuse one out of range.
VornNames& VornEditSide::namesOf(FourCC magic, int part) {
    return magic == kVornMagic_Kit ? kitNames : magic == kVornMagic_Trak ? trakNames : patchNames[size_t(part)];
}
