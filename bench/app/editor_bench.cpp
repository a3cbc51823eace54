// The patch editor: from the click on a page or a tab until the window is painted.
#include <cstdio>
#include <cstdlib>

#include "bench.h"
#include "dlg/zuxdlg_view.h"
#include "params/filters.h"
#include "params/modulators.h"
#include "params/routes.h"
#include "source/app_fixture.h"
#include "ved_engine.h"
#include "zuxvedit.h"

namespace {

// Finds the combination of editor tabs that is slowest to rebuild and paint, and prints it beside
// the limit, which stops nothing when exceeded. PageTimer holds a running program with the editor
// open; visitPages() clicks through pages and tabs, timeRebuild() times what is then selected, and
// Slowest carries the worst case to report(). benchEditor() changes the patch through vedEngine
// between measurements, so the routes come on top of the oscillators.
constexpr double kLimitMilliseconds = 50;
constexpr int kKitStride = 60;

class PageTimer {
public:
    PageTimer() {
        app.zuxaCreateViews();
        auto view = std::make_unique<zuxvedit>(app);
        // The raw pointer is taken before the move below empties the unique_ptr; PageTimer does
        // not own the editor.
        editor = view.get();
        zuxdlg_view_open(app, kZuxPlaceFull, kZuxNoId, nullptr, std::move(view), {}, kZuxButtonsNone, true);
    }

    // Every page with every combination of its tabs; the slowest is printed.
    void measure(const char* what, int runs) {
        Slowest slowest;
        visitPages(slowest, runs, "");
        report(what, slowest);
    }

    void measureFactoryKits() {
        Slowest slowest;
        const auto presets = app.allPresets();
        // Indices 0, 60, 120 and so on: 416 presets would give seven kits, the last at 360.
        for (size_t i = 0; i < presets.size(); i += kKitStride) {
            app.patches().selectPresetByID(presets[i].presetID);
            visitPages(slowest, 3, app.patches().getName() + ", ");
        }
        report("a sample of the factory kits", slowest);
    }

    vedEngine engine() const { return vedEngine(*editor); }

private:
    struct Slowest {
        double milliseconds = 0;
        juce::String where;
    };

    static void report(const char* what, const Slowest& slowest) {
        std::printf("editor  %-32s %6.1f ms  (limit %g)  %s\n", what, slowest.milliseconds, kLimitMilliseconds,
                    slowest.where.toRawUTF8());
    }

    static void click(zux& button) { button.getTarget()->onChildGestureEnd(button, true); }

    int countTabs(FourCC barId) const { return editor->findChild<zux_view>(barId)->getChildCount(); }
    // The last tab for an index beyond them.
    juce::String selectTab(FourCC barId, int index) {
        zux& tab = *editor->findChild<zux_view>(barId)->getChildAt(std::min(index, countTabs(barId) - 1));
        click(tab);
        return tab.getText();
    }

    double timeRebuild(int runs) {
        // The clicks are over by now, so only the page change and the paint are timed. The paint
        // goes into an image.
        const auto rebuild = [&] {
            editor->mxve_PageChanged();
            juce::Graphics g(screen);
            editor->paintEntireComponent(g, true);
        };
        return bench::medianNanoseconds(rebuild, runs) / 1e6;
    }

    void visitPages(Slowest& slowest, int runs, const juce::String& prefix) {
        for (const auto& page : zuxvedit_FocusButtons()) {
            click(*findNode(*editor, page.id));
            // The tab counts are read again on each pass, so a bar whose tabs change with a click
            // elsewhere is still walked to its end.
            for (int centre = 0; centre < countTabs(zuxvedit::kCentreTabs); ++centre) {
                const auto title = selectTab(zuxvedit::kCentreTabs, centre);
                for (int left = 0; left < countTabs(zuxvedit::kLeftTabs); ++left) {
                    const auto leftTitle = selectTab(zuxvedit::kLeftTabs, left);
                    for (int right = 0; right < countTabs(zuxvedit::kRightTabs); ++right) {
                        // Building the label also clicks the right tab, so it must come before the
                        // timing.
                        const auto where =
                            prefix + leftTitle + " | " + title + " | " + selectTab(zuxvedit::kRightTabs, right);
                        // A single run may have been disturbed.
                        if (timeRebuild(1) <= slowest.milliseconds) continue;
                        // The median must beat the record too: with 12 ms on record, a single run
                        // of 15 ms whose median is 11 ms changes nothing.
                        if (const double time = timeRebuild(runs); time > slowest.milliseconds) slowest = {time, where};
                    }
                }
            }
        }
    }

    // Declared before the image, which takes its size from it.
    RunningApp app;
    zuxvedit* editor;
    juce::Image screen{juce::Image::RGB, app.getWidth(), app.getHeight(), true};
};

void append(const vedEngine& engine, FourCC slot, FourCC type) {
    engine.propSet(slot, 0, kVornPropID_GroupAdd, kVornGroupAppend, &type);
}

// Eight LFOs, routed to the first filter.
void fillRouteContainer(const vedEngine& engine) {
    constexpr int kLfos = 8;
    engine.propSet(kVornSlot_Filter1, 0, kVornPropID_ObjID, kVornType_Ladder);
    engine.propSet(kVornSlot_VoiceRoutes, 0, kVornPropID_ObjID, kVornType_Routes);
    // Both groups are emptied so that what is appended below is numbered from 1, as the paths of
    // the routes expect.
    for (const FourCC slot : {kVornSlot_VoiceRoutes, kVornSlot_VoiceMods})
        engine.propSet(slot, 0, kVornPropID_GroupRemoveAll, 0);
    for (int i = 0; i < kLfos; ++i) append(engine, kVornSlot_VoiceMods, kVornType_Lfo);

    for (VornPath route = 1; route <= routelist::kMaxRoutes; ++route) {
        append(engine, kVornSlot_VoiceRoutes, kVornType_Route1x1);
        // Path 0 addresses a container itself, so its items start at 1: route 1 takes LFO 2, route
        // 7 LFO 8 and route 8 LFO 1.
        const VornRouteEnd source{kVornSlot_VoiceMods, 1 + route % kLfos, modcommon::kOutput, kVornType_Lfo};
        const VornRouteEnd dest{kVornSlot_Filter1, 0, xladder::kCutoffS, kVornType_Ladder};
        // A negative result is a refusal; a refused source skips the destination, and the loop
        // goes on.
        if (engine.propSet(kVornSlot_VoiceRoutes, route, kVornPropID_RouteSource, 0, &source) < 0 ||
            engine.propSet(kVornSlot_VoiceRoutes, route, kVornPropID_RouteDest, 0, &dest) < 0)
            std::printf("editor  route %u was refused\n", route);
    }
}

void benchEditor() {
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::TemporaryFile scratch;
    setenv("XDG_CONFIG_HOME", scratch.getFile().getFullPathName().toRawUTF8(), 1);
    {
        // The block ends the program before its folder is deleted.
        PageTimer timer;
        for (const FourCC slot : {kVornSlot_Osc1, kVornSlot_Osc2, kVornSlot_Osc3})
            timer.engine().propSet(slot, 0, kVornPropID_ObjID, kVornType_OscQuorvelin);
        timer.measure("oscillators of 717 parameters", 5);
        fillRouteContainer(timer.engine());
        timer.measure("and a container of 64 routes", 5);
        timer.measureFactoryKits();
    }
    scratch.getFile().deleteRecursively();
}

const bench::Command command("editor", benchEditor);

}  // namespace
