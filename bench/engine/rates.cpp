// Whether a factory kit sounds the same at every rate: each kit plays an 8-note chord at velocity 100 for 2 s, in
// buffers of 512 frames with its pattern off, at 44.1, 48, 88.2, 96, 176.4 and 192 kHz, and for each rate against
// 48 kHz the held chord's power between 20 Hz and 20 kHz (dB), the centroid of its spectrum in that band (%), and the
// pitch of the strongest line of the whole band (cents). Only the audible band is compared: what a higher rate holds
// above 20 kHz the lower ones cannot. A kit that has fallen silent by the end of the hold has no pitch there.
// QUORVELIN_KITS, a part of a kit's "bank<number>/<name>", measures only the kits that hold it ("|" parts several);
// QUORVELIN_CONTENT names another folder of kit sources than the project's. With QUORVELIN_FOLD set, a higher rate's
// loudness and centroid are those of its whole spectrum folded into 48 kHz's band, as sampling at 48 kHz folds it:
// where they then agree, what set the rates apart was the aliases that 48 kHz folds into the band, of a shaper, a
// folder or a crusher. QUORVELIN_TOP gives another top of the band than 20 kHz, in hertz, for loudness and centroid:
// where the rates then agree, what set them apart lay above it, where 48 kHz's filters near their Nyquist frequency.
// QUORVELIN_PROCBUF gives the size of the sub-blocks at 48 kHz (8 << it samples), and the same length in time at the
// other rates, as near as a power of two comes: where the rates then agree, what set them apart was a sub-block of as
// many samples at every rate, across which a modulator's value glides (the steps of a step generator).
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench.h"
#include "compiler/audition.h"
#include "engine/support/engine_rig.h"
#include "params/system.h"

namespace {

constexpr double kRates[] = {44100, 48000, 88200, 96000, 176400, 192000};
constexpr size_t kReference = 1;  // 48 kHz
constexpr int kChord[] = {48, 52, 55, 59, 62, 65, 69, 72};
constexpr double kHold = 2, kLowest = 20, kHighest = 20000;
constexpr double kWindow = 4096;                                             // samples at 48 kHz
constexpr double kLoudnessLimit = 0.5, kCentroidLimit = 5, kPitchLimit = 1;  // dB, %, cents

struct Heard {
    double powerDb;   // 20 Hz to 20 kHz
    double centroid;  // Hz, in that band
    double pitch;     // Hz: the strongest line of the whole band; NaN for silence
    double cents;     // of the pitch against the reference's
    bool moved;       // another line than the reference's is the strongest, and a line stands beside where the
                      // reference's stood: the cents are that line's (two detuned voices, sidebands of a vibrato)
};

constexpr double kSilence = 1e-10;  // a mean square, -100 dB

std::vector<float> mono(const StereoSignal& heard) {
    std::vector<float> sum(heard.left.size());
    for (size_t i = 0; i < sum.size(); ++i) sum[i] = 0.5f * (heard.left[i] + heard.right[i]);
    return sum;
}

// Welch's method with Hann windows of 85 ms, half overlapping, so that a hit at the chord's start counts as much as
// its sustain. Each window's squares are scaled to a mean square of the signal, whatever its length. The windows are
// as long at every rate, since a hit that decays within a few of them weighs as the windows fall on it: 44.1 kHz's
// windows of a power of two, 93 ms, put percussion 0.6 dB below 48 kHz's, and 88.2 and 176.4 kHz's with it.
void measureBand(const std::vector<float>& held, double rate, Heard& heard) {
    const bool folds = std::getenv("QUORVELIN_FOLD") && rate > kRates[kReference];
    const double half = kRates[kReference] / 2;
    const double highest = std::getenv("QUORVELIN_TOP") ? std::atof(std::getenv("QUORVELIN_TOP")) : kHighest;
    const auto size = size_t(std::lround(kWindow * rate / kRates[kReference]));
    double power = 0, moment = 0;
    int windows = 0;
    for (size_t start = 0; start + size <= held.size(); start += size / 2, ++windows) {
        const auto lines = lineAmplitudes(std::span(held).subspan(start, size));
        // lineAmplitudes() gives 2|X|/N for a Hann window whose mean square is 3/8: a line's mean square is a^2/2.
        // It pads the window to a power of two, whose bins share each line's square as padded / size of them.
        const double padded = double(2 * lines.size()), share = double(size) / padded;
        for (size_t k = 0; k < lines.size(); ++k) {
            double frequency = double(k) * rate / padded;
            if (folds) frequency = half - std::abs(std::fmod(frequency, 2 * half) - half);
            if (frequency < kLowest || frequency > highest) continue;
            const double square = lines[k] * lines[k] / 2 / 1.5 * share;  // 1.5: the Hann window's equivalent bandwidth
            power += square;
            moment += square * frequency;
        }
    }
    power /= std::max(windows, 1);
    moment /= std::max(windows, 1);
    heard.powerDb = 10 * std::log10(power + 1e-30);
    heard.centroid = power > 0 ? moment / power : 0;
}

// The frequency of the line that peaks within a step of `coarse`: a search for the peak of the Hann-windowed
// transform itself, which stands between the bins.
double refine(std::span<const float> part, double coarse, double step, double rate) {
    double low = std::max(coarse - step, 0.0), high = coarse + step;
    for (int round = 0; round < 48; ++round) {
        const double a = low + (high - low) / 3, b = high - (high - low) / 3;
        if (amplitudeAt(part, a, rate) < amplitudeAt(part, b, rate))
            low = a;
        else
            high = b;
    }
    return (low + high) / 2;
}

// The bin of the strongest line in [from, to) hertz.
size_t strongestIn(const std::vector<double>& lines, double step, double from, double to) {
    size_t best = size_t(from / step);
    for (size_t k = best; k < lines.size() && double(k) * step < to; ++k)
        if (lines[k] > lines[best]) best = k;
    return best;
}

// The last second of the hold but 50 ms.
std::span<const float> steadyPart(const std::vector<float>& held, double rate) {
    const size_t length = size_t(rate), end = held.size() - size_t(rate / 20);
    return std::span(held).subspan(end - length, length);
}

// Against `reference`, unless that is null.
void measurePitch(const std::vector<float>& held, double rate, const Heard* reference, Heard& heard) {
    const auto part = steadyPart(held, rate);
    double square = 0;
    for (const float sample : part) square += double(sample) * sample;
    heard.pitch = heard.cents = NAN;
    if (square / double(part.size()) < kSilence || (reference && std::isnan(reference->pitch))) return;
    const auto lines = lineAmplitudes(part);
    const double step = rate / double(2 * lines.size());
    heard.pitch = refine(part, double(strongestIn(lines, step, kLowest, rate / 2)) * step, step, rate);
    if (!reference) return;
    const auto cents = [&](double pitch) { return 1200 * std::log2(pitch / reference->pitch); };
    heard.cents = cents(heard.pitch);
    // Within two bins the two are one line. Beyond, the line that peaks within two bins of the reference's, where
    // one does: a line that has itself moved leaves only its skirt there, which peaks at the window's edge.
    if (std::abs(heard.pitch - reference->pitch) <= 2 * step) return;
    const size_t near = strongestIn(lines, step, reference->pitch - 2 * step, reference->pitch + 2 * step);
    if (near == 0 || near + 1 >= lines.size() || lines[near] < lines[near - 1] || lines[near] < lines[near + 1]) return;
    heard.moved = true;
    heard.cents = cents(refine(part, double(near) * step, step, rate));
}

Heard play(const kitc::Kit& kit, double rate, const Heard* reference) {
    // Each as if alone, so that a kit's random draws are the same at every rate.
    EngineRig engine{float(rate), {.randomSeries = 0}};
    engine.bufferSize = 512;
    engine.set({kVornSlot_System}, sysblock::kTempo, kit.tempo);
    if (const char* set = std::getenv("QUORVELIN_PROCBUF"))
        engine.set({kVornSlot_System}, sysblock::kProcBufSet,
                   float(std::atoi(set) + std::lround(std::log2(rate / kRates[kReference]))));
    if (engine.load(kit.buffer) < 0) return {NAN, NAN, NAN, NAN, false};
    engine.render(size_t(rate / 10));  // the kit settles
    for (const int note : kChord) engine.noteOn(note);
    const std::vector<float> held = mono(engine.render(size_t(kHold * rate)));
    Heard heard{};
    measureBand(held, rate, heard);
    measurePitch(held, rate, reference, heard);
    return heard;
}

void measure() {
    const std::string kits = std::getenv("QUORVELIN_KITS") ? std::getenv("QUORVELIN_KITS") : "";
    const char* content = std::getenv("QUORVELIN_CONTENT");
    const kitc::Factory factory = kitc::compileFactory(content && *content ? content : QUORVELIN_CONTENT_DIR);
    std::vector<const kitc::Kit*> chosen;
    for (const kitc::Kit& kit : factory.kits) {
        const std::string title = "bank" + std::to_string(kit.bank) + '/' + kit.name;
        bool wanted = kits.empty();
        for (size_t start = 0; !wanted && start <= kits.size();) {
            const size_t end = std::min(kits.find('|', start), kits.size());
            wanted = title.find(kits.substr(start, end - start)) != std::string::npos;
            start = end + 1;
        }
        if (wanted) chosen.push_back(&kit);
    }

    constexpr size_t kCount = std::size(kRates);
    std::vector<std::array<Heard, kCount>> results(chosen.size());
    kitc::inParallel(chosen.size(),
                     [&](size_t kit) { results[kit][kReference] = play(*chosen[kit], kRates[kReference], nullptr); });
    kitc::inParallel(chosen.size() * kCount, [&](size_t index) {
        const size_t kit = index / kCount, rate = index % kCount;
        if (rate != kReference) results[kit][rate] = play(*chosen[kit], kRates[rate], &results[kit][kReference]);
    });

    std::printf("# against 48 kHz: loudness/dB centroid/%% pitch/cents at");
    for (const double rate : kRates)
        if (rate != kRates[kReference]) std::printf(" %g", rate / 1000);
    std::printf(
        " kHz; ! beyond %.1f dB, %.0f %%, %.0f cent; ~ another line is the strongest, the cents of the one beside"
        " the reference's; nan: silent at the hold's end\n",
        kLoudnessLimit, kCentroidLimit, kPitchLimit);
    std::array<int, kCount> beyond{};
    for (size_t kit = 0; kit < chosen.size(); ++kit) {
        const Heard& reference = results[kit][kReference];
        std::printf("%-34s %6.1f dB", chosen[kit]->name.c_str(), reference.powerDb);
        for (size_t rate = 0; rate < kCount; ++rate) {
            if (rate == kReference) continue;
            const Heard& heard = results[kit][rate];
            const double loudness = heard.powerDb - reference.powerDb;
            const double centroid = 100 * (heard.centroid / reference.centroid - 1);
            const double cents = heard.cents;
            const bool out = !(std::abs(loudness) <= kLoudnessLimit && std::abs(centroid) <= kCentroidLimit &&
                               (std::isnan(reference.pitch) || std::abs(cents) <= kPitchLimit));
            beyond[rate] += out;
            std::printf(" |%6.2f %6.1f %6.1f%s%s", loudness, centroid, cents, heard.moved ? "~" : " ", out ? "!" : " ");
        }
        std::printf("\n");
    }
    std::printf("# kits beyond the limits:");
    for (size_t rate = 0; rate < kCount; ++rate)
        if (rate != kReference) std::printf(" %d at %g kHz,", beyond[rate], kRates[rate] / 1000);
    std::printf(" of %zu\n", chosen.size());
}

const bench::Command command("rates", measure);

}  // namespace
