// What all tap lines share: a line whose write position may creep at less than a sample for each sample, read by taps
// that feed the output and, through a clip, the line itself.
#pragma once

#include "effect/delay_effect.h"
#include "effect/tap_kernel.h"
#include "params/effects.h"

// A tap's gains glide across each render, as its time does.
struct VornTap {
    void setGains(float left, float right, float feedbackGain, const FIGOBJ& block) {
        gains[0].set(left, block);
        gains[1].set(right, block);
        feedback.set(feedbackGain, block);
    }

    VornTap() { delay.settleExactly(); }

    VornDelayGlide delay{1};
    std::array<VornRamp<>, 2> gains;
    VornRamp<> feedback;
};

// Storage inside the block, so that each voice has its own.
template <int Length>
struct VornOwnTapStorage {
    static constexpr int kLength = Length;
    static constexpr bool kClearedByReset = true;

    void allocate() {}
    std::span<float> samples(const FIGOBJ&) { return storage; }

    std::array<float, 2 * Length> storage{};
};

struct VornPoolTapStorage : VornPoolLine {
    static constexpr int kLength = kLongestDelayLine;
    static constexpr bool kClearedByReset = false;

    void allocate() { VornPoolLine::allocate(2 * kLength); }
};

constexpr auto tapLineRows(int taps, double feedKeyTrack, double clipDb) {
    // clang-format off
    return withLevelRows({
        // name         min   max         def           step  text
        {"dry level",   -1,   1,          0.67,         0.02, showPercent},
        {"num taps",    0,    taps + 0.9, 1.5,          0.02, showInt<>},
        {"feed rate",   0.01, 1,          1,            0.02},
        {"feed keytrk", -200, 200,        feedKeyTrack, 0.02, show<"%3.2f%%">},
        {"clip thresh", -12,  24,         clipDb,       0.02, show<"%+3.2fdB">},
    });
    // clang-format on
}

// The block has `float lineSeconds() const`, and `void updateTime(int tap)`, which sets the tap's target to at most
// lineLength().
template <class Block, size_t ParamCount_, int Taps, class Storage>
class VornTapLine : public VornAudioBlock<Block, ParamCount_> {
public:
    using Frame = VornAudioBlock<Block, ParamCount_>;
    using Frame::param;

    void Init() override {
        storage.allocate();
        RateChanged();
        FIG::Init();
    }

    void RateChanged() override {
        if (writePos >= int(lineLength())) writePos = 0;
        retune(Taps);
    }

    void Reset() override {
        writePos = 0;
        feed = 1;
        if (Storage::kClearedByReset) written = 0;
    }

    int Event(const kivMediaEvent& event) override {
        if (!startsNote(event)) return KIV_OK;
        note = event.dataA;
        updateFeed();
        retune(activeTaps());
        return KIV_OK;
    }

    // A key retunes the taps, and their times jump there.
    bool HearsKeys() const override { return !this->bypassed; }

    void ParamChanged(int index) override {
        if (index == tapline::kFeedRate || index == tapline::kFeedKeyTrack) updateFeed();
        if (index == tapline::kClipThresh) clip = dbToGain(param(index));
        if (index == tapline::kDryLevel) dry.set(vorn_TaperPow6(param(index)), *this);
        Frame::ParamChanged(index);
    }

    // Takes this render's walks of the taps' times and gains.
    void BeginPass(const VornPass& pass) {
        dryWalk = dry.walk(pass);
        for (size_t tap = 0; tap < size_t(activeTaps()); ++tap) {
            VornTap& each = taps[tap];
            each.delay.beginRender(pass.count);
            walks[tap] = {each.gains[0].walk(pass), each.gains[1].walk(pass), each.feedback.walk(pass)};
        }
    }

    VornText ParamText(int index, float value) const override {
        return index == tapline::kFeedRate ? showPercent(feed) : Frame::ParamText(index, value);
    }

    void ShredChannel(int, std::span<const float> in, std::span<float> out) { shred<1>({in}, {out}); }

    void ShredStereo(std::span<const float> inA, std::span<const float> inB, std::span<float> outA,
                     std::span<float> outB) {
        shred<2>({inA, inB}, {outA, outB});
    }

protected:
    int activeTaps() const { return std::min(this->intParam(tapline::kNumTaps), Taps); }

    // In samples; positions wrap at its whole part.
    float lineLength() const {
        return std::min(static_cast<const Block&>(*this).lineSeconds() * this->sampleRate, float(Storage::kLength));
    }

    std::array<VornTap, Taps> taps;
    int note = kTrackingCentreNote;

private:
    void retune(int count) {
        for (int tap = 0; tap < count; ++tap) {
            static_cast<Block&>(*this).updateTime(tap);
            taps[size_t(tap)].delay.arrive();
        }
    }

    void updateFeed() {
        const float tracking = vorn_KeyTrackRatio(note, param(tapline::kFeedKeyTrack));
        feed = std::clamp(vorn_TaperPow8(param(tapline::kFeedRate)) * tracking, 0.01f, 1.f);
    }

    // The channels lie side by side in the storage, and share their positions.
    template <size_t Channels>
    void shred(std::array<std::span<const float>, Channels> in, std::array<std::span<float>, Channels> out) {
        const std::span<float> line = storage.samples(*this);
        if (line.empty()) return;
        if (written == 0) std::ranges::for_each(taps, &VornDelayGlide::arrive, &VornTap::delay);
        VornTapJob job{.room = &room,
                       .line = line,
                       .length = int(lineLength()),
                       .written = written,
                       .writePos = writePos,
                       .feed = feed,
                       .clip = clip,
                       .inGain = this->InLevel(),
                       .outGain = this->OutLevel(),
                       .dry = dryWalk,
                       .taps = size_t(activeTaps())};
        for (size_t tap = 0; tap < job.taps; ++tap) {
            job.delays[tap] = &taps[tap].delay;
            job.gains[tap] = walks[tap];
        }
        vorn_RenderTaps(job, in, out);
        written = job.written;
        writePos = job.writePos;
    }

    using Walk = typename Frame::Walk;

    VornRamp<> dry;
    Walk dryWalk{};
    std::array<VornTapGains, Taps> walks{};
    double writePos = 0;  // in single precision a slow feed would stall far into a long line
    int written = 0;      // the slots from here on count as silent
    float feed = 1;
    float clip = 1;
    Storage storage;
    VornTapRoom room;
};
