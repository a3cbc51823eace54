/*
 * Carries a node from creation to deletion and passes its changes on. A setter stores the new
 * state and then calls a hook; a notification goes outward, to the application if the node is
 * bound and then to its target. Either may delete the node, so a weak link is tested after each
 * call. The host attachment and an open gesture sit in two optionals, emptied before they are
 * undone, so teardown paths can overlap.
 */
#include "zux.h"

#include <cmath>
#include <limits>

namespace {

// The lowest maximum that leaves a range above `minimum`. From 256 on, the small step is lost to rounding.
float justAbove(float minimum) {
    // At 300 neighbouring floats lie about 0.00003 apart, so adding 0.00001 changes nothing and
    // nextafter supplies about 300.00003; at 0 the small step wins.
    return std::max(minimum + 0.00001f, std::nextafter(minimum, std::numeric_limits<float>::infinity()));
}

}  // namespace

zuxParent::zuxParent(const zux* parent) : app(&parent->getApp()) {}

zux::~zux() {
    cutLinks();
    // Once more: the destructors that ran since the links were cut may have posted.
    leaveApplication();
}

void zux::cutLinks() {
    // A link made from here on must be null as well, which takes one that exists before it is cleared.
    [[maybe_unused]] const zuxWeak link(this);
    // Cleared before the host is told, so that whoever is called back from there finds the links
    // null.
    masterReference.clear();
    unregisterFromApp();
}

void zux::leaveApplication() {
    unregisterFromApp();
    app->zuxaRemoveTicks(*this);
    app->zuxaDropViewUpdates(*this);
}

void zux::createFromLayout(const zuxViewLayoutRec& record) {
    id = record.id;
    kind = record.kind;
    flagsA = record.flagsA;
    flagsB = record.flagsB;
    nodeState.minimum = record.minimum;
    nodeState.maximum = record.maximum;
    nodeState.value = record.value;
    nodeState.defaultValue = record.value;
    assignFlags = record.assignFlags;
    assignIndex = record.assignIndex;
    patchParamId = record.patchParamId;
    engineBlockId = record.engineBlockId;
    engineParamId = record.engineParamId;
    zux::applyLayoutRects(record.rects);
    // Comes last, so that the node has its range, value and bounds before the application can
    // reach it through the host parameter.
    registerWithApp();
}

void zux::applyLayoutRects(const zuxRectTable& rects) {
    setDesignBounds(rects[app->zuxaGetUIKind()]);
    if (isAssigned()) app->zuxaAssignedParamSetup(*this, false);
    markCreated();
}

void zux::createWithBounds(zuxRect rect) {
    setDesignBounds(rect);
    markCreated();
}

void zux::destroyNode() {
    leaveApplication();
    created = false;
}

void zux::registerWithApp() {
    // Makes a change of index work: attached to 4 with assignIndex now 7, the node leaves 4 and
    // then joins 7.
    unregisterFromApp();
    if (!(assignFlags & kZuxAssignHost)) return;
    attachedHostParam = assignIndex;
    app->zuxaAutoParam_AttachCtl(assignIndex, *this);
}

void zux::unregisterFromApp() {
    closeHostGesture();
    if (const auto index = std::exchange(attachedHostParam, std::nullopt)) app->zuxaAutoParam_DetachCtl(*index, *this);
}

void zux::setDesignBounds(zuxRect rect) {
    designBounds = rect;
    applyBounds();
}

zuxRect zux::getComponentBounds() const {
    return nodeComponent ? zuxRect::from(nodeComponent->getBounds()) : zuxRect{};
}

zuxRect zux::scaledBounds() const {
    if (!autoScale) return designBounds;
    const auto scale = getUIScale();
    const auto [x, y, w, h] = designBounds;
    // Each number is cut towards zero by itself: at a scale of 1.5, x 3 and w 3 give 4 and 4, so
    // the right edge is at 8, while a neighbour at 6 starts at 9.
    return {int(float(x) * scale.x), int(float(y) * scale.y), int(float(w) * scale.x), int(float(h) * scale.y)};
}

void zux::applyBounds() {
    if (nodeComponent && !designBounds.isEmpty()) nodeComponent->setBounds(scaledBounds().toJuce());
}

void zux::refreshScaledBounds() {
    if (autoScale && nodeComponent && !designBounds.isEmpty() && getComponentBounds() != scaledBounds()) applyBounds();
}

void zux::setVisible(bool visible) {
    if (nodeComponent) nodeComponent->setVisible(visible);
}

void zux::setFlagsA(uint32_t bits) {
    flagsA = bits;
    onFlagsChanged();
}

void zux::setFlagsB(uint32_t bits) {
    flagsB = bits;
    onFlagsChanged();
}

void zux::setLocked(bool locked) {
    nodeState.locked = locked;
    onValueChanged();
}

void zux::setEnabled(bool enabled) {
    nodeState.enabled = enabled;
    onValueChanged();
}

void zux::setOn(bool on) {
    nodeState.on = on;
    onValueChanged();
}

void zux::setPressed(bool pressed) {
    nodeState.pressed = pressed;
    onValueChanged();
}

void zux::setMinimum(float minimum) {
    // The maximum moves first, so a reader on another thread does not meet an empty range. From 0
    // to 1, a new minimum of 2 gives 2 to about 2.00001.
    if (getMaximum() <= minimum) nodeState.maximum = justAbove(minimum);
    nodeState.minimum = minimum;
    onValueChanged();
}

void zux::setMaximum(float maximum) {
    nodeState.maximum = maximum > getMinimum() ? maximum : justAbove(getMinimum());
    onValueChanged();
}

void zux::setRange(float minimum, float maximum) {
    // The minimum goes first because setMaximum measures against it.
    setMinimum(minimum);
    setMaximum(maximum);
}

void zux::setDefaultValue(float value) {
    nodeState.defaultValue = value;
    onValueChanged();
}

void zux::setValue(float value) {
    nodeState.value = value;
    onValueChanged();
}

void zux::setItemId(int32_t itemId) {
    nodeState.itemId = itemId;
    onValueChanged();
}

float zux::getProportion() const {
    const float span = getMaximum() - getMinimum(), above = getValue() - getMinimum();
    return span > 0 && above > 0 ? std::min(above / span, 1.0f) : 0;
}

bool zux::isAboveHalf() const {
    const float range = std::abs(getMaximum() - getMinimum());
    // Reads the stored value and not getValue, which a widget may override. Exactly half is not
    // above: 0.5 in 0 to 1 gives false.
    return range > 0 && std::abs(nodeState.value - getMinimum()) / range > 0.5f;
}

void zux::syncToggle(bool alsoSetOn) {
    const bool above = isAboveHalf();
    nodeState.value = above ? getMaximum() : getMinimum();
    if (alsoSetOn) nodeState.on = above;
}

void zux::closeHostGesture() {
    if (const auto index = std::exchange(gestureHostParam, std::nullopt)) app->zuxaAutoParam_EndGesture(*index);
}

bool zux::tellApplication(Phase phase) {
    if (!isAssigned()) return true;
    // The first notification while pressed opens the gesture; later ones find gestureHostParam
    // set.
    if ((assignFlags & kZuxAssignHost) && interactionState == kZuxPressed && !gestureHostParam) {
        gestureHostParam = assignIndex;
        app->zuxaAutoParam_BeginGesture(assignIndex);
    }
    const zuxWeak self(this);
    app->zuxaAssignedParamChanged(*this);
    if (self == nullptr) return false;
    // Comes after the change was passed on, so the last value still falls inside the gesture.
    if (phase == Phase::kOver || interactionState == kZuxReleased) closeHostGesture();
    return true;
}

template <class Call>
bool zux::tellTarget(Call call) {
    const zuxWeak self(this);
    // No target, or one already deleted, is no failure: the result tells only whether this node
    // survived.
    if (zux* listener = target) call(*listener);
    return self != nullptr;
}

bool zux::notifyGestureBegin() {
    return tellApplication(Phase::kGoingOn) && tellTarget([this](zux& to) { to.onChildGestureBegin(*this); });
}

bool zux::notifyGestureEnd() {
    return tellApplication(Phase::kOver) && tellTarget([this](zux& to) { to.onChildGestureEnd(*this, true); });
}

bool zux::notifyGestureCancel() {
    // The host's gesture closes just as after a commit; the target learns of the cancel from the
    // false.
    return tellApplication(Phase::kOver) && tellTarget([this](zux& to) { to.onChildGestureEnd(*this, false); });
}

bool zux::notifyValueChanged() {
    return tellApplication(Phase::kGoingOn) && tellTarget([this](zux& to) { to.onChildValueChanged(*this); });
}

bool zux::notifyChildEvent() {
    return tellTarget([this](zux& to) { to.onChildEvent(*this); });
}

bool zux::notifyValueSet(int32_t value) {
    return tellTarget([this, value](zux& to) { to.onChildValueSet(*this, value); });
}

void zux::postValueUpdate(uint32_t updateBits) {
    // Only the message thread may touch the component, so other threads leave the bits with the
    // application.
    if (juce::MessageManager::existsAndIsCurrentThread())
        applyValue(updateBits);
    else
        app->zuxaPostViewUpdate(*this, kZuxPostApply, updateBits);
}

void zux::postRefresh() {
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaintNow();
    else
        app->zuxaPostViewUpdate(*this, kZuxPostRepaint, 0);
}

void zux::repaintNow() {
    if (nodeComponent) nodeComponent->repaint();
}
