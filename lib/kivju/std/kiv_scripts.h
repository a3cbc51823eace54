// What the language service needs to know about writing systems.
#pragma once

#include <juce_core/juce_core.h>

// JUCE draws characters strictly in the order of the text, so the Devanagari and Tamil vowel signs that are
// stored after their consonant but written before it have to be moved there.
juce::String kivScriptVisualOrder(const juce::String& text);
