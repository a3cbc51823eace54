// JUCE's wrapper for one format. The edition's identity is compiled into it, so each plug-in has its own copy.
// The VST3 wrapper is in vst3_wrapper.cpp.
#if JucePlugin_Build_VST
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp>

#include "plug_processor.h"

// JUCE's wrapper copies a host's input over the output before any of ours runs, by the count that the host gives: a
// negative one would copy most of memory. So each instance's render calls refuse it, once the wrapper is built.
namespace {

Vst2::AEffectProcessProc juceRender = nullptr;
Vst2::AEffectProcessDoubleProc juceRenderDouble = nullptr;

template <class Sample, auto& render>
void refusingNegativeCounts(Vst2::AEffect* effect, Sample** inputs, Sample** outputs, int frames) {
    if (frames >= 0) render(effect, inputs, outputs, frames);
}

void guardRenders(jucePlugProcessor& processor) {
    auto* wrapper = dynamic_cast<JuceVSTWrapper*>(processor.getPlayHead());
    if (!wrapper) return;
    Vst2::AEffect& effect = *wrapper->getAEffect();
    // Every instance has the same two: JUCE's static ones.
    juceRender = effect.processReplacing;
    juceRenderDouble = effect.processDoubleReplacing;
    effect.processReplacing = refusingNegativeCounts<float, juceRender>;
    effect.processDoubleReplacing = refusingNegativeCounts<double, juceRenderDouble>;
}

const bool rendersAreGuarded = (jucePlugProcessor::afterVst2Wrapping = guardRenders, true);

}  // namespace
#elif JucePlugin_Build_AAX
#include <juce_audio_plugin_client/juce_audio_plugin_client_AAX.cpp>
#endif
