// The rest of JUCE's VST2 wrapper, which cannot share a translation unit with it.
#include <juce_audio_plugin_client/juce_audio_plugin_client_utils.cpp>
