/*
 * The tests open the inspector dialog, work it with clicks, drags and menu choices, and compare
 * what it shows with what the engine answers for the same block and parameter. A test picks a slot
 * in the object strip, may put a type into it, and then looks at the title, the menus or the
 * sliders of the grid. Saving and loading go through a file dialog on top of the inspector, and a
 * failure is known by the alert that follows. The stored selection is tested by closing the dialog
 * and opening it again, after which the fixture must point to the new one.
 */
#include <juce_audio_formats/juce_audio_formats.h>

#include "ctl/zuxi_drawvect.h"
#include "ctl/zuxi_label.h"
#include "editor_fixture.h"
#include "inspector/zuxv_vorneditor.h"
#include "kiv_files.h"
#include "kiv_prefs.h"
#include "support/gallery.h"
#include "support/shown_words.h"
#include "vorn.h"

using testing::HasSubstr;

namespace {

using Inspector = zuxv_vorneditor;
using Grid = zuxv_vorneditorgrid;

class InspectorTest : public EditorWindowTest {
protected:
    InspectorTest() { inspector = &open<Inspector>(ux_maintop::kInspector); }

    // The children of the strip carry the slot code itself as their id.
    void select(FourCC slot) { click(find(find<zux_view>(Inspector::kObjectStrip), slot)); }
    std::string title() { return find(Inspector::kTitle).getText().toStdString(); }
    // The menu's item id is the path: 0 for the block in the slot itself, 1 and up for its
    // children.
    VornPath path() { return VornPath(find(Inspector::kSubBlockMenu).getItemId()); }
    // The id is the first slider's id plus the parameter index, so a null answer means that the
    // grid gave this parameter no slider.
    zux* sliderOf(int index) { return inspector->getGrid()->findChild(Grid::kFirstSliderId + FourCC(index)); }
    static juce::File scratch(const char* name) { return kivUserDataDir().getChildFile(name); }

    // Answers the texts of the alert that follows, if one does.
    std::string chooseFile(FourCC button, const juce::File& file) {
        // The click must bring up a file dialog. If another kind of dialog is on top, the cast to
        // a reference throws and the test fails here.
        click(button);
        dynamic_cast<zuxdlg_fileio&>(*app->topDialog()).choose(file);
        // Whatever the choice has queued runs now, before the top dialog is examined.
        drainMessages();
        // An empty answer therefore means that no alert came up. Otherwise the title stands first,
        // as in "Failed to Load Kit | junk.bin".
        if (app->topDialog()->getKind() != kZuxDlgAlert) return {};
        const auto texts = find(kZuxDlgTitle).getText() + " | " + find(kZuxDlgMessage).getText();
        // The alert has to go, or the next click would find it on top of the inspector.
        app->topDialog()->close();
        return texts.toStdString();
    }

    // The whole text of a child must match; a part of it is not enough.
    bool gridShows(const juce::String& text) {
        bool found = false;
        inspector->getGrid()->forEachChild([&](zux& child) { found |= child.getText() == text; });
        return found;
    }

    // The dialog opened last. A test that closes it must store the new one here before it calls
    // sliderOf or gridShows, which go through this pointer.
    Inspector* inspector;
};

TEST_F(InspectorTest, ReachesEverySlotAndShowsEveryParameter) {
    takeLog();
    auto& strip = find<zux_view>(Inspector::kObjectStrip);
    ASSERT_GE(strip.getChildCount(), 28);
    EXPECT_THAT(internalWordingIn(*inspector), testing::IsEmpty()) << "before an object is chosen";
    for (int i = 0; i < strip.getChildCount(); ++i) {
        const FourCC slot = strip.getChildAt(i)->getId();
        SCOPED_TRACE(fourCCText(slot));
        select(slot);
        EXPECT_THAT(title(), HasSubstr("block:" + fourCCText(slot)));
        const FourCC type = engine().blockType(slot, 0);
        EXPECT_THAT(title(), HasSubstr(type == kVornType_Null ? " : empty" : "loaded:" + fourCCText(type)));
        EXPECT_THAT(internalWordingIn(*inspector), testing::IsEmpty());
        // A slot without a block may give no count. Zero then means that no slider is expected.
        const int count = engine().number(slot, 0, kVornPropID_ParmCount).value_or(0);
        // The loop goes on for as long as the engine describes a parameter, not just up to the
        // count, so an index at or past the count is checked too: it must have no slider.
        for (int index = 0; const auto info = engine().paramInfo(slot, 0, index); ++index) {
            const zux* slider = sliderOf(index);
            // A slider is due exactly when the index is below the count, the parameter has some
            // access and it is not a text. One that can be read but not written still gets a
            // slider, which must be locked.
            ASSERT_EQ(slider != nullptr, index < count && info->rw != 0 && !(info->rw & kParmText)) << info->name;
            if (!slider) continue;
            EXPECT_EQ(slider->getValue(), app->engineParam(slot, 0, index)) << info->name;
            EXPECT_EQ(slider->isLocked(), !(info->rw & kParmWrite)) << info->name;
        }
        saveToGallery(*app, "inspector/" + fourCCText(slot));
    }
    EXPECT_THAT(takeLog(), Not(HasSubstr("KIVERR")));
}

TEST_F(InspectorTest, EverySliderEditsItsParameterWithoutAnUndoStep) {
    select(kVornSlot_Filter1);
    chooseId(find(Inspector::kTypeMenu), kVornType_Ladder);
    int edited = 0;
    for (int index = 0; const auto info = engine().paramInfo(kVornSlot_Filter1, 0, index); ++index) {
        if (!sliderOf(index) || !sliderOf(index)->acceptsInput()) continue;
        if (info->xflag == kVornParmKind_IoMode) continue;  // the slot has the last word
        // A slider below its maximum goes up and one at its maximum goes down, so that the drag
        // has somewhere to go. 900 is meant to overshoot the end.
        const bool up = sliderOf(index)->getValue() < info->max;
        drag(*sliderOf(index), up ? 900 : -900, 0);
        const auto reading = engine().readParam(kVornSlot_Filter1, 0, index);
        const float end = up ? info->max : info->min;
        // A parameter may keep whole numbers only: with a maximum of 7.99, both 7.99 and 7 are
        // accepted.
        EXPECT_THAT(reading.value, testing::AnyOf(end, std::trunc(end))) << info->name;
        EXPECT_TRUE(gridShows(reading.text)) << info->name;
        ++edited;
    }
    // Without this the test would pass even if the loop had skipped every slider.
    EXPECT_GT(edited, 3);
    // This covers the type chosen at the start as well as the drags.
    EXPECT_FALSE(app->zuxaGetUnRedo()->hasHistory());
}

TEST_F(InspectorTest, AddsBypassesAndRemovesSubBlocks) {
    select(kVornSlot_Filter1);
    chooseId(find(Inspector::kTypeMenu), kVornType_FilterBank);
    // Whatever children the bank came with are removed, so that the three added below get the
    // paths 1, 2 and 3.
    engine().propSet(kVornSlot_Filter1, 0, kVornPropID_GroupRemoveAll, 0);
    EXPECT_FALSE(find(Inspector::kRemove).isEnabled());
    for (FourCC type : {kVornType_Gain, kVornType_Ladder, kVornType_Svf}) chooseId(find(Inspector::kAddMenu), type);

    chooseId(find(Inspector::kSubBlockMenu), 2);
    EXPECT_THAT(find(Inspector::kSubBlockMenu).getText().toStdString(), testing::StartsWith("002:FFLA "));
    for (const auto& [text, bypassed] : {std::pair("x", 1), std::pair("o", 0)}) {
        click(Inspector::kBypass);
        EXPECT_EQ(find(Inspector::kBypass).getText(), text);
        EXPECT_EQ(engine().number(kVornSlot_Filter1, 2, kVornPropID_Bypass), bypassed);
    }

    // With 2 gone, the SVF moves up from 3 to 2 and the selection steps back to 1. Removing 1
    // leaves no earlier sibling, so the selection goes to the container at 0, which still holds
    // the SVF.
    click(Inspector::kRemove);
    EXPECT_EQ(path(), 1u) << "the previous sibling";
    EXPECT_EQ(engine().blockType(kVornSlot_Filter1, 2), kVornType_Svf);
    click(Inspector::kRemove);
    EXPECT_EQ(path(), 0u) << "the parent";
    EXPECT_EQ(engine().childCount(kVornSlot_Filter1, 0), 1);
}

TEST_F(InspectorTest, ComesBackToItsSelectionOrTheNearestThatIsLeft) {
    setType(kVornSlot_Filter1, kVornType_FilterBank);
    engine().propSet(kVornSlot_Filter1, 0, kVornPropID_GroupRemoveAll, 0);
    addBlock(kVornSlot_Filter1, 0, kVornType_Gain);
    const auto reopenAt = [&](FourCC slot, VornPath stored) {
        // Closing comes first, so that nothing the old dialog might store can overwrite the values
        // set here for the new one. The patch number 99 is expected to come back as 0.
        app->topDialog()->close();
        kivPrefsSetInt(kPrefInspectorScope, int(slot));
        kivPrefsSetInt(kPrefInspectorSubBlock, int(stored));
        kivPrefsSetInt(kPrefInspectorPatch, 99);
        inspector = &open<Inspector>(ux_maintop::kInspector);
    };
    // The bank has a single child, and the stored path leads to no block. The selection must land
    // on that child, not on the container.
    reopenAt(kVornSlot_Filter1, 0x02030405);
    EXPECT_EQ(path(), 1u);
    EXPECT_THAT(title(), HasSubstr("patch:0 : block:PVF0"));
    // A slot code that is not in the strip counts as empty, and the bypass button shows neither
    // "x" nor "o".
    reopenAt("Gone"_cc, 0);
    EXPECT_THAT(title(), HasSubstr("block:Gone:  : empty"));
    EXPECT_EQ(find(Inspector::kBypass).getText(), "?");

    // This time no preference is written by the test: the click alone must be remembered.
    select(kVornSlot_Amp);
    app->topDialog()->close();
    inspector = &open<Inspector>(ux_maintop::kInspector);
    EXPECT_THAT(title(), HasSubstr("block:PVA0"));
}

TEST_F(InspectorTest, NoRowStyleLetsRowsOverlapOrLeaveTheGrid) {
    select(kVornSlot_Osc1);
    chooseId(find(Inspector::kTypeMenu), kVornType_OscShape);
    // The item ids of the styles start at 1, hence the comparison with <=.
    for (FourCC style = 1; style <= Grid::getRowStyles().size(); ++style) {
        // Every fourth style flips the info display, at 4, 8 and so on, so that both states meet
        // several styles.
        if (style % 4 == 0) click(Inspector::kInfoToggle);
        chooseId(find(Inspector::kStyleMenu), style);
        // The list starts empty for each style. Each child is held against those before it, which
        // covers every pair once.
        juce::RectangleList<int> taken;
        inspector->getGrid()->forEachChild([&](zux& child) {
            const auto bounds = child.getDesignBounds().toJuce();
            EXPECT_FALSE(taken.intersectsRectangle(bounds)) << style;
            EXPECT_TRUE(inspector->getGrid()->getDesignBounds().toJuce().contains(bounds)) << style;
            taken.addWithoutMerging(bounds);
        });
        saveToGallery(*app, "inspector/style-" + juce::String(style));
    }
    select(kVornSlot_Amp);
    EXPECT_EQ(find(Inspector::kStyleMenu).getText(), "|:|") << "each type has its own";
    // The oscillator must come back with the style that the loop chose last, although another type
    // was shown in between.
    select(kVornSlot_Osc1);
    EXPECT_EQ(find(Inspector::kStyleMenu).getText(), "#.#");

    choose(find(Inspector::kDrawMenu), [](auto&) { return true; });
    const auto& drawing = find<zuxi_drawvect>(*app->topDialog()).getRecord();
    // A flat line would mean that the drawing got no signal.
    EXPECT_GT(*std::max_element(drawing.samples, drawing.samples + drawing.sampleCount), 0.1f);
    saveToGallery(*app, "inspector/drawing");
}

TEST_F(InspectorTest, NamesSavesAndLoadsPatchesKitsAndTraks) {
    const std::tuple<FourCC, std::string> objects[] = {
        {kVornSlot_Patch, "Patch"}, {kVornSlot_Kit, "Kit"}, {kVornSlot_Trak, "Trak"}};
    const auto junk = scratch("junk.bin");
    ASSERT_GE(kivWriteTextFile(junk, "not a buffer of any kind"), 0);
    const auto name = [&] { return find(Inspector::kName).getText().toStdString(); };

    for (const auto& [slot, noun] : objects) {
        SCOPED_TRACE(noun);
        select(slot);
        // Nothing in the test creates this folder, so the save has to.
        const auto file = scratch("new/folder").getChildFile(noun);
        click(Inspector::kName);
        enter({"saved"});
        EXPECT_EQ(chooseFile(Inspector::kSave, file), "");
        click(Inspector::kName);
        // The name now tells whether a load took effect: "changed" means the object was left
        // alone, "saved" that the file was read.
        enter({"changed"});

        for (const auto& bad : {junk, scratch("missing.bin")})
            EXPECT_THAT(chooseFile(Inspector::kLoad, bad),
                        HasSubstr("Failed to Load " + noun + " | " + bad.getFileName().toStdString()));
        // The junk is a file and not a folder, so nothing can be created below it and the save
        // must fail.
        EXPECT_THAT(chooseFile(Inspector::kSave, junk.getChildFile("x")),
                    HasSubstr("Failed to Save " + noun + " x : "));
        EXPECT_THAT(name(), testing::EndsWith("changed"));
        EXPECT_EQ(chooseFile(Inspector::kLoad, file), "");
        EXPECT_THAT(name(), testing::EndsWith("saved"));
    }
    // The loop ended with the trak selected, so the kit's file is now offered to the wrong kind of
    // object.
    EXPECT_THAT(chooseFile(Inspector::kLoad, scratch("new/folder/Kit")), HasSubstr("Failed to Load Trak"));

    select(kVornSlot_Patch);
    click(Inspector::kName);
    // The empty first text leaves the name as it was, and the second shows in brackets before it.
    enter({"", "abc"});
    EXPECT_EQ(name(), "(abc) saved");
}

TEST_F(InspectorTest, LoadsSoundFilesAndBanksAndSetsTexts) {
    const auto wave = scratch("tone.wav"), junk = scratch("junk.bin");
    ASSERT_GE(kivWriteTextFile(junk, "neither a sound nor a bank"), 0);
    {
        juce::AudioBuffer<float> sound(1, 480);
        for (int i = 0; i < sound.getNumSamples(); ++i) sound.setSample(0, i, std::sin(float(i) / 10));
        // The writer takes over the released stream. Both end with this block, which completes the
        // file before it is loaded.
        const std::unique_ptr<juce::AudioFormatWriter> writer(
            juce::WavAudioFormat().createWriterFor(wave.createOutputStream().release(), 48'000, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer(sound, 0, sound.getNumSamples());
    }

    select(kVornSlot_Osc1);
    chooseId(find(Inspector::kTypeMenu), kVornType_OscSoundFile);
    EXPECT_THAT(chooseFile(Grid::kLoadSoundFile, junk), HasSubstr("Failed to Load Sound File | junk.bin"));
    EXPECT_EQ(chooseFile(Grid::kLoadSoundFile, wave), "");
    EXPECT_TRUE(gridShows("tone.wav"));
    saveToGallery(*app, "inspector/sound-file");

    chooseId(find(Inspector::kTypeMenu), kVornType_OscSoundBank);
    EXPECT_THAT(chooseFile(Grid::kLoadSoundBank, junk), HasSubstr("Failed to Sound Bank | junk.bin"));

    select(kVornSlot_VoiceMods);
    chooseId(find(Inspector::kAddMenu), kVornType_Lfo);
    // Children count from 1, so the number of children is also the path of the last one, the LFO
    // just added.
    chooseId(find(Inspector::kSubBlockMenu), FourCC(engine().childCount(kVornSlot_VoiceMods, 0)));
    click(Grid::kEditName);
    enter({"wobble"});
    EXPECT_TRUE(gridShows("wobble"));
}

}  // namespace
