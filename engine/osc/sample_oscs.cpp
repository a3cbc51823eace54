// 'FOSF' "sound file" and 'FOSK' "sound bank" play samples; 'FB00' holds the pool through which they share them.
#include "dsp/buffer.h"
#include "dsp/names.h"
#include "osc/osc_block.h"
#include "osc/resampler.h"
#include "osc/sample_set.h"

using namespace oscrows;
using namespace sampler;

struct vornfsys_samplepool : VornBlock<vornfsys_samplepool, 0> {
    static constexpr VornBlockType kType{kVornType_SamplePool, "sample pool", kMaskNone, kFigNoBypass | kFigNoDest};
    static constexpr VornParams<0> kParams{};

    // The pool of the block's instance. Edit side.
    static std::shared_ptr<VornSamplePool> of(const FIGOBJ& block) {
        const FIG* holder = block.engine->findBlock(kVornSlot_SamplePool, 0);
        if (!holder || holder->figID() != kType.figID) return std::make_shared<VornSamplePool>();
        return static_cast<const vornfsys_samplepool*>(holder)->pool;
    }

    std::shared_ptr<VornSamplePool> pool = std::make_shared<VornSamplePool>();
};

namespace {

// clang-format off
constexpr auto samplerRows(const char* fileName, FourCC fileProperty) {
    return rows({
        {fileName, 0, 1, 0, 1, showPlain, kParmText, kParmNoDest | kParmRefreshes, fileProperty},
        kLevelRow, kPanRow,
        kBendRangeRow, kBendAddUpRow, kBendAddDownRow,
        kCentsRow, kSemiRow, kOctaveRow,
        {"root note", 0, 127.9, 60, 1, showNote},  // away from 60, it moves the roots of a bank with it
        share("start point"),
        toggle("loop", false),
    });
}
// clang-format on

}  // namespace

// The two types differ only in the kind of file that their first row names.
class VornSampleOsc : public VornOscBlock {
public:
    int PropSet(FourCC property, int32_t word, const void* data) override {
        if (property != FileProperty()) return VornOscBlock::PropSet(property, word, data);
        if (!data) return KIV_ERR_INVALID_PARAM;
        const std::string_view path = static_cast<const char*>(data);
        return path.size() < kVornFilePathSize ? Load(path) : KIV_ERR_FILE_BADPATH;
    }

    int PropGet(FourCC property, int32_t& word, void* data) override {
        if (property != FileProperty()) return VornOscBlock::PropGet(property, word, data);
        return answerText(data, set->name, kVornFilePathSize);
    }

    // After the values come the size of the path's field, and the path.
    void SaveChunk(VornChunkWriter& chunk) override {
        FIG::SaveChunk(chunk);
        const size_t fieldSize = (set->name.size() / 4 + 1) * 4;
        chunk.word(uint32_t(fieldSize));
        chunk.text(set->name, fieldSize);
    }

    int LoadChunk(VornChunkReader chunk) override {
        if (const int result = VornOscBlock::LoadChunk(chunk); result < 0) return result;
        chunk.word();
        chunk.skip(4 * size_t(chunk.count()));
        const size_t fieldSize = std::clamp<size_t>(chunk.word(), 1, kVornFilePathSize);
        const std::string path = chunk.text(fieldSize);
        if (path.empty()) {
            Adopt({});
        } else if (const int result = Load(path); result < 0) {
            // The rest loads all the same, and a save keeps the path; but whoever loaded it is told.
            Adopt({.name = path});
            if (engine->refusedSounds) engine->refusedSounds->add(path, result);
        }
        return KIV_OK;
    }

protected:
    using VornOscBlock::VornOscBlock;

    void Configure() override {
        const auto values = Values();
        SetGains(vorn_TaperPow8(values[kLevel]), values[kPan]);
        if (!entry) return;
        const int root = entry->rootNote + toInt(values[kRootNote]) - kTrackingCentreNote;
        const double cents = TuneCents(&values[kTuneCents]) + BendCents(&values[kBendRange]);
        speed = std::exp2((note - root) / 12.0 + cents / 1200) * entry->sound->sampleRate / sampleRate;
    }

    // A legato note carries the sound on, and glides to its own pitch.
    void Start(Onset why) override {
        if (why == Onset::Update && entry) return;
        entry = set->find(note);
        if (entry) position = std::floor(ParamValue(kStart) * double(entry->sound->channels[0].size()));
        Configure();
        heardSpeed = speed;
    }

    Second Render(const Buffers& buffers) override {
        const auto count = size_t(buffers.count);
        const bool loop = switchedOn(ParamValue(kLoop));
        if (entry && !loop && position >= double(entry->sound->channels[0].size())) entry = nullptr;
        if (!entry) {
            runState = kStageFinished;
            vorndsp_BufClear(buffers.left, count);
            return Second::Nothing;
        }

        const auto& channels = entry->sound->channels;
        const bool stereo = channels.size() > 1;
        float spare[kVornMaxSubBlock];
        const double from = std::exchange(heardSpeed, speed);
        const double after = vornosc_Resample(channels[0], loop, position, from, speed, {buffers.left, count});
        if (stereo)
            vornosc_Resample(channels[1], loop, position, from, speed, {buffers.right ? buffers.right : spare, count});
        if (stereo && !buffers.right) vorndsp_BufSumScaled(buffers.left, spare, buffers.left, 0.5f, count);
        position = after;
        if (loop) position = std::fmod(position, double(channels[0].size()));
        return stereo ? Second::Right : Second::Nothing;
    }

    VornText DrawingName(int) const override { return "sound"; }

    // The sound of note 60, or else the first, from its start point. Each point is the peak of its stretch.
    void Draw(int, VornDrawRequest& request) override {
        const auto points = size_t(request.count);
        vorndsp_BufClear(request.samples, points);
        if (set->entries.empty()) return;
        const auto* shown = set->find(kTrackingCentreNote);
        const auto& channels = (shown ? *shown : set->entries[0]).sound->channels;
        const auto first = uint64_t(ParamValue(kStart) * double(channels[0].size()));
        const uint64_t length = channels[0].size() - first;
        const float gain = vorn_TaperPow8(ParamValue(kLevel)) / 2;
        for (size_t point = 0; point < points && length > 0; ++point) {
            const auto from = size_t(first + length * point / points),
                       to = size_t(first + length * (point + 1) / points);
            for (size_t i = from; i < std::max(to, from + 1); ++i) {
                const float value = (channels[0][i] + channels.back()[i]) * gain;
                if (std::abs(value) > std::abs(request.samples[point])) request.samples[point] = value;
            }
        }
    }

private:
    FourCC FileProperty() const { return row(kFile).xflag; }

    int Load(std::string_view path) {
        VornSampleSet read{.name = std::string(path)};
        const auto pool = vornfsys_samplepool::of(*this);
        const int result = FileProperty() == kVornPropID_SoundBank ? pool->readBank(engine->host, read)
                                                                   : pool->readFile(engine->host, read);
        if (result < 0) return result;
        vornosc_InitResampler();
        Adopt(std::move(read));
        return KIV_OK;
    }

    void Adopt(VornSampleSet read) {
        entry = nullptr;
        set = std::make_shared<const VornSampleSet>(std::move(read));
        ContentsChanged();
    }

    // All copies share it, and a new one makes new copies: so it is never freed on the audio thread.
    std::shared_ptr<const VornSampleSet> set = std::make_shared<const VornSampleSet>();
    const VornSampleSet::Entry* entry = nullptr;  // that is playing
    double position = 0, speed = 1;
    double heardSpeed = 1;  // where the last render left the speed: it glides to `speed` across the next
};

struct vornfosc_soundfile : VornBlock<vornfosc_soundfile, kCount, VornSampleOsc> {
    static constexpr VornBlockType kType{kVornType_OscSoundFile, "sound file", kMaskOsc};
    static constexpr auto kParams = samplerRows("sound file", kVornPropID_SoundFile);
};

struct vornfosc_soundbank : VornBlock<vornfosc_soundbank, kCount, VornSampleOsc> {
    static constexpr VornBlockType kType{kVornType_OscSoundBank, "sound bank", kMaskOsc};
    static constexpr auto kParams = samplerRows("sound bank", kVornPropID_SoundBank);
};

template struct VornRegistered<vornfsys_samplepool>;
template struct VornRegistered<vornfosc_soundfile>;
template struct VornRegistered<vornfosc_soundbank>;
