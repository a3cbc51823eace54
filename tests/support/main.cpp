#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace {

// Points the user's data folder at a fresh, empty one for each test.
class FreshDataFolder : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("quorvelin-test-" + juce::Uuid().toString());
        folder.createDirectory();
        setenv("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    void OnTestEnd(const testing::TestInfo&) override { folder.deleteRecursively(); }

    juce::File folder;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshDataFolder);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
