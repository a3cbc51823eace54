// The frame of the filters that have a cutoff-and-tune group, or two.
#pragma once

#include "dsp/biquad.h"
#include "filter/cutoff.h"
#include "filter/processor.h"
#include "params/filters.h"

// Besides what VornAudioBlock asks for, the block has
//     static constexpr VornCutoffRows kCutoffRows[];  // one for each group
//     void SetCutoff(int group, float hertz);         // hands the cutoff in force to the kernel
//     void PrepareRate();                             // gives the kernel `sampleRate` and clears it
// and may hide MaxCutoff(rate), kRefitsToRate, and Arrive, which ends its glides where they are going.
template <class Block, size_t ParamCount_, size_t Groups = 1>
class VornTunedFilter : public VornAudioBlock<Block, ParamCount_> {
    using Base = VornAudioBlock<Block, ParamCount_>;

public:
    using Tuned = VornTunedFilter;

    // Whether a rate change pulls the cutoff rows into the new range. If not, only the cutoff in force is limited.
    static constexpr bool kRefitsToRate = false;
    static float MaxCutoff(float rate) { return rate / kRateOverHighestCutoff; }

    void Init() override {
        block().PrepareRate();
        UpdateRange();
        for (int index = 0; index < int(ParamCount_); ++index)
            if (GroupOfTuneRow(index) < 0) ParamSet(index, this->row(index).def);
    }

    // What glides jumps: a coefficient of the old rate means nothing at the new one.
    void RateChanged() override {
        block().PrepareRate();
        UpdateRange();
        Block::kRefitsToRate ? Refit() : Track();
        block().Arrive();
    }

    void Arrive() {}

    int Event(const kivMediaEvent& event) override {
        if (!startsNote(event)) return KIV_OK;
        for (VornCutoffCtl& group : groups) group.note = event.dataA;
        Track();
        return KIV_OK;
    }

    bool HearsKeys() const override {
        return !this->bypassed && std::ranges::any_of(groups, [this](const VornCutoffCtl& group) {
            return this->ParamValue(group.rows.keyTrack) != 0;
        });
    }

    // A tune row builds on the other three, so in every copy those must be as the editor shows them.
    int ParamSet(int index, float value) override {
        if (const int group = GroupOfTuneRow(index); group >= 0) groups[group].DeriveTune(this->Values());
        return Base::ParamSet(index, value);
    }

    void ParamChanged(int index) override {
        Base::ParamChanged(index);
        for (size_t group = 0; group < Groups; ++group)
            if (groups[group].ParamChanged(this->Values(), index)) Track(group);
    }

    // A resonance makes the sound follow its cutoff closely.
    float ParamStrayGain(int index) const override {
        const auto isCutoff = [&](const VornCutoffCtl& group) {
            return index == group.rows.slider || index == group.rows.hertz() ||
                   group.rows.tuneAt(index) != VornCutoffRows::kNotTune;
        };
        return std::ranges::any_of(groups, isCutoff) ? 1 : 0;
    }

    // The tune rows cannot name every cutoff.
    void Unmodulate(int index, const FIG& resting) override {
        const int group = GroupOfTuneRow(index);
        FIG::Unmodulate(group < 0 ? index : groups[group].rows.hertz(), resting);
    }

    float ParamValue(int index) const override {
        const int group = GroupOfTuneRow(index);
        if (group < 0) return this->param(index);
        const VornCutoffRows& where = groups[group].rows;
        return groups[group].TuneValue(where.tuneAt(index), this->param(index), this->param(where.hertz()));
    }

    // Only the tune rows derive their values: a route onto the cutoff reads it where it is stored.
    const float* StoredValue(int index) const override {
        if constexpr (std::is_same_v<decltype(&Block::ParamValue), float (VornTunedFilter::*)(int) const>)
            return size_t(index) < ParamCount_ && GroupOfTuneRow(index) < 0
                       ? &const_cast<VornTunedFilter&>(*this).param(index)
                       : nullptr;
        return nullptr;
    }

    VornText ParamText(int index, float value) const override {
        for (const VornCutoffCtl& group : groups) {
            if (index != group.rows.slider) continue;
            return showHertz(value == this->param(index) ? this->param(group.rows.hertz())
                                                         : group.SliderToHertz(value));
        }
        return Base::ParamText(index, value);
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = Base::ParamInfo(index);
        for (const VornCutoffCtl& group : groups) {
            if (index != group.rows.hertz()) continue;
            info.min = group.minCutoff;
            info.max = group.maxCutoff;
        }
        return info;
    }

    void SaveChunk(VornChunkWriter& chunk) override {
        for (VornCutoffCtl& group : groups) group.DeriveTune(this->Values());
        Base::SaveChunk(chunk);
    }

    int LoadChunk(VornChunkReader chunk) override {
        if (const int result = Base::LoadChunk(chunk); result < 0) return result;
        const auto stored = storedValues<ParamCount_>(chunk);
        for (VornCutoffCtl& group : groups) group.Restore(this->Values(), stored);
        Track();
        return KIV_OK;
    }

protected:
    // After MaxCutoff() has changed. The rows span what 48 kHz allows at every rate, so that the slider, and a route
    // on it, mean the same hertz at each; the kernel gets no more than its own rate allows.
    void UpdateRange() {
        for (VornCutoffCtl& group : groups) {
            group.maxCutoff = std::max(block().MaxCutoff(kVornCutoffRangeRate), group.minCutoff + 1);
            group.highestInForce = std::max(block().MaxCutoff(this->sampleRate), group.minCutoff + 1);
            group.tuneRef = this->tuneRef;
        }
    }

    void Refit() {
        for (VornCutoffCtl& group : groups) group.Refit(this->Values());
        Track();
    }

    // The input level of a filter that makes room for its resonance.
    auto InLevelUnder(int resonance, int res2level) const {
        auto rows = this->inLevelRows();
        rows[1] = 1 - this->param(res2level) * this->param(resonance);
        return rows;
    }

    std::array<VornCutoffCtl, Groups> groups = []<size_t... G>(std::index_sequence<G...>) {
        return std::array<VornCutoffCtl, Groups>{Block::kCutoffRows[G]...};
    }
    (std::make_index_sequence<Groups>{});

private:
    Block& block() { return static_cast<Block&>(*this); }

    void Track(size_t group) { block().SetCutoff(int(group), groups[group].InForce(this->Values())); }

    void Track() {
        for (size_t group = 0; group < Groups; ++group) Track(group);
    }

    static int GroupOfTuneRow(int index) {
        for (int group = 0; group < int(Groups); ++group)
            if (Block::kCutoffRows[group].tuneAt(index) != VornCutoffRows::kNotTune) return group;
        return -1;
    }
};
