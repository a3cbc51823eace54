/*
 * Owns a list of child nodes and attaches their components to its own. Children come from layout
 * records through createChildren, or directly through adopt, which makes this view their target.
 * Gestures and value changes climb from a child to the forward target, while bounds, messages and
 * broadcasts go down to the children. Removal takes nodes out of the list before their destroyNode
 * runs, so that calls made from there meet a consistent view.
 */
#include "zux_view.h"

#include <algorithm>

zux_view::zux_view(zuxParent parent, FourCC viewKind) : zux_paired(parent, viewKind) { setAutoScale(false); }

zux_view::~zux_view() {
    cutLinks();
    // Done here rather than left to the vector's destructor, so that the latest child goes first.
    // The children's destroyNode is not called.
    removeAllChildren(false);
}

void zux_view::activate() {
    setAutoScale(true);
    applyBounds();
}

void zux_view::destroyNode() {
    removeAllChildren(true);
    zux::destroyNode();
}

void zux_view::applyBounds() {
    zux::applyBounds();
    forEachChild([](zux& child) { child.applyBounds(); });
}

// The event keeps naming the original child as it climbs, so an outer handler can tell the source;
// without a forward target it ends here. The next two work alike.
void zux_view::onChildGestureBegin(zux& child) {
    if (zux* next = getForwardTarget()) next->onChildGestureBegin(child);
}

void zux_view::onChildGestureEnd(zux& child, bool committed) {
    if (zux* next = getForwardTarget()) next->onChildGestureEnd(child, committed);
}

void zux_view::onChildValueChanged(zux& child) {
    if (zux* next = getForwardTarget()) next->onChildValueChanged(child);
}

void zux_view::onAppMessage(FourCC message, int argument) {
    // Language, preset and theme messages become tree broadcasts that also call this view's own
    // hook; other messages go to the children as they are.
    switch (message) {
        case kZuxMsgLanguage: return broadcastLanguageChanged();
        case kZuxMsgPresets: return broadcastPresetsChanged();
        case kZuxMsgTheme: return broadcastFlagsChanged();
        default: forEachChild([=](zux& child) { child.onAppMessage(message, argument); });
    }
}

void zux_view::onBroadcast(FourCC code, int argument) {
    forEachChild([=](zux& child) { child.onBroadcast(code, argument); });
}

KivResultCode zux_view::getProperty(FourCC property, zuxPropValue& out) {
    return childNodes.empty() ? KIV_ERR_NOT_FOUND : childNodes.front()->getProperty(property, out);
}

KivResultCode zux_view::setProperty(FourCC property, zuxPropValue value) {
    // A failure does not stop the walk. The last negative result is returned, or KIV_OK when there
    // is none, as with no children.
    KivResultCode lastError = KIV_OK;
    forEachChild([&](zux& child) {
        if (const auto result = child.setProperty(property, value); result < 0) lastError = result;
    });
    return lastError;
}

void zux_view::applyLayoutAndCreate(const zuxRectTable& rects, zuxViewLayoutTable layout) {
    applyLayoutRects(rects);
    createChildren(layout);
}

void zux_view::boundsAndCreate(zuxRect rect, zuxViewLayoutTable layout) {
    zux::createWithBounds(rect);
    createChildren(layout);
}

void zux_view::createChildren(zuxViewLayoutTable layout, bool addComponents) {
    const int uiKind = getApp().zuxaGetUIKind();
    for (const auto& record : layout) {
        // An empty rectangle leaves the widget out of this UI kind. The kind must be a valid index
        // into rects.
        if (record.rects[uiKind].isEmpty()) continue;
        if (auto widget = createWidget(record)) adopt(std::move(widget), addComponents, true);
    }
}

void zux_view::adopt(std::unique_ptr<zux> child, bool addComponent, bool visible) {
    child->setTarget(this);
    auto* component = childNodes.emplace_back(std::move(child))->getComponent();
    // The node is owned by now even if its component stays detached; attachChildComponents can add
    // it later.
    if (!addComponent || !component) return;
    component->setVisible(visible);
    addChildComponent(component);
}

void zux_view::removeChild(zux* child, bool destroy) {
    const auto place = std::ranges::find(childNodes, child, &std::unique_ptr<zux>::get);
    if (place == childNodes.end()) return;
    // Out of the list first: the child's last words may reach this view.
    const auto removed = std::move(*place);
    childNodes.erase(place);
    if (auto* component = removed->getComponent()) removeChildComponent(component);
    // The child is deleted on return either way; destroy decides only whether destroyNode runs
    // first.
    if (destroy) removed->destroyNode();
}

void zux_view::removeChildrenById(FourCC childId, bool destroy) {
    // Children are erased during the walk, so this relies on forEachChild coping with a changing
    // list.
    forEachChild([&](zux& child) {
        if (child.getId() == childId) removeChild(&child, destroy);
    });
}

void zux_view::removeAllChildren(bool destroy) {
    // With the list emptied first, code that runs from a destroyNode finds none of these children
    // in the view. Their siblings still exist then, as deletion waits for the last loop.
    auto removed = std::exchange(childNodes, {});
    juce::Component::removeAllChildren();
    if (destroy)
        for (auto& child : removed) child->destroyNode();
    // The latest first, since it may refer to its elders.
    while (!removed.empty()) removed.pop_back();
}

std::vector<zuxWeak> zux_view::snapshotChildren() const {
    // Weak links let a walker notice that a child was deleted by an earlier step.
    std::vector<zuxWeak> links;
    links.reserve(childNodes.size());
    for (const auto& child : childNodes) links.emplace_back(child.get());
    return links;
}

zux* zux_view::getChildAt(int index) const {
    return index >= 0 && index < getChildCount() ? childNodes[size_t(index)].get() : nullptr;
}

// With duplicate ids the first child in list order wins, so the value and item id accessors below
// reach just that one.
zux* zux_view::findChild(FourCC childId) const {
    const auto place = std::ranges::find(childNodes, childId, &zux::getId);
    return place == childNodes.end() ? nullptr : place->get();
}

void zux_view::refreshChild(FourCC childId) {
    if (zux* child = findChild(childId)) child->postRefresh();
}

float zux_view::getChildValue(FourCC childId) const {
    const zux* child = findChild(childId);
    return child ? child->getValue() : 0;
}

int32_t zux_view::getChildItemId(FourCC childId) const {
    const zux* child = findChild(childId);
    return child ? child->getItemId() : 0;
}

void zux_view::setChildValue(FourCC childId, float value) {
    if (zux* child = findChild(childId)) child->setValue(value);
}

void zux_view::setChildItemId(FourCC childId, int32_t itemId) {
    if (zux* child = findChild(childId)) child->setItemId(itemId);
}

void zux_view::setupChildAssignment(FourCC childId, bool notify) {
    if (zux* child = findChild(childId)) getApp().zuxaAssignedParamSetup(*child, notify);
}

bool zux_view::setChildVisible(FourCC childId, bool visible) {
    zux* child = findChild(childId);
    if (child) child->setVisible(visible);
    return child != nullptr;
}

std::vector<juce::Component*> zux_view::componentsWithId(FourCC childId) const {
    std::vector<juce::Component*> components;
    for (const auto& child : childNodes)
        if (child->getId() == childId && child->getComponent()) components.push_back(child->getComponent());
    return components;
}

bool zux_view::bringChildToFront(FourCC childId) {
    const auto components = componentsWithId(childId);
    if (!components.empty()) components.front()->toFront(false);
    return !components.empty();
}

bool zux_view::sendChildToBack(FourCC childId) {
    const auto components = componentsWithId(childId);
    if (!components.empty()) components.front()->toBack();
    return !components.empty();
}

void zux_view::attachChildComponents(FourCC childId) {
    for (auto* component : componentsWithId(childId))
        if (component->getParentComponent() != this) addAndMakeVisible(component);
}

void zux_view::detachChildComponents(FourCC childId) {
    // The node stays in childNodes, so its value can still be read and its component attached
    // again.
    for (auto* component : componentsWithId(childId)) removeChildComponent(component);
}

bool zux_view::isChildComponentAttached(FourCC childId) const {
    const auto components = componentsWithId(childId);
    return !components.empty() && components.back()->getParentComponent() == this;
}

zuxRect zux_view::fittedBounds(bool fitWidth, bool fitHeight, int padRight, int padBottom) const {
    int width = 0, height = 0;
    for (const auto& child : childNodes) {
        // Measured from the view's origin: right edges of 100 and 140 with padRight 8 give 148.
        // Without children the size is 0, with no padding.
        width = std::max(width, child->getDesignBounds().right() + padRight);
        height = std::max(height, child->getDesignBounds().bottom() + padBottom);
    }
    const zuxRect now = getDesignBounds();
    return {now.x, now.y, fitWidth ? width : now.w, fitHeight ? height : now.h};
}

void zux_view::fitToChildren(bool fitWidth, bool fitHeight, int padRight, int padBottom) {
    setDesignBounds(fittedBounds(fitWidth, fitHeight, padRight, padBottom));
}

void zux_view::growToChildren(bool fitWidth, bool fitHeight, int padRight, int padBottom) {
    const zuxRect now = getDesignBounds(), fitted = fittedBounds(fitWidth, fitHeight, padRight, padBottom);
    // An axis that is not fitted is compared with itself and stays. A width of 200 against a
    // fitted 148 remains 200 here and becomes 148 in shrinkToChildren. Both place the view at 0,
    // 0, while fitToChildren keeps its position.
    setDesignBounds({0, 0, std::max(now.w, fitted.w), std::max(now.h, fitted.h)});
}

void zux_view::shrinkToChildren(bool fitWidth, bool fitHeight, int padRight, int padBottom) {
    const zuxRect now = getDesignBounds(), fitted = fittedBounds(fitWidth, fitHeight, padRight, padBottom);
    setDesignBounds({0, 0, std::min(now.w, fitted.w), std::min(now.h, fitted.h)});
}

template <class... Args>
void zux_view::broadcast(void (zux::*hook)(Args...), void (zux_view::*subtree)(Args...), Args... args) {
    // The view's own hook may delete the view, so the children are walked only if this link still
    // holds.
    const zuxWeak self(this);
    (static_cast<zux*>(this)->*hook)(args...);
    if (self == nullptr) return;
    forEachChild([&](zux& child) {
        // Nested views get the subtree method, which calls their hook and goes on to their
        // children; the hook alone would stop at the view. A new broadcast must therefore pass
        // itself as subtree.
        if (child.isView())
            (static_cast<zux_view&>(child).*subtree)(args...);
        else
            (child.*hook)(args...);
    });
}

void zux_view::broadcastAuxInt(int number) { broadcast(&zux::setAuxInt, &zux_view::broadcastAuxInt, number); }
void zux_view::broadcastEngineObject(int part) {
    broadcast(&zux::setEngineObject, &zux_view::broadcastEngineObject, part);
}
void zux_view::broadcastCancel() { broadcast(&zux::onCancel, &zux_view::broadcastCancel); }
void zux_view::broadcastPresetsChanged() { broadcast(&zux::onPresetsChanged, &zux_view::broadcastPresetsChanged); }
void zux_view::broadcastLanguageChanged() { broadcast(&zux::onLanguageChanged, &zux_view::broadcastLanguageChanged); }
void zux_view::broadcastFlagsChanged() { broadcast(&zux::onFlagsChanged, &zux_view::broadcastFlagsChanged); }
void zux_view::broadcastValueChanged() { broadcast(&zux::onValueChanged, &zux_view::broadcastValueChanged); }
void zux_view::restyleTree() { broadcast(&zux::onFlagsChanged, &zux_view::restyleTree); }
