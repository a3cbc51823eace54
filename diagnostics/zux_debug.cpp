// Also the debug operations that the keyboard and the pop-up menu declare.
#include "zux_debug.h"

#include "ctl/zuxi_keyboard.h"
#include "ctl/zuxi_menupop.h"
#include "kiv_log_debug.h"

namespace {

constexpr int kHighestBaseOctave = 10;

// Takes the application's place for a control that has none. Lookups give null or empty values,
// ticks are refused with false, and messages and assigned parameters answer KIV_ERR_NO_HANDLER. It
// stores nothing, so the calls that remove or detach have nothing to undo. Code that runs under it
// must cope with a null main component and dialog manager.
class NoApplication final : public zux_shell {
    int zuxaGetUIKind() const override { return kZuxUIStandalone; }
    zuxUIScale zuxaGetUIScale() const override { return {}; }
    zuxRect zuxaGetDesignBounds() const override { return {}; }
    juce::Component* zuxaGetMainComponent() override { return nullptr; }
    zuxdlgman* zuxaGetDialogManager() override { return nullptr; }
    KivResultCode zuxaSendAppMsg(FourCC, int) override { return KIV_ERR_NO_HANDLER; }
    void zuxaPostViewUpdate(zux&, uint32_t, uint32_t) override {}
    void zuxaDropViewUpdates(zux&) override {}
    bool zuxaAddTickFast(zux&) override { return false; }
    bool zuxaAddTickSecond(zux&) override { return false; }
    bool zuxaAddTickSlow(zux&) override { return false; }
    void zuxaRemoveTicks(zux&) override {}
    KivResultCode zuxaAssignedParamSetup(zux&, bool) override { return KIV_ERR_NO_HANDLER; }
    KivResultCode zuxaAssignedParamChanged(zux&) override { return KIV_ERR_NO_HANDLER; }
    void zuxaAutoParam_AttachCtl(int, zux&) override {}
    void zuxaAutoParam_DetachCtl(int, zux&) override {}
    void zuxaAutoParam_BeginGesture(int) override {}
    void zuxaAutoParam_EndGesture(int) override {}
};

// True from 0 to kKeyCount - 1. The note lists mark a free finger with kNoKey, so that value must
// stay outside this range for countNotes to work.
bool isNote(int note) { return juce::isPositiveAndBelow(note, kKeyCount); }

}  // namespace

zuxParent zuxNoParent() {
    // Made on the first call and shared by all later ones. It is static so that what is returned
    // can go on referring to it; having no state, it can serve many controls at once.
    static NoApplication none;
    return none;
}

zuxi_button_icoshape::zuxi_button_icoshape(zuxParent parent) : zuxi_button_icoshape(0, parent) {}

zuxi_button_icoshape::zuxi_button_icoshape(int shapeValue, zuxParent parent)
    : zuxi_button(parent, kZuxIconShapeButton), shape(shapeValue) {}

zuxi_listbox_tags::zuxi_listbox_tags(int listValue, zuxParent parent) : zuxi_listbox(parent), tagValue(listValue) {}

// Both parts are scaled by the vertical factor alone: 3 and 5 at a y scale of 1.5 give 12.
float zuxi_menupop::scaledSum(float a, float b) const { return (a + b) * getUIScale().y; }

// --- The keyboard.

void zuxi_keyboard::setVelocity(float velocity, bool useMousePosition) {
    // Limits the velocity to 0 to 1: 1.7 becomes 1 and -0.2 becomes 0. NaN fails the comparison
    // and becomes 0 too.
    settings.velocity = velocity > 0 ? std::min(velocity, 1.f) : 0;
    settings.velocityFromPosition = useMousePosition;
}

void zuxi_keyboard::setAvailableRange(int lowest, int highest) {
    KIV_DIAG_ASSERT(isNote(lowest) && isNote(highest) && lowest <= highest);
    layout.lowestKey = std::clamp(lowest, 0, kKeyCount - 1);
    // The assertion reports a bad range but does not stop the call, so the limits are clamped as
    // well. The lower bound here is the new lowest key, which leaves at least one key: 60 and 50
    // become 60 and 60.
    layout.highestKey = std::clamp(highest, layout.lowestKey, kKeyCount - 1);
    // The first visible key was chosen for the old range, so it goes through its setter again.
    setLowestVisibleKey(layout.firstKey);
}

void zuxi_keyboard::setOctaveForMiddleC(int octave) {
    settings.middleCOctave = octave;
    repaint();
}

int zuxi_keyboard::getKeyStartPosition(int note) const {
    // A note out of range gives the position of the nearest end key. The position is in the
    // layout's coordinates, which repaintNote has to convert with toWidget.
    return layout.keyArea(std::clamp(note, 0, kKeyCount - 1)).getX();
}

int zuxi_keyboard::getNoteAtPosition(int x, int y) { return keyAt({x, y}).note; }

void zuxi_keyboard::updateNoteUnderMouse(const juce::MouseEvent& event, bool down) {
    // The event may come from another component, so its position is first made relative to the
    // keyboard.
    trackPointer(event.getEventRelativeTo(this).getPosition(), down, fingerOf(event));
}

void zuxi_keyboard::repaintNote(int note) {
    if (note >= layout.lowestKey && note <= layout.highestKey) repaint(layout.toWidget(layout.keyArea(note)));
}

void zuxi_keyboard::setScrollButtonsVisible(bool visible) {
    // std::exchange stores the new value and returns the old one, so the layout is redone only
    // when the setting really changes.
    if (std::exchange(settings.scrollButtons, visible) != visible) resized();
}

void zuxi_keyboard::setKeyPressBaseOctave(int octave) {
    KIV_DIAG_ASSERT(octave >= 0 && octave <= kHighestBaseOctave);
    settings.keyPressBaseOctave = octave;
}

void zuxi_keyboard::clearKeyMappings() {}

void zuxi_keyboard_notestate::setFlags(int note, uint32_t bits) {
    if (isNote(note)) engineFlags[size_t(note)] |= bits;
}

void zuxi_keyboard_notestate::clearFlags(int note, uint32_t bits) {
    if (isNote(note)) engineFlags[size_t(note)] &= ~bits;
}

void zuxi_keyboard_notestate::clearFlagsOfAll(uint32_t bits) {
    for (uint32_t& flags : engineFlags) flags &= ~bits;
}

bool zuxi_keyboard_notestate::hasAnyFlag(int note, uint32_t bits) const {
    // One matching bit is enough. This reads currentFlags(), whereas the setters above write
    // engineFlags.
    return isNote(note) && (currentFlags()[size_t(note)] & bits) != 0;
}

int zuxi_keyboard_notestate::countNotes(NoteList list) const {
    // `list` is a pointer to the member of Finger that is examined. Fingers are counted, not keys,
    // so two on one key count as 2.
    return int(std::ranges::count_if(fingers, isNote, list));
}

bool zuxi_keyboard_notestate::isListed(NoteList list, int note) const {
    // Without the range test, asking for kNoKey would find any free finger.
    return isNote(note) && std::ranges::count(fingers, note, list) > 0;
}

void zuxi_keyboard_notestate::removeNote(NoteList list, int note) {
    for (Finger& finger : fingers)
        if (finger.*list == note) finger.*list = kNoKey;
    // The flag belongs to the key and not to a finger, so it is cleared once no finger in this
    // list holds the note any more.
    clearFlags(note, list == &Finger::overNote ? kPointerOver : kPointerDown);
}
