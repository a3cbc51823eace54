// The engine's dumps, the event log, the performance trace and the database's self-test.
#include "engine/support/engine_rig.h"
#include "kiv_diag_perf.h"
#include "kiv_files.h"
#include "kiv_log_debug.h"
#include "logged.h"
#include "qirdb_debug.h"
#include "route/route_block.h"
#include "vorn_dumps.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::StartsWith;

struct Dumps : testing::Test {
    Dumps() {
        for (const FourCC slot : {kVornSlot_KitRoutes, kVornSlot_PatchRoutes, kVornSlot_VoiceRoutes})
            engine.setProp({slot}, kVornPropID_ObjID, int32_t(kVornType_Routes));
    }

    // The second of three routes, with its first offered source and destination.
    VornBlockAddress addRoutes() {
        // The first and third routes keep their ends unset, so that entry 0 shows up as NULL next
        // to a valid entry 1.
        engine.add({kVornSlot_VoiceRoutes}, kVornType_Route1x1);
        const auto route = engine.add({kVornSlot_VoiceRoutes}, kVornType_Route1x1);
        engine.add({kVornSlot_VoiceRoutes}, kVornType_Route1x1);
        using namespace route1x1;
        for (const int row : {kSourceBlock, kSourceParam, kDestBlock, kDestParam}) engine.set(route, row, 1);
        return route;
    }

    Lines checked() {
        return loggedBy([&] { vorn_modengine_CheckIndexes(engine.id, 0, nullptr, kivLogEngineHost()); });
    }

    EngineRig engine{48000, {.partCount = 1}};
};

TEST_F(Dumps, ListTheEndsOfRoutes) {
    const auto state = [&] {
        // The tag must come out as it went in: taken as a format string, its %s would read an
        // argument that nobody passed.
        return loggedBy([&] { vorn_modengine_DebugPrintState(engine.id, "100%s", kivLogEngineHost()); });
    };
    const std::string tildes(49, '~'), dashes(49, '-');
    EXPECT_THAT(state(), ElementsAre(tildes, "vorn_modengine_DebugPrintState", "100%s", StartsWith(".   ."),
                                     "SRC: 0 current of 0 max", "DST: 0 current of 0 max", dashes, dashes, tildes));
    addRoutes();
    // One route has ends, yet the dump counts 2 current: entry 1 is in use, and the empty entry 0
    // before it is counted too. The third route adds only to the maximum of 3.
    EXPECT_THAT(state(), IsSupersetOf({"SRC: 2 current of 3 max", "000 SRC is NULL", "001 SRC valid", "000 DST is NULL",
                                       "001 DST valid", "* dst      - - - ", "- - idx    : 1"}));
}

TEST_F(Dumps, CheckFindsAMisplacedRouteAndABogusBlock) {
    const auto route = addRoutes();
    EXPECT_THAT(checked(), IsEmpty());
    VornEng_Inspect(engine.id, [&](VornContext& edit, const VornLayout&) {
        auto& block = dynamic_cast<VornRouteBlock&>(*edit.findBlock(route.slot, 0)->Find(route.path));
        // This one write upsets both ends of the route: entry 1 of the sources and of the
        // destinations is reported with 2, one less than the 3 written here. The slot of 7 gives
        // the third error.
        block.figGroupID = 3;
        block.dest().endpoint.address.slot = 7;
    });
    EXPECT_EQ(checked(), (Lines{"KIVERR -12, MOD ENGINE INDEX FAILURE: SOURCE 1 = 2",
                                "KIVERR -12, MOD ENGINE INDEX FAILURE: DESTINATION 1 = 2",
                                "KIVERR -12, MOD ENGINE BOGUS BLOCK DATA: DESTINATION 1 = 2"}));
}

TEST_F(Dumps, PatchChainShowsEachVoiceBlockAndAddsUpTheirSizes) {
    const Lines lines = loggedBy([&] { VornEng_cfg_LogDumpPatchChain(engine.id, kivLogEngineHost()); });
    int total = 0;
    for (const juce::String line : lines)
        if (line.contains("stateSize")) total += line.getTrailingIntValue();
    // Without this, a dump that had lost its stateSize lines would still agree with a total of 0.
    EXPECT_GT(total, 0);
    EXPECT_THAT(lines, Contains("Patch 0 total block size: " + std::to_string(total)));
    EXPECT_THAT(lines, IsSupersetOf({"  patchCount  : 1", "      blockid : PVRT", "      FIGOBJ figID       : FR00"}));

    const std::string dashes(47, '-');
    EXPECT_EQ(loggedBy([] { VornEng_cfg_LogDumpPatchChain(-1, kivLogEngineHost()); }),
              (Lines{dashes, "  OBJECT IS NULL", dashes}));
    EXPECT_THAT(loggedBy([&] { VornEng_cfg_LogDumpPatchChain(engine.id); }), IsEmpty()) << "the engine has no log";
}

TEST(EventLog, WritesTheLinesOfEachKind) {
    // Fields that a case leaves out print as zeros, such as c00. A raw note on with velocity 0
    // gives a second line for its note off, and controller 123 one for all notes off, while 121
    // stays a plain controller. The pitch bend, 0xE0, writes nothing.
    const std::pair<kivMediaEvent, Lines> cases[] = {
        {{.code = kEvent_NoteOn, .channel = 1, .dataA = 60, .valueA = 1},
         {"::MEDIAEVENT: NOTE ON   : c01 : n060 : v1.000"}},
        {{.code = kEvent_NoteOffAll}, {"::MEDIAEVENT: NOTE OFF ALL  : c00 : n000 : v0.000"}},
        {{.code = kEvent_SysEx, .dataA = 6}, {"::MIDIEVENT: SYSEX     : n006 bytes"}},
        {{.dataA = 0xAB, .dataB = 1}, {"::MEDIAEVENT: UNKNOWN   : c00 : AB 01 00"}},
        {kivMakeMidiEvent(0x93, 60, 9), {"::MIDIEVENT: NOTE ON   : n060 : v009"}},
        {kivMakeMidiEvent(0x90, 60, 0), {"::MIDIEVENT: NOTE ON(vel0)", "::MIDIEVENT: NOTE OFF  : n060 : v000"}},
        {kivMakeMidiEvent(0xB0, 123), {"::MIDIEVENT: CC        : n123 : v000", "::MIDIEVENT: ALL NOTES OFF"}},
        {kivMakeMidiEvent(0xB0, 121), {"::MIDIEVENT: CC        : n121 : v000"}},
        {kivMakeMidiEvent(0xE0, 1, 2), {}},
    };
    for (const auto& each : cases) EXPECT_EQ(loggedBy([&] { kivLogMediaEvent(each.first); }), each.second);
}

struct Perf : testing::Test {
    Perf() { kivDiagInit(); }
    // Runs after every test of the fixture: whatever a test left behind, kivDiagExit must drop the
    // document, and a later dump must write nothing.
    ~Perf() override {
        kivDiagExit();
        EXPECT_EQ(kivDiagPerfGetDocument(), nullptr);
        EXPECT_THAT(loggedBy(kivDiagPerfLogDump), IsEmpty());
    }

    static const juce::XmlElement& imported(const juce::String& records, const juce::String& nsTick = "1") {
        EXPECT_TRUE(kivDiagPerfImportText("VORN_DIAG_PERFORMANCE\nVORN_NS_TICK:" + nsTick + "\n" + records));
        return *kivDiagPerfGetDocument();
    }

    // Names, with their children in brackets and a full stop where the end was found.
    static std::string outline(const juce::XmlElement& parent) {
        std::string text;
        for (const auto* child : parent.getChildIterator()) {
            text += child->getStringAttribute("name").toStdString();
            if (child->getFirstChildElement()) text += "(" + outline(*child) + ")";
            if (child->hasAttribute("end")) text += ".";
        }
        return text;
    }
};

TEST_F(Perf, TheTextOfAWrappedRingGivesTheSameDocument) {
    // Seven records fit and ten are written, so the three lost ones are overwritten. Of the seven
    // left, the newest, last, appears in neither the document nor the dump, which leaves six.
    kivDiagPerfStart(7);
    for (int lost = 0; lost < 3; ++lost) kivDiagPerfRecord(kPerfUiBegHost, "lost"_cc);
    kivDiagPerfRecord(kPerfAuBegAudio, "root"_cc);
    kivDiagPerfRecord(kPerfAuBegNum, "voic"_cc, 12);
    kivDiagPerfRecord(kPerfAuError, "oops"_cc, "FF1P"_cc);
    kivDiagPerfRecord(kPerfAuEndNum, "voic"_cc, 12);
    kivDiagPerfRecord(kPerfAuEndAudio, "root"_cc);
    kivDiagPerfRecord(kPerfUiTrigger, "tick"_cc);
    kivDiagPerfRecord(kPerfUiTrigger, "last"_cc);
    KIVDIAGOBJ::rebuildPerfDocument();
    // A copy, because the document itself is cleared below before the comparison.
    const juce::XmlElement built = *kivDiagPerfGetDocument();
    ASSERT_EQ(outline(built), "root(voic(oops).).tick");
    EXPECT_EQ(built.getFirstChildElement()->getFirstChildElement()->getStringAttribute("sub"), "0012");

    const Lines dump = loggedBy(kivDiagPerfLogDump);
    // An opening line, two header lines, six records and a closing line make ten; the import takes
    // the eight in between.
    ASSERT_EQ(dump.size(), 10u);
    EXPECT_THAT(dump[4], StartsWith("AU_BEG_NUM:voic:12:"));
    EXPECT_THAT(dump[5], StartsWith("UNUSED:oops:FF1P:"));
    juce::StringArray text;
    for (const auto& line : std::span(dump).subspan(1, 8)) text.add(line);
    KIVDIAGOBJ::clearPerfDocument();
    ASSERT_TRUE(kivDiagPerfImportText(text.joinIntoString("\r\n")));
    EXPECT_EQ(kivDiagPerfGetDocument()->toString(), built.toString());
}

TEST_F(Perf, StartsAtTheHighestRankAndMatchesEndsByNameAndSub) {
    // In the first case the audio begin c outranks the block begin b, so the document opens at c
    // and drops a and b. In the second an end of another kind still closes b, as the names match.
    // With no begin at all, as in the third, everything is kept. In the last, b:1 differs in name
    // and a:2 in sub, so both become entries inside the open a:1.
    const std::pair<const char*, const char*> cases[] = {
        {"AU_TRIGGER:a\nAU_BEG_BLOCK:b\nAU_BEG_AUDIO:c\nUI_BEG_HOST:d", "c(d)"},
        {"AU_END_COMP:a\nAU_BEG_COMP:b\nUI_END_HOST:b\nUI_BEG_COMP:c", "b.c"},
        {"AU_END_COMP:a\nnonsense:b", "ab"},
        {"AU_BEG_ALGO:a:1\nAU_END_ALGO:b:1\nAU_END_ALGO:a:2", "a(ba)"},
    };
    for (const auto& [records, expected] : cases) EXPECT_EQ(outline(imported(records)), expected);
}

TEST_F(Perf, SurvivesHostileText) {
    const auto& deep = imported(juce::String::repeatedString("AU_BEG_BLOCK:a:b:1\n", 100'000), "-3");
    EXPECT_EQ(deep.getDoubleAttribute("nsTick"), 1);
    const juce::XmlElement* innermost = &deep;
    // Each step goes down one begin. The first kPerfMaxNesting begins open a level each; the
    // records after them land side by side in the deepest one.
    for (int depth = 0; depth < kPerfMaxNesting; ++depth) innermost = innermost->getFirstChildElement();
    EXPECT_EQ(innermost->getNumChildElements(), 100'001 - kPerfMaxNesting) << "the last line break makes a record";
    EXPECT_TRUE(kivDiagPerfSetDocumentXml(imported(juce::String::repeatedString("AU_BEG_COMP:<\n", 99)).toString()));

    // A start must fit in 64 unsigned bits: -5 and nan become 0, and 1e30 becomes 2^64 - 1. A bare
    // cast of such doubles would be undefined in C++.
    for (const auto& [ticks, expected] : {std::pair{"-5", "0"}, {"nan", "0"}, {"1e30", "18446744073709551615"}})
        EXPECT_EQ(imported(juce::String("AU_TRIGGER:a:b:") + ticks).getFirstChildElement()->getStringAttribute("start"),
                  expected);

    // Equal pointers afterwards mean that each refused text left the document in place: a heading
    // in lower case, a header without its last line break, and XML cut short.
    const auto* kept = kivDiagPerfGetDocument();
    EXPECT_FALSE(kivDiagPerfImportText("vorn_diag_performance\nVORN_NS_TICK:1\n"));
    EXPECT_FALSE(kivDiagPerfImportText("VORN_DIAG_PERFORMANCE\nVORN_NS_TICK:1"));
    EXPECT_FALSE(kivDiagPerfSetDocumentXml("<VORNPERFDIAG"));
    EXPECT_EQ(kivDiagPerfGetDocument(), kept);
}

TEST(DatabaseSelfTest, PassesOnANewFileAndFailsOnAUsedOne) {
    // The file must not exist when the test starts: the first run leaves it behind, and the second
    // is expected to trip over what it holds.
    const auto path = kivUserDataDir().getChildFile("self-test.db").getFullPathName();
    EXPECT_THAT(loggedBy([&] { EXPECT_EQ(qirdbSelfTest(path), 0); }), IsEmpty());
    EXPECT_THAT(loggedBy([&] { EXPECT_GT(qirdbSelfTest(path), 0); }),
                Contains(HasSubstr("db.getAttributes().size() == 6")));
}

}  // namespace
