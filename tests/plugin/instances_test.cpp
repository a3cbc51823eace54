/*
 * Checks that plug-in processors can live side by side in one process, and that editor windows
 * open at the right size and show the right names. Instance bundles a processor with the player
 * that renders it and an optional window, and the first two tests create and destroy such bundles
 * in shuffled order and on other threads. The window tests work on a bare processor instead.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <thread>

#include "kivapp.h"
#include "panels/uxv_qvlnabout.h"
#include "plug_processor.h"
#include "plugin/support/player.h"
#include "support/gallery.h"
#include "support/mouse.h"

namespace {

using Window = std::unique_ptr<juce::AudioProcessorEditor>;

// Members are destroyed in reverse, so the window goes first, then the player, and last the
// processor that both were made from.
struct Instance {
    void openWindow(int width) {
        window.reset(processor.createEditorIfNeeded());
        window->setSize(width, width * 678 / 1024);
        window->addToDesktop(0);
        window->setVisible(true);
    }

    jucePlugProcessor processor{"Quorvelin"};
    PluginPlayer player{processor};
    Window window;
};

TEST(Instances, SixteenArePlayedAndClosedInAnyOrder) {
    std::vector<std::unique_ptr<Instance>> instances;
    std::set<int> ids;
    for (int i = 0; i < 16; ++i) {
        // Held by pointer, so that growing and shuffling the vector leaves each processor at the
        // address its player was given.
        auto& instance = *instances.emplace_back(std::make_unique<Instance>());
        ids.insert(instance.processor.getInstanceId());
        ASSERT_TRUE(instance.player.selectProgram("Bare Saw"));
        instance.player.noteOn(69);
        if (i % 3 == 0) instance.openWindow(716 + 50 * i);
    }
    EXPECT_EQ(ids.size(), 16u);

    std::mt19937 random(1);
    while (!instances.empty()) {
        pumpMessages(90);  // a tick for the views
        // Key 69 is 440 Hz, so each survivor must still sound its note after others have closed.
        for (auto& instance : instances) EXPECT_TRUE(soundsAt(instance->player.render(0.1).left, 440, 48000));
        std::ranges::shuffle(instances, random);
        // One instance gains or loses its window while another is destroyed, window and all. In
        // the last round both are the same one.
        if (auto& first = *instances.front(); first.window)
            first.window.reset();
        else
            first.openWindow(800);
        instances.pop_back();
    }
}

TEST(Instances, ComeAndGoOnOtherThreadsBesideOneWithAWindow) {
    Instance shown;
    shown.openWindow(1024);
    std::atomic<int> running = 2;
    const auto comeAndGo = [&] {
        for (int turn = 0; turn < 3; ++turn) EXPECT_GT(Instance().processor.getNumPrograms(), 1);
        --running;
    };
    // Declared last, so both threads are joined before the counter and the shown instance go.
    const std::jthread one(comeAndGo), other(comeAndGo);
    while (running > 0) pumpMessages();
}

TEST(Window, TheAboutPageNamesTheEditionAndItsBuild) {
    for (const auto& [isEffect, edition, build] :
         {std::tuple(false, "Quorvelin", "Plugin build 9355"), {true, "Quorvelin (FX)", "Plugin FX build 9363"}}) {
        jucePlugProcessor processor("Quorvelin", isEffect);
        const Window window(processor.createEditorIfNeeded());
        uxv_qvlnabout about(processor.getApp());
        about.createWithBounds({0, 0, 824, 478});
        EXPECT_EQ(about.getContent()->findChild(about.kEdition)->getText(), edition);
        EXPECT_EQ(about.getContent()->findChild(about.kBuild)->getText(), build);
    }
}

TEST(Window, OpensAtTheStoredSizeIfThatIsUsableAndStoresItsLast) {
    using Size = std::pair<int, int>;
    jucePlugProcessor processor("Quorvelin");
    const auto sizeOnOpening = [&] {
        const Window window(processor.createEditorIfNeeded());
        EXPECT_EQ(processor.getApp().getBounds(), window->getLocalBounds());
        return Size(window->getWidth(), window->getHeight());
    };
    EXPECT_EQ(sizeOnOpening(), Size(1024, 678));

    // An unusable size falls back to the whole default: 1200 by 300 does not keep its width.
    const std::pair<Size, Size> cases[] = {
        {{1200, 795}, {1200, 795}}, {{700, 450}, {700, 450}}, {{3000, 2000}, {1024, 678}}, {{1200, 300}, {1024, 678}}};
    for (const auto& [stored, expected] : cases) {
        kivPrefsSetInt(kPrefPluginWindowWidth, stored.first);
        kivPrefsSetInt(kPrefPluginWindowHeight, stored.second);
        EXPECT_EQ(sizeOnOpening(), expected);
    }

    Window window(processor.createEditorIfNeeded());
    window->setBoundsConstrained({10, 10});
    // The height follows the width: 716 * 678 / 1024 is 474.
    EXPECT_EQ(Size(window->getWidth(), window->getHeight()), Size(716, 474));
    window->setSize(1400, 927);
    pumpMessages(100);
    saveToGallery(*window, "plugin-window");
    window.reset();
    EXPECT_EQ(sizeOnOpening(), Size(1400, 927));
}

}  // namespace
