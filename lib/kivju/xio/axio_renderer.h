// The bridge's work on the audio thread: input gain, the engine's render, hooks, output gain, meters and load.
#pragma once

#include <array>
#include <atomic>
#include <cmath>

#include "axio.h"

// The gains and peak meters of the inputs or of the outputs. Every call is real-time safe.
class AxioLevels {
public:
    AxioLevels(float initialDb, float initialGain);

    void setLevelPan(float newLevelDb, float newPan);
    float getLevelPan(float* panOut) const;
    float takeMeterDb(int channel);

    // Audio thread. Without `in`, the channel is silent. A new gain is reached in a straight line over
    // kGlideSeconds at the device's rate, so that a level that jumps does not click; after a buffer that carried no
    // sound, at once.
    void process(int channel, const float* in, float* out, int frames);

    static constexpr double kGlideSeconds = 0.01;
    // Any thread. A glide under way keeps its pace; the next one takes the new rate's.
    void setSampleRate(float rate);
    int getGlideFrames() const { return glideFrames; }
    // Audio thread. A channel that the device lacks shows the first one's level.
    void mirrorFirstMeter(int channel) { channels[channel].peak = channel > 0 ? channels[0].peak.load() : 0; }

private:
    struct Channel {
        std::atomic<float> gain, peak;
        std::atomic<bool> peakWasRead;
        // The audio thread's own.
        float applied = 0, step = 0, target = 0;
        int glideLeft = 0;
        bool heard = false;  // whether the last buffer of any length carried a sound
    };

    std::array<Channel, kAxioChannels> channels;
    std::atomic<float> levelDb, pan;
    std::atomic<int> glideFrames = framesAt(kDefaultSampleRate);

    static int framesAt(float rate) { return std::max(int(std::lround(rate * kGlideSeconds)), 1); }
};

// Hooks that one thread adds and removes while the audio thread calls them.
class AxioHooks {
public:
    KivResultCode add(AxioRenderHook hook, void* context);
    KivResultCode remove(AxioRenderHook hook, void* context);
    void call(const KIVAX_AUDIO_BLOCK& block, kivMediaEventList* events);

private:
    enum State { kEmpty, kReady, kCalling };

    // `hook` and `context` are written only while the slot is empty.
    struct Slot {
        bool moves(State from, State to) { return state.compare_exchange_strong(from, to); }

        std::atomic<State> state = kEmpty;
        AxioRenderHook hook = nullptr;
        void* context = nullptr;
    };

    std::array<Slot, 4> slots;
};

class AxioLoadMeter {
public:
    void callbackEnded(juce::int64 startTicks);  // audio thread
    float takeAverage();                         // message thread

private:
    std::atomic<juce::int64> lastEnd, busyTicks, totalTicks;
    float average = 0;
};

// Sees, and may change, what passes through a bridge. Only the diagnostics have one.
class AxioTap {
public:
    virtual ~AxioTap() = default;

    // Audio thread.
    virtual void beforeEngine(const KIVAX_AUDIO_BLOCK& block, kivMediaEventList* events) = 0;
    virtual void afterOutputGain(const KIVAX_AUDIO_BLOCK& block) = 0;
    virtual void callbackEnded(juce::int64 startTicks) = 0;
    // MIDI thread. An error stops the event.
    virtual KivResultCode midiReceived(const kivMediaEvent& event) = 0;
};

class AxioRenderer {
public:
    // Audio thread. Outputs may share their memory with inputs. If the engine fails, they are silent. `transport` goes
    // to the engine ahead of the list, for the transport event in it.
    KivResultCode render(int instance, const KIVAX_AUDIO_BLOCK& device, kivMediaEventList* events,
                         const kivTransportDetail* transport = nullptr);

    AxioLevels input{kAxioSilenceDb, 0};
    AxioLevels output{0, 1};
    AxioHooks hooks;
    AxioLoadMeter load;
    std::atomic<AxioTap*> tap = nullptr;

private:
    KivResultCode renderSlice(int instance, const KIVAX_AUDIO_BLOCK& device, int start, int frames,
                              kivMediaEventList* events);

    float inputBuffers[kAxioChannels][kAxioMaxFrames]{};
};
