/*
 * Renders a kit offline through an engine instance, keeps the stereo output in memory and derives
 * figures from it. A Player owns one engine for one performance: controls and early events go in
 * first, then the keys, and every buffer it plays is appended to a Recording. That recording then
 * goes to the measuring functions, which touch no engine. Gestures are judged by recording the
 * same chord twice, plain and with one thing changed, each time on a new Player so that nothing
 * carries over. The cost measurement drives a Player directly and discards the sound.
 */
#include "audition.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <numbers>
#include <numeric>

#include "params/system.h"
#include "wiring.h"

namespace kitc {

namespace {

constexpr int kBufferSize = 256;

size_t framesIn(double seconds) { return size_t(seconds * kSampleRate); }
// The added 1e-20 keeps the logarithm finite: zero power reads as -200 dB, not minus infinity.
double powerDb(double power) { return 10 * std::log10(power + 1e-20); }
double levelDb(double level) { return powerDb(level * level); }

// A plucked saw at 110 Hz on the left and a fifth above on the right, twice a second.
float testSignal(size_t frame, int channel) {
    const double time = double(frame) / kSampleRate, phase = time * (channel ? 165 : 110);
    // The phase less its floor runs from 0 to 1 and is stretched to -1 to 1 before the gain of
    // 0.3. Each pluck has decayed to exp(-3), about 5 %, when the next one starts.
    return float(0.3 * (2 * (phase - std::floor(phase)) - 1) * std::exp(-6 * std::fmod(time, 0.5)));
}

class Player {
public:
    // An input gain of 0 stands for a kit without audio input, and play then leaves its input
    // silent. A kit that arpeggiates must name a pattern the factory has, since the result of the
    // search is dereferenced unchecked.
    Player(const Factory& factory, const Kit& kit) : inputGain(kit.inputDb > Kit::kInputOff ? gainOf(kit.inputDb) : 0) {
        Parameter{engine, kSystem, sysblock::kTempo}.set(kit.tempo);
        engine.load(kVornPropID_KitBuffer, kit.buffer);
        if (kit.arpeggiates) engine.load(kVornPropID_TrakBuffer, factory.findPattern(kit.pattern)->trak);
    }

    // Position runs from 0 to 1 across the control's own range: 0 sets its minimum, 1 its maximum,
    // 0.5 the middle of the two.
    void turn(int control, float position) {
        VornControlInfo found;
        engine.property({kVornSlot_KitControls}, kVornPropID_ControlIdInfo, control, &found);
        const float value = std::lerp(found.info.min, found.info.max, position);
        require(VornSyn_ParamSet(engine.id, 0, kVornSlot_Controls, kVornPath_ControlId, control, value), "a control");
    }

    void send(kivMediaEvent event) {
        kivMediaEventConvert(event);
        VornSyn_Event(engine.id, event);
    }

    // At velocity 0 the keys go up.
    void press(const std::vector<int>& notes, int velocity) {
        for (const int note : notes) send(kivMakeMidiEvent(kMidi_NoteOn, note, velocity));
        // Besides the notes, this gates the test signal in play, so the audio input stops with the
        // keys.
        keysDown = velocity > 0;
    }

    // Adds a buffer to the recording, and answers its peak.
    float play(Recording& recording) {
        const size_t start = recording.size();
        KIVAX_AUDIO_BLOCK block{.frames = kBufferSize, .numInputs = 2, .numOutputs = 2};
        for (int channel = 0; channel < 2; ++channel) {
            auto& samples = recording.channels[size_t(channel)];
            // Growing the vector fills the new frames with zeros, which is the silent input when
            // no test signal is written. The pointer is taken after the resize, since growth may
            // move the samples, and holds for this buffer only.
            samples.resize(start + kBufferSize);
            // Input and output share the same memory, so the engine's output replaces the test
            // signal in the recording.
            block.inputs[channel] = block.outputs[channel] = &samples[start];
            // The signal is computed from the frame's place in the whole recording, so it runs on
            // without a jump from buffer to buffer and is the same in two recordings of equal
            // timing.
            for (size_t frame = start; keysDown && inputGain > 0 && frame < samples.size(); ++frame)
                samples[frame] = float(inputGain) * testSignal(frame, channel);
        }
        VornSyn_Shred(engine.id, block);
        float peak = 0;
        for (int i = 0; i < kBufferSize; ++i)
            peak = std::max({peak, std::abs(block.outputs[0][i]), std::abs(block.outputs[1][i])});
        return peak;
    }

    void playFor(double seconds, Recording& recording) {
        // Rounds up to whole buffers: 0.6 s at 48 kHz is 28,800 frames, or 112.5 buffers, so 113
        // are played.
        for (const size_t end = recording.size() + framesIn(seconds); recording.size() < end;) play(recording);
    }

    int voices() const {
        VornNoteList list;
        engine.property(kSystem, kVornPropID_VoiceNotes, 0, &list);
        return list.count;
    }

private:
    Instance engine{16};
    const double inputGain;
    bool keysDown = false;
};

// The squares of a channel under the K weighting of ITU-R BS.1770, at 48 kHz.
std::vector<double> weightedSquares(const std::vector<float>& samples) {
    struct Stage {
        double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    };
    Stage stages[]{{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585},
                   {1, -2, 1, -1.99004745483398, 0.99007225036621}};
    std::vector<double> squares;
    for (double x : samples) {
        // The stages run in series, each taking the previous one's output through x. Their two
        // delays persist from sample to sample and start at zero for each channel.
        for (Stage& s : stages) {
            const double y = s.b0 * x + s.z1;
            s.z1 = s.b1 * x - s.a1 * y + s.z2;
            s.z2 = s.b2 * x - s.a2 * y;
            x = y;
        }
        squares.push_back(x * x);
    }
    return squares;
}

double loudnessOf(const Recording& recording) {
    constexpr double kOffsetLufs = -0.691;
    const size_t window = framesIn(0.4);
    const auto left = weightedSquares(recording.channels[0]), right = weightedSquares(recording.channels[1]);
    double sum = 0, loudest = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        // A running sum over the last 0.4 s: each step adds the newest squares of both channels
        // and drops those that leave the window. The loudest window counts, and a recording
        // shorter than the window is still divided by its full length.
        sum += left[i] + right[i] - (i >= window ? left[i - window] + right[i - window] : 0);
        loudest = std::max(loudest, sum);
    }
    return kOffsetLufs + powerDb(loudest / double(window));
}

double peakOf(const Recording& recording) {
    float peak = 0;
    for (const auto& samples : recording.channels)
        for (const float sample : samples) peak = std::max(peak, std::abs(sample));
    return peak;
}

// Power of the difference relative to the plain recording, over the frames both have. A copy at
// half the level differs by a quarter of the power, about -6 dB; a silent one gives 0 dB.
double differenceDb(const Recording& plain, const Recording& changed) {
    double difference = 0, power = 0;
    for (size_t channel = 0; channel < 2; ++channel) {
        for (size_t i = 0; i < std::min(plain.size(), changed.size()); ++i) {
            const double a = plain.channels[channel][i], b = changed.channels[channel][i];
            difference += (a - b) * (a - b);
            power += a * a;
        }
    }
    return powerDb(difference) - powerDb(power);
}

}  // namespace

// The peak between the samples too, interpolated four times over as BS.1770 measures it. Each of the three phases
// between two samples is a Hann-windowed sinc of 16 taps, scaled to pass DC unchanged.
double truePeakOf(const Recording& recording) {
    constexpr int kPhases = 4, kHalfTaps = 8;
    std::array<std::array<double, 2 * kHalfTaps>, kPhases> taps{};
    for (int phase = 1; phase < kPhases; ++phase) {
        double sum = 0;
        for (int k = 0; k < 2 * kHalfTaps; ++k) {
            // The distance from the interpolated point to tap k, in samples. As phase is 1 to 3,
            // it is never a whole number, so the division by it below is never by zero; it stays
            // within 7.75 either way, inside the window's zeros at 8.
            const double offset = double(k - kHalfTaps + 1) - double(phase) / kPhases;
            const double window = 0.5 * (1 + std::cos(std::numbers::pi * offset / kHalfTaps));
            sum += taps[size_t(phase)][size_t(k)] =
                window * std::sin(std::numbers::pi * offset) / (std::numbers::pi * offset);
        }
        for (double& tap : taps[size_t(phase)]) tap /= sum;
    }
    double peak = 0;
    for (const auto& samples : recording.channels) {
        // Samples beyond either end read as zero, so the taps may reach past the recording.
        const auto at = [&](long i) { return i >= 0 && i < long(samples.size()) ? double(samples[size_t(i)]) : 0; };
        for (long i = 0; i < long(samples.size()); ++i) {
            peak = std::max(peak, std::abs(at(i)));
            for (size_t phase = 1; phase < kPhases; ++phase) {
                double sum = 0;
                for (long k = 0; k < 2 * kHalfTaps; ++k) sum += taps[phase][size_t(k)] * at(i + k - kHalfTaps + 1);
                peak = std::max(peak, std::abs(sum));
            }
        }
    }
    return peak;
}

Recording record(const Factory& factory, const Kit& kit, const Performance& performance) {
    constexpr double kLongestGap = 1.5;  // seconds between two echoes
    Player player(factory, kit);
    Recording recording;
    if (performance.control) player.turn(performance.control, performance.position);
    for (const kivMediaEvent& event : performance.before) player.send(event);

    player.press(performance.notes, performance.velocity);
    player.playFor(performance.hold, recording);
    player.press(performance.notes, 0);
    if (!performance.then.empty()) {
        player.playFor(performance.gap, recording);
        player.press(performance.then, performance.velocity);
        player.playFor(performance.hold, recording);
        player.press(performance.then, 0);
    }

    const size_t end = recording.size() + framesIn(performance.tail);
    const double silence = gainOf(kSilenceDb);
    // The tail ends at its full length, or sooner once 1.5 s pass with neither a peak above
    // silence nor a voice left. Waiting that long keeps an echo that returns after a pause from
    // being cut off.
    for (size_t heard = recording.size(); recording.size() < std::min(end, heard + framesIn(kLongestGap));)
        if (player.play(recording) > silence || player.voices() > 0) heard = recording.size();
    return recording;
}

Measures measure(const Recording& recording, const Performance& performance) {
    const size_t held = std::min(framesIn(performance.hold), recording.size());
    const double silence = gainOf(kSilenceDb);
    double dc = 0;
    // Starts at the end of the hold, so a recording with nothing audible after it reports a tail
    // of 0 s.
    size_t lastHeard = held;
    bool finite = true;
    for (const auto& samples : recording.channels) {
        dc = std::max(dc, std::abs(std::accumulate(samples.begin(), samples.begin() + long(held), 0.0)) / double(held));
        for (size_t i = 0; i < samples.size(); ++i) {
            // Checked apart from the levels because a NaN compares false in std::max and would
            // leave the peak as it was.
            finite &= std::isfinite(samples[i]);
            if (std::abs(samples[i]) > silence) lastHeard = std::max(lastHeard, i);
        }
    }
    return {loudnessOf(recording), levelDb(peakOf(recording)), levelDb(dc), double(lastHeard - held) / kSampleRate,
            finite};
}

std::vector<Gesture> tryGestures(const Factory& factory, const Kit& kit, bool withControls) {
    const Performance chord{.hold = withControls ? 1.2 : 0.6, .tail = withControls ? 0.8 : 0};
    const Recording plain = record(factory, kit, chord);
    std::vector<Gesture> gestures;
    const auto attempt = [&](std::string_view name, auto change) {
        Performance changed = chord;
        change(changed);
        const Recording recording = record(factory, kit, changed);
        return Gesture{std::string(name), differenceDb(plain, recording), levelDb(peakOf(recording))};
    };
    const auto sending = [](kivMediaEvent event) { return [=](Performance& p) { p.before = {event}; }; };
    const auto turning = [](int id, float position) {
        return [=](Performance& p) { std::tie(p.control, p.position) = std::pair(id, position); };
    };
    for (const PanelControl& control : std::span(kPanelControls).first(withControls ? kPanelControls.size() : 0)) {
        const Gesture down = attempt(control.name, turning(control.id, 0));
        const Gesture up = attempt(control.name, turning(control.id, 1));
        // Reports the change made by the top position alone, but the louder peak of the two ends.
        gestures.push_back({up.name, up.changeDb, std::max(up.peakDb, down.peakDb)});
    }
    gestures.push_back(attempt("bend", sending(kivMakeMidiEvent(kMidi_PitchBend, 127, 127))));
    gestures.push_back(attempt("wheel", sending(kivMakeMidiEvent(kMidi_Controller, kMidiCC_ModWheel, 127))));
    gestures.push_back(attempt("velocity", [](Performance& p) { p.velocity = 40; }));
    return gestures;
}

double costOf(const Factory& factory, const Kit& kit) {
    constexpr int kRuns = 8, kBuffers = 10;
    const std::vector notes{48, 52, 55, 59, 62, 66, 69, 72};
    Player player(factory, kit);
    player.press(notes, 100);
    double best = INFINITY;
    // The first run is timed regardless; later ones only while voices still sound, as an engine
    // fallen silent would look cheap. The fastest run is kept, since interruptions can only
    // lengthen one.
    for (int run = 0; run < kRuns && (run == 0 || player.voices() > 0); ++run) {
        Recording recording;
        const auto start = std::chrono::steady_clock::now();
        for (int buffer = 0; buffer < kBuffers; ++buffer) player.play(recording);
        best =
            std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    return best / double(kBuffers * kBufferSize * notes.size());
}

// Workers draw indices from a shared counter, so each index is handed out once, in no fixed order
// of completion; work must bear concurrent calls. The clamp covers a hardware_concurrency of 0,
// its answer when the count is unknown.
void inParallel(size_t count, const std::function<void(size_t)>& work) {
    std::atomic<size_t> next = 0;
    std::vector<std::future<void>> workers(std::clamp(std::thread::hardware_concurrency(), 1u, 6u));
    for (auto& worker : workers) {
        worker = std::async(std::launch::async, [&] {
            for (size_t index; (index = next++) < count;) work(index);
        });
    }
    // Waits for the workers and rethrows an exception from work. The remaining futures, made by
    // std::async, still block when destroyed, so the counter and work outlive every thread that
    // refers to them.
    for (auto& worker : workers) worker.get();
}

}  // namespace kitc
