// Plays a kit as the application would, and measures what comes out. For sound designers and for the tests.
#pragma once

#include <functional>

#include "compiler.h"

namespace kitc {

inline constexpr double kLongestTail = 20;  // seconds
inline constexpr double kSilenceDb = -80;

struct Recording {
    size_t size() const { return channels[0].size(); }

    std::array<std::vector<float>, 2> channels;
};

// A kit that listens to the audio input also gets a test signal while the keys are down.
struct Performance {
    std::vector<int> notes{48, 55, 64};
    int velocity = 100;
    double hold = 3;             // seconds
    double tail = kLongestTail;  // at most: the recording ends when the kit has fallen silent
    std::vector<kivMediaEvent> before{};
    int control = 0;  // the id of a control that is turned first, to this share of its range
    float position = 1;
    // Keys struck `gap` seconds after the first go up, and held as long: into the first keys' release.
    std::vector<int> then{};
    double gap = 0;
};

Recording record(const Factory& factory, const Kit& kit, const Performance& performance = {});

struct Measures {
    double loudness;  // LUFS of the loudest 400 ms, by which a drum and a pad compare
    double peakDb;
    double dcDb;  // the larger of the channels' means while the keys are down
    double tail;  // seconds from the release to silence
    bool finite;
};

Measures measure(const Recording& recording, const Performance& performance = {});

// The peak between the samples too, as BS.1770 measures it: the level that a converter may reach.
double truePeakOf(const Recording& recording);

// What a player can do besides pressing keys: the 16 controls, then "bend", "wheel" and "velocity".
struct Gesture {
    std::string name;
    double changeDb;  // the level of the difference that it makes to a short chord, against that of the chord
    double peakDb;    // a control is turned to its top for the change, and to both ends for the peak
};

inline constexpr double kAudibleChangeDb = -30;

std::vector<Gesture> tryGestures(const Factory& factory, const Kit& kit, bool withControls = true);

// Nanoseconds for each voice and sample with eight keys down, the effects included. The best of a few runs.
double costOf(const Factory& factory, const Kit& kit);

// Calls `work` with 0 .. count - 1, on several threads.
void inParallel(size_t count, const std::function<void(size_t)>& work);

}  // namespace kitc
