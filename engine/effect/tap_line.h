// What all tap lines share: a line whose write position may creep at less than a sample for each sample, read by taps
// that feed the output and, through a clip, the line itself.
#pragma once

#include "effect/delay_effect.h"
#include "params/effects.h"

// A tap's gains glide across each render, as its time does.
struct VornTap {
    void setGains(float left, float right, float feedbackGain, const FIGOBJ& block) {
        gains[0].set(left, block);
        gains[1].set(right, block);
        feedback.set(feedbackGain, block);
    }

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
        dryWalk = vornWalk(dry, pass);
        for (size_t tap = 0; tap < size_t(activeTaps()); ++tap) {
            VornTap& each = taps[tap];
            each.delay.beginRender(pass.count);
            walks[tap] = {vornWalk(each.gains[0], pass), vornWalk(each.gains[1], pass), vornWalk(each.feedback, pass)};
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
        const auto active = std::span(taps).first(size_t(activeTaps()));
        if (written == 0) std::ranges::for_each(taps, &VornDelayGlide::arrive, &VornTap::delay);
        const int length = int(lineLength());
        Walk before = this->InLevel(), after = this->OutLevel(), dryGain = dryWalk;
        auto tapWalks = walks;
        // A tap whose time stands, the usual case, reads its one slot at its whole samples without stepping its glide.
        std::array<int, Taps> standingAge{};
        for (size_t tap = 0; tap < active.size(); ++tap)
            standingAge[tap] = active[tap].delay.standing() ? std::min(active[tap].delay.target(), length) : -1;

        // Gains that stand, the usual case, are read as they are.
        std::array<bool, Taps> gainsMove{};
        for (size_t tap = 0; tap < active.size(); ++tap) {
            const TapWalks& each = tapWalks[tap];
            gainsMove[tap] = each.left.moves() || each.right.moves() || each.feedback.moves();
        }
        // The moving taps' delays come a stretch at a time, which keeps each glide's steps in registers.
        constexpr size_t kStretch = 64;
        std::array<std::array<double, kStretch>, Taps> delays;
        for (size_t i = 0; i < in[0].size(); ++i) {
            const size_t inStretch = i % kStretch;
            if (inStretch == 0) {
                const size_t count = std::min(kStretch, in[0].size() - i);
                for (size_t tap = 0; tap < active.size(); ++tap)
                    if (standingAge[tap] < 0) active[tap].delay.fill(std::span(delays[tap]).first(count));
            }
            const int head = int(writePos);
            const float inGain = before.next(), outGain = after.next(), dryLevel = dryGain.next();
            std::array<float, Channels> taken, heard;
            for (size_t c = 0; c < Channels; ++c) {
                taken[c] = in[c][i] * inGain;
                heard[c] = taken[c] * dryLevel;
            }
            for (size_t tap = 0; tap < active.size(); ++tap) {
                auto& [left, right, feedback] = tapWalks[tap];
                const bool moves = gainsMove[tap];
                const std::array<float, 2> gains{moves ? left.next() : left.value, moves ? right.next() : right.value};
                const float feedbackGain = moves ? feedback.next() : feedback.value;
                // Between slots while the time glides, on the cubic through four of them (on a straight line
                // between two below two slots, where the younger one is not written yet); a time that stands settles
                // on whole samples. Held inside the line, and never nearer than a sample.
                int whole = standingAge[tap];
                float older = 0;
                if (whole < 0) {
                    const double delay = std::clamp(delays[tap][inStretch], 1.0, double(length - 2));
                    whole = int(delay);
                    older = float(delay - whole);
                }
                int slot = head - whole;
                if (slot < 0) slot += length;
                if (slot >= written) continue;
                if (older == 0) {
                    for (size_t c = 0; c < Channels; ++c) {
                        heard[c] += line[2 * size_t(slot) + c] * gains[c];
                        taken[c] += line[2 * size_t(slot) + c] * feedbackGain;
                    }
                    continue;
                }
                // The usual case: four written slots side by side, the youngest older than the head.
                if (whole >= 2 && slot >= 2 && slot + 1 < written) {
                    const float* oldest = &line[2 * size_t(slot - 2)];
                    for (size_t c = 0; c < Channels; ++c) {
                        const float delayed =
                            vorn_Cubic4(oldest[c + 6], oldest[c + 4], oldest[c + 2], oldest[c], older);
                        heard[c] += delayed * gains[c];
                        taken[c] += delayed * feedbackGain;
                    }
                    continue;
                }
                const auto heldAt = [&](int age, size_t c) {
                    int at = head - age;
                    if (at < 0) at += length;
                    return at < written ? line[2 * size_t(at) + c] : 0.f;
                };
                for (size_t c = 0; c < Channels; ++c) {
                    const float newer = line[2 * size_t(slot) + c], next = heldAt(whole + 1, c);
                    const float delayed =
                        whole < 2 ? newer + older * (next - newer)
                                  : vorn_Cubic4(heldAt(whole - 1, c), newer, next, heldAt(whole + 2, c), older);
                    heard[c] += delayed * gains[c];
                    taken[c] += delayed * feedbackGain;
                }
            }
            for (size_t c = 0; c < Channels; ++c) {
                line[2 * size_t(head) + c] = std::clamp(taken[c], -clip, clip);
                out[c][i] = heard[c] * outGain;
            }
            written = std::max(written, head + 1);
            writePos += feed;
            if (writePos >= length) writePos -= length;
        }
    }

    using Walk = typename Frame::Walk;
    struct TapWalks {
        Walk left, right, feedback;
    };

    VornRamp<> dry;
    Walk dryWalk{};
    std::array<TapWalks, Taps> walks{};
    double writePos = 0;  // in single precision a slow feed would stall far into a long line
    int written = 0;      // the slots from here on count as silent
    float feed = 1;
    float clip = 1;
    Storage storage;
};
