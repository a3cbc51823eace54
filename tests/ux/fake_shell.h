// An application object for tests of nodes, a view that writes down what it hears, and a fixture with both.
#pragma once

#include <gmock/gmock.h>

#include <map>
#include <mutex>
#include <set>

#include "dlg/zuxdlgman.h"
#include "kiv_fonts.h"
#include "kiv_language.h"
#include "kiv_prefs.h"
#include "kiv_theme.h"
#include "support/mouse.h"

using Events = std::vector<std::string>;

// Keeps what nodes register with the application in plain public containers, so that a test can
// both play the application's part and check what a node left behind.
class FakeShell : public zux_shell {
public:
    FakeShell() {
        kivPrefsInit();
        kivLangInit();
        kivFontInit();
        kivThemeInit();
        kivFontInstallAll();
        mainComponent.setVisible(true);
        // Comes last because it sizes the main component and lays out the dialogs, which need the
        // preferences, fonts and theme set up above.
        setScale(1);
    }

    ~FakeShell() override {
        // The dialogs go first, while fonts and theme still exist. Gestures that their widgets end
        // on the way out are then already counted when the next line checks for open ones.
        dialogs.reset();
        EXPECT_EQ(openGestures, 0) << "a host gesture was left open";
        kivThemeExit();
        kivFontExit();
        kivLangExit();
        kivPrefsExit();
    }

    void setScale(float factor) {
        scale = {factor, factor};
        // Sizes are cut, not rounded: 1024 x 708 at 1.1 becomes 1126 x 778. Tests that keep their
        // widgets across a change of scale call view.applyBounds() themselves.
        mainComponent.setSize(int(float(designBounds.w) * factor), int(float(designBounds.h) * factor));
        zuxaDlgRelayout();
    }

    // What the application's fast timer does.
    void drain() {
        while (!updates.empty()) {
            const auto [node, update] = *updates.begin();
            // The entry is copied and erased before the node is called, so the node may post again
            // or drop its updates meanwhile. The loop starts over from begin() each time, and what
            // is posted during a call is handled in the same drain.
            updates.erase(node);
            if (update.flags & kZuxPostRepaint) node->repaintNow();
            if (update.flags & kZuxPostApply) node->applyValue(update.bits);
        }
    }
    void tickFast() {
        drain();
        // Walks a copy, since a tick may add or remove nodes, and asks the real set before each
        // call so that a node removed by an earlier tick is not called. Nodes added meanwhile wait
        // for the next round.
        for (zux* node : std::set(fastTicks))
            if (fastTicks.contains(node)) node->onFastTick();
    }

    int zuxaGetUIKind() const override { return uiKind; }
    zuxUIScale zuxaGetUIScale() const override { return scale; }
    zuxRect zuxaGetDesignBounds() const override { return designBounds; }
    juce::Component* zuxaGetMainComponent() override { return &mainComponent; }
    zuxdlgman* zuxaGetDialogManager() override { return dialogs.get(); }
    axio* zuxaGetAxio() override { return bridge; }
    int zuxaGetEngineInstance() override { return engineInstance; }
    KivResultCode zuxaAddRenderHook(zuxRenderHook hook, void* context) override {
        // One hook per context: adding another with the same context replaces the first, and
        // removal looks at the context alone.
        renderHooks[context] = hook;
        return KIV_OK;
    }
    KivResultCode zuxaRemoveRenderHook(zuxRenderHook, void* context) override {
        return renderHooks.erase(context) ? KIV_OK : KIV_ERR_NOT_FOUND;
    }

    KivResultCode zuxaSendAppMsg(FourCC message, int argument = 0) override {
        // The manager is gone while the destructor resets it, because unique_ptr clears its
        // pointer before it deletes the object; messages sent from there are dropped.
        if (dialogs) dialogs->sendAppMessage(message, argument);
        return KIV_OK;
    }

    void zuxaPostViewUpdate(zux& node, uint32_t flags, uint32_t updateBits) override {
        // Nodes may post from another thread, as the deletion test in node_test.cpp does. Posts
        // for one node are merged into a single entry by or-ing their flags and bits.
        const std::scoped_lock lock(updateLock);
        updates[&node].flags |= flags;
        updates[&node].bits |= updateBits;
    }
    void zuxaDropViewUpdates(zux& node) override {
        const std::scoped_lock lock(updateLock);
        updates.erase(&node);
    }

    bool zuxaAddTickFast(zux& node) override { return fastTicks.insert(&node).second; }
    bool zuxaAddTickSecond(zux& node) override { return slowerTicks.insert(&node).second; }
    // Shares its set with the one-second ticks, so a node that asks for both gets false the second
    // time. Nothing here delivers these ticks; the set only shows who is registered.
    bool zuxaAddTickSlow(zux& node) override { return slowerTicks.insert(&node).second; }
    void zuxaRemoveTicks(zux& node) override {
        fastTicks.erase(&node);
        slowerTicks.erase(&node);
    }

    KivResultCode zuxaAssignedParamSetup(zux& node, bool notify) override {
        const auto param = params.find(node.getAssignIndex());
        // Without a stored value the node is left as it was. A test that wants a starting value
        // puts it into params before it adds the widget.
        if (param == params.end()) return KIV_ERR_NOT_FOUND;
        notify ? node.setParamValue(param->second) : node.setParamValueSilently(param->second);
        return KIV_OK;
    }
    KivResultCode zuxaAssignedParamChanged(zux& node) override {
        params[node.getAssignIndex()] = node.getParamValue();
        hostEvents.push_back("set");
        return KIV_OK;
    }

    void zuxaAutoParam_AttachCtl(int index, zux& node) override { attached[index] = &node; }
    void zuxaAutoParam_DetachCtl(int index, zux& node) override {
        // Only the node that is attached now may detach: when a newer widget has taken over the
        // index, the older one's departure must not cut it off.
        if (attached.contains(index) && attached[index] == &node) attached.erase(index);
    }
    void zuxaAutoParam_BeginGesture(int) override {
        ++openGestures;
        hostEvents.push_back("begin");
    }
    void zuxaAutoParam_EndGesture(int) override {
        // Compares the count before lowering it, so the first end after a begin sees 1. The index
        // is ignored: gestures of all parameters share one count.
        EXPECT_GT(openGestures--, 0) << "a host gesture ended that never began";
        hostEvents.push_back("end");
    }

    struct Update {
        uint32_t flags = 0, bits = 0;
    };

    int uiKind = kZuxUIStandalone;
    zuxUIScale scale;
    zuxRect designBounds{0, 0, 1024, 708};
    axio* bridge = nullptr;
    int engineInstance = -1;
    std::map<void*, zuxRenderHook> renderHooks;
    std::mutex updateLock;
    std::map<zux*, Update> updates;
    std::set<zux*> fastTicks, slowerTicks;
    std::map<int, float> params;  // by assign index, whatever the kind of binding
    std::map<int, zux*> attached;
    Events hostEvents;  // "begin", "set", "end"
    int openGestures = 0;
    juce::Component mainComponent;
    std::unique_ptr<zuxdlgman> dialogs = std::make_unique<zuxdlgman>();
};

// Writes down "begin", "changed", "end", "cancel", "event", "set N" and the codes of dialog events.
class RecordingView : public zux_view {
public:
    using zux_view::zux_view;

    void onChildGestureBegin(zux&) override { hear("begin"); }
    void onChildGestureEnd(zux&, bool committed) override { hear(committed ? "end" : "cancel"); }
    void onChildValueChanged(zux&) override { hear("changed"); }
    void onChildEvent(zux&) override { hear("event"); }
    void onChildValueSet(zux&, int32_t value) override { hear("set " + std::to_string(value)); }
    void onDialogEvent(zuxdlg&, FourCC event) override { hear(fourCCText(event)); }

    // What it has heard since the last call.
    Events takeEvents() { return std::exchange(events, {}); }

    std::function<void(const std::string&)> onHeard;

private:
    void hear(const std::string& event) {
        events.push_back(event);
        // Called after the event is written down, since the callback may delete the very widget
        // that is sending it.
        if (onHeard) onHeard(event);
    }

    Events events;
};

class UxTest : public testing::Test {
protected:
    UxTest() {
        view.createWithBounds(app.designBounds);
        view.activate();
        app.mainComponent.addAndMakeVisible(view);
    }

    // Has the factory make the record's widget and adds it to the view.
    template <class Widget = zux>
    Widget& add(const zuxViewLayoutRec& record) {
        auto widget = view.createWidget(record);
        // An exception fails the test at the record that is wrong. The cast below throws as well
        // if the factory made a different class than the one asked for.
        if (!widget) throw std::invalid_argument("the factory has no " + fourCCText(record.kind));
        return dynamic_cast<Widget&>(view.addChild(std::move(widget)));
    }

    // Declared before the view, and so destroyed after it: widgets still in the view can end
    // gestures and detach from the application before its destructor checks the count.
    FakeShell app;
    RecordingView view{app};
    TestMouse mouse;
};
