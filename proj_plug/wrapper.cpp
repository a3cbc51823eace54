// JUCE's wrapper for one format. The edition's identity is compiled into it, so each plug-in has its own copy.
// The VST3 wrapper is in vst3_wrapper.cpp.
#if JucePlugin_Build_VST
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp>
#elif JucePlugin_Build_AAX
#include <juce_audio_plugin_client/juce_audio_plugin_client_AAX.cpp>
#endif
