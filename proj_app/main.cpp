// The standalone program: one window around the application object.

#include <cerrno>
#include <csignal>
#include <cstdio>

#ifdef __linux__
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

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

#if JUCE_LINUX
// A logout or a `kill` asks the program to end with SIGTERM (a closed terminal with SIGHUP). That is a quit like any
// other, which remembers the current preset and the settings. The handler only writes a byte, which the message
// loop reads; a second signal, once the first has reset the handler, ends the program at once.
class TerminationRequests {
public:
    TerminationRequests() {
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
        writeEnd = ends[1];
        juce::LinuxEventLoop::registerFdCallback(ends[0], [](int descriptor) {
            char bytes[16];
            while (read(descriptor, bytes, sizeof bytes) > 0) {
            }
            juce::JUCEApplicationBase::getInstance()->systemRequestedQuit();
        });
        struct sigaction action {};
        action.sa_handler = [](int) {
            const int saved = errno;
            [[maybe_unused]] const auto written = write(writeEnd, "q", 1);
            errno = saved;
        };
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        for (const int signal : {SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    }

    ~TerminationRequests() {
        if (writeEnd < 0) return;
        for (const int signal : {SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
        juce::LinuxEventLoop::unregisterFdCallback(ends[0]);
        close(ends[0]);
        close(ends[1]);
        writeEnd = -1;
    }

    TerminationRequests(const TerminationRequests&) = delete;
    TerminationRequests& operator=(const TerminationRequests&) = delete;

private:
    static inline int writeEnd = -1;  // for the handler, which can reach nothing else
    int ends[2]{-1, -1};
};
#endif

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
#if JUCE_LINUX
        terminations = std::make_unique<TerminationRequests>();
#endif
    }
    void shutdown() override {
#if JUCE_LINUX
        terminations.reset();
#endif
        window.reset();
    }

private:
    std::unique_ptr<MainWindow> window;
#if JUCE_LINUX
    std::unique_ptr<TerminationRequests> terminations;
#endif
};

}  // namespace

START_JUCE_APPLICATION(kivApplication)
