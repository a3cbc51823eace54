// Oscillator mixer: a voice's matrix from eight mono sources into the filter inputs, and the sends between the filters.
#include "core/ramp.h"
#include "mixer/mixer.h"

using namespace oscmixer;

namespace {

constexpr int kSourcePorts[kSourceCount]{kPortOsc1,  kPortOsc2,      kPortOsc3,     kPortOsc3 + 1,
                                         kPortInput, kPortInput + 1, kPortFeedback, kPortFeedback + 1};

struct FilterSend {
    uint32_t pass;
    int from, to;
};

// In the order of their rows.
constexpr FilterSend kFilterSends[]{{kRunSecondPass, kPortFilter1, kPortFilter2},
                                    {kRunThirdPass, kPortFilter1, kPortFilter3},
                                    {kRunThirdPass, kPortFilter1, kPortFilter3 + 1},
                                    {kRunThirdPass, kPortFilter2, kPortFilter3},
                                    {kRunThirdPass, kPortFilter2, kPortFilter3 + 1}};
constexpr int kFilterSendCount = int(std::size(kFilterSends));

constexpr auto sourceRows(const char* to1, const char* to2, const char* to3L, const char* to3R,
                          double firstDefault = 0) {
    return join(rows({bipolarRow(to1, firstDefault)}), bipolarRows(to2, to3L, to3R), kMixerSpares<2>);
}

// Which members of a list are heard, one bit for each.
class ActiveSet {
public:
    void set(int member, bool active) { bits = uint8_t((bits & ~(1u << member)) | unsigned(active) << member); }
    bool empty() const { return bits == 0; }

    template <class Visit>
    void forEach(Visit visit) const {
        for (unsigned rest = bits; rest; rest &= rest - 1) visit(std::countr_zero(rest));
    }

private:
    uint8_t bits = 0;
};

}  // namespace

struct vornfmix_oscmix final : VornBlock<vornfmix_oscmix, kParamCount, VornMixer> {
    static constexpr uint32_t kVersionWithFilterSends = 0x01010001;

    static constexpr VornBlockType kType{kVornType_OscMixer,      "oscmix",    kMaskOscMixer, kFigNoBypass,
                                         kVersionWithFilterSends, kMixerErrors};
    // clang-format off
    static constexpr auto kParams = join(
        sourceRows("osc1  ->flt1", "osc1  ->flt2", "osc1  ->flt3L", "osc1  ->flt3R", 1),
        sourceRows("osc2  ->flt1", "osc2  ->flt2", "osc2  ->flt3L", "osc2  ->flt3R"),
        sourceRows("osc3L ->flt1", "osc3L ->flt2", "osc3L ->flt3L", "osc3L ->flt3R"),
        sourceRows("osc3R ->flt1", "osc3R ->flt2", "osc3R ->flt3L", "osc3R ->flt3R"),
        sourceRows("audInL->flt1", "audInL->flt2", "audInL->flt3L", "audInL->flt3R"),
        sourceRows("audInR->flt1", "audInR->flt2", "audInR->flt3L", "audInR->flt3R"),
        sourceRows("fbackL->flt1", "fbackL->flt2", "fbackL->flt3L", "fbackL->flt3R"),
        sourceRows("fbackR->flt1", "fbackR->flt2", "fbackR->flt3L", "fbackR->flt3R"),
        bipolarRows("filt1->flt2", "filt1->flt3L", "filt1->flt3R", "filt2->flt3L", "filt2->flt3R"),
        kMixerSpares<2>);
    // clang-format on

    // A gain that falls silent stays in its set until it gets there.
    void ParamChanged(int index) override {
        if (index < kFilter1To2) {
            if (const int dest = index % kRowsPerSource; dest < kDestCount) {
                const int source = index / kRowsPerSource;
                Gain& ramp = sourceGains[size_t(dest)][size_t(source)];
                ramp.set(param(index), *this);
                sourcesGlide = sourcesGlide || ramp.moves();
                if (std::abs(ramp.goal()) > kQuietestSource) sources[size_t(dest)].set(source, true);
            }
        } else if (index <= kFilter2To3R) {
            sendGains[size_t(index - kFilter1To2)].set(param(index), *this);
            if (std::abs(param(index)) > kInaudibleGain) sends.set(index - kFilter1To2, true);
        }
    }

    int LoadChunk(VornChunkReader chunk) override {
        const int result = LoadUnlessTooOld(chunk);
        if (result >= 0 && chunk.peekWord() >= kFirstVersion)
            DefaultIfOlder(chunk, kVersionWithFilterSends, kFilter1To2, kFilterSendCount);
        return result;
    }

    void Shred(const VornPass& pass) override {
        if (pass.flags & (kRunSecondPass | kRunThirdPass)) {
            if (!sends.empty()) sendBetweenFilters(pass, pass.flags & kRunSecondPass ? kRunSecondPass : kRunThirdPass);
            return;
        }
        // Each filter's input is written whole, silent where no source is heard: the ports are not cleared for us.
        if (sourcesGlide) return glideAll(pass);
        for (int dest = 0; dest < kDestCount; ++dest) mixInto(pass, dest);
    }

    // Each voice's copy is called here directly rather than through its table: the usual voice has no sends between
    // its filters, so its passes before the second and the third filter cost it a look at its set and no more.
    void ShredTogether(std::span<const VornVoicePass> voices) override {
        for (const auto& [block, pass] : voices) static_cast<vornfmix_oscmix*>(block)->Shred(*pass);
    }

private:
    // The taper is three multiplications, which is cheaper than a second table in each voice.
    using Gain = VornLawRamp<vorn_TaperPow8>;
    static constexpr float kQuietestSource = 1e-4f;

    // A gain that stands is its ramp's goal, which the taper gave once when the row was set.
    void mixInto(const VornPass& pass, int dest) const {
        float* const out = pass.ports[size_t(kPortFilter1 + dest)];
        const ActiveSet heard = sources[size_t(dest)];
        if (heard.empty()) return vorndsp_BufClear(out, size_t(pass.count));
        std::array<VornMixInput, kSourceCount> inputs;
        size_t count = 0;
        const auto& gains = sourceGains[size_t(dest)];
        heard.forEach([&](int source) {
            inputs[count++] = {pass.ports[size_t(kSourcePorts[source])], gains[size_t(source)].goal()};
        });
        vorndsp_BufMix({inputs.data(), count}, out, size_t(pass.count));
    }

    // As Shred, while a gain moves. Every gain that moved is in a set, and gets there.
    [[gnu::noinline]] void glideAll(const VornPass& pass) {
        for (int dest = 0; dest < kDestCount; ++dest) glideInto(pass, dest);
        sourcesGlide = false;
    }

    void glideInto(const VornPass& pass, int dest) {
        std::array<const float*, kSourceCount> from;
        std::array<Gain::Walk, kSourceCount> walks;
        size_t count = 0;
        bool moves = false;
        ActiveSet& heard = sources[size_t(dest)];
        heard.forEach([&](int source) {
            Gain& gain = sourceGains[size_t(dest)][size_t(source)];
            from[count] = pass.port(kSourcePorts[source]).data();
            walks[count] = gain.walk(pass);
            moves = moves || walks[count].moves();
            ++count;
            if (std::abs(gain.goal()) <= kQuietestSource) heard.set(source, false);
        });
        float* const out = pass.port(kPortFilter1 + dest).data();
        for (const auto [start, length] : VornStretches(pass.count, moves)) {
            std::array<VornGlideInput, kSourceCount> inputs;
            for (size_t k = 0; k < count; ++k) {
                const auto stretch = walks[k].stretch(start, length);
                inputs[k] = {from[k] + start, stretch.value, stretch.step};
            }
            vorndsp_BufMixGlide({inputs.data(), count}, out + start, size_t(length));
        }
    }

    // Out of line, as is glideAll, so that the usual render keeps few registers.
    [[gnu::noinline]] void sendBetweenFilters(const VornPass& pass, uint32_t which) {
        sends.forEach([&](int number) {
            const FilterSend& send = kFilterSends[number];
            if (send.pass != which) return;
            Gain& gain = sendGains[size_t(number)];
            const Gain::Walk walk = gain.walk(pass);
            const float* const from = pass.port(send.from).data();
            float* const to = pass.port(send.to).data();
            for (const auto [start, length] : VornStretches(pass.count, walk.moves())) {
                const auto stretch = walk.stretch(start, length);
                vorndsp_BufMixAddGlide({{{from + start, stretch.value, stretch.step}}}, to + start, size_t(length));
            }
            if (std::abs(gain.goal()) <= kInaudibleGain) sends.set(number, false);
        });
    }

    std::array<ActiveSet, kDestCount> sources;
    ActiveSet sends;
    bool sourcesGlide = false;  // whether a gain into the filters may move in the coming render
    // The rows' values, from each source to each filter, and of each send between the filters.
    std::array<std::array<Gain, kSourceCount>, kDestCount> sourceGains;
    std::array<Gain, kFilterSendCount> sendGains;
};

template struct VornRegistered<vornfmix_oscmix>;
