// The on-screen piano. It plays the engine part that is its engine object, and lights the keys that the part holds or
// sounds. Its target hears nothing. Message thread only.
#pragma once

#include "ctl/zuxi.h"
#include "ctl/zuxi_keylayout.h"
#include "zux_frametimer.h"

struct zuxi_keyboard_notestate {
    static constexpr int kFingerCount = 32;

    enum KeyFlag : uint32_t {
        kPointerOver = 0x01,
        kPointerDown = 0x02,
        kEngineHolds = 0x04,
        kVoiceSounds = 0x08,
        kVoiceGated = 0x10,
    };
    using KeyFlags = std::array<uint32_t, kKeyCount>;

    struct Finger {
        int overNote = kNoKey, downNote = kNoKey;
    };

    // The engine's flags together with the fingers'.
    KeyFlags currentFlags() const;

    // Debug builds only: see diagnostics/zux_debug.cpp. What the first three change holds until the next poll.
    void setFlags(int note, uint32_t bits);
    void clearFlags(int note, uint32_t bits);
    void clearFlagsOfAll(uint32_t bits);
    bool hasAnyFlag(int note, uint32_t bits = ~0u) const;
    bool isGated(int note) const { return hasAnyFlag(note, kVoiceGated); }
    bool isHeld(int note) const { return hasAnyFlag(note, kPointerDown | kEngineHolds); }
    bool isOverOrSounding(int note) const { return hasAnyFlag(note, kPointerOver | kVoiceSounds); }
    // A list is &Finger::overNote or &Finger::downNote.
    using NoteList = int Finger::*;
    int countNotes(NoteList list) const;
    bool isListed(NoteList list, int note) const;
    void removeNote(NoteList list, int note);

    std::array<Finger, kFingerCount> fingers;
    KeyFlags engineFlags{}, paintedFlags{};
};

class zuxi_keyboard : public zuxi<>, private zuxFrameTimer {
public:
    explicit zuxi_keyboard(zuxParent parent);
    ~zuxi_keyboard() override { setActive(false); }

    // Creation activates it. Going inactive ends its notes and puts out its keys.
    void setActive(bool active);

    // Of a white key, in screen pixels.
    float getKeyWidth() const { return layout.keyWidth; }
    void setKeyWidth(float width);
    // It is lowered where space would be left behind the last key.
    int getLowestVisibleKey() const { return layout.firstKey; }
    void setLowestVisibleKey(int note);
    int getOrientation() const { return layout.orientation; }
    void setOrientation(int /*zuxKeyOrientation*/);

    // Has a pointer hold a note, or kNoKey. The new note starts before the old one ends. The velocity is 0 to 1.
    void setFingerNote(int note, float velocity, int finger);
    // Follows every pointer of the desktop, wherever it was pressed.
    void trackMouseSources();
    void pollEngineNotes();
    uint32_t getKeyFlags(int note) const { return notes.currentFlags().at(size_t(note)); }
    juce::String getWhiteKeyText(int note) const;

    void createFromLayout(const zuxViewLayoutRec& record) override;
    void createWithBounds(zuxRect rect) override;
    void destroyNode() override;
    void setEngineObject(int part) override;
    void onFlagsChanged() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void focusLost(FocusChangeType) override { releaseAll(); }
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override {
        trackPointer(event.getPosition(), false, fingerOf(event));
    }
    void mouseExit(const juce::MouseEvent& event) override { mouseEnter(event); }
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

    // Debug builds only: see diagnostics/zux_debug.cpp.
    void setVelocity(float velocity, bool useMousePosition);
    void setAvailableRange(int lowest, int highest);
    void setOctaveForMiddleC(int octave);
    int getKeyStartPosition(int note) const;
    int getNoteAtPosition(int x, int y);
    void updateNoteUnderMouse(const juce::MouseEvent& event, bool down);
    void repaintNote(int note);
    // The widget has no scroll buttons and plays no computer keys, so these change nothing that shows.
    void setScrollButtonsVisible(bool visible);
    void setKeyPressBaseOctave(int octave);
    void clearKeyMappings();

protected:
    // The velocity is 0 to 127.
    virtual void sendNote(FourCC eventCode, int note, int velocity);

private:
    using Finger = zuxi_keyboard_notestate::Finger;

    static int fingerOf(const juce::MouseEvent& event) { return event.source.getIndex(); }
    Finger* findFinger(int finger);
    zuxKeyLayout::Hit keyAt(juce::Point<int> point);
    void trackPointer(juce::Point<int> point, bool down, int finger);
    void releaseAll();
    void timerCallback() override;
    bool repaintChangedKeys();  // true if any key had changed
    void showChanges();
    void drawKeys(juce::Graphics& g, bool black) const;
    void drawKeyLabel(juce::Graphics& g, int note, juce::Rectangle<int> area, juce::Colour ink) const;
    void drawEdges(juce::Graphics& g) const;

    zuxKeyLayout layout;
    juce::uint32 lastChange = 0;  // of the keys shown, by the millisecond counter
    zuxi_keyboard_notestate notes;
    struct {
        float velocity = 1;
        bool velocityFromPosition = true;
        int middleCOctave = 3;
        bool scrollButtons = false;
        int keyPressBaseOctave = 6;
    } settings;
};
