// Where the keys of a piano keyboard lie.
#pragma once

#include <juce_graphics/juce_graphics.h>

inline constexpr int kKeyCount = 128;
inline constexpr int kKeysPerOctave = 12;
inline constexpr int kNoKey = -1;

// Any number but the two vertical ones is horizontal.
enum zuxKeyOrientation { kKeysHorizontal = 1, kKeysFacingLeft = 4, kKeysFacingRight = 8 };

// Works in key space: x runs along the visible keys from low to high, y from their back edge to their front.
struct zuxKeyLayout {
    struct Hit {
        int note = kNoKey;
        float velocity = 0;  // 0 at the key's back edge, towards 1 at its front
    };

    static bool isBlack(int note);

    // A key's extent along the whole, unscrolled keyboard.
    juce::Range<int> keySpan(int note) const;
    // In key space.
    juce::Rectangle<int> keyArea(int note) const;
    int getDepth() const { return isVertical() ? width : height; }

    // From key space to the widget's coordinates.
    juce::Rectangle<int> toWidget(juce::Rectangle<int> area) const;
    // The key under a point of the widget.
    Hit hitTest(juce::Point<int> point) const;

    // Lowers `firstKey` as far as is needed to leave no empty space behind the last key.
    void fillWidget();

    int width = 0, height = 0;
    int orientation = kKeysHorizontal;
    float keyWidth = 26;
    int firstKey = 36;
    int lowestKey = 0, highestKey = kKeyCount - 1;  // those outside are not there

private:
    bool isVertical() const { return orientation == kKeysFacingLeft || orientation == kKeysFacingRight; }
    Hit hitInKeySpace(juce::Point<int> point) const;
};
