// What the decoder sees of a sound file.
#pragma once

#include <juce_core/juce_core.h>

// A WAVE, AIFF or AIFC file as a container of only the chunks that carry its sound: the format, the samples and the
// version of the form. The readers of the other chunks (cue points, loops, text) believe the counts inside them, and
// take seconds and gigabytes over a few bytes that claim millions of entries; so no decoder ever sees those. Each
// chunk kept is cut to what the file holds. Null for a file that is no such container, or cannot be opened.
std::unique_ptr<juce::InputStream> axioOpenSoundChunks(const juce::File& file);
