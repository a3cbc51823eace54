// The CV map: it turns two control voltages at the engine's inputs into factors, by one of six voltage laws.
#include "core/audio_block.h"
#include "dsp/buffer.h"
#include "filter/processor.h"
#include "params/modulators.h"

using namespace cvmap;

namespace {

// It uses these ports in whichever slot it stands.
enum CvPort { kCv1In, kCv2In, kAudioIn, kCv1Out = 37, kCv2Out, kAudio2Out, kAudioOut };

// Scales a sample to volts in the linear laws: a sample of 0.2 counts as one volt.
constexpr float kVoltsAtOne = 5;
constexpr int kLastEntry = VornExpTables::kSize - 1;

// Takes x with gain and offset already applied. Except for Hz/V and the default law, the sign is
// dropped, so -0.2 and 0.2 give the same factor.
float applyLaw(int law, float x, const VornExpTables& tables) {
    const float size = std::abs(x);
    // Scaling by the last index, not by the size, puts 1.0 on the last entry instead of one past
    // it. The remainder keeps the index inside the table when a law passes in more than 1.
    const auto entry = [](float at) { return size_t(toInt(at * kLastEntry)) % VornExpTables::kSize; };
    switch (law) {
        // One volt gives a factor of 1: 0.2 * 5. Negative voltages give 0, not a negative factor.
        case kHertzPerVolt: return std::max(x, 0.0f) * kVoltsAtOne;
        case kUnityExp: return tables.rising[entry(size)];
        // No voltage leaves a factor of 1, and each volt in either direction adds 1, so -0.2 gives
        // 2.
        case kUnityLin: return 1 + size * kVoltsAtOne;
        case kZeroExp: return tables.rising[entry(std::min(size, kVoltsAtOne))] - 1;
        case kZeroLin: return size * kVoltsAtOne;
        // V/Oct lands here, as the one law without a case. The sign picks the table and the size
        // picks the entry: -0.5 reads halfway along the falling table. The limit of 1 holds larger
        // voltages at the last entry, where they would otherwise wrap round.
        default: return (x >= 0 ? tables.rising : tables.falling)[entry(std::min(size, 1.0f))];
    }
}

}  // namespace

// Two CV outputs carry factors, the audio input passes through unchanged, and the second CV input
// can double as a second audio signal with its own level.
struct vornfflt_cvmap final : VornPortBlock<vornfflt_cvmap, kParamCount> {
    static constexpr std::array kModes{"CV1 Dual", "CV1 Dual 2", "CV1 : CV2", "CV1:2 Mux", "CV1:2 Sum"};
    static constexpr std::array kLaws{"V/Oct - Exp", "Hz/V - Lin", "Unity-Exp", "Unity-Lin", "Zero-Exp", "Zero-Lin"};

    static constexpr auto kType = processorType(kVornType_CvMap, "cv map", 0, 0x01020000, KIV_ERR_OBJ_NOT_INITIALIZED);
    // clang-format off
    static constexpr auto kParams = rows({
        kIoModeRow,
        // name            min max  def step  text
        {"CV mode",        0,  4.9, 0,  1,    showName<kModes>},
        {"CV 1 enable",    0,  1,   0,  1,    showSwitch<>},
        {"CV 2 enable",    0,  1,   0,  1,    showSwitch<>},
        {"AU 2 enable",    0,  1,   0,  1,    showSwitch<>},
        {"AU 2 level",     -4, 4,   1,  0.02, showTenthPercent},
        {"CV 1 vmode",     0,  5.9, 0,  1,    showName<kLaws>},
        {"CV 2 vmode",     0,  5.9, 0,  1,    showName<kLaws>},
        {"CV 1 level",     -2, 2,   1,  0.02, showTenthPercent},
        {"CV 2 level",     -2, 2,   1,  0.02, showTenthPercent},
        {"CV 1 dc",        -1, 1,   0,  0.02, showTenthPercent},
        {"CV 2 dc",        -1, 1,   0,  0.02, showTenthPercent},
        {"sys CV 1 level", -2, 2,   1,  0.02, showTenthPercent},
        {"sys CV 2 level", -2, 2,   1,  0.02, showTenthPercent},
        {"sys AU 2 level", -4, 4,   1,  0.02, showTenthPercent},
        {"sys CV 1 dc",    -1, 1,   0,  0.02, showTenthPercent},
        {"sys CV 2 dc",    -1, 1,   0,  0.02, showTenthPercent},
    });
    // clang-format on

    int PropGet(FourCC property, int32_t& word, void* data) override {
        // The data is read as a text request for this one property. For others the pointer stays
        // null and the call goes on to the base class.
        auto* request = property == kVornPropID_ParmString ? static_cast<VornParmString*>(data) : nullptr;
        if (request && (word == kIoMode || word >= kParamCount))
            return answerText(request->text, showPlain(request->value).view());
        return FIG::PropGet(property, word, data);
    }

    // A chunk that LoadParams turns down as too old still reports success to the caller. Other
    // errors are passed on as they are.
    int LoadChunk(VornChunkReader chunk) override {
        constexpr uint32_t kOldestVersion = 0x01010000;
        const int result = LoadParams(chunk, kOldestVersion);
        return result == KIV_ERR_FILE_FORMATTOOOLD ? KIV_OK : result;
    }

    void Shred(const VornPass& pass) override {
        // Under bypass no output is written, not even the neutral 1s.
        if (bypassed) return;
        const VornBufTable& ports = pass.ports;
        const auto count = size_t(pass.count);
        for (const int output : {0, 1}) {
            float* out = ports[size_t(kCv1Out + output)];
            if (!out) continue;
            // The 1s go in first because they are what remains when the CV is switched off or an
            // input that the mode needs is missing. To whatever multiplies by this output, 1 means
            // no change.
            std::fill_n(out, count, 1.0f);
            // Adding the output number works because the rows and ports of CV 2 directly follow
            // those of CV 1. The same holds for the row pairs read in mapping().
            if (isOn(kCv1Enable + output)) shredOutput(output, ports[kCv1In], ports[kCv2In], {out, count});
        }
        // Audio 2 is read from the CV 2 input. With the switch off or no input it falls back to
        // silence, unlike the CV outputs, which fall back to 1. The two levels multiply, so 2 and
        // 0.5 cancel out.
        if (float* out = ports[kAudio2Out]; out && ports[kCv2In] && isOn(kAudio2Enable))
            vorndsp_BufCopyScaled(ports[kCv2In], out, param(kAudio2Level) * param(kSysAudio2Level), count);
        else if (out)
            vorndsp_BufClear(out, count);
        if (ports[kAudioIn] && ports[kAudioOut]) vorndsp_BufCopy(ports[kAudioIn], ports[kAudioOut], count);
    }

private:
    // The rows of CV 1 or of CV 2, as a function of the input. What is not a number counts as 0.
    auto mapping(int cv) const {
        // The rows are read once, when the function is made, so they stay fixed for the block and
        // cost nothing per sample. Levels multiply and offsets add: with levels 0.5 and 2, offsets
        // 0.1 and 0, an input of 0.4 becomes 0.5, which Hz/V turns into 2.5.
        return [gain = param(kCv1Level + cv) * param(kSysCv1Level + cv),
                offset = param(kCv1Dc + cv) + param(kSysCv1Dc + cv), law = intParam(kCv1Law + cv),
                tables = &VornEng_InitExpTables()](float input) {
            constexpr float kLargest = 1e5f;
            const float x = input * gain + offset;
            // The test for NaN has to stand beside the clamp, since std::clamp hands NaN back
            // unchanged. The clamp keeps infinities away from the integer conversion in applyLaw.
            return applyLaw(law, std::isnan(x) ? 0 : std::clamp(x, -kLargest, kLargest), *tables);
        };
    }

    // Expects out to be filled with 1 already, and leaves it so when an input is missing.
    void shredOutput(int output, const float* in1, const float* in2, std::span<float> out) const {
        const int mode = intParam(kCvMode);
        if (mode < kMultiply) {
            // Of the modes below kMultiply, kSeparate alone reads the second input, and just for
            // output 1. In the others both outputs come from CV 1.
            const float* in = mode == kSeparate && output == 1 ? in2 : in1;
            // In kDual both outputs use the rows of CV 1 and so match. Otherwise each output uses
            // its own rows, even on the same input.
            if (in) std::transform(in, in + out.size(), out.begin(), mapping(mode == kDual ? 0 : output));
        } else if (in1 && in2) {
            // Both inputs are needed here, and either output gets the same result. Factors of 1.5
            // and 2 give 3.5 as a sum and 3 as a product.
            const auto first = mapping(0), second = mapping(1);
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = mode == kSum ? first(in1[i]) + second(in2[i]) : first(in1[i]) * second(in2[i]);
        }
    }
};

template struct VornRegistered<vornfflt_cvmap>;
