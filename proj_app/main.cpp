// The standalone program: one window around the application object.

#include <cstdio>

#include "kiv_files.h"
#include "kiv_log.h"
#include "kivapp.h"

namespace {

constexpr zuxRect kDesign = kivapp::kDesignBounds.standard;
constexpr double kAspectRatio = double(kDesign.w) / kDesign.h;

class MainContentComponent : public juce::Component {
public:
    MainContentComponent() {
        kivLogInit();
        kivLogOpen(true, kMakerName, kProductName);
        app = std::make_unique<kivapp>();
        app->zuxaSysCreate(0, nullptr, AxioSetup::withDevices());
        app->zuxaCreateViews();
        setOpaque(true);
        addAndMakeVisible(*app);
        setSize(app->getWidth(), app->getHeight());
    }

    ~MainContentComponent() override {
        app->zuxaRemoveViews();
        app->zuxaSysDestroy();
        app.reset();
        kivLogExit();
    }

    // Not every window manager keeps the aspect ratio. Margins look better then than oval knobs.
    void resized() override {
        const int width = std::min(getWidth(), int(std::ceil((getHeight() + 1) * kAspectRatio)));
        const int height = std::min(getHeight(), int(std::ceil((getWidth() + 1) / kAspectRatio)));
        app->setBounds(getLocalBounds().withSizeKeepingCentre(width, height));
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

private:
    std::unique_ptr<kivapp> app;
};

// JUCE applies size rules to a window with its native frame. These are meant for what lies inside.
class ContentConstrainer : public juce::ComponentBoundsConstrainer {
public:
    explicit ContentConstrainer(const juce::Component& framedWindow) : window(framedWindow) {
        setSizeLimits(716, 495, 2600, 1797);
        setFixedAspectRatio(kAspectRatio);
    }

    void checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                     const juce::Rectangle<int>& limits, bool top, bool left, bool bottom, bool right) override {
        juce::BorderSize<int> frame;
        if (const auto* peer = window.getPeer())
            if (const auto size = peer->getFrameSizeIfPresent()) frame = *size;
        frame.subtractFrom(bounds);
        ComponentBoundsConstrainer::checkBounds(bounds, frame.subtractedFrom(previous), limits, top, left, bottom,
                                                right);
        frame.addTo(bounds);
    }

private:
    const juce::Component& window;
};

class MainWindow : public juce::DocumentWindow {
public:
    explicit MainWindow(const juce::String& title)
        : DocumentWindow(title, juce::Colour(0xffd3d3d3), minimiseButton | closeButton, false) {
        setUsingNativeTitleBar(true);
        setContentOwned(new MainContentComponent, true);
        setResizable(true, true);
        setConstrainer(&sizeRules);
        storedState = kivPrefsGetString(kPrefMainWindowState);
        if (!restoreWindowStateFromString(storedState)) centreWithSize(getWidth(), getHeight());
        addToDesktop();  // only now: each change of style above would make a new window, and flash it
        setVisible(true);
    }

    // The content, and with it the preferences, goes with the base class.
    ~MainWindow() override {
        kivPrefsSetString(kPrefMainWindowState, getWindowStateAsString());
        setConstrainer(nullptr);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }

private:
    // An X11 window manager may have put the window elsewhere as it appeared. Once it has its frame, it can be moved.
    void activeWindowStatusChanged() override {
        DocumentWindow::activeWindowStatusChanged();
        if (isActiveWindow() && getPeer() && getPeer()->getFrameSizeIfPresent())
            restoreWindowStateFromString(std::exchange(storedState, {}));
    }

    ContentConstrainer sizeRules{*this};
    juce::String storedState;
};

class kivApplication : public juce::JUCEApplication {
public:
    static constexpr int kExitNoDisplay = 1;

    const juce::String getApplicationName() override { return "Quorvelin"; }
    const juce::String getApplicationVersion() override { return kKivVersionText; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise(const juce::String&) override {
        // Without a display JUCE has no screen to place a window on, and would crash trying.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr) {
            const juce::String name = juce::SystemStats::getEnvironmentVariable("DISPLAY", {});
            std::fprintf(stderr, "Quorvelin: no display was found (DISPLAY is %s). It needs a graphical desktop.\n",
                         name.isEmpty() ? "not set" : ("\"" + name + "\"").toRawUTF8());
            setApplicationReturnValue(kExitNoDisplay);
            quit();
            return;
        }
        window = std::make_unique<MainWindow>(getApplicationName());
    }
    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<MainWindow> window;
};

}  // namespace

START_JUCE_APPLICATION(kivApplication)
