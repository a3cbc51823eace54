// Kit input mixer: adds the audio input and the feedback into the kit's buses, and carries the sends between its
// effects.
#include "mixer/mixer.h"

using namespace kitinputmixer;

// Works in up to three kinds of pass, told apart by flags: the plain one adds the sources to the
// buses, the second feeds effect 2 from effect 1, and the third feeds effect 3 from both. All of
// them add to what the ports already hold.
struct vornfmix_kitinput final : VornBlock<vornfmix_kitinput, kParamCount, VornMixer> {
    static constexpr uint32_t kVersionWithEffectSends = 0x01010001;

    static constexpr VornBlockType kType{kVornType_KitInputMixer, "kit auin mix", kMaskKitInputMixer, kFigNoBypass,
                                         kVersionWithEffectSends, kKitMixerErrors};
    // clang-format off
    static constexpr auto kParams = join(
        rows({levelRow("audio in lev"), balanceRow("audio in bal"), polarityRow("audio in pol")}), kMixerSpares<2>,
        rows({levelRow("feedback lev"), balanceRow("feedback bal"), polarityRow("feedback pol")}), kMixerSpares<2>,
        levelRows("auin->MIX lev", "auin->EFX1 lev", "auin->EFX2 lev", "auin->EFX3 lev"),
        balanceRows("auin->MIX bal", "auin->EFX1 bal", "auin->EFX2 bal", "auin->EFX3 bal"),        kMixerSpares<2>,
        levelRows("fdbk->MIX lev", "fdbk->EFX1 lev", "fdbk->EFX2 lev", "fdbk->EFX3 lev"),
        balanceRows("fdbk->MIX bal", "fdbk->EFX1 bal", "fdbk->EFX2 bal", "fdbk->EFX3 bal"),        kMixerSpares<2>,
        bipolarRows("EFX1->2 lev", "EFX1->3 lev", "EFX2->3 lev", "EFX1->2 bal", "EFX1->3 bal", "EFX2->3 bal"));
    // clang-format on

    void ParamChanged(int) override { stale = true; }

    int LoadChunk(VornChunkReader chunk) override {
        const int result = LoadParams(chunk);
        // The count covers the send levels and the balances that follow them, three of each. This
        // comes after the load so that the defaults replace what an older chunk put there.
        if (result >= 0) DefaultIfOlder(chunk, kVersionWithEffectSends, kEffectSendLevel, 2 * kEffectSendCount);
        return result;
    }

    void Shred(const VornPass& pass) override {
        // Whichever pass comes first after a change refreshes the gains, and the flag spares the
        // others the work.
        if (std::exchange(stale, false)) updateGains();
        if (pass.flags & kRunSecondPass) {
            VornStereoSum(pass).include(kPortEffect1, effectSends[kEffect1To2]).addTo(kPortEffect2);
        } else if (pass.flags & kRunThirdPass) {
            // Each effect send belongs to one pass only, so its ramp is not walked twice in a
            // render.
            VornStereoSum(pass)
                .include(kPortEffect1, effectSends[kEffect1To3])
                .include(kPortEffect2, effectSends[kEffect2To3])
                .addTo(kPortEffect3);
        } else {
            addToBuses(pass, sources);
        }
    }

private:
    // The first gains are where a copy starts; later ones glide.
    void updateGains() {
        for (int source = 0; source < kSourceCount; ++source) {
            const auto master = taperedPair(param(level(source)), param(balance(source)), param(polarity(source)));
            // setGains() reads one level and one balance per bus onward from these addresses, so a
            // source's send rows must stay adjacent and in bus order.
            sources[size_t(source)].setGains(master, &param(sendLevel(source, 0)), &param(sendBalance(source, 0)),
                                             *this);
        }
        for (int send = 0; send < kEffectSendCount; ++send)
            effectSends[size_t(send)].set(
                VornMixLaw::rows(param(kEffectSendLevel + send), param(kEffectSendBalance + send)), *this);
        // The jumps go to the goals set above, so they have to come after them.
        if (!std::exchange(placed, true)) {
            std::ranges::for_each(sources, &VornBusSource::jump);
            std::ranges::for_each(effectSends, &VornGainRamp::jump);
        }
    }

    // The order matches the source index behind level(), balance() and polarity(): audio input
    // first, then feedback.
    std::array<VornBusSource, kSourceCount> sources{{{kPortInput}, {kPortFeedback}}};
    std::array<VornGainRamp, kEffectSendCount> effectSends;
    // Starting stale makes the first Shred() set the gains even if no row has changed.
    bool stale = true, placed = false;
};

template struct VornRegistered<vornfmix_kitinput>;
