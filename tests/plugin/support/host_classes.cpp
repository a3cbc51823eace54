// JUCE's processor module once more, this time with the host classes, which the product must not carry.
#include <juce_audio_processors/juce_audio_processors.cpp>
