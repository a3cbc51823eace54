// Kit, patch, trak and block buffers.
#include "fuzzer.h"

namespace {

constexpr FourCC kBuffers[]{kVornPropID_KitBuffer, kVornPropID_PatchBuffer, kVornPropID_TrakBuffer};

// A block's chunk names its slot in its third word.
FourCC slotOf(FuzzInput block) {
    FourCC slot = 0;
    // Bytes 8 to 11 are joined low byte first, so 01 02 00 00 gives 0x0201. Input under 12 bytes
    // never enters the loop and gives slot 0.
    for (size_t i = 0; i < 4 && block.size() >= 12; ++i) slot |= FourCC(block[8 + i]) << 8 * i;
    return slot;
}

}  // namespace

// Each block type gets an engine of its own for its block buffer, while `all` takes the types one
// after another and gives the seeds for kBuffers at the end.
std::vector<EngineRig::Bytes> makeSeeds() {
    std::vector<EngineRig::Bytes> seeds;
    EngineRig all(48000, kFuzzConfig);
    for (const VornTypeInfo& type : VornSyn_BlockTypes()) {
        EngineRig engine(48000, kFuzzConfig);
        const VornBlockAddress block = placeBlock(engine, type.type);
        for (const FourCC child : {kVornType_Ladder, kVornType_Delay, kVornType_OscShape}) engine.add(block, child);
        seeds.push_back(engine.save(kVornPropID_BlockBuffer, {block.slot}));
        placeBlock(all, type.type);
    }
    for (const FourCC buffer : kBuffers) seeds.push_back(all.save(buffer));
    return seeds;
}

void fuzz(FuzzInput input) {
    EngineRig engine(44100, kFuzzConfig);
    engine.sendVoicesToEffect1();
    const auto saveAll = [&] { return std::pair(engine.save(), engine.save(kVornPropID_TrakBuffer)); };
    // Taken before any load, for the comparison when all four loads are refused.
    const auto before = saveAll();

    bool loaded = engine.load(input, kVornPropID_BlockBuffer, {slotOf(input)}) >= 0;
    // `|=` does not short-circuit, so each kind of buffer is tried even after an earlier load has
    // succeeded.
    for (const FourCC buffer : kBuffers) loaded |= engine.load(input, buffer) >= 0;
    if (!loaded) return require(saveAll() == before, "a refused load changes nothing");

    playChecked(engine);
    const auto [kit, trak] = saveAll();
    require(engine.load(kit) >= 0 && engine.load(trak, kVornPropID_TrakBuffer) >= 0, "what was saved can be loaded");
}
