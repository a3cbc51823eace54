// The whole application without a device or a window: it renders audio on demand, and its timers tick when told to.
#pragma once

#include "dlg/zuxdlgman.h"
#include "kivapp.h"
#include "kivqir/kivqir_db.h"

// An audio layer whose callback runs when the test asks for it.
class ManualAudio : public kivax {
public:
    static constexpr int kSampleRate = 48'000, kBlockFrames = 256;

    KivResultCode open(int, KivAudioCallback audio, KivNotifyCallback, void* data, int, int) override {
        callback = audio;
        userData = data;
        return KIV_OK;
    }
    KivResultCode start() override { return KIV_OK; }
    KivResultCode stop() override { return KIV_OK; }
    KivResultCode close() override { return KIV_OK; }
    float getSampleRate() override { return kSampleRate; }
    int getBufferSize() override { return kBlockFrames; }

    // In place: the buffer's two channels are the input too.
    void process(juce::AudioBuffer<float>& buffer) {
        for (int start = 0; start < buffer.getNumSamples(); start += kBlockFrames) {
            KIVAX_AUDIO_BLOCK block{std::min(kBlockFrames, buffer.getNumSamples() - start), 2, 2};
            for (int channel : {0, 1})
                block.inputs[channel] = block.outputs[channel] = buffer.getWritePointer(channel, start);
            callback(block, userData, nullptr, nullptr);
        }
    }

private:
    KivAudioCallback callback = nullptr;
    void* userData = nullptr;
};

// One run of the program, or one plug-in instance. It starts without views: call zuxaCreateViews.
class RunningApp : public kivapp {
public:
    explicit RunningApp(zuxUIKind kind = kZuxUIStandalone, juce::AudioProcessor* processor = nullptr,
                        const kivqir_content& content = kivqir_content::embedded())
        : kivapp({kind}) {
        auto layer = std::make_unique<ManualAudio>();
        audio = layer.get();
        zuxaSysCreate(0, processor, {std::move(layer), nullptr}, content);
        for (const int timer : {kFastTimer, kSecondTimer, kSlowTimer}) stopTimer(timer);
        setVisible(true);
    }

    axio& bridge() { return *zuxaGetAxio(); }
    kivqir_db& patches() { return *zuxaGetPatchDB(); }
    // Of all banks. The list of a kit selector narrows the search again at the next change.
    std::vector<kivqir_db::PresetData> allPresets() {
        patches().clearSearch();
        std::vector<kivqir_db::PresetData> presets;
        for (int i = 0; i < patches().getNumPresets(); ++i) presets.push_back(patches().getPresetAt(i));
        return presets;
    }
    zuxdlg* topDialog() { return zuxaGetDialogManager()->getTopDialog(); }

    void tickFast() { timerCallback(kFastTimer); }
    void tickSecond() { timerCallback(kSecondTimer); }
    void setScale(float factor) {
        const zuxRect design = zuxaGetDesignBounds();
        setSize(int(float(design.w) * factor), int(float(design.h) * factor));
    }

    void noteOn(int note, int velocity = 100) { bridge().sendEvent(kivMakeNoteEvent(kEvent_NoteOn, note, velocity)); }
    void noteOff(int note) { bridge().sendEvent(kivMakeNoteEvent(kEvent_NoteOff, note, 0)); }

    // Stereo.
    juce::AudioBuffer<float> render(double seconds) {
        juce::AudioBuffer<float> buffer(2, int(seconds * ManualAudio::kSampleRate));
        buffer.clear();
        audio->process(buffer);
        return buffer;
    }
    float renderRms(double seconds) {
        const auto buffer = render(seconds);
        return buffer.getRMSLevel(0, 0, buffer.getNumSamples());
    }

    // Not a number when the engine has no such parameter.
    float engineParam(FourCC slot, VornPath path, int index) {
        float value = 0;
        return bridge().dspParamGet(0, slot, path, index, value) < 0 ? std::numeric_limits<float>::quiet_NaN() : value;
    }

    ManualAudio* audio;
};
