// Factory content small enough for a test to know by heart, and a plug-in host that takes notes.
#pragma once

#include <mutex>

#include "app_fixture.h"
#include "params/controls.h"
#include "params/system.h"
#include "qirdb/library_rig.h"

// Bank 1: Ostrevan (the default), Plain, Wild, Wrecked (which does not load). Bank 4: Bell. Bank 129: Extra.
// Patterns: Down, Up.
inline const kivqir_content& smallFactory() {
    static const TestContent content = [] {
        TestApp maker;
        const auto kit = [&](const char* name, std::map<FourCC, float> values = {}, const char* pattern = nullptr) {
            kiv_patch patch;
            patch.loadData(maker.rawKit(8));
            patch.setName(name);
            for (const auto& [key, value] : values) patch.setFloatParam(key, value);
            if (pattern) patch.setStringParam(kPatchKeyArpSelection, pattern);
            juce::MemoryBlock file;
            patch.saveKitZip(file);
            return std::pair(name + juce::String(".kivk"), file);
        };
        const auto plain = kit("Plain");

        // All the others have Macro A1, at a quarter.
        const FourCC type = kVornType_Control;
        maker.bridge.dspPropSet(0, kVornSlot_KitControls, 0, kVornPropID_GroupAdd, -1, &type);
        maker.bridge.dspParamSet(0, kVornSlot_KitControls, 1, stdcontrol::kId, panelcontrol::kMacroA1);
        maker.bridge.dspParamSet(0, kVornSlot_KitControls, 1, stdcontrol::kValue, 0.25f);

        TestContent made;
        made.banks[0] = zipOf({
            kit("Ostrevan", {{kPatchKeyTempo, 90}, {kPatchKeyOutputLevel, -12}}, "Up"),
            plain,
            kit("Wild", {{kPatchKeyTempo, 0}, {kPatchKeySyncMode, -70}, {kPatchKeyOutputLevel, 1e9f}}, "Sideways"),
            {"Wrecked.kivk", bytesOf("This is long enough to be taken for a kit, but it is none.")},
        });
        made.banks[2] = zipOf({kit("Bell", {{kPatchKeyTempo, 140}})});
        made.banks[3] = zipOf({kit("Extra")});
        const auto trak = maker.buffer(kVornPropID_TrakBuffer);
        made.traks = zipOf({{"Up.kivt", trak}, {"Down.kivt", trak}});
        return made;
    }();
    static const kivqir_content view = content.view();
    return view;
}

class NotingHost : public juce::AudioProcessor, private juce::AudioProcessorListener {
public:
    NotingHost() { addListener(this); }

    juce::AudioProcessorParameter& param(int index) { return *getParameters()[index]; }
    // "begin 3", "set 3", "end 3" and "display", since the last call.
    std::vector<std::string> takeNotes() {
        const std::scoped_lock lock(noting);
        return std::exchange(notes, {});
    }
    // Called with each value that the host hears of, on the thread that tells it.
    std::function<void(int index, float value)> onSet;

private:
    using Processor = juce::AudioProcessor;

    // A host hears of values on its own thread and on the message thread, as a real one may.
    void note(const std::string& what) {
        const std::scoped_lock lock(noting);
        notes.push_back(what);
    }
    void note(const std::string& what, int index) { note(what + " " + std::to_string(index)); }
    void audioProcessorParameterChanged(Processor*, int index, float value) override {
        note("set", index);
        if (onSet) onSet(index, value);
    }
    void audioProcessorParameterChangeGestureBegin(Processor*, int index) override { note("begin", index); }
    void audioProcessorParameterChangeGestureEnd(Processor*, int index) override { note("end", index); }
    void audioProcessorChanged(Processor*, const Processor::ChangeDetails&) override { note("display"); }

    const juce::String getName() const override { return {}; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    std::mutex noting;
    std::vector<std::string> notes;
};

// The tempo that the engine plays at.
inline float tempoOf(RunningApp& app) {
    app.render(0.01);
    return app.engineParam(kVornSlot_System, 0, sysblock::kTempo);
}
