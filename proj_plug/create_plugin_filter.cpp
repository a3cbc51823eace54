#include "plug_processor.h"

// JUCE's wrappers call this for each instance, and own the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() {
    return new jucePlugProcessor(QUORVELIN_EDITION_NAME, !QUORVELIN_EDITION_IS_SYNTH);
}
