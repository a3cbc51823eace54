/*
 * Checks that a kiv_patch survives the trip through its zip form, a kit entry followed by an XML
 * entry with the name, index and parameters. The tests build archives in memory, load them into a
 * patch and read it back through its getters. A load may fail on damage but must not yield a
 * different kit, while unusable XML costs only the settings. The last test shares one patch
 * between two threads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "archives.h"
#include "kivqir/kiv_patch.h"

namespace {

const juce::MemoryBlock kKit = bytesOf("KVIK, and enough bytes to pass for a kit");

juce::MemoryBlock fileWithXml(const juce::String& xml) {
    return zipOf({{"PATCHDATA.KIVK", kKit}, {"PATCHDATA.XML", bytesOf(xml.toRawUTF8())}});
}

TEST(KitFile, RoundTripsAndOtherZipReadersReadIt) {
    const auto name = juce::String::fromUTF8(" <Жук> & \"音\"\n'100%' ");
    kiv_patch saved, loaded;
    saved.setKitData(kKit.getData(), kKit.getSize());
    saved.setName(name);
    saved.setIndex(-7);
    saved.setFloatParam("TMPO"_cc, 120);
    saved.setFloatParam("ABC\0"_cc, 1 / 3e7f);
    saved.setStringParam("ARPS"_cc, name);
    // Reading an unset parameter also stores the default given, so the loaded copy later answers
    // -6 although it is asked with 0.
    EXPECT_EQ(saved.getFloatParam("OUTV"_cc, -6), -6);
    juce::MemoryBlock file(10'000);
    ASSERT_EQ(saved.saveKitZip(file), KIV_OK);

    // Set before the load to show that loading drops old parameters: INPV must fall back to 0.
    loaded.setFloatParam("INPV"_cc, 9);
    ASSERT_EQ(loaded.loadData(file), KIV_OK);
    EXPECT_EQ(loaded.getKitData(), kKit);
    EXPECT_EQ(loaded.getName(), name);
    EXPECT_EQ(loaded.getIndex(), -7);
    EXPECT_EQ(loaded.getFloatParam("ABC\0"_cc, 0), 1 / 3e7f);
    EXPECT_EQ(loaded.getFloatParam("OUTV"_cc, 0), -6);
    EXPECT_EQ(loaded.getFloatParam("INPV"_cc, 0), 0);
    EXPECT_EQ(loaded.getStringParam("ARPS"_cc, {}), name);

    juce::ZipFile zip(new juce::MemoryInputStream(file, false), true);
    ASSERT_EQ(zip.getNumEntries(), 2);
    EXPECT_EQ(zip.getEntry(1)->filename, "PATCHDATA.XML");
    const auto xml = std::unique_ptr<juce::InputStream>(zip.createStreamForEntry(1))->readEntireStreamAsString();
    EXPECT_TRUE(xml.contains("\r\n    <PARAM id=\"TMPO\" val=\"120.0\"/>\r\n")) << xml;
}

TEST(KitFile, ARawKitReplacesOnlyTheKitData) {
    kiv_patch patch;
    patch.setName("kept");
    EXPECT_EQ(patch.mpa_LoadNewPatchData(kKit.getData(), 32), KIV_ERR_FILE_UNKNOWNTYPE);
    // 33 bytes is the shortest length accepted here; one byte less is refused.
    EXPECT_EQ(patch.mpa_LoadNewPatchData(kKit.getData(), 33), KIV_OK);
    EXPECT_EQ(patch.getKitDataSize(), 33u);
    EXPECT_EQ(patch.getName(), "kept");
}

TEST(KitFile, NoDamagedByteYieldsAnotherKit) {
    for (const int level : {0, 3}) {
        const auto file = zipOf({{"PATCHDATA.KIVK", kKit}, {"PATCHDATA.XML", bytesOf("<PATCH name='a'/>")}}, level);
        for (size_t i = 0; i < file.getSize(); ++i) {
            auto damaged = file;
            damaged[i] = char(~damaged[i]);
            kiv_patch patch;
            const bool loaded = patch.loadData(damaged) == KIV_OK;
            EXPECT_EQ(patch.getKitData(), loaded ? kKit : juce::MemoryBlock()) << i;
            // Every shorter prefix of the file, from 0 bytes up, must be refused.
            EXPECT_LT(patch.mpa_LoadNewPatchData(file.getData(), i), KIV_OK);
        }
    }
}

TEST(KitFile, BadXmlIsIgnoredAndTheKitLoads) {
    // In order: deep unclosed nesting, an entity, a cut-off tag, valid XML 17 bytes over the size
    // limit, a root in the wrong case, and nothing.
    const juce::String cases[] = {
        "<PATCH name='x'>" + juce::String::repeatedString("<a>", 50'000),
        "<!DOCTYPE PATCH [<!ENTITY e 'x'>]><PATCH name='&e;'/>",
        "<PATCH name='x'><PARAMVALS><PARAM id=",
        "<PATCH name='x'/>" + juce::String::repeatedString(" ", int(kiv_patch::kMaxXmlSize)),
        "<patch name='x'/>",
        "",
    };
    for (const auto& xml : cases) {
        kiv_patch patch;
        // The old name must go even though the XML offers no new one.
        patch.setName("former");
        EXPECT_EQ(patch.loadData(fileWithXml(xml)), KIV_OK);
        EXPECT_EQ(patch.getKitData(), kKit);
        EXPECT_EQ(patch.getName(), "") << xml.substring(0, 40);
    }
}

TEST(KitFile, SkipsNumbersThatAreNotFiniteAndKeepsRoomAfterAFloodOfCodes) {
    // Unlike the root, the inner tags match in either case. 1e99 is finite as text but overflows a
    // float.
    juce::String xml =
        "<PATCH><paramvals><param id='GOOD' val='2.5'/><PARAM id='NAN' val='nan'/>"
        "<PARAM id='INF' val='-inf'/><PARAM id='HUGE' val='1e99'/>";
    for (int i = 0; i < 1000; ++i) xml << "<PARAM id='" << i << "' val='1'/>";
    kiv_patch patch;
    ASSERT_EQ(patch.loadData(fileWithXml(xml + "</paramvals></PATCH>")), KIV_OK);
    EXPECT_EQ(patch.getFloatParam("GOOD"_cc, 0), 2.5f);
    for (const FourCC code : {"NAN\0"_cc, "INF\0"_cc, "HUGE"_cc}) EXPECT_EQ(patch.getFloatParam(code, 7), 7);
    // A new code must still find room after the 1000 loaded ones.
    patch.setFloatParam("OUTV"_cc, -3);
    EXPECT_EQ(patch.getFloatParam("OUTV"_cc, 0), -3);
}

TEST(Patch, FloatsMayBeWrittenWhileThePatchIsReplaced) {
    kiv_patch patch, other;
    other.setFloatParam("TMPO"_cc, 90);
    {
        // The jthread's destructor requests the stop and joins at the end of this block, so the
        // checks after it run without a second writer.
        const std::jthread audio([&](std::stop_token stop) {
            while (!stop.stop_requested()) patch.setFloatParam("OUTV"_cc, -12);
        });
        for (int i = 0; i < 20'000; ++i) {
            patch.assign(other);
            ASSERT_EQ(patch.getFloatParam("TMPO"_cc, 0), 90);
        }
    }
    patch.setFloatParam("OUTV"_cc, -3);
    other.assign(patch);
    EXPECT_EQ(other.getFloatParam("OUTV"_cc, 0), -3);
}

}  // namespace
