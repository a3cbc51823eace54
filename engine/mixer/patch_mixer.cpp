// Patch mixer: adds the patch's effect output, the audio input and the feedback into the kit's buses.
#include "mixer/mixer.h"

using namespace patchmixer;

// Mixes three sources into the kit's buses. A row change does no arithmetic and only marks the
// gains as stale, so a burst of changes costs one update, at the start of the next render. That
// update folds each source's level, balance and polarity into a master pair, hands it on with the
// source's send rows, and the render then adds all sources to the buses.
struct vornfmix_patchmix final : VornBlock<vornfmix_patchmix, kParamCount, VornMixer> {
    static constexpr VornBlockType kType{kVornType_PatchMixer, "patchmix", kMaskPatchMixer,
                                         kFigNoBypass,         0x01000002, kMixerErrors};
    // clang-format off
    static constexpr auto kParams = join(
        levelRows("patch fx lev", "audio in lev", "feedback lev"),                                     kMixerSpares<1>,
        balanceRows("patch fx bal", "audio in bal", "feedback bal"),                                   kMixerSpares<1>,
        polarityRows("patch fx pol", "audio in pol", "feedback pol"),                                  kMixerSpares<1>,
        rows({levelRow("pfx->mix lev", 1)}), levelRows("pfx->fxa lev", "pfx->fxb lev", "pfx->fxc lev"), kMixerSpares<1>,
        levelRows("auin->mix lev", "auin->fxa lev", "auin->fxb lev", "auin->fxc lev"),                 kMixerSpares<1>,
        levelRows("fdbk->mix lev", "fdbk->fxa lev", "fdbk->fxb lev", "fdbk->fxc lev"),                 kMixerSpares<1>,
        balanceRows("pfx->mix bal", "pfx->fxa bal", "pfx->fxb bal", "pfx->fxc bal"),                   kMixerSpares<1>,
        balanceRows("auin->mix bal", "auin->fxa bal", "auin->fxb bal", "auin->fxc bal"),               kMixerSpares<1>,
        balanceRows("fdbk->mix bal", "fdbk->fxa bal", "fdbk->fxb bal", "fdbk->fxc bal"));
    // clang-format on

    void ParamChanged(int) override { stale = true; }

    int LoadChunk(VornChunkReader chunk) override { return LoadUnlessTooOld(chunk, kType.version); }

    void Shred(const VornPass& pass) override {
        // The flag is cleared as it is read, so the gains are worked out at most once a render.
        if (std::exchange(stale, false)) updateGains();
        addToBuses(pass, sources);
    }

private:
    // The first gains are where a copy starts; later ones glide.
    void updateGains() {
        for (int source = 0; source < kSourceCount; ++source) {
            const auto master =
                taperedPair(param(kLevel + source), param(kBalance + source), param(kPolarity + source));
            // The pointers go to the first of the source's four send levels and four send
            // balances. Each four stand side by side in kParams, and in the same order of buses.
            sources[size_t(source)].setGains(master, &param(sendLevel(source, 0)), &param(sendBalance(source, 0)),
                                             *this);
        }
        // This has to follow the loop, as the jump is to goals that the loop has just set.
        if (!std::exchange(placed, true)) std::ranges::for_each(sources, &VornBusSource::jump);
    }

    // In the order of the level, balance and polarity rows, since one index picks both the source
    // and its rows.
    std::array<VornBusSource, kSourceCount> sources{{{kPortPatchEffect}, {kPortInput}, {kPortFeedback}}};
    // `stale` starts true so that the first render has gains even if no row was ever changed.
    bool stale = true, placed = false;
};

template struct VornRegistered<vornfmix_patchmix>;
