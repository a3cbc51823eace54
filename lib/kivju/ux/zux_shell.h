// What nodes ask of the application object. `zux_app` implements it; it outlives every node that points at it.
// Message thread only, except zuxaPostViewUpdate.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "kiv_result.h"
#include "zux_layout.h"

class axio;
class kiv_unredo;
struct KIVAX_AUDIO_BLOCK;
struct kivMediaEventList;
class kivqir_db;
class zux;
class zuxdlg;
class zuxdlgman;

// Current size of the main view over its design size.
struct zuxUIScale {
    float x = 1, y = 1;
};

// Called on the audio thread with each rendered block, before the output gain.
using zuxRenderHook = void (*)(const KIVAX_AUDIO_BLOCK& block, void* context, kivMediaEventList* events);

class zux_shell {
public:
    virtual ~zux_shell() = default;

    // Geometry.
    virtual int zuxaGetUIKind() const = 0;
    virtual zuxUIScale zuxaGetUIScale() const = 0;
    virtual zuxRect zuxaGetDesignBounds() const = 0;
    virtual juce::Component* zuxaGetMainComponent() = 0;

    // Null before start-up and after shut-down.
    virtual zuxdlgman* zuxaGetDialogManager() = 0;
    virtual axio* zuxaGetAxio() { return nullptr; }
    virtual kivqir_db* zuxaGetPatchDB() { return nullptr; }
    virtual kiv_unredo* zuxaGetUnRedo() { return nullptr; }
    virtual int zuxaGetCurPart() const { return 0; }

    // The bridge's engine instance; negative while there is none.
    virtual int zuxaGetEngineInstance();
    // The bridge's post-render hooks. Once removing has returned, the hook is not running and will not run again.
    virtual KivResultCode zuxaAddRenderHook(zuxRenderHook hook, void* context);
    virtual KivResultCode zuxaRemoveRenderHook(zuxRenderHook hook, void* context);

    virtual KivResultCode zuxaSendAppMsg(FourCC message, int argument = 0) = 0;
    // Message thread, after a load: says which sounds the engine left out of it, once there is a window to say so in.
    virtual void zuxaTellOfRefusedSounds() {}

    // Any thread; neither allocates nor waits. `flags` are kZuxPostRepaint and kZuxPostApply.
    virtual void zuxaPostViewUpdate(zux& node, uint32_t flags, uint32_t updateBits) = 0;
    // Drops the node's pending updates. Every node calls it as it goes, also in the middle of a drain.
    virtual void zuxaDropViewUpdates(zux& node) = 0;

    // True when the node was not yet in the list.
    virtual bool zuxaAddTickFast(zux& node) = 0;
    virtual bool zuxaAddTickSecond(zux& node) = 0;
    virtual bool zuxaAddTickSlow(zux& node) = 0;
    // Every node calls it as it goes, also in the middle of a tick.
    virtual void zuxaRemoveTicks(zux& node) = 0;

    // Loads a bound node from its parameter, with the silent setters unless `notify` is set.
    virtual KivResultCode zuxaAssignedParamSetup(zux& node, bool notify) = 0;
    // Writes a bound node's value to its parameter. It opens and closes no host gesture: the node does, see below.
    virtual KivResultCode zuxaAssignedParamChanged(zux& node) = 0;

    virtual void zuxaAutoParam_AttachCtl(int index, zux& node) = 0;
    virtual void zuxaAutoParam_DetachCtl(int index, zux& node) = 0;
    // A node calls these strictly in pairs, whatever becomes of it in between.
    virtual void zuxaAutoParam_BeginGesture(int index) = 0;
    virtual void zuxaAutoParam_EndGesture(int index) = 0;

    // The dialog manager does the work of these. Without one they do nothing and answer false.
    bool zuxaDlgOpen(zuxdlg& dialog, bool deleteAfterClose);
    void zuxaDlgClose(zuxdlg& dialog);
    bool zuxaDlgIsOpen(const zuxdlg& dialog);
    void zuxaDlgCloseAll();
    void zuxaDlgRelayout();
};
