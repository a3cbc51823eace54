// The application with its views, on a kit of the test's own making. Oscillators 1 and 2 play four and two segments,
// oscillator 3 is of another type, and there are no controls until a test adds them.
#pragma once

#include "ctl/zuxi_menupop.h"
#include "panels/ux_mainpatch.h"
#include "params/controls.h"
#include "params/oscillators.h"
#include "source/app_fixture.h"

class GestureCountingApp : public RunningApp {
public:
    // Closes the application while this class still exists. From the base destructor the calls
    // would no longer reach the overrides, and gestures ended on closing would go uncounted. One
    // test has already called zuxaSysDestroy() by then, so a second call must do no harm.
    ~GestureCountingApp() override { zuxaSysDestroy(); }

    // Counts the gesture without passing it on to the base class. The index is not checked and
    // must lie below kHostParamCount.
    void zuxaAutoParam_BeginGesture(int index) override { ++begun[size_t(index)]; }
    void zuxaAutoParam_EndGesture(int index) override { ++ended[size_t(index)]; }

    std::array<int, kHostParamCount> begun{}, ended{};
};

class PanelTest : public testing::Test {
protected:
    // Clears the routes and controls of the starting preset, which would otherwise colour the
    // results, and places the oscillators before the views are created.
    PanelTest() {
        for (const FourCC slot : {kVornSlot_VoiceRoutes, kVornSlot_PatchRoutes, kVornSlot_KitRoutes,
                                  kVornSlot_KitControls, kVornSlot_PatchControls})
            app.bridge().dspPropSet(0, slot, 0, kVornPropID_GroupRemoveAll, 0);
        placeSegments(kVornSlot_Osc1, 4);
        placeSegments(kVornSlot_Osc2, 2);
        place(kVornSlot_Osc3, kVornType_OscShape);
        announcePreset();
        app.zuxaCreateViews();
    }

    void place(FourCC slot, FourCC type) {
        // Emptying the slot first keeps settings of a former object of the same type from carrying
        // over.
        for (const FourCC each : {kVornType_Null, type})
            ASSERT_GE(app.bridge().dspPropSet(0, slot, 0, kVornPropID_ObjID, int32_t(each)), 0);
    }
    void placeSegments(FourCC slot, int count) {
        // The parameter holds the segments less one: 3 for four segments, 1 for two.
        place(slot, kVornType_OscQuorvelin);
        set(slot, 0, shapetresk::kNumSteps, float(count - 1));
    }
    void set(FourCC slot, VornPath path, int index, float value) {
        ASSERT_GE(app.bridge().dspParamSet(0, slot, path, index, value), 0);
    }

    // A pad's axes work both ways, from -1 to 1, as a kit's pads do.
    void addControl(int id, const char* name, float value, stdcontrol::Type type = stdcontrol::kContinuous) {
        constexpr FourCC kSlot = kVornSlot_PatchControls;
        ASSERT_GE(app.bridge().dspPropSet(0, kSlot, 0, kVornPropID_GroupAdd, -1, &kVornType_Control), 0);
        // Children count from 1 in the order added. Removing the group does not reset the counter,
        // so add no controls after that.
        const VornPath path = vornChildPath(0, ++controlCount);
        app.bridge().dspPropSet(0, kSlot, path, kVornPropID_Name, 0, name);
        set(kSlot, path, stdcontrol::kId, float(id));
        set(kSlot, path, stdcontrol::kType, float(type));
        if (id >= panelcontrol::kVectorLeftX) set(kSlot, path, stdcontrol::kRangePolarity, 1);
        set(kSlot, path, stdcontrol::kValue, value);
        announcePreset();
    }
    float controlValue(int id) { return app.engineParam(kVornSlot_Controls, kVornPath_ControlId, id); }
    // Tells the panels to read the kit again after direct writes to the engine.
    void announcePreset() { app.zuxaSendAppMsg(kZuxMsgPresets, 1); }

    template <class Node = zux>
    Node& node(FourCC id) {
        // A missing node throws, which names the id and fails the test, instead of a null
        // reference.
        if (Node* found = findNode<Node>(app, id)) return *found;
        throw std::invalid_argument("there is no " + fourCCText(id));
    }
    juce::Component& component(FourCC id) { return *node(id).getComponent(); }

    // Through the whole window, so that whatever lies on top gets the press.
    TestMouse& pressAt(FourCC id, juce::Point<float> point) {
        return mouse.press(app, app.getLocalPoint(&component(id), point));
    }
    // Leaves the button down for a drag; click() also releases it.
    TestMouse& press(FourCC id) { return pressAt(id, component(id).getLocalBounds().toFloat().getCentre()); }
    void click(FourCC id) { press(id).release(); }

    void choose(FourCC menuId, const juce::String& text) {
        auto& menu = node<zuxi_menupop>(menuId);
        // Matches the displayed text and sends row + 1, as menu results start at 1.
        for (int row = 0; row < menu.getItemCount(); ++row)
            if (menu.getItemAt(row)->getText() == text) return menu.onMenuResult(row + 1);
        ADD_FAILURE() << "the menu has no " << text;
    }

    GestureCountingApp app;
    TestMouse mouse;

private:
    int controlCount = 0;
};
