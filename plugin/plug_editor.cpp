/*
 * Opens the plug-in's window at its stored size, held to one aspect ratio, and stores the size
 * again on closing. The constructor has the application create its views and the destructor has it
 * remove them, while a resize is passed on to the application.
 */
#include "plug_editor.h"

#include "kiv_prefs.h"
#include "kivapp.h"

namespace {

using Size = juce::Point<int>;

constexpr Size kDefaultSize{1024, 678}, kSmallest{716, 474}, kLargest{2600, 1721};
constexpr double kAspectRatio = double(kDefaultSize.x) / kDefaultSize.y;
// A stored size may lie a little below the smallest that the user can drag to.
constexpr juce::Point<float> kSmallestStored{666.8f, 424.6f}, kLargestStored{2600, 1721.484375f};

Size storedSize() {
    const auto width = float(kivPrefsGetFloat(kPrefPluginWindowWidth));
    const auto height = float(kivPrefsGetFloat(kPrefPluginWindowHeight));
    const bool usable = width >= kSmallestStored.x && width <= kLargestStored.x &&  //
                        height >= kSmallestStored.y && height <= kLargestStored.y;
    // One bad side rejects both: 1000 by 300 gives 1024 by 678, and so does a NaN, which fails
    // every comparison.
    return usable ? Size(int(width), int(height)) : kDefaultSize;
}

}  // namespace

jucePlugEditor::jucePlugEditor(juce::AudioProcessor& owner, kivapp& application)
    : AudioProcessorEditor(owner), app(application) {
    app.zuxaCreateViews();
    setResizable(true, true);
    setResizeLimits(kSmallest.x, kSmallest.y, kLargest.x, kLargest.y);
    getConstrainer()->setFixedAspectRatio(kAspectRatio);
    const auto size = storedSize();
    // Also calls resized(), so the application has its size before it is shown.
    setSize(size.x, size.y);
    addAndMakeVisible(app);
}

jucePlugEditor::~jucePlugEditor() {
    kivPrefsSetFloat(kPrefPluginWindowWidth, float(getWidth()));
    kivPrefsSetFloat(kPrefPluginWindowHeight, float(getHeight()));
    kivPrefsFlush();
    app.zuxaRemoveViews();
}

void jucePlugEditor::resized() { app.setSize(getWidth(), getHeight()); }
