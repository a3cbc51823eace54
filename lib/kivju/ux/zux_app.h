// The application object: one for the standalone program, one for each plug-in instance. It owns the bridge, the patch
// library, the undo history, the parameters and the dialogs, and runs the timers. Message thread only, except where a
// call says otherwise.
//
// Life: construct, zuxaSysCreate, then zuxaCreateViews and zuxaRemoveViews any number of times, zuxaSysDestroy, delete.
#pragma once

#include "axio.h"
#include "kiv_version.h"
#include "kivqir/kivqir_host.h"
#include "undo/kiv_unredo.h"
#include "zux_app_params.h"
#include "zux_view_updates.h"

// What tells one deliverable from another.
struct zuxAppBuild {
    zuxUIKind uiKind = kZuxUIStandalone;  // it also picks the prefix of the preference keys
    int buildNumber = kKivBuildNumber;
    bool isEffect = false;  // the effect edition of the plug-in
};

struct zuxSysInfo {
    juce::String versionText = kKivVersionText;
    int versionNumber = kKivVersionNumber;
    int buildNumber = kKivBuildNumber;
    bool isEffect = false;
    juce::String buildKind = "RELEASE";
    int resourceBuildNumber = kKivResourceBuildNumber;
    juce::String systemName;    // "Windows", "Linux"
    juce::String platformText;  // the same in the standalone program; in a plug-in "VST3" and the like
};

struct zuxParamTables {
    std::span<const ZUXAPP_PARAMDEF> host, loner;
    std::span<const ZUXAPP_PATCHPARAMDEF> patch;
};

class zux_app : public zux_shell,
                public kivqir_host,
                public kiv_unredo_host,
                public juce::MultiTimer,
                private juce::ComponentListener {
public:
    enum TimerId { kFastTimer = 101, kSecondTimer = 303, kSlowTimer = 505 };

    // The application of a node that lives in one.
    static zux_app& of(const zux& node) { return dynamic_cast<zux_app&>(node.getApp()); }

    ~zux_app() override;

    // --- Life.

    // A plug-in passes its instance number, its processor and its layers; the processor is given the host parameters.
    // A step that fails is logged, and the rest run on what exists.
    void zuxaSysCreate(int instanceNumber, juce::AudioProcessor* processor, AxioSetup layers,
                       const kivqir_content& content = kivqir_content::embedded());
    void zuxaSysDestroy();
    void zuxaCreateViews();
    // Closes the dialogs, and pauses the tick lists until there are views again.
    void zuxaRemoveViews();
    void timerCallback(int timerId) override;

    // --- What it holds. The bridge and the library may be asked for on any thread.

    axio* zuxaGetAxio() override { return fAxio.get(); }
    kivqir_db* zuxaGetPatchDB() override { return library.get(); }
    kiv_unredo* zuxaGetUnRedo() override { return &history; }
    zuxdlgman* zuxaGetDialogManager() override { return dialogs.get(); }
    int zuxaGetCurPart() const override { return curPart; }
    int zuxaGetDefEventMode() const { return defEventMode; }
    const zuxSysInfo& zuxaGetSysInfo() const { return sysInfo; }
    // View state that outlives its view, but not the application.
    juce::PropertySet& zuxaGetViewState() { return viewState; }

    // --- Geometry.

    int zuxaGetUIKind() const override { return uiKind; }
    zuxUIScale zuxaGetUIScale() const override;
    zuxRect zuxaGetDesignBounds() const override { return designBounds; }
    zuxRect zuxaGetCurrentBounds() const { return currentBounds; }
    juce::Component* zuxaGetMainComponent() override { return mainComponent; }
    void zuxaInitMainView(juce::Component& component, zuxRect bounds);
    void zuxaSetBounds(zuxRect bounds);

    // --- Messages, updates and ticks.

    KivResultCode zuxaSendAppMsg(FourCC message, int argument = 0) override;
    void zuxaTellOfRefusedSounds() override;
    void zuxaPostViewUpdate(zux& node, uint32_t flags, uint32_t updateBits) override;
    void zuxaDropViewUpdates(zux& node) override { viewUpdates.drop(node); }
    void zuxaDrainViewUpdates();

    bool zuxaAddTickFast(zux& node) override { return fastTicks.add(node); }
    bool zuxaAddTickSecond(zux& node) override { return secondTicks.add(node); }
    bool zuxaAddTickSlow(zux& node) override { return slowTicks.add(node); }
    void zuxaRemoveTicks(zux& node) override;

    // --- Host parameters, by row. An index outside the table does nothing and answers 0 or an empty result.

    float zuxaAutoParam_GetValue(int index) const;    // normalised
    float zuxaAutoParam_GetDefault(int index) const;  // normalised
    juce::String zuxaAutoParam_GetName(int index) const;
    zuxParamInfo zuxaAutoParam_GetInfo(int index) const;
    // In the widgets' units. It opens no gesture.
    void zuxaAutoParam_SetValue(int index, float value);
    void zuxaAutoParam_AttachCtl(int index, zux& node) override;
    void zuxaAutoParam_DetachCtl(int index, zux& node) override;
    // Gestures may nest; the host hears of the outermost.
    void zuxaAutoParam_BeginGesture(int index) override;
    void zuxaAutoParam_EndGesture(int index) override;

    // --- Loner parameters, patch values and bound widgets.

    void zuxaLonerParam_SetValue(int index, float value);
    void zuxaLonerParam_SetString(int index, const juce::String& text);
    // Any thread. Null for a key that is not in the table.
    const ZUXAPP_PATCHPARAMDEF* mpa_GetPatchParamDef(FourCC key) const;
    // These apply a patch value, given by its row. Any thread; the audio thread too for those that a host automates.
    virtual void zuxaAppParam_HandleAppParamSetValue(int /*index*/, float /*value*/) {}
    virtual void zuxaAppParam_HandleAppParamSetString(int /*index*/, const juce::String& /*text*/) {}

    KivResultCode zuxaAssignedParamSetup(zux& node, bool notify) override;
    KivResultCode zuxaAssignedParamChanged(zux& node) override;

    // --- A plug-in host's programs and state. Any thread but the audio thread.

    int zuxaGetNumPrograms() const;
    int zuxaGetCurrentProgram() const;
    void zuxaSetCurrentProgram(int program);
    juce::String zuxaGetProgramName(int program) const;
    KivResultCode zuxaSetStateData(const void* data, size_t size);
    KivResultCode zuxaGetStateData(juce::MemoryBlock& destination);

protected:
    zux_app(zuxAppBuild build, zuxParamTables tables);

    virtual void zuxaOnSystemUI() {}
    virtual void zuxaOnDestroy() {}
    virtual void zuxaOnCreateViews() {}
    virtual void zuxaOnRemoveViews() {}
    // Every application message ends here, after the open dialogs have had it.
    virtual void zuxaOnAppMsg(FourCC /*message*/, int /*argument*/) {}
    // Parameters have been set, perhaps by another thread: the time to tell the views what could not be told there.
    virtual void zuxaOnParamsSettled() {}

private:
    // Nodes may come and go in the middle of a tick.
    class TickList {
    public:
        bool add(zux& node);
        void remove(zux& node) { std::erase(nodes, &node); }
        void tick(void (zux::*hook)());

    private:
        bool holds(const zux* node) const { return std::ranges::find(nodes, node) != nodes.end(); }

        std::vector<zux*> nodes;
    };

    struct HostParam {
        zux_app_customparam* adapter;
        int openGestures = 0;
    };

    void zuxaApplyPatchParams() override;
    void zuxaShowLibraryMsg(FourCC message, int argument) override { dispatch(message, argument); }

    void dispatch(FourCC message, int argument);
    void fastTick();
    void onFrame();
    void followFrames(bool attach);
    void componentParentHierarchyChanged(juce::Component&) override;
    void componentBeingDeleted(juce::Component&) override { followFrames(false); }
    void tellOfRepairedLibrary();
    void showPatchChange(int change);
    void followLanguageAndTheme();
    void zuxaInitSysInfo();
    void logBanner() const;
    void zuxaCreateCustomParams();
    void zuxaCreateLonerParams();
    void zuxaRefreshCustomParams();
    void zuxaRefreshLonerParams();
    zux_app_customparam* adapterAt(int index) const;
    template <class Value>
    void setLonerParam(int index, const Value& value);
    void loadFromPatch(zux& node, bool notify);
    void storeInPatch(const zux& node);

    const zuxUIKind uiKind;
    const zuxParamTables paramTables;
    zuxSysInfo sysInfo;
    juce::PropertySet viewState;
    std::atomic<int> curPart = 0;
    int defEventMode = 0;
    juce::String shownLanguage, shownTheme;  // what the views were last told

    juce::Component* mainComponent = nullptr;
    // While the main component is in a window, its frames time the fast tick, and the fast timer only watches that
    // they still come; without them the timer ticks.
    juce::VBlankAttachment frames;
    juce::uint32 lastFrame = 0, lastFastTick = 0;
    zuxRect designBounds, currentBounds;
    zuxViewUpdates viewUpdates;
    TickList fastTicks, secondTicks, slowTicks;
    bool ticksPaused = false;
    std::vector<VornRefusedSound> untoldSounds;  // left out while there was no window

    juce::AudioProcessor* hostProcessor = nullptr;
    std::vector<HostParam> hostParams;
    std::vector<std::unique_ptr<zux_app_customparam>> ownedAdapters;  // those that no processor has taken
    std::vector<zux_app_lonerparam> lonerParams;
    std::recursive_mutex patchParamLock;  // for a refresh and for the loner parameters; taken before the library's

    std::unique_ptr<axio> fAxio;
    std::unique_ptr<kivqir_db> library;
    kiv_unredo history;
    std::unique_ptr<zuxdlgman> dialogs;
};
