// The main window: the time until it shows, and what its message thread costs while a note plays. Needs a display.
// `bare-window` is the floor under the program's own cost: JUCE's window of the same size with nothing in it.

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bench.h"
#include "kivapp.h"
#include "source/running_app.h"

// JUCE's own dispatch step, which its headers offer only when modal loops are on.
namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace {

constexpr int kWatchMilliseconds = 3000;

// Serves the message thread for that long, asleep while there is nothing to do.
void runFor(int milliseconds) {
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true)) juce::Thread::sleep(4);
}

struct Window : RunningApp {
    Window() {
        zuxaCreateViews();
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        startTimer(kFastTimer, 80);
        startTimer(kSecondTimer, 1000);
    }

    void paintOverChildren(juce::Graphics&) override { painted = true; }

    bool painted = false;
};

void measureWindow() {
    if (!std::getenv("DISPLAY")) return void(std::puts("window   no display: run it through scripts/with-display"));
    const juce::TemporaryFile dataFolder;
    setenv("XDG_CONFIG_HOME", dataFolder.getFile().getFullPathName().toRawUTF8(), 1);
    const juce::ScopedJuceInitialiser_GUI gui;
    {
        std::optional<Window> window;
        const auto show = [&] {
            window.emplace();
            while (!window->painted) runFor(1);
        };
        std::printf("window   first start, without opening a device  %8.1f ms  (limit 1000)\n",
                    bench::medianNanoseconds(show, 1, CLOCK_MONOTONIC) / 1e6);

        const std::jthread audioThread([&](std::stop_token stop) {
            for (auto due = std::chrono::steady_clock::now(); !stop.stop_requested();) {
                window->render(0.016);
                std::this_thread::sleep_until(due += std::chrono::milliseconds(16));
            }
        });
        const auto reportLoad = [](const char* when) {
            runFor(500);
            const double busy = bench::medianNanoseconds([] { runFor(kWatchMilliseconds); }, 1);
            std::printf("window   interface, %-27s %8.1f %% of a core  (limit 5)\n", when,
                        100 * busy / (kWatchMilliseconds * 1e6));
        };
        reportLoad("silent");
        window->noteOn(57);
        reportLoad("a note playing");
    }
    dataFolder.getFile().deleteRecursively();
}

struct BareWindow : juce::DocumentWindow {
    BareWindow() : DocumentWindow("Bare", juce::Colours::black, minimiseButton | closeButton, false) {
        setUsingNativeTitleBar(true);
        auto content = std::make_unique<juce::Component>();
        content->setOpaque(true);
        const zuxRect size = kivapp::kDesignBounds.standard;
        content->setSize(size.w, size.h);
        setContentOwned(content.release(), true);
        centreWithSize(getWidth(), getHeight());
        addToDesktop();
        setVisible(true);
    }
};

// What the program's process costs, as /proc counts it (all threads), measured the same way as
// bench/app/window_load.py measures the program: 10 s, two seconds after the window has shown.
void measureBareWindow() {
    if (!std::getenv("DISPLAY"))
        return void(std::puts("bare-window   no display: run it through scripts/with-display"));
    constexpr int kSettleMs = 2000, kSeconds = 10;
    const juce::ScopedJuceInitialiser_GUI gui;
    const BareWindow window;
    // JUCE's own loop, which sleeps until a message comes.
    const auto serve = [](int milliseconds) {
        for (const auto end = juce::Time::getMillisecondCounter() + juce::uint32(milliseconds);
             juce::Time::getMillisecondCounter() < end;)
            juce::dispatchNextMessageOnSystemQueue(false);
    };
    serve(kSettleMs);
    timespec before{}, after{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    serve(kSeconds * 1000);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    const double busy = double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) / 1e9;
    std::printf("bare-window   an empty window of %dx%d       %8.2f %% of a core over %d s\n", window.getWidth(),
                window.getHeight(), 100 * busy / kSeconds, kSeconds);
}

const bench::Command command("window", measureWindow);
const bench::Command bareCommand("bare-window", measureBareWindow);

}  // namespace
