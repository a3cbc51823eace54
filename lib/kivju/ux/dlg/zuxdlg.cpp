/*
 * Runs a dialog from opening to close: an opener gives it identity, bounds and frame, show() hands
 * it to the app, and a frame button or close() ends it. The target hears of each stage through
 * sendEvent and may delete the dialog while it listens. Code that goes on after an event therefore
 * checks a zuxWeak or the returned bool before it touches a member. `shown` pairs each close with
 * a show, and `manager` tells whether the dialog has an entry in the manager's list.
 */
#include "dlg/zuxdlg.h"

#include "ctl/zuxi_box.h"
#include "dlg/zuxdlgman.h"
#include "kiv_theme.h"

namespace {

// clang-format off
constexpr zuxdlg_metrics kMetrics[kZuxUIKindCount] = {
    // title  text adjusts   button    bottom  margins         small      medium
    {25,      -1, 3,  1,     28, 110,  10,     20, 200, 200,   400, 200,  440, 280},
    {25,      -1, 3,  1,     28, 110,  10,     20, 200, 200,   400, 200,  440, 280},
    {40,       0, 2, -5,     28, 110,   8,     30, 150, 200,   318, 274,  318, 274},
    {40,       0, 0, -7,     28,  60,   8,     20, 100, 100,   310, 270,  310, 270},
    {40,       0, 0, -7,     28,  60,   8,     20, 100, 100,   310, 258,  310, 258},
    {40,       0, 2, -5,     28, 110,   8,     30, 200, 150,   374, 218,  374, 218},
    {40,       0, 0, -7,     28,  60,   8,     20, 100, 100,   370, 210,  370, 210},
    {40,       0, 0, -7,     28,  60,   8,     20, 100, 100,   358, 210,  358, 210},
};

struct FrameButton {
    FourCC id;
    std::string_view text;
};

constexpr FrameButton kOk    {kZuxDlgOk,     "KEYBTN_OK"},
                      kYes   {kZuxDlgYes,    "KEYBTN_YES"},
                      kNo    {kZuxDlgNo,     "KEYBTN_NO"},
                      kSave  {kZuxDlgSave,   "KEYBTN_SAVE"},
                      kCancel{kZuxDlgCancel, "KEYBTN_CANCEL"},
                      kDone  {kZuxDlgDone,   "KEYBTN_DONE"};
// clang-format on

constexpr zuxRect kFallbackMainBounds{0, 0, 1024, 708};
// Both sides together: a dialog cut to fit keeps 5 pixels on each side.
constexpr int kLeastMargin = 10;
// A private-use code point, so it needs the icon font that buildFrame gives the button.
constexpr std::string_view kCloseGlyph = "\uF00D";

// Left to right.
std::vector<FrameButton> buttonsOf(zuxdlgButtonSet buttonSet) {
    switch (buttonSet) {
        case kZuxButtonsOk: return {kOk};
        case kZuxButtonsDone: return {kDone};
        case kZuxButtonsNoYes: return {kNo, kYes};
        case kZuxButtonsCancelOk: return {kCancel, kOk};
        case kZuxButtonsCancelSave: return {kCancel, kSave};
        default: return {};
    }
}

// Dropping the last character leaves the prefix, so \":@cb\" matches through \":@c\" while the
// title's \":@dt\" does not. A new child id with either prefix will close the dialog, and needs a
// case in resultOfButton or the result is KIV_ERR_NOT_IMPLEMENTED.
bool isFrameButton(FourCC id) { return id >> 8 == kZuxDlgOk >> 8 || id >> 8 == kZuxDlgCancel >> 8; }

KivResultCode resultOfButton(FourCC id) {
    switch (id) {
        case kZuxDlgOk:
        case kZuxDlgYes:
        case kZuxDlgSave:
        case kZuxDlgDone: return KIV_OK;
        case kZuxDlgNo:
        case kZuxDlgCancel:
        case kZuxDlgCloseBox:
        case kZuxDlgEscape:
        case kZuxDlgClose: return KIV_OK_USER_CANCEL;
        default: return KIV_ERR_NOT_IMPLEMENTED;
    }
}

}  // namespace

zuxdlg::zuxdlg(zuxParent parent, bool deletedAfterClose) : zux_view(parent, 0), deleteAfterClose(deletedAfterClose) {}

zuxdlg::~zuxdlg() {
    cutLinks();
    // The manager's list must not keep a pointer to a dead dialog.
    if (manager) manager->forget(*this);
}

const zuxdlg_metrics& zuxdlg::getMetrics() const {
    const int uiKind = getApp().zuxaGetUIKind();
    // An unknown UI kind takes the standalone row instead of reading outside the table.
    return kMetrics[uiKind >= 0 && uiKind < kZuxUIKindCount ? uiKind : kZuxUIStandalone];
}

zuxRect zuxdlg::getMainDesignBounds() const {
    const zuxRect bounds = getApp().zuxaGetDesignBounds();
    return bounds.isEmpty() ? kFallbackMainBounds : bounds;
}

// Only the size counts, as openAt centres it. With the table's first row and a main view of 1024
// by 708, large is 824 by 508, tall 824 by 608 and full 1004 by 688. Placements without a case
// come out small.
zuxRect zuxdlg::sizeOf(zuxdlgPlacement placement) const {
    const auto& m = getMetrics();
    const zuxRect main = getMainDesignBounds();
    switch (placement) {
        case kZuxPlaceMedium: return {0, 0, m.mediumWidth, m.mediumHeight};
        case kZuxPlaceLarge: return {0, 0, main.w - m.marginWidth, main.h - m.marginHeight};
        case kZuxPlaceTall: return {0, 0, main.w - m.marginWidth, main.h - m.marginHeight / 2};
        case kZuxPlaceFull: return {0, 0, main.w - m.marginAll, main.h - m.marginAll};
        default: return {0, 0, m.smallWidth, m.smallHeight};
    }
}

void zuxdlg::identify(FourCC dialogKind, FourCC dialogId, zux* listener) {
    setKind(dialogKind);
    setId(dialogId);
    setTarget(listener);
    markCreated();
}

void zuxdlg::place(zuxRect rect, bool opaque) {
    setDesignBounds(rect);
    setOpaque(opaque);
    // The hook can rely on bounds and opacity, but openAt has not built the frame's children yet.
    onBoundsSet();
}

void zuxdlg::openAt(zuxRect rect, FourCC dialogKind, FourCC dialogId, zux* listener, const zuxdlgFrame& frame) {
    identify(dialogKind, dialogId, listener);
    const zuxRect main = getMainDesignBounds();
    const int w = std::min(rect.w, main.w - kLeastMargin), h = std::min(rect.h, main.h - kLeastMargin);
    // Has to come before buildFrame, which takes the dialog's size from the design bounds.
    place({(main.w - w) / 2, (main.h - h) / 2, w, h}, frame.opaque);
    buildFrame(frame);
    activate();
}

void zuxdlg::openPlaced(zuxdlgPlacement placement, FourCC dialogKind, FourCC dialogId, zux* listener,
                        const zuxdlgFrame& frame) {
    // Here `frame` is ignored, title and buttons included, and buildBody does not run.
    if (placement >= kZuxPlacePlatform)
        identify(dialogKind, dialogId, listener);
    else
        openAt(sizeOf(placement), dialogKind, dialogId, listener, frame);
}

void zuxdlg::openSimple(zuxRect rect, FourCC dialogKind, FourCC dialogId, zux* listener, bool opaque) {
    identify(dialogKind, dialogId, listener);
    place(rect, opaque);
    activate();
}

void zuxdlg::buildFrame(const zuxdlgFrame& frame) {
    const auto& m = getMetrics();
    const zuxRect area = getDesignBounds().atOrigin();
    // Children are added from back to front: box, layout, body, then title bar and buttons, which
    // must stay on top to be clickable.
    addAt<zuxi_box>(area);
    createChildren(frame.layout);
    buildBody();

    // Without a close button its child still exists, but with no size. The title gives up the same
    // width on both sides to stay centred: at 400 wide with a close size of 25 it runs from 25 to
    // 375.
    const int closeSize = frame.closeButton ? m.titleHeight : 0;
    const int titleHeight = frame.title.isEmpty() ? 0 : m.titleHeight;
    const zuxViewLayoutRec titleBar[] = {
        zuxButton(kZuxDlgCloseBox, {0, 0, closeSize, closeSize}, kCloseGlyph).font(kZuxFontIcons, m.closeTextAdjust),
        zuxLabel(kZuxDlgTitle, {closeSize, 0, area.w - 2 * closeSize, titleHeight}, frame.title.toRawUTF8())
            .font(kZuxFontText, m.titleTextAdjust)
            .withFlagsB(kZuxTextCentred),
    };
    createChildren(titleBar);
    addButtonRow(frame.buttonSet);
}

void zuxdlg::addButtonRow(zuxdlgButtonSet buttonSet) {
    const auto& m = getMetrics();
    const zuxRect area = getDesignBounds();
    const auto buttons = buttonsOf(buttonSet);
    int x = buttons.size() == 1 ? (area.w - m.buttonWidth) / 2 : area.w / 4 - m.buttonWidth / 2;
    std::vector<zuxViewLayoutRec> row;
    for (const FrameButton& button : buttons) {
        const zuxRect rect{x, area.h - m.bottomMargin - m.buttonHeight, m.buttonWidth, m.buttonHeight};
        row.push_back(zuxButton(button.id, rect, button.text).font(kZuxFontText, m.buttonTextAdjust));
        // Mirrors the button just placed. At 440 wide with buttons of 110, the first runs from 55
        // to 165 and the second from 275 to 385. A third would land on the first, so a set holds
        // two at most.
        x = area.w - rect.right();
    }
    createChildren(row);
}

bool zuxdlg::sendEvent(zuxdlgEvent event) {
    // Taken before the call, since the listener may delete the dialog. With no target the answer
    // is true.
    const zuxWeak self(this);
    if (zux* listener = getTarget()) listener->onDialogEvent(*this, event);
    return self != nullptr;
}

zuxdlg* zuxdlg::showAndRelease(std::unique_ptr<zuxdlg> dialog) {
    const zuxWeak link(dialog.get());
    zuxdlg* released = dialog.release();
    released->show();
    if (link == nullptr) return nullptr;
    // An entry in the manager's list means that the manager now owns the dialog. Otherwise
    // ownership is still here, and the dialog is closed and deleted below.
    if (released->manager) return released;
    // The target has heard that the dialog will show, so it must hear of its end.
    released->close();
    // The listener may have deleted the dialog during close(); the link is then null and the
    // delete does nothing.
    delete link.get();
    return nullptr;
}

void zuxdlg::show() {
    shown = true;
    // `shown` is set before the event and read again after it, so a target that calls close()
    // while handling kZuxDlgWillShow keeps the dialog from opening. The order of the test matters:
    // after a false sendEvent the member is gone.
    if (sendEvent(kZuxDlgWillShow) && shown) getApp().zuxaDlgOpen(*this, deleteAfterClose);
}

void zuxdlg::close() {
    // Cleared first, so a close() from within onClosing or a listener returns at once and the
    // target hears of each stage once.
    if (!std::exchange(shown, false)) return;
    const zuxWeak self(this);
    onClosing();
    if (self == nullptr || !sendEvent(kZuxDlgWillClose)) return;
    getApp().zuxaDlgClose(*this);
    if (self != nullptr) sendEvent(kZuxDlgDidClose);
}

bool zuxdlg::isOpen() const { return getApp().zuxaDlgIsOpen(*this); }

void zuxdlg::onChildGestureEnd(zux& child, bool committed) {
    // Gestures that were not committed, and those of other children, take the ordinary path of a
    // view.
    if (!committed || !isFrameButton(child.getId())) return zux_view::onChildGestureEnd(child, committed);
    closeWith(child.getId());
}

void zuxdlg::closeWith(FourCC frameButtonId) {
    // Button and result are set before close(), so that listeners can read them during the closing
    // events. A plain close() leaves both as they were.
    buttonId = frameButtonId;
    result = resultOfButton(buttonId);
    close();
}

void zuxdlg::onChildEvent(zux& child) {
    if (zux* next = getForwardTarget()) next->onChildEvent(child);
}

void zuxdlg::onChildValueSet(zux& child, int32_t value) {
    if (zux* next = getForwardTarget()) next->onChildValueSet(child, value);
}

void zuxdlg::paint(juce::Graphics& g) {
    const juce::Colour background = kivThemeGetAppDlgContentBGColor();
    // JUCE draws nothing behind an opaque component, so its fill must not let anything through.
    g.fillAll(isOpaque() ? background.withAlpha(1.0f) : background);
}
