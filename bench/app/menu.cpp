// Very long menus: the cost of an item must not grow with their number. Opening needs a display.

#include <cstdio>

#include "bench.h"
#include "ctl/zuxi_menupop.h"
#include "ux/fake_shell.h"

namespace {

// Builds menus of three sizes and prints the time per item, so work that is linear in the items
// shows about the same figure on each line.
void measureMenus() {
    const juce::ScopedJuceInitialiser_GUI gui;
    FakeShell app;
    for (const int count : {1000, 4000, 16000}) {
        const auto microsecondsPerItem = [&](bool open) {
            const auto work = [&] {
                zuxi_menupop menu(app);
                menu.createWithBounds({0, 0, 160, 26});
                for (int i = 0; i < count; ++i) menu.addItem(i, 0, true, "Item " + std::to_string(i));
                menu.getPopupMenu();
                // Opening is timed together with building, so the second figure includes the
                // first.
                if (open) menu.onChildGestureEnd(menu.getButton(), true);
            };
            // Nanoseconds become microseconds and are shared among the items: 8 ms for 4,000 items
            // gives 2 us.
            return bench::medianNanoseconds(work, 3) / 1000 / count;
        };
        std::printf("menu of %5d items: %6.2f us/item to build", count, microsecondsPerItem(false));
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            std::printf(", %6.2f us/item to open", microsecondsPerItem(true));
        std::printf("\n");
    }
}

const bench::Command command("menu", measureMenus);

}  // namespace
