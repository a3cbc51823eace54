// What all modulators have in common, and their containers.
#include "engine/mod/mod_rig.h"

namespace {

constexpr FourCC kGenerators[]{kVornType_Lfo,    kVornType_Random,  kVornType_StepGen,    kVornType_SlopeGen,
                               kVornType_EnvAsr, kVornType_EnvAdsr, kVornType_Portamento, kVornType_Clock};

std::string longName(const ModRig& rig) {
    char text[kVornLongTextSize]{};
    int32_t word = 0;
    rig->PropGet(kVornPropID_ObjLongName, word, text);
    return text;
}

TEST(Modulators, RefuseBadIndexesAndValues) {
    for (const FourCC type : kGenerators) {
        ModRig rig(type);
        // The two indexes sit just outside the valid range, which runs from 0 to ParamCount() - 1.
        for (const int index : {-1, rig->ParamCount()}) EXPECT_EQ(rig.set(index, 1), KIV_ERR_INVALID_PARAM);
        for (int index = 0; index < rig->ParamCount(); ++index)
            for (const float value : {NAN, INFINITY, -1e9f}) EXPECT_EQ(rig.set(index, value), KIV_ERR_VALUE_OUTOFRANGE);
    }
}

TEST(Modulators, StayFiniteUnderAnySettingsAndEvents) {
    constexpr FourCC kEvents[]{kEvent_NoteOn, kEvent_NoteOff, kEvent_NoteUpdate, kEvent_NoteKill,
                               kEvent_KeyOn,  kEvent_KeyOff,  kEvent_Overlap};
    for (const FourCC type : kGenerators) {
        ModRig rig(type);
        VornXorShift random;
        // Scales a draw and truncates it, so below(8) gives 0 to 7 and one round in eight passes
        // the == 0 test further down. It relies on next() staying under 1, as a draw of 1 would
        // index one past the table.
        const auto below = [&](size_t limit) { return int(random.next() * float(limit)); };
        for (int round = 0; round < 20000; ++round) {
            const int index = below(rig->table.size());
            const VornParam& row = rig->row(index);
            // Stretching the draw to -0.5..1.5 and clamping it puts about half of the writes
            // exactly on an end of the row's range: a draw of 0.2 gives the minimum, 0.5 the
            // middle and 0.8 the maximum.
            if (row.rw & kParmWrite)
                rig.set(index, std::lerp(row.min, row.max, std::clamp(2 * random.next() - 0.5f, 0.f, 1.f)));
            if (below(8) == 0) rig.send(midiNote(below(128), kEvents[below(std::size(kEvents))], below(128)));
            // A NaN fails this too, since a comparison with NaN is false. The varying length, 1 to
            // 256 samples, ends renders at uneven places.
            ASSERT_LE(std::abs(rig.render(size_t(1 + below(256))).back()), 4.5) << fourCCText(type);
            ASSERT_LE(std::abs(rig.get(modcommon::kOutput)), 4.5) << fourCCText(type);
        }
    }
}

TEST(Modulators, KeepTheirNamesAndValuesThroughSaving) {
    for (const FourCC type : kGenerators) {
        if (type == kVornType_Clock) continue;  // It folds its fine rows into the coarse ones.
        ModRig rig(type), loaded(type);
        rig->PropSet(kVornPropID_Name, 0, "wobble");
        // Results of set are ignored here; the comparison of saved bytes below is what counts.
        for (int index = 0; index < rig->ParamCount(); ++index)
            rig.set(index, std::lerp(rig->row(index).min, rig->row(index).max, 0.7f));
        auto bytes = rig.save();
        // A saved chunk has a fixed part of 172 bytes and then 4 bytes for each row of the table,
        // so a new row lengthens it by 4.
        EXPECT_EQ(bytes.size(), 172 + 4 * rig->table.size());
        ASSERT_EQ(loaded.load(bytes), KIV_OK);
        EXPECT_EQ(loaded.save(), bytes) << fourCCText(type);
        EXPECT_TRUE(longName(loaded).starts_with("wobble"));

        // The type is recognised from the bytes after the first four; with one of them cleared,
        // the load must refuse the chunk.
        bytes[4] = {};
        EXPECT_EQ(loaded.load(bytes), KIV_ERR_FILE_UNKNOWNTYPE);
    }
}

TEST(Modulators, TheOldestChunksHaveAShorterHeader) {
    VornChunkWriter chunk;
    chunk.word(0x01000000);
    // The values follow the first word directly, with no name between, so the long name is built
    // from the type and shape. The eighth value, 5, must arrive in kSpeedF, and the two trailing
    // ones must not spill into kQuantizor or kLoop.
    chunk.values(std::array<float, 12>{0, 0, 1, shapes::kTriangle, -0.5, 1, 0, 5, 0, 0, /* newer rows */ 1, 1});
    ModRig rig(kVornType_Lfo);
    ASSERT_EQ(rig.load(chunk.bytes), KIV_OK);
    EXPECT_EQ(longName(rig), "lfo (triangle)");
    EXPECT_EQ(rig.get(modcommon::kFreezeGate), 1);
    EXPECT_EQ(rig.get(modlfo::kSpeedF), 5);
    EXPECT_EQ(rig.get(modlfo::kQuantizor), 0);
    EXPECT_EQ(rig.get(modlfo::kLoop), 0);
}

TEST(Modulators, TheSpeedRowsStartFromEitherScale) {
    EXPECT_NEAR(ModRig(kVornType_Lfo).get(modlfo::kSpeedS), 0.3486, 1e-3);
    EXPECT_NEAR(ModRig(kVornType_Random).get(modrandom::kSpeedF), 0.7978, 1e-3);
}

TEST(Modulators, APortIsMirroredIntoTheBuffer) {
    ModRig rig(kVornType_Lfo);
    const int32_t port = kPortScratch + 2;
    EXPECT_EQ(rig->PropSet(kVornPropID_OutputPort, 0, &port), KIV_OK);
    EXPECT_EQ(rig->PropSet(kVornPropID_OutputUnbind, 1, nullptr), KIV_ERR_INVALID_PARAM);
    const Signal mirror = rig.render(256);
    // Without this, two silent buffers would pass the comparison below.
    EXPECT_GT(mirror.back(), 0);
    EXPECT_TRUE(std::equal(mirror.begin(), mirror.end(), rig.ports[port]));
    EXPECT_EQ(ModRig(kVornType_SlopeGen)->PropSet(kVornPropID_OutputPort, 0, &port), KIV_ERR_NOT_FOUND);
}

TEST(Mods, TakesTheSourcesOfItsScope) {
    const auto room = [](FourCC slot, FourCC type) {
        ModRig rig(kVornType_Mods, {}, 44100, slot);
        // Adds until a child is refused with a negative result, so the count left is the limit.
        // Each call builds its own rig, which keeps one type from using up the room of another.
        while (rig->AddChild(type) >= 0) {
        }
        return rig->children.size();
    };
    EXPECT_EQ(room(kVornSlot_VoiceMods, kVornType_Lfo), 64);
    EXPECT_EQ(room(kVornSlot_VoiceMods, kVornType_VoiceState), 1);
    EXPECT_EQ(room(kVornSlot_VoiceMods, kVornType_CtlState), 0);
    EXPECT_EQ(room(kVornSlot_PatchMods, kVornType_MidiCc), 1);
    EXPECT_EQ(room(kVornSlot_KitMods, kVornType_MidiCc), 16);
    EXPECT_EQ(room(kVornSlot_KitMods, kVornType_VoiceState), 0);
}

TEST(Mods, RunsItsMembersOnlyInAnActiveVoice) {
    ModRig rig(kVornType_Mods);
    rig->AddChild(kVornType_SlopeGen);
    rig.noteOn(60);
    // The finished stage comes first, while the member has not yet run, so its output is still at
    // rest; the same note then sounds once the stage is started.
    for (const int32_t stage : {kStageFinished, kStageStarted}) {
        rig.voice.stage = stage;
        rig.shred();
        EXPECT_EQ(rig.get(modcommon::kOutput, 1) > 0, stage == kStageStarted);
    }
}

}  // namespace
