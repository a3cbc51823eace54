#include "axio_engine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <mutex>

#include "kiv_log.h"
#include "sound_chunks.h"

namespace {

constexpr juce::int64 kMaxSoundFrames = 1 << 26;  // 23 minutes at 48 kHz
constexpr int kFramesAPiece = 1 << 16;

struct {
    std::mutex mutex;
    int engineUsers = 0;
    bool ownsLibrary = false;
    // A flag for each instance, so that the audio thread has no bridge to look up and none to outlive.
    std::atomic<bool> pingRequested[kVornMaxInstances];
} axioGlobalState;

void axioEngineRequestCB(FourCC request, int instance, void*) {
    if (request == kVornRequest_ClockPing && juce::isPositiveAndBelow(instance, kVornMaxInstances))
        axioGlobalState.pingRequested[instance] = true;
}

void releaseLibrary() {
    if (--axioGlobalState.engineUsers == 0 && axioGlobalState.ownsLibrary) VornSyn_Destroy();
}

}  // namespace

int CreateDSPInstance(bool rateToCome) {
    const std::scoped_lock lock(axioGlobalState.mutex);
    if (axioGlobalState.engineUsers++ == 0) {
        const auto result = VornSyn_Init({.hostRequest = axioEngineRequestCB, .hostReadSound = axioReadSoundFile});
        axioGlobalState.ownsLibrary = kivLogIfErr("axio-CreateDSPInstance : VornSyn_Init", result) >= 0;
    }
    const int instance =
        kivLogIfErr("axio-CreateDSPInstance : VornSyn_InstCreate", VornSyn_InstCreate({.rateToCome = rateToCome}));
    if (instance < 0)
        releaseLibrary();
    else
        axioGlobalState.pingRequested[instance] = false;
    return instance;
}

KivResultCode DestroyDSPInstance(int instance) {
    const std::scoped_lock lock(axioGlobalState.mutex);
    const auto result = kivLogIfErr("axio-DestroyDSPInstance : VornSyn_InstFree", VornSyn_InstFree(instance));
    releaseLibrary();
    return result;
}

bool axioTakePingRequest(int instance) { return axioGlobalState.pingRequested[instance].exchange(false); }

KivResultCode axioReadSoundFile(const char* path, VornSoundData& sound) {
    const auto name = juce::String::createStringFromData(path, int(std::strlen(path)));
    if (!juce::File::isAbsolutePath(name)) return KIV_ERR_FILE_BADPATH;
    const juce::File file(name);
    if (!file.existsAsFile()) return KIV_ERR_FILE_NOTEXIST;
    // Pipes and devices have no size either, and reading one might never end.
    if (file.getSize() == 0) return KIV_ERR_FILE_READFAIL;

    juce::AudioFormatManager formats;
    formats.registerFormat(new juce::WavAudioFormat, true);
    formats.registerFormat(new juce::AiffAudioFormat, false);
    if (!juce::FileInputStream(file).openedOk()) return KIV_ERR_FILE_OPENFAIL;
    auto stream = axioOpenSoundChunks(file);
    if (!stream) return KIV_ERR_FILE_FORMATNOTSUPPORTED;
    juce::InputStream& source = *stream;
    const std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(std::move(stream)));
    if (!reader) return KIV_ERR_FILE_FORMATNOTSUPPORTED;

    // JUCE's readers take a frame at a time into scratch room of their own: one wider than that room is never read,
    // and the reader goes round for good. So nothing outside what the engine plays is read at all.
    const auto bytesPerSample = juce::int64(reader->bitsPerSample + 7) / 8;
    const auto frameBytes = juce::int64(reader->numChannels) * bytesPerSample;
    if (reader->numChannels < 1 || reader->numChannels > unsigned(kVornMaxSoundChannels) || reader->bitsPerSample < 1 ||
        reader->bitsPerSample > unsigned(kVornMaxSoundSampleBits) || frameBytes > kVornMaxSoundFrameBytes)
        return KIV_ERR_FILE_FORMATNOTSUPPORTED;
    // The header may promise more than the file holds.
    const auto frames = std::min(reader->lengthInSamples, file.getSize() / frameBytes);
    if (frames <= 0 || !(reader->sampleRate >= kVornMinSoundRate && reader->sampleRate <= kVornMaxSoundRate))
        return KIV_ERR_FILE_CHUNKDATABAD;
    if (frames > kMaxSoundFrames) return KIV_ERR_FILE_CHUNKTOOBIG;

    std::vector channels(std::min(reader->numChannels, 2u), std::vector<float>(size_t(frames)));
    for (juce::int64 done = 0; done < frames;) {
        const int count = int(std::min<juce::int64>(kFramesAPiece, frames - done));
        float* const targets[] = {channels.front().data() + done, channels.back().data() + done};
        const auto before = source.getPosition();
        if (!reader->read(targets, int(channels.size()), done, count)) return KIV_ERR_FILE_READFAIL;
        // A reader that takes nothing of a file that has more to give is going nowhere.
        if (source.getPosition() == before && !source.isExhausted()) return KIV_ERR_FILE_READFAIL;
        done += count;
    }
    for (auto& channel : channels)
        std::ranges::replace_if(
            channel, [](float sample) { return !std::isfinite(sample); }, 0.f);
    sound = {float(reader->sampleRate), std::move(channels)};
    return KIV_OK;
}
