/*
 * Turns the kit mixer's feedback rows into a gain ramp per bus and a clip level and smoothing
 * frequency per channel, and uses them to sum the buses into the engine's feedback line. update()
 * leaves its results in gains and channels; render() glides along the gains and works the delays
 * out afresh from the rows, the tempo and the last note. Timing serves both the delay and the text
 * of the time and clock rows, so sound and display read a clock value the same way.
 */
#include "mixer/kit_feedback.h"

#include "core/feedback_line.h"

using namespace kitmixer;

namespace {

// The rows whose left value serves both channels while they are linked.
constexpr int kLinkedRows[]{kFeedbackSmooth, kFeedbackKeyTrack, kFeedbackTime, kFeedbackClip, kFeedbackClock};

// The row runs from 0 to 1.9, and its part below 1 means linked.
bool isLinked(const FIG& mixer) { return mixer.ParamValue(kFeedbackSeparate) < 1; }

float linkedValue(const FIG& mixer, int leftRow, int channel) {
    return mixer.ParamValue(isLinked(mixer) ? leftRow : leftRow + channel);
}

// 500 Hz at the centre, down to 5 Hz on the right and up to 10 kHz on the left.
float smoothingHz(float knob) { return 500 - vorn_TaperPow6(knob) * (knob < 0 ? 9500 : 495); }

// What a channel's "time" row means under its "clock" row: a division, a pitch or plain seconds.
class Timing {
public:
    // A clock value from kFirstClockSource up picks a transport slot by its offset from there;
    // below that, tuned chooses between pitch and seconds.
    Timing(const FIG& mixer, float clock, float time)
        : mixer(mixer),
          source(toInt(clock) < kFirstClockSource ? kVornNoClock
                                                  : VornTransport_SlotIdAt(mixer, toInt(clock) - kFirstClockSource)),
          tuned(toInt(clock) >= kTuned),
          time(time) {}

    // The order of the tests matters: a clock source wins, because the constructor sets tuned
    // without regard to it. A tuned delay is one period of the pitch, so 100 Hz gives 0.01 s.
    double seconds() const {
        const double rate = mixer.sampleRate;
        if (clocked()) return VornTransport_SamplesPerDiv(mixer, source, division()) / rate;
        if (tuned) return 1 / double(vorn_TuneToFreq(0, float(cents()), mixer.tuneRef));
        return std::lerp(VornFeedbackLine::minDelay(mixer.sampleRate), VornFeedbackLine::maxDelay(mixer.sampleRate),
                         double(time)) /
               rate;
    }

    VornText timeText() const {
        if (clocked()) return VornTransport_DivName(division());
        if (tuned) return pitchText(cents());
        return VornText::format("%d mSec", toInt(float(seconds() * 1000)));
    }

    VornText clockText() const {
        return clocked() ? VornTransport_SlotName(mixer, source) : tuned ? "tuned" : "internal";
    }

private:
    bool clocked() const { return source != kVornNoClock; }
    int division() const { return toInt(time * 10); }                  // "1/64" to "1/2"
    // A time of 0.5 gives 1800 cents, an octave and a half.
    int cents() const { return toInt(time * (3 * kCentsPerOctave)); }  // three octaves up from note 0

    const FIG& mixer;
    int source;
    bool tuned;
    float time;
};

}  // namespace

void VornKitFeedback::update(const FIG& mixer) {
    // Send and boost multiply before the taper, so a send of 0.5 with a boost of 2 counts as 1.
    const auto send = [&](int channel) {
        return vorn_TaperPow8(mixer.ParamValue(kFeedbackSend + channel) * mixer.ParamValue(kFeedbackBoost + channel));
    };
    const VornGainPair sends{send(kLeft), send(kRight)};
    for (int bus = 0; bus < kitbus::kBusCount; ++bus) {
        const float level = mixer.ParamValue(kFeedbackLevel + bus), balance = mixer.ParamValue(kFeedbackBalance + bus);
        // The bus level skips the taper and may be negative: -0.5 with a send gain of 0.8 scales
        // by -0.4. The test takes its magnitude so that inverted buses still sound.
        const VornGainPair scale =
            std::abs(level) > kLevelOff ? VornGainPair{level * sends.left, level * sends.right} : kNoGain;
        gains[size_t(bus)].set(VornMixLaw::rows(1, balance, kPolarityBothKept, scale), mixer);
    }
    for (const int channel : {kLeft, kRight}) {
        channels[size_t(channel)] = {dbToGain(linkedValue(mixer, kFeedbackClip, channel)),
                                     smoothingHz(linkedValue(mixer, kFeedbackSmooth, channel))};
    }
}

// In samples, before the line limits it.
int VornKitFeedback::delay(const FIG& mixer, int channel) const {
    const Timing timing(mixer, linkedValue(mixer, kFeedbackClock, channel), linkedValue(mixer, kFeedbackTime, channel));
    const float tracking = vorn_KeyTrackRatio(note, linkedValue(mixer, kFeedbackKeyTrack, channel));
    // A higher ratio shortens the line: 10 ms at 48 kHz with a ratio of 2 gives 0.01 / 2 * 48000 =
    // 240 samples.
    return toInt(float(timing.seconds() / tracking * mixer.sampleRate));
}

bool VornKitFeedback::tracksKeys(const FIG& mixer) const {
    // The goal is where a ramp is heading, so a send that is fading out already counts as silent
    // here.
    const bool sounds =
        std::ranges::any_of(gains, [](const VornGainRamp& gain) { return exceeds(gain.goal(), kInaudibleGain); });
    const auto tracks = [&](int channel) { return linkedValue(mixer, kFeedbackKeyTrack, channel) != 0; };
    return sounds && (tracks(kLeft) || tracks(kRight));
}

// The delays are set in every render: the line outlives this block's copies, and the tempo moves without notice.
void VornKitFeedback::render(const FIG& mixer, const VornPass& pass) {
    VornStereoSum sum(pass);
    // Including a bus also moves its ramp along, so this runs even if the result is silent or
    // there is no line.
    for (int bus = 0; bus < kitbus::kBusCount; ++bus) sum.include(busPort(bus), gains[size_t(bus)]);
    VornFeedbackLine* const line = mixer.engine->feedback;
    // The line reads the port back at the next render's start, so a silent sum need not pass through it.
    const bool silent = sum.empty() && line;
    // Without a line, silent is false and the port is still written, or cleared when the sum is
    // empty.
    if (!silent) sum.writeTo(kPortFeedback);
    if (!line) return;
    for (const int channel : {kLeft, kRight}) {
        const auto [clipLevel, smoothing] = channels[size_t(channel)];
        VornFeedbackLine::Channel& ring = line->channels[size_t(channel)];
        ring.setDelay(delay(mixer, channel), smoothing);
        // A silent sum left the port unwritten, so it may hold old samples and must not be read
        // here.
        if (silent)
            ring.writeSilence(size_t(pass.count));
        else
            ring.write(pass.port(kPortFeedback + channel), clipLevel);
    }
}

void VornKitFeedback::adjustInfo(const FIG& mixer, int index, VornParmInfo& info) {
    // Subtracting kRight takes a right row to its left partner; left rows find no match and keep
    // their state.
    if (std::ranges::count(kLinkedRows, index - kRight)) info.ena = !isLinked(mixer);
    if (index == kFeedbackClock || index - kRight == kFeedbackClock)
        info.max = float(VornTransport_SlotCount(mixer)) + 1.9f;
}

VornText VornKitFeedback::text(const FIG& mixer, int index, float value) {
    for (const int channel : {kLeft, kRight}) {
        if (index == kFeedbackTime + channel)
            return Timing(mixer, mixer.ParamValue(kFeedbackClock + channel), value).timeText();
        // The clock's name does not depend on the time, so 0 will do.
        if (index == kFeedbackClock + channel) return Timing(mixer, value, 0).clockText();
    }
    return mixer.row(index).show(value);
}
