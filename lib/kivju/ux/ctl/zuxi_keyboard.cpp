/*
 * Turns pointer movement into note events for one engine part, and lights keys from two sources:
 * what the pointers do and what the engine reports. Pointer handlers find a key through the layout
 * and pass it to setFingerNote, which records it and sends the events. The timer polls the engine,
 * then compares the merged flags with those last shown and repaints the keys that differ. The
 * running timer also stands for the active state, so stopping it must come before the notes are
 * released.
 */
#include "ctl/zuxi_keyboard.h"

#include "vorn.h"

namespace {

using enum zuxi_keyboard_notestate::KeyFlag;

// The engine's notes are read often while the keys change, and seldom once they have stood for a while (a chord held,
// or no key at all). The reads ride on the window's frames, and so wake no thread of their own.
constexpr int kPollMs = 14, kRestingPollMs = 70, kSettleMs = 500;
constexpr float kReleaseVelocity = 0.9f;  // of the releases that have no place on a key
constexpr int kMiddleC = 60;
constexpr float kWidestUnlabelledKey = 11;
constexpr int kShadowDepth = 5;
constexpr juce::uint32 kShadowArgb = 0x4c000000;

bool isKey(int note) { return note >= 0 && note < kKeyCount; }

}  // namespace

// Merges into a copy, so the engine's flags stay as polled. Several fingers may mark one key, and
// the range test keeps kNoKey from being used as an index.
zuxi_keyboard_notestate::KeyFlags zuxi_keyboard_notestate::currentFlags() const {
    KeyFlags flags = engineFlags;
    for (const Finger& finger : fingers) {
        if (isKey(finger.overNote)) flags[size_t(finger.overNote)] |= kPointerOver;
        if (isKey(finger.downNote)) flags[size_t(finger.downNote)] |= kPointerDown;
    }
    return flags;
}

zuxi_keyboard::zuxi_keyboard(zuxParent parent) : zuxi(parent, kZuxKeyboard), zuxFrameTimer(this) {
    setWantsKeyboardFocus(true);
    // Named with its class because a virtual call in a constructor does not reach an override in a
    // derived class.
    zuxi_keyboard::onFlagsChanged();
}

void zuxi_keyboard::createFromLayout(const zuxViewLayoutRec& record) {
    zuxi::createFromLayout(record);
    startTimer(kPollMs);
}

void zuxi_keyboard::createWithBounds(zuxRect rect) {
    zuxi::createWithBounds(rect);
    startTimer(kPollMs);
}

void zuxi_keyboard::destroyNode() {
    // Notes are ended while the node still stands, before the base class takes it down.
    setActive(false);
    zuxi::destroyNode();
}

void zuxi_keyboard::setActive(bool active) {
    if (active) {
        if (!isTimerRunning()) startTimer(kRestingPollMs);
        return;
    }
    // The timer stops first: setFingerNote calls showChanges only while it runs, and showChanges
    // could start it again.
    stopTimer();
    releaseAll();
    // This also clears paintedFlags, so a later comparison could not find the keys still lit on
    // screen. Hence the full repaint.
    notes = {};
    repaint();
}

void zuxi_keyboard::setEngineObject(int part) {
    if (part != getEngineObject()) releaseAll();  // a note must end in the part where it began
    zuxi::setEngineObject(part);
}

void zuxi_keyboard::onFlagsChanged() {
    // paint covers the widget with this colour, so the widget may call itself opaque only if the
    // colour is.
    setOpaque(getAppBackgroundColour().isOpaque());
    postRefresh();
}

void zuxi_keyboard::setKeyWidth(float width) {
    layout.keyWidth = width;
    resized();
}

void zuxi_keyboard::setLowestVisibleKey(int note) {
    layout.firstKey = std::clamp(note, layout.lowestKey, layout.highestKey);
    // Goes through resized because fillWidget must fit the layout again after the first key has
    // moved.
    resized();
}

void zuxi_keyboard::setOrientation(int orientation) {
    layout.orientation = orientation;
    resized();
}

void zuxi_keyboard::resized() {
    layout.width = getWidth();
    layout.height = getHeight();
    layout.fillWidget();
    repaint();
}

// --- Playing.

void zuxi_keyboard::sendNote(FourCC eventCode, int note, int velocity) {
    kivMediaEvent event = kivMakeNoteEvent(eventCode, note, velocity, kSource_Keyboard);
    event.channel = getEngineObject();
    VornSyn_Event(getApp().zuxaGetEngineInstance(), event);
}

zuxi_keyboard::Finger* zuxi_keyboard::findFinger(int finger) {
    // An index outside the array gives null, and callers then ignore that pointer.
    return juce::isPositiveAndBelow(finger, notes.kFingerCount) ? &notes.fingers[size_t(finger)] : nullptr;
}

// The new note is stored before anything is sent. Setting the same note again sends another
// note-on and no note-off. One velocity serves both events, cut to a whole number: 0.5 becomes 63.
void zuxi_keyboard::setFingerNote(int note, float velocity, int finger) {
    Finger* state = findFinger(finger);
    if (state == nullptr) return;
    const int previous = std::exchange(state->downNote, note), midiVelocity = int(velocity * 127);
    if (isKey(note)) sendNote(kEvent_NoteOn, note, midiVelocity);
    if (isKey(previous) && previous != note) sendNote(kEvent_NoteOff, previous, midiVelocity);
    if (isTimerRunning()) showChanges();  // the finger's key at once, the engine's answer at the next poll
}

void zuxi_keyboard::releaseAll() {
    for (int finger = 0; finger < notes.kFingerCount; ++finger) setFingerNote(kNoKey, kReleaseVelocity, finger);
    // The loop has ended the notes; this also forgets which keys the pointers were over.
    notes.fingers = {};
}

// No key where another component lies on top.
zuxKeyLayout::Hit zuxi_keyboard::keyAt(juce::Point<int> point) {
    Component& window = *getTopLevelComponent();
    if (window.getComponentAt(window.getLocalPoint(this, point)) != this) return {};
    const auto hit = layout.hitTest(point);
    // The set velocity scales the one from the position: 0.8 with a hit of 0.5 gives 0.4. With the
    // position switched off it is 0.8 anywhere on the key.
    return {hit.note, settings.velocity * (settings.velocityFromPosition ? hit.velocity : 1)};
}

void zuxi_keyboard::trackPointer(juce::Point<int> point, bool down, int finger) {
    Finger* state = findFinger(finger);
    if (state == nullptr) return;
    const auto key = keyAt(point);
    // overNote is updated whether or not the pointer is down. A pressed pointer sets a note only
    // when the key under it has changed, so repeated calls over one key do not strike it again.
    const bool onAnotherKey = std::exchange(state->overNote, key.note) != key.note;
    if (!down)
        setFingerNote(kNoKey, kReleaseVelocity, finger);
    else if (onAnotherKey)
        setFingerNote(key.note, key.velocity, finger);
}

void zuxi_keyboard::trackMouseSources() {
    // Screen positions are converted to the widget's own. The index is the one fingerOf takes from
    // an event, so both routes share a Finger.
    for (const auto& pointer : juce::Desktop::getInstance().getMouseSources())
        trackPointer(getLocalPoint(nullptr, pointer.getScreenPosition()).roundToInt(), pointer.isDragging(),
                     pointer.getIndex());
}

void zuxi_keyboard::mouseMove(const juce::MouseEvent& event) {
    // Nothing is repainted here; the next poll finds the changed flag.
    if (Finger* state = findFinger(fingerOf(event))) state->overNote = keyAt(event.getPosition()).note;
}

void zuxi_keyboard::mouseDown(const juce::MouseEvent& event) {
    if (const auto key = keyAt(event.getPosition()); key.note != kNoKey)
        setFingerNote(key.note, key.velocity, fingerOf(event));
}

void zuxi_keyboard::mouseDrag(const juce::MouseEvent& event) {
    const Finger* state = findFinger(fingerOf(event));
    // Compared with the note being held, so sliding along one key sends nothing, sliding to
    // another changes the note, and sliding off the keys ends it.
    if (const auto key = keyAt(event.getPosition()); state != nullptr && key.note != state->downNote)
        setFingerNote(key.note, key.velocity, fingerOf(event));
}

void zuxi_keyboard::mouseUp(const juce::MouseEvent& event) {
    setFingerNote(kNoKey, keyAt(event.getPosition()).velocity, fingerOf(event));
}

// --- Showing.

void zuxi_keyboard::timerCallback() {
    pollEngineNotes();
    showChanges();
}

void zuxi_keyboard::showChanges() {
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    if (repaintChangedKeys()) lastChange = now;
    // The unsigned difference stays right when the millisecond counter wraps. After a change at
    // 1000, a call at 1499 keeps the short period and one at 1500 moves to the resting one.
    if (const int period = now - lastChange < kSettleMs ? kPollMs : kRestingPollMs; getTimerInterval() != period)
        startTimer(period);
}

void zuxi_keyboard::pollEngineNotes() {
    // Rebuilt from nothing at each poll, so a note that the engine no longer lists goes dark, as
    // do the notes of a query that fails.
    notes.engineFlags = {};
    const auto mark = [this](FourCC property, uint32_t flag, uint32_t flagWithValue) {
        VornNoteList list;
        int32_t word = 0;
        if (VornSyn_PropGet(getApp().zuxaGetEngineInstance(), getEngineObject(), kVornSlot_System, 0, property, word,
                            &list) < 0)
            return;
        // The count is held to the array's capacity before the span is made, and notes without a
        // key are skipped because the note is used as an index.
        for (const auto& entry : std::span(list.entries, size_t(std::clamp(list.count, 0, list.kCapacity))))
            if (isKey(entry.note))
                notes.engineFlags[size_t(entry.note)] |= flag | (entry.value > 0 ? flagWithValue : 0);
    };
    mark(kVornPropID_HeldNotes, kEngineHolds, 0);
    // A voice whose value is above 0 gets both flags, any other only kVoiceSounds. For held notes
    // the value makes no difference.
    mark(kVornPropID_VoiceNotes, kVoiceSounds, kVoiceGated);
}

bool zuxi_keyboard::repaintChangedKeys() {
    const auto flags = notes.currentFlags();
    if (flags == notes.paintedFlags) return false;
    for (int note = 0; note < kKeyCount; ++note)
        if (flags[size_t(note)] != notes.paintedFlags[size_t(note)]) repaint(layout.toWidget(layout.keyArea(note)));
    notes.paintedFlags = flags;
    return true;
}

juce::String zuxi_keyboard::getWhiteKeyText(int note) const {
    if (layout.keyWidth <= kWidestUnlabelledKey || note % kKeysPerOctave != 0) return {};
    // Only multiples of 12 get here, so the division is exact below middle C too: with
    // middleCOctave at 3, note 60 is C3, 48 is C2 and 0 is C-2.
    return "C" + juce::String((note - kMiddleC) / kKeysPerOctave + settings.middleCOctave);
}

void zuxi_keyboard::paint(juce::Graphics& g) {
    g.fillAll(getAppBackgroundColour());
    // The order gives the overlap: the shadow and the front line lie over the white keys and under
    // the black ones.
    drawKeys(g, false);
    drawEdges(g);
    drawKeys(g, true);
}

void zuxi_keyboard::drawKeys(juce::Graphics& g, bool black) const {
    const auto keyFlags = notes.currentFlags();
    for (int note = layout.lowestKey; note <= layout.highestKey; ++note) {
        const auto area = layout.toWidget(layout.keyArea(note));
        // Keys outside the clip region are skipped, which keeps the repaint of a single key cheap.
        if (layout.isBlack(note) != black || !g.clipRegionIntersects(area)) continue;
        g.setColour(getAppBackgroundColour());
        g.fillRect(area);
        g.setColour(getColourControl());
        g.drawRect(area);
        auto labelInk = getColourControl();
        if (const uint32_t lit = keyFlags[size_t(note)]) {
            // The strongest state wins. A key that is held and also sounds, but has no gated
            // voice, takes the control colour; one with only a pointer over it, or a voice that is
            // not gated, takes the disabled colour.
            const auto fill = lit & kVoiceGated                     ? getColourControlOn()
                              : lit & (kPointerDown | kEngineHolds) ? getColourControl()
                                                                    : getColourDisabled();
            g.setColour(fill);
            // The inset leaves the key's outline visible around the fill.
            g.fillRect(area.reduced(2));
            labelInk = zuxLegibleInk(labelInk, fill, getAppBackgroundColour());
        }
        drawKeyLabel(g, note, area, labelInk);
    }
}

void zuxi_keyboard::drawKeyLabel(juce::Graphics& g, int note, juce::Rectangle<int> area, juce::Colour ink) const {
    const juce::String text = getWhiteKeyText(note);
    if (text.isEmpty()) return;
    g.setColour(ink);
    // The height follows the key up to a limit. At a scale of 1, a key 12 wide gives 10.8, and one
    // 20 wide gives 12 rather than 18.
    g.setFont(zuxFont(kZuxFontText, std::min(layout.keyWidth * 0.9f, 12 * getUIScale().y)).withHorizontalScale(0.8f));
    switch (layout.orientation) {
        case kKeysFacingLeft: return g.drawFittedText(text, area.reduced(2), juce::Justification::centredLeft, 1);
        case kKeysFacingRight: return g.drawFittedText(text, area.reduced(2), juce::Justification::centredRight, 1);
        default:
            g.drawFittedText(text, area.withTrimmedLeft(1).withTrimmedBottom(2), juce::Justification::centredBottom, 1);
    }
}

// A shadow along the back of the keys and a line along their front.
void zuxi_keyboard::drawEdges(juce::Graphics& g) const {
    const int length = layout.keyArea(layout.highestKey).getRight();
    // Depth runs from the back of the keys to the front, and toWidget turns it to the orientation,
    // so one set of numbers serves each direction.
    const auto atDepth = [this](int depth) { return layout.toWidget({0, depth, 0, 0}).getPosition().toFloat(); };
    const juce::Colour shadow(kShadowArgb);
    g.setGradientFill({shadow, atDepth(0), shadow.withAlpha(0.0f), atDepth(kShadowDepth), false});
    g.fillRect(layout.toWidget({0, 0, length, kShadowDepth}));
    g.setColour(getColourControl());
    g.fillRect(layout.toWidget({0, layout.getDepth() - 1, length, 1}));
}
