// "dc blocker": a first-order high pass whose pole is set directly, as it stands at 48 kHz; at another rate the pole
// that keeps its corner.
#include "dsp/one_pole.h"
#include "filter/processor.h"
#include "params/filters.h"

using namespace dcblocker;

// Each channel has its own filter memory, while the pole glides on one ramp shared by all
// channels.
struct vornfflt_dcblock : VornAudioBlock<vornfflt_dcblock, kParamCount> {
    static constexpr auto kType = processorType(kVornType_DcBlocker, "dc blocker", kFigSource);
    static constexpr auto kParams = withLevelRows({VornParam("block val", 0, 1, 0.995, 0.02, show<"%0.5f">)});

    void RateChanged() override {
        Reset();
        // The row holds the pole for 48 kHz, so a new rate needs the conversion again even though
        // the row hasn't changed.
        pole.set(vorndsp_PoleAtRate(param(kPole), sampleRate), *this);
    }
    // Walked once per pass; ShredChannel copies the walk, so each channel follows the same glide
    // from its start.
    void BeginPass(const VornPass& pass) { poleWalk = this->pole.walk(pass); }

    void ParamChanged(int index) override {
        if (index == kPole) return pole.set(vorndsp_PoleAtRate(param(index), sampleRate), *this);
        Frame::ParamChanged(index);
    }
    void Reset() override { blocker.Clear(); }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        WithLevelGlides(in, out, [&](std::span<const float> in, std::span<float> out, Walk drive, Walk level) {
            Walk pole = poleWalk;
            // Works on a local copy of this channel's memory, which must be written back after the
            // loop for the next block to continue smoothly.
            VornDcBlocker local{pole.value, {blocker.x1[channel]}, {blocker.y1[channel]}};
            for (size_t i = 0; i < in.size(); ++i) {
                local.pole = pole.next();
                // Drive acts before the filter and level after it.
                out[i] = local.Step((in[i] + kDenormalGuard) * drive.next(), 0) * level.next();
            }
            blocker.x1[channel] = local.x1[0];
            blocker.y1[channel] = local.y1[0];
        });
    }

    VornDcBlocker blocker;
    VornRamp<> pole;
    VornRamp<>::Walk poleWalk{};
};

template struct VornRegistered<vornfflt_dcblock>;
