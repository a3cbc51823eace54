/*
 * Wraps a node in a dialog, either framed or as a bare drop-down panel, and keeps only a weak link
 * to it once it is a child. The framed kind holds the node back until buildBody works out the room
 * that title bar and buttons leave; the panel places it as soon as it is opened. Both use the same
 * helper, which sets the target, lets the node build itself and then adds it.
 */
#include "dlg/zuxdlg_view.h"

namespace {

void host(zuxdlg& dialog, std::unique_ptr<zux> node, zuxRect rect) {
    // The node may use its target while it builds itself, and addChild resets it.
    node->setTarget(dialog.getTarget());
    node->createWithBounds(rect);
    dialog.addChild(std::move(node)).setTarget(dialog.getTarget());
}

}  // namespace

// The weak link is taken while node still holds the pointer: hosted is declared before
// awaitingFrame, so it is initialized before the move.
zuxdlg_view::zuxdlg_view(zuxParent parent, std::unique_ptr<zux> node, const zuxdlgFrame& frame)
    : zuxdlg(parent),
      hosted(node.get()),
      awaitingFrame(std::move(node)),
      hasTitle(frame.title.isNotEmpty()),
      hasButtons(frame.buttonSet != kZuxButtonsNone) {}

void zuxdlg_view::buildBody() {
    // The move below empties awaitingFrame, so a second build adds nothing.
    if (!awaitingFrame) return;
    const auto& m = getMetrics();
    auto body = getDesignBounds().atOrigin().toJuce();
    if (hasTitle) body.removeFromTop(m.titleHeight);
    if (hasButtons) body.removeFromBottom(m.bottomMargin + m.buttonHeight);
    host(*this, std::move(awaitingFrame), zuxRect::from(body));
}

void zuxdlg_view::activate() {
    if (hosted != nullptr) hosted->setAutoScale(true);
    zuxdlg::activate();
}

void zuxdlg_view::onClosing() {
    // The link is null if no node was given or it has been deleted since.
    if (hosted == nullptr) return;
    if (hosted->isView())
        static_cast<zux_view&>(*hosted.get()).broadcastCancel();
    else
        hosted->onCancel();
}

zuxdlg_view* zuxdlg_view_open(zuxParent parent, zuxdlgPlacement placement, FourCC id, zux* target,
                              std::unique_ptr<zux> hosted, const juce::String& title, zuxdlgButtonSet buttonSet,
                              bool opaque) {
    const zuxdlgFrame frame{title, buttonSet, opaque};
    auto dialog = std::make_unique<zuxdlg_view>(parent, std::move(hosted), frame);
    dialog->openPlaced(placement, kZuxDlgView, id, target, frame);
    return zuxdlg::present(std::move(dialog));
}

zuxdlg_view* zuxdlg_view_openObjectDraw(zuxParent parent, zuxRect rect, zux* target, std::unique_ptr<zux> hosted) {
    const zuxdlgFrame frame{"object draw", kZuxButtonsDone};
    auto dialog = std::make_unique<zuxdlg_view>(parent, std::move(hosted), frame);
    dialog->openAt(rect, kZuxDlgView, zuxdlg_view::kObjectDrawId, target, frame);
    return zuxdlg::present(std::move(dialog));
}

void zuxdlg_overlay::open(FourCC dialogId, zuxRect rect, zux* listener, std::unique_ptr<zux> node) {
    hosted = node.get();
    openSimple(rect, kZuxDlgOverlay, dialogId, listener, false);
    // The panel itself is placed at rect, so its child starts at the panel's own origin.
    if (node) host(*this, std::move(node), rect.atOrigin());
}

void zuxdlg_overlay::activate() {
    zuxdlg::activate();
    if (hosted != nullptr) hosted->activate();
}

void zuxdlg_overlay::showOverlay() {
    refreshScaledBounds();
    show();
}

void zuxdlg_overlay::destroyNode() {
    // Closing may delete this panel, so the base class gets its turn only if the weak link still
    // holds.
    const zuxWeak self(this);
    close();
    if (self != nullptr) zuxdlg::destroyNode();
}
