// A node that holds other nodes: the base of every panel, editor and dialog. Message thread only.
#pragma once

#include <memory>
#include <vector>

#include "zux.h"

class zux_view : public zux_paired<juce::Component> {
public:
    // A view lays itself out unscaled until it is activated.
    explicit zux_view(zuxParent parent, FourCC viewKind = kZuxView);
    ~zux_view() override;

    bool isView() const override { return true; }
    void activate() override;
    void destroyNode() override;
    void applyBounds() override;

    // These three climb to the view's target until a view answers.
    void onChildGestureBegin(zux& child) override;
    void onChildGestureEnd(zux& child, bool committed) override;
    void onChildValueChanged(zux& child) override;

    // The language, preset and theme messages become broadcasts; any other goes to every child.
    void onAppMessage(FourCC message, int argument) override;
    void onBroadcast(FourCC code, int argument) override;
    // The first child answers; every child is set.
    KivResultCode getProperty(FourCC property, zuxPropValue& out) override;
    KivResultCode setProperty(FourCC property, zuxPropValue value) override;

    // --- Building.

    void applyLayoutAndCreate(const zuxRectTable& rects, zuxViewLayoutTable layout);
    void boundsAndCreate(zuxRect rect, zuxViewLayoutTable layout);
    void createChildren(zuxViewLayoutTable layout, bool addComponents = true);
    // The widget factory. Null for a kind that it does not know.
    virtual std::unique_ptr<zux> createWidget(const zuxViewLayoutRec& record);

    // Takes the child over, on top of the others, and becomes its target.
    template <std::derived_from<zux> Node>
    Node& addChild(std::unique_ptr<Node> child, bool addComponent = true, bool visible = true) {
        Node& added = *child;
        adopt(std::move(child), addComponent, visible);
        return added;
    }

    // Constructs a `Node` with this view and `args`, creates it from a record or at a rectangle, and adds it.
    template <class Node, class... Args>
    Node& addFromLayout(const zuxViewLayoutRec& record, Args&&... args) {
        auto child = std::make_unique<Node>(this, std::forward<Args>(args)...);
        static_cast<zux&>(*child).createFromLayout(record);
        return addChild(std::move(child));
    }
    template <class Node, class... Args>
    Node& addAt(zuxRect rect, Args&&... args) {
        auto child = std::make_unique<Node>(this, std::forward<Args>(args)...);
        static_cast<zux&>(*child).createWithBounds(rect);
        return addChild(std::move(child));
    }

    // These delete the children, after their destroyNode when `destroy` is set.
    void removeChild(zux* child, bool destroy = true);
    void removeChildrenById(FourCC childId, bool destroy = true);
    void removeAllChildren(bool destroy = true);

    // --- Children. A call with an id that no child has does nothing and answers null, 0 or false.

    int getChildCount() const { return int(childNodes.size()); }
    zux* getChildAt(int index) const;
    zux* findChild(FourCC childId) const;
    template <class Node>
    Node* findChild(FourCC childId) const {
        return dynamic_cast<Node*>(findChild(childId));
    }

    // Visits the children of this moment, skipping those that are deleted meanwhile.
    template <class Visit>
    void forEachChild(Visit visit) {
        for (const zuxWeak& child : snapshotChildren())
            if (child != nullptr) visit(*child.get());
    }

    void refreshChild(FourCC childId);
    float getChildValue(FourCC childId) const;
    int getChildValueInt(FourCC childId) const { return int(getChildValue(childId)); }
    int32_t getChildItemId(FourCC childId) const;
    void setChildValue(FourCC childId, float value);
    void setChildValueInt(FourCC childId, int value) { setChildValue(childId, float(value)); }
    void setChildItemId(FourCC childId, int32_t itemId);
    void setupChildAssignment(FourCC childId, bool notify);
    bool setChildVisible(FourCC childId, bool visible);
    bool bringChildToFront(FourCC childId);
    bool sendChildToBack(FourCC childId);

    // Puts the components of all children with this id on the view, or takes them off; the nodes stay.
    void attachChildComponents(FourCC childId);
    void detachChildComponents(FourCC childId);
    bool isChildComponentAttached(FourCC childId) const;

    // Size the view by its children's far edges plus a padding. Growing and shrinking also move it to (0, 0).
    void fitToChildren(bool fitWidth, bool fitHeight, int padRight = 0, int padBottom = 0);
    void growToChildren(bool fitWidth, bool fitHeight, int padRight = 0, int padBottom = 0);
    void shrinkToChildren(bool fitWidth, bool fitHeight, int padRight = 0, int padBottom = 0);

    // --- Painting.

    void paintBackground(juce::Graphics& g, float thickness);
    void paintPanel(juce::Graphics& g, juce::Colour outline, float thickness);

    // --- Broadcasts reach the view and every descendant. A view that overrides one decides for its whole subtree.

    virtual void broadcastAuxInt(int number);
    virtual void broadcastEngineObject(int part);
    virtual void broadcastCancel();
    virtual void broadcastPresetsChanged();
    virtual void broadcastLanguageChanged();
    virtual void broadcastFlagsChanged();
    virtual void broadcastValueChanged();
    // As broadcastFlagsChanged, but asked for by a container, not by a change of theme.
    virtual void restyleTree();

protected:
    // Where unanswered child events go: the target, unless that is the view itself.
    zux* getForwardTarget() const { return getTarget() == this ? nullptr : getTarget(); }

private:
    void adopt(std::unique_ptr<zux> child, bool addComponent, bool visible);
    std::vector<zuxWeak> snapshotChildren() const;
    std::vector<juce::Component*> componentsWithId(FourCC childId) const;
    zuxRect fittedBounds(bool fitWidth, bool fitHeight, int padRight, int padBottom) const;
    template <class... Args>
    void broadcast(void (zux::*hook)(Args...), void (zux_view::*subtree)(Args...), Args... args);

    std::vector<std::unique_ptr<zux>> childNodes;
};
