// The node: root class of every widget, view, dialog and list.
// Message thread only, except where a call says otherwise.
#pragma once

#include <atomic>
#include <optional>

#include "zux_shell.h"

class zuxdlg;

// What a node is constructed from: a pointer to its parent node, or the application object. It only passes the
// application on; zux_view::addChild makes the node a child.
struct zuxParent {
    zuxParent(const zux* parent);
    zuxParent(zux_shell* application) : app(application) {}
    zuxParent(zux_shell& application) : app(&application) {}

    zux_shell* app;
};

// The value of a UI property: a colour or a number.
struct zuxPropValue {
    zuxPropValue() = default;
    zuxPropValue(juce::Colour c) : colour(c) {}
    zuxPropValue(double n) : number(n) {}

    float asFloat() const { return float(number); }
    int asInt() const { return int(number); }

    juce::Colour colour;
    double number = 0;
};

// A link to a node that turns null when the node is deleted.
using zuxWeak = juce::WeakReference<zux>;

class zux {
public:
    static constexpr int kOwnFamily = -1;

    explicit zux(zuxParent parent, FourCC nodeKind = kZuxNode) : app(parent.app), kind(nodeKind) {}
    // Takes the node out of the application's lists, whether or not destroyNode has run.
    virtual ~zux();

    // --- Life: construct, create in one of three ways, activate, destroyNode, delete.

    virtual void createFromLayout(const zuxViewLayoutRec& record);
    virtual void applyLayoutRects(const zuxRectTable& rects);
    virtual void createWithBounds(zuxRect rect);
    virtual void activate() { applyBounds(); }
    virtual void destroyNode();
    bool isCreated() const { return created; }

    // --- Identity.

    zux_shell& getApp() const { return *app; }
    void attachToParent(zuxParent parent) { app = parent.app; }
    virtual bool isView() const { return false; }
    virtual bool isViewport() const { return false; }
    FourCC getKind() const { return kind; }
    FourCC getId() const { return id; }
    void setId(FourCC newId) { id = newId; }
    juce::Component* getComponent() const { return nodeComponent; }
    zux* getTarget() const { return target; }
    void setTarget(zux* node) { target = node; }

    // --- Geometry.

    zuxRect getDesignBounds() const { return designBounds; }
    virtual void setDesignBounds(zuxRect rect);
    zuxRect getComponentBounds() const;
    // Gives the component the design rectangle, times the UI scale while auto-scale is on.
    virtual void applyBounds();
    void refreshScaledBounds();
    virtual void setAutoScale(bool scaled) { autoScale = scaled; }
    bool isAutoScaled() const { return autoScale; }
    zuxUIScale getUIScale() const { return app->zuxaGetUIScale(); }
    void setVisible(bool visible);

    // --- Flags. Every writer calls onFlagsChanged.

    uint32_t getFlagsA() const { return flagsA; }
    bool hasFlagsA(uint32_t mask) const { return (flagsA & mask) == mask; }
    void setFlagsA(uint32_t bits);
    void addFlagsA(uint32_t mask) { setFlagsA(flagsA | mask); }
    void removeFlagsA(uint32_t mask) { setFlagsA(flagsA & ~mask); }
    void replaceFlagsA(uint32_t set, uint32_t clear) { setFlagsA((flagsA & ~clear) | set); }

    uint32_t getFlagsB() const { return flagsB; }
    bool hasFlagsB(uint32_t mask) const { return (flagsB & mask) == mask; }
    void setFlagsB(uint32_t bits);
    void addFlagsB(uint32_t mask) { setFlagsB(flagsB | mask); }
    void removeFlagsB(uint32_t mask) { setFlagsB(flagsB & ~mask); }
    void replaceFlagsB(uint32_t set, uint32_t clear) { setFlagsB((flagsB & ~clear) | set); }

    uint32_t getPaintStyle() const { return flagsA & kZuxStyleMask; }
    uint32_t getMode() const { return flagsA & kZuxModeMask; }

    // --- Theme. A family is 0 to 3 for A to D.

    int getColourFamily() const;
    juce::Colour getColourControl(int family = kOwnFamily) const;
    // Control, or Dim or Dim2 where flag word A asks for it.
    juce::Colour getColourCurrent(int family = kOwnFamily) const;
    juce::Colour getColourControlOn(int family = kOwnFamily) const;
    juce::Colour getColourPressed(int family = kOwnFamily) const;
    juce::Colour getColourDim(int family = kOwnFamily) const;
    juce::Colour getColourDim2(int family = kOwnFamily) const;
    juce::Colour getColourDisabled(int family = kOwnFamily) const;
    static juce::Colour getAppBackgroundColour();
    static juce::Colour getPopUpMenuBackgroundColour();
    float getDefaultFontHeight() const;
    float getDefaultFontAdjust() const;

    virtual KivResultCode getProperty(FourCC, zuxPropValue&) { return KIV_ERR_NO_HANDLER; }
    virtual KivResultCode setProperty(FourCC, zuxPropValue) { return KIV_ERR_NO_HANDLER; }

    // --- Text. Text widgets answer these.

    virtual juce::String getText() const { return {}; }
    virtual void setText(const juce::String&) {}
    virtual void setTextSilently(const juce::String&) {}
    virtual int getJustification() const { return 0; }
    virtual void setAlignment(int /*zuxAlignment*/) {}
    virtual float getFontHeight() const { return 0; }
    virtual void setFontHeight(float) {}
    virtual float getFontAdjust() const { return 0; }
    virtual void setFontAdjust(float) {}
    virtual int getFontRole() const { return 0; }
    virtual void setFontRole(int) {}

    // --- State and value. The setters call onValueChanged, the silent ones only store. A host may set the value from
    // its own thread, so these fields are atomic and a widget's setValue shows the change through postValueUpdate.

    bool isLocked() const { return nodeState.locked; }
    bool isEnabled() const { return nodeState.enabled; }
    bool isOn() const { return nodeState.on; }
    bool isPressed() const { return nodeState.pressed; }
    virtual void setLocked(bool locked);
    virtual void setEnabled(bool enabled);
    virtual void setOn(bool on);
    virtual void setPressed(bool pressed);
    void setOnSilently(bool on) { nodeState.on = on; }
    void setPressedSilently(bool pressed) { nodeState.pressed = pressed; }
    bool acceptsInput() const { return isEnabled() && !isLocked(); }

    // The maximum is kept above the minimum. The value is not clamped.
    float getMinimum() const { return nodeState.minimum; }
    float getMaximum() const { return nodeState.maximum; }
    virtual void setMinimum(float minimum);
    virtual void setMaximum(float maximum);
    virtual void setRange(float minimum, float maximum);
    void setMinimumSilently(float minimum) { nodeState.minimum = minimum; }
    void setMaximumSilently(float maximum) { nodeState.maximum = maximum; }

    float getDefaultValue() const { return nodeState.defaultValue; }
    virtual void setDefaultValue(float value);
    virtual float getValue() const { return nodeState.value; }
    virtual void setValue(float value);
    virtual void setValueSilently(float value) { nodeState.value = value; }

    // The application reads and writes a bound node only through these.
    virtual float getParamValue() const { return getValue(); }
    virtual void setParamValue(float value) { setValue(value); }
    virtual void setParamValueSilently(float value) { setValueSilently(value); }
    virtual juce::String getParamText() const { return getText(); }

    virtual int32_t getItemId() const { return nodeState.itemId; }
    virtual void setItemId(int32_t itemId);
    virtual void setItemIdSilently(int32_t itemId) { nodeState.itemId = itemId; }

    // Where the value lies in the range, limited to 0..1.
    float getProportion() const;
    bool isAboveHalf() const;
    // Snaps the value to the nearer end of the range; with `alsoSetOn` the on state follows.
    virtual void syncToggle(bool alsoSetOn);

    // A widget sets it before it notifies. kZuxPressed opens the host's gesture.
    zuxInteraction getInteractionState() const { return interactionState; }
    void setInteractionState(zuxInteraction state) { interactionState = state; }

    // --- Binding to a parameter.

    bool isAssigned() const { return assignFlags != 0; }
    uint32_t getAssignFlags() const { return assignFlags; }
    void setAssignFlags(uint32_t bits) { assignFlags = bits; }
    int getAssignIndex() const { return assignIndex; }
    void setAssignIndex(int index) { assignIndex = index; }
    FourCC getPatchParamId() const { return patchParamId; }
    void setPatchParamId(FourCC key) { patchParamId = key; }
    // The engine address: part, block and the block's sub index.
    int getEngineObject() const { return engineObject; }
    virtual void setEngineObject(int part) { engineObject = part; }
    FourCC getEngineBlockId() const { return engineBlockId; }
    void setEngineBlockId(FourCC block) { engineBlockId = block; }
    int getEngineParamId() const { return engineParamId; }
    void setEngineParamId(int sub) { engineParamId = sub; }
    int getAuxInt() const { return auxInt; }
    virtual void setAuxInt(int number) { auxInt = number; }

    // Becomes, or stops being, the control that follows its host parameter.
    void registerWithApp();
    void unregisterFromApp();

    // --- Notifications. The first four tell the application when the node is bound, then the target; the last two tell
    // only the target. A listener may delete the node: then they return false, and the caller must touch nothing more.

    bool notifyGestureBegin();
    bool notifyGestureEnd();
    bool notifyGestureCancel();
    bool notifyValueChanged();
    bool notifyChildEvent();
    bool notifyValueSet(int32_t value);

    // Any thread. They act at once on the message thread, and otherwise through the application's update ring.
    void postValueUpdate(uint32_t updateBits);
    void postRefresh();

    virtual void repaintNow();
    virtual void applyValue(uint32_t /*updateBits*/) {}

    // --- Hooks.

    virtual void onChildGestureBegin(zux& /*child*/) {}
    virtual void onChildGestureEnd(zux& /*child*/, bool /*committed*/) {}
    virtual void onChildValueChanged(zux& /*child*/) {}
    virtual void onChildEvent(zux& /*child*/) {}
    virtual void onChildValueSet(zux& /*child*/, int32_t /*value*/) {}
    virtual KivResultCode onChildQuery(zux& /*child*/, FourCC /*query*/, int32_t* /*answer*/) {
        return KIV_ERR_NOT_IMPLEMENTED;
    }
    virtual void onDialogEvent(zuxdlg& /*dialog*/, FourCC /*event*/) {}
    virtual void onAppMessage(FourCC /*message*/, int /*argument*/) {}
    virtual void onBroadcast(FourCC /*code*/, int /*argument*/) {}

    virtual void onFastTick() {}    // every 80 ms, for the nodes in the application's tick lists
    virtual void onSecondTick() {}  // every second
    virtual void onSlowTick() {}    // every 10 seconds

    virtual void onCancel() {}  // the dialog that hosts the node is closing
    virtual void onPresetsChanged() {}
    virtual void onFlagsChanged() {}  // also after a change of theme
    virtual void onValueChanged() {}
    virtual void onLanguageChanged() {}

protected:
    void setKind(FourCC newKind) { kind = newKind; }
    void setComponent(juce::Component* component) { nodeComponent = component; }
    void markCreated() { created = true; }
    // Ends the host's gesture if this node has one open.
    void closeHostGesture();
    // Cuts every link to the node. A destructor calls it first when the rest of its work could call back.
    void cutLinks();

private:
    enum class Phase { kGoingOn, kOver };

    bool tellApplication(Phase phase);
    template <class Call>
    bool tellTarget(Call call);
    void leaveApplication();
    zuxRect scaledBounds() const;

    zux_shell* app;
    juce::Component* nodeComponent = nullptr;
    zuxWeak target;
    FourCC kind;
    FourCC id = kZuxNoId;
    zuxRect designBounds;
    bool autoScale = true;
    bool created = false;
    uint32_t flagsA = 0;
    uint32_t flagsB = 0;

    struct {
        std::atomic<bool> locked = false, enabled = true, on = false, pressed = false;
        std::atomic<float> minimum = 0, maximum = 1, defaultValue = 0, value = 0;
        std::atomic<int32_t> itemId = 0;
    } nodeState;
    zuxInteraction interactionState = kZuxIdle;

    uint32_t assignFlags = 0;
    int assignIndex = 0;
    FourCC patchParamId = kFourCCNone;
    int engineObject = 0;
    FourCC engineBlockId = kFourCCNone;
    int engineParamId = 0;
    int auxInt = -1;
    // Kept apart from assignIndex, which may change before they are undone.
    std::optional<int> attachedHostParam, gestureHostParam;

    JUCE_DECLARE_WEAK_REFERENCEABLE(zux)
    JUCE_DECLARE_NON_COPYABLE(zux)
};

// A node that is its own JUCE component. Where both bases use a name, the plain name means the node's; JUCE's is
// reached by its class, as in juce::Slider::setValue.
template <class JuceBase, class Node = zux>
class zux_paired : public Node, public JuceBase {
public:
    template <class... JuceArgs>
    zux_paired(zuxParent parent, FourCC nodeKind, JuceArgs&&... juceArgs)
        : Node(parent, nodeKind), JuceBase(std::forward<JuceArgs>(juceArgs)...) {
        this->setComponent(this);
    }
    ~zux_paired() override { this->cutLinks(); }

    using JuceBase::setVisible;
    using Node::getMaximum;
    using Node::getMinimum;
    using Node::getText;
    using Node::getValue;
    using Node::isEnabled;
    using Node::isOn;
    using Node::setEnabled;
    using Node::setRange;
    using Node::setText;
    using Node::setValue;
};
