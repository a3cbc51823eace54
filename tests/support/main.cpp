#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace {

#if !JUCE_WINDOWS  // there the folder cannot be moved; the tests run in a scratch Wine prefix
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
#endif

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#if !JUCE_WINDOWS
    testing::UnitTest::GetInstance()->listeners().Append(new FreshDataFolder);
#endif
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
