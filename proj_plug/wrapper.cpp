// JUCE's wrapper for one format. The edition's identity is compiled into it, so each plug-in has its own copy.
// The VST3 wrapper is in vst3_wrapper.cpp.
#if JucePlugin_Build_VST
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp>

#include "plug_processor.h"

// JUCE's wrapper copies a host's input over the output before any of ours runs, by the count that the host gives: a
// negative one would copy most of memory. So each instance's render calls refuse it, once the wrapper is built.
//
// It also writes a program's name of up to 24 characters and a terminator into the host's field of 24 bytes, and a
// parameter's label, value and name of up to 24 and 32 into fields of 8. So each of those texts is made in room of
// our own and handed over cut to its field, at a character's border.
namespace {

constexpr size_t kProgramNameField = 24, kParameterTextField = 8;  // bytes, the terminator among them

// The answer to effKeysRequired that tells a host that the editor takes its keys itself. JUCE's wrapper answers 1 for
// an editor that needs keys, which JUCE's own host reads as the opposite. On Windows that host then hooks the editor's
// window to pass keys on, and the hook walks the host's list of its windows, which keeps each one after it is deleted:
// from the second editor on, the hook read and wrote freed memory, and a later instance's teardown faulted.
constexpr Vst2::VstIntPtr kEditorNeedsKeys = 0;

Vst2::AEffectProcessProc juceRender = nullptr;
Vst2::AEffectProcessDoubleProc juceRenderDouble = nullptr;
Vst2::AEffectDispatcherProc juceDispatch = nullptr;

template <class Sample, auto& render>
void refusingNegativeCounts(Vst2::AEffect* effect, Sample** inputs, Sample** outputs, int frames) {
    if (frames >= 0) render(effect, inputs, outputs, frames);
}

// The host's field for the text that a request answers; 0 for one that answers none.
size_t textFieldOf(int opcode) {
    switch (opcode) {
        case Vst2::effGetProgramName:
        case Vst2::effGetProgramNameIndexed: return kProgramNameField;
        case Vst2::effGetParamLabel:
        case Vst2::effGetParamDisplay:
        case Vst2::effGetParamName: return kParameterTextField;
        default: return 0;
    }
}

// Any thread, the audio thread among them: the room is on the stack.
Vst2::VstIntPtr withinFields(Vst2::AEffect* effect, int opcode, int index, Vst2::VstIntPtr value, void* const pointer,
                             float option) {
    if (opcode == Vst2::effKeysRequired) return kEditorNeedsKeys;
    const size_t field = textFieldOf(opcode);
    if (field == 0 || !pointer) return juceDispatch(effect, opcode, index, value, pointer, option);
    char text[128]{};  // JUCE's wrapper writes 33 bytes at most
    const auto result = juceDispatch(effect, opcode, index, value, text, option);
    size_t length = std::min(std::strlen(text), field - 1);
    while (length > 0 && (uint8_t(text[length]) & 0xC0) == 0x80) --length;  // within a character
    std::memcpy(pointer, text, length);
    static_cast<char*>(pointer)[length] = 0;
    return result;
}

void guardEntryPoints(jucePlugProcessor& processor) {
    auto* wrapper = dynamic_cast<JuceVSTWrapper*>(processor.getPlayHead());
    if (!wrapper) return;
    Vst2::AEffect& effect = *wrapper->getAEffect();
    // Every instance has the same three: JUCE's static ones.
    juceRender = effect.processReplacing;
    juceRenderDouble = effect.processDoubleReplacing;
    juceDispatch = effect.dispatcher;
    effect.processReplacing = refusingNegativeCounts<float, juceRender>;
    effect.processDoubleReplacing = refusingNegativeCounts<double, juceRenderDouble>;
    effect.dispatcher = withinFields;
}

const bool entryPointsAreGuarded = (jucePlugProcessor::afterVst2Wrapping = guardEntryPoints, true);

}  // namespace
#elif JucePlugin_Build_AAX
#include <juce_audio_plugin_client/juce_audio_plugin_client_AAX.cpp>
#endif
