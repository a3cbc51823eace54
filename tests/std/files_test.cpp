// Safe writing, guarded XML, the preferences and the log.
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <random>
#include <thread>

#include "kiv_array.h"
#include "kiv_files.h"
#include "kiv_log.h"
#include "kiv_prefs.h"
#include "kiv_xml.h"

using testing::HasSubstr;
using testing::Not;

namespace {

juce::File settingsFile() { return kivUserDataDir().getChildFile("kiv/quorvelin/quorvelin.settings"); }

std::string logText() {
    return kivUserDataDir().getChildFile("kiv/quorvelin.log").loadFileAsString().removeCharacters("\r").toStdString();
}

TEST(WriteFile, AFullDiskLeavesTheOldFileAndNoTemporary) {
    const auto file = kivUserDataDir().getChildFile("new/folder/preset");
    ASSERT_EQ(kivWriteTextFile(file, "old"), KIV_OK);

    rlimit usual;
    getrlimit(RLIMIT_FSIZE, &usual);
    // Only the soft limit is lowered, to 100 bytes. A process may raise that again up to the hard
    // limit, whereas a lowered hard limit could not be raised without privileges.
    const rlimit tight{100, usual.rlim_max};
    // By default, a write beyond the limit ends the process with this signal; once it is ignored,
    // the write call returns an error instead.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &tight);
    const auto buffered = kivWriteFile(file, juce::MemoryBlock(101, true));
    const auto direct = kivWriteFile(file, juce::MemoryBlock(100'000, true));
    // Put back before the checks, so that the limit cannot cut off anything they write to a file.
    setrlimit(RLIMIT_FSIZE, &usual);
    std::signal(SIGXFSZ, handler);

    EXPECT_EQ(buffered, KIV_ERR_FILE_WRITEFAIL);
    EXPECT_EQ(direct, KIV_ERR_FILE_WRITEFAIL);
    EXPECT_EQ(file.loadFileAsString(), "old");
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles), 1);
}

TEST(WriteFile, WritesThroughALinkButNotOverAFolder) {
    const auto file = kivUserDataDir().getChildFile("file"), link = file.getSiblingFile("link");
    ASSERT_EQ(kivWriteTextFile(file, "a longer old text"), KIV_OK);
    ASSERT_TRUE(file.createSymbolicLink(link, true));
    // Overwriting only the start would leave "newonger old text". Reading the file itself, not the
    // link, shows that the link was followed and not replaced.
    EXPECT_EQ(kivWriteTextFile(link, "new"), KIV_OK);
    EXPECT_EQ(file.loadFileAsString(), "new");
    EXPECT_EQ(kivWriteTextFile(kivUserDataDir(), "x"), KIV_ERR_FILE_WRITEFAIL);
    EXPECT_EQ(kivWriteTextFile(file.getChildFile("below"), "x"), KIV_ERR_FILE_WRITEFAIL);
}

const std::string kDocument =
    "<?xml version=\"1.0\"?>\n<!-- c --><A x='1 &lt; 2' y = \"&#x263A;&#10;\"><!-- <B> --><B/>"
    "text &amp; <!-- d -->more<![CDATA[<raw>]]><C z=\"\"></C ></A>";

TEST(Xml, ReadsWellFormedText) {
    const auto withBom = "\xEF\xBB\xBF" + kDocument;
    const auto xml = kivParseXml(withBom.data(), withBom.size());
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->getStringAttribute("x"), "1 < 2");
    EXPECT_EQ(xml->getStringAttribute("y"), juce::String::fromUTF8("☺\n"));
    EXPECT_EQ(xml->getAllSubText(), "text & more<raw>");
}

TEST(Xml, RefusesMalformedAndHostileText) {
    // Well formed, but 200,000 levels deep: a parser that calls itself for each level without a
    // bound could run out of stack.
    const auto nested = juce::String::repeatedString("<a>", 200'000) + juce::String::repeatedString("</a>", 200'000);
    for (const char* text :
         {"", "<a>", "<a></b>", "<a x=1/>", "<a>&#0;</a>", "<a>&b;</a>", "<a><!-- </a>", "<a><?p ?></a>",
          "<a><![CDATA[</a>", "<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>", nested.toRawUTF8()})
        EXPECT_FALSE(kivParseXml(text)) << std::string_view(text).substr(0, 50);
}

TEST(Xml, RefusesDataThatIsEmptyOnceItsByteOrderMarkIsTakenOff) {
    const std::vector<char> mark{'\xEF', '\xBB', '\xBF'};
    EXPECT_FALSE(kivParseXml(mark.data(), mark.size()));
    EXPECT_FALSE(kivParseXml(mark.data(), 0));
}

TEST(Xml, ComesBackFromAnyDamage) {
    std::mt19937 random(1);
    for (int round = 0; round < 100'000; ++round) {
        auto text = kDocument;
        for (int edit = 0; edit <= round % 3; ++edit) {
            const auto piece = random() % 4 ? kDocument.substr(random() % kDocument.size(), random() % 9)
                                            : std::string(1, char(random()));
            // An edit takes out at most 5 characters and a round makes at most 3 edits, so the
            // text cannot become empty and the modulo never divides by zero.
            text.replace(random() % text.size(), random() % 6, piece);
        }
        kivParseXml(text.data(), text.size());
    }
}

TEST(Prefs, SurviveARestartAndKeepEditionsApart) {
    EXPECT_TRUE(kivPrefsInit());
    EXPECT_TRUE(kivPrefsSetInt(kPrefNumVoices, 0));
    EXPECT_FALSE(kivPrefsSetInt(kPrefNumVoices, 0));
    kivPrefsSetString(kPrefAudioOutputDevice, juce::String::fromUTF8("<Ü & \"x\">"));
    kivPrefsSetFloat(kPrefPluginWindowWidth, 1024.1f);
    kivPrefsExit();
    EXPECT_EQ(kivPrefsGetInt(kPrefNumVoices, 5), 5);

    kivPrefsInit(kPrefPrefixPlugin);
    // The prefix is part of the stored key, so the 0 saved before is hidden from this edition and
    // the default comes back; the full name still finds it.
    EXPECT_EQ(kivPrefsGetInt(kPrefNumVoices, 32), 32);
    EXPECT_EQ(kivPrefsGetInt("mprefXVoc", 32), 0);
    EXPECT_EQ(kivPrefsGetString("mprefAUODEV"), juce::String::fromUTF8("<Ü & \"x\">"));
    // False means that the width is already there: both editions share it, and the float has come
    // through the file exactly.
    EXPECT_FALSE(kivPrefsSetFloat(kPrefPluginWindowWidth, 1024.1f));
    kivPrefsExit();
}

TEST(Prefs, SavingKeepsWhatAnotherProcessWrote) {
    kivPrefsInit();
    kivPrefsSetString(kPrefLanguage, "de");
    // Plays another process that saves after this one has loaded its settings. The exit has to
    // merge its own change into the file, not write back its old picture of it.
    ASSERT_EQ(kivWriteTextFile(settingsFile(), R"(<PROPERTIES><VALUE name="kprefLang" val="fr"/></PROPERTIES>)"),
              KIV_OK);
    kivPrefsExit();

    kivPrefsInit();
    EXPECT_EQ(kivPrefsGetString("mprefLang"), "de");
    EXPECT_EQ(kivPrefsGetString("kprefLang"), "fr");
    kivPrefsExit();
}

TEST(Prefs, ADamagedFileGivesDefaultsAndAReadOnlyOneItsValues) {
    // The entry is complete before the damage begins, yet its 7 must not be used: the file is
    // refused as a whole.
    ASSERT_EQ(kivWriteTextFile(settingsFile(), R"(<PROPERTIES><VALUE name="mprefXVoc" val="7"/><!)"), KIV_OK);
    kivPrefsInit();
    EXPECT_EQ(kivPrefsGetInt(kPrefNumVoices, 32), 32);
    kivPrefsSetInt(kPrefNumVoices, 8);
    kivPrefsExit();

    settingsFile().setReadOnly(true);
    // The first run reads the file although it is read-only; the second shows that the 9 was not
    // saved.
    for (int run = 0; run < 2; ++run) {
        kivPrefsInit();
        EXPECT_EQ(kivPrefsGetInt(kPrefNumVoices, 32), 8);
        kivPrefsSetInt(kPrefNumVoices, 9);
        kivPrefsExit();
    }
}

TEST(Log, OtherThreadsLinesWaitForTheFlushOfTheLastExit) {
    kivLogInit();
    kivLogInit();
    std::thread([] { kivLogErr("elsewhere", KIV_ERR_NOT_FOUND); }).join();
    kivLogExit();
    kivLogWriteLine("still open");
    EXPECT_THAT(logText(), Not(HasSubstr("elsewhere")));
    kivLogExit();
    kivLogWriteLine("closed");
    // The waiting line lands after "still open", though its thread had ended earlier, and "closed"
    // leaves no trace because the second exit matched the second start.
    EXPECT_THAT(logText(), testing::EndsWith("still open\n~.~.~.~.~.~.~.~.~. real time .~.~.~.~.~.~.~.~.~.~.~\n"
                                             "KIVERR -4, elsewhere\n\n" +
                                             std::string(50, '-') + "\n"));
}

TEST(Log, LineFormats) {
    kivLogInit();
    kivLogHexDump("0123456789:;<=>?\xAB\xCD\xEF\x01\x02", 21, "> ");
    // 0xC1 is 0x41, the letter A, with the top bit set; the output leaves that bit out.
    kivLogPrint4CC("x", 0xC1424344);
    kivLogPrintf("%s", std::string(600, 'a').c_str());
    kivLogPrintf("importing %s", "evil\x1B[2J\r\nKIVERR 0, forged\x7F.qvln");
    KivArray<int16_t> array;
    // Both bytes are alike, so the dump reads 07:07 in either byte order.
    array.add(0x0707);
    array.dump();
    {
        // Leaving the block destroys the capture after end() has already logged it; the pattern
        // below ends at the END line, so the destructor must not add another.
        KivLogTimeCapture section("start", false);
        section.step("one");
        section.end();
    }
    kivLogExit();

    EXPECT_THAT(logText(), HasSubstr("> 30:31:32:33 :34:35:36:37 :38:39:3A:3B :3C:3D:3E:3F\n> AB:CD:EF:01 :02\n"
                                     "x : ABCD\n" +
                                     std::string(255, 'a') + "\n" +
                                     R"(importing evil\x1B[2J\x0D\x0AKIVERR 0, forged\x7F.qvln)" + "\n"));
    EXPECT_THAT(logText(), HasSubstr("defaultitem = 00:00\nidx00: = 07:07\n"));
    EXPECT_THAT(logText(), testing::ContainsRegex(" : BEGIN : start\n -- : [^ ]+ mSec \\([^ ]+\\) : one : start\n"
                                                  "[^\n]+ : END : start\n$"));
}

}  // namespace
