// "dc blocker": a first-order high pass whose pole is set directly.
#include "dsp/one_pole.h"
#include "filter/processor.h"
#include "params/filters.h"

using namespace dcblocker;

struct vornfflt_dcblock : VornAudioBlock<vornfflt_dcblock, kParamCount> {
    static constexpr auto kType = processorType(kVornType_DcBlocker, "dc blocker", kFigSource);
    static constexpr auto kParams = withLevelRows({VornParam("block val", 0, 1, 0.995, 0.02, show<"%0.5f">)});

    void RateChanged() override { Reset(); }
    void Reset() override { blocker.Clear(); }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        const float drive = inGain(), level = outGain();
        VornDcBlocker local{param(kPole), {blocker.x1[channel]}, {blocker.y1[channel]}};
        for (size_t i = 0; i < in.size(); ++i) out[i] = local.Step((in[i] + kDenormalGuard) * drive, 0) * level;
        blocker.x1[channel] = local.x1[0];
        blocker.y1[channel] = local.y1[0];
    }

    VornDcBlocker blocker;
};

template struct VornRegistered<vornfflt_dcblock>;
