/*
 * Runs the part of an oscillator that does not depend on its wave. Notes, bends and row changes
 * only set flags, which Shred() has Prepare() settle before it renders: the narrowest sufficient
 * one of Configure(), Renote() and Retune(), then Start() if a sound begins. This order matters
 * because those calls set the gains that the output stage then compares. Drawings take the same
 * path through a clone, at a sample rate that makes the chosen cycle fill the points.
 */
#include "osc/osc_block.h"

#include "dsp/buffer.h"
#include "osc/wave_tables.h"

namespace {

// Under a gain that moves from `from` to `to`.
void writePort(std::span<float> port, const float* source, float from, float to) {
    if (from == to) return vorndsp_BufCopyScaled(source, port.data(), to, port.size());
    vorndsp_BufCopy(source, port.data(), port.size());
    vorndsp_BufRamp(port.data(), from, to, port.size());
}

}  // namespace

// The defaults need not be set one by one: Configure reads them.
void VornOscBlock::Init() { vornosc_InitTables(); }

int VornOscBlock::Event(const kivMediaEvent& event) {
    if (!startsNote(event)) return KIV_OK;
    note = std::clamp(event.dataA, 0, 127);
    velocity = event.valueA;
    velocityDraw = engine->noise.nextDraw();
    // Onset's values rise in rank, so an update that follows a note-on before the next render
    // leaves the onset at Note.
    onset = std::max(onset, event.code == kEvent_NoteOn || event.code == kEvent_KeyOn ? Onset::Note : Onset::Update);
    runState = kStageStarted;
    renoted = true;
    return KIV_OK;
}

void VornOscBlock::Prepare() {
    // A full Configure() covers the narrower changes, so their flags are dropped with it, as
    // Renote() drops the pitch's.
    if (std::exchange(changed, false))
        retuned = renoted = false, Configure();
    else if (std::exchange(renoted, false))
        retuned = false, Renote();
    else if (std::exchange(retuned, false))
        Retune();
    if (onset == Onset::None) return;
    // A new note or a drawing starts at its own gain, while an update glides from the gain last
    // rendered.
    if (onset != Onset::Update) lastGains = gains;
    runState = kStageStarted;
    Start(std::exchange(onset, Onset::None));
}

void VornOscBlock::Shred(const VornPass& pass) {
    if (bypassed || portAssign.outputCount < 1) return;
    // NaN differs from every number and would pass through the clamp, so without the finite test
    // it would reach the pitch.
    if (voice && voice->pitchBend != bend && std::isfinite(voice->pitchBend)) {
        bend = std::clamp(voice->pitchBend, -1.f, 1.f);
        retuned = true;
    }
    if (changed || renoted || retuned || onset != Onset::None) Prepare();  // most renders have nothing to prepare

    // Most of the time the gains stand still, and the ports can be written at once.
    const auto portA = pass.port(portAssign.outA), portB = pass.port(portAssign.outB);
    const bool steady = lastGains.left == gains.left && lastGains.right == gains.right;
    if (steady && !portA.empty() && (!IsStereo() || !portB.empty()) &&
        RenderScaled({pass.ports[kPortInput], pass.ports[kPortInput + 1], portA.data(),
                      IsStereo() ? portB.data() : nullptr, pass.count},
                     gains)) {
        if (voice) voice->reportSource(runState);
        return;
    }

    // pass.count must not exceed kVornMaxSubBlock, the room in these buffers.
    float left[kVornMaxSubBlock], right[kVornMaxSubBlock];
    const Second second =
        Render({pass.ports[kPortInput], pass.ports[kPortInput + 1], left, IsStereo() ? right : nullptr, pass.count});
    writePort(portA, left, lastGains.left, gains.left);
    // Pulses go out at gain 1, untouched by level and pan. In stereo, a type that filled only the
    // left buffer is heard in both ports, each under its own gain, so that pan still works.
    if (second == Second::Pulses)
        writePort(portB, right, 1, 1);
    else if (IsStereo())
        writePort(portB, second == Second::Right ? right : left, lastGains.right, gains.right);
    lastGains = gains;
    if (voice) voice->reportSource(runState);
}

VornParmInfo VornOscBlock::ParamInfo(int index) const {
    VornParmInfo info = FIG::ParamInfo(index);
    if (std::string_view(info.name).ends_with("pan")) info.ena = IsStereo();
    return info;
}

int VornOscBlock::PropGet(FourCC property, int32_t& word, void* data) {
    const bool isDrawing = word >= 0 && word < DrawingCount();
    switch (property) {
        case kVornPropID_Draw_Count: return answerWord(word, DrawingCount());
        case kVornPropID_Draw_Name:
            return isDrawing ? answerText(data, DrawingName(word).view()) : KIV_ERR_INVALID_PARAM;
        case kVornPropID_Draw_Object: {
            auto* request = static_cast<VornDrawRequest*>(data);
            if (!isDrawing || !request || request->count < 2 || !request->samples) return KIV_ERR_INVALID_PARAM;
            request->divisions = 1;
            if (request->waveMasks) std::fill_n(request->waveMasks, request->count, 1);
            Configure();
            Draw(word, *request);
            return KIV_OK;
        }
        default: return FIG::PropGet(property, word, data);
    }
}

int VornOscBlock::LoadChunk(VornChunkReader chunk) {
    // Lets the shape rows of VornOperatorBlock take stored values above their present type's
    // range, which its ParamSet() otherwise refuses.
    replaying = true;
    const int result = LoadParams(chunk);
    replaying = false;
    return result;
}

void VornOscBlock::Draw(int, VornDrawRequest& request) {
    DrawPlayed(CycleIncrement(), {request.samples, size_t(request.count)});
}

void VornOscBlock::DrawPlayed(double increment, std::span<float> points) const {
    // Each point is the middle one of these, which keeps it clear of the ripples around a jump.
    constexpr int kSamplesPerPoint = 16;
    const auto copy = Clone();
    auto& player = static_cast<VornOscBlock&>(*copy);
    // At a rate of 48000, an increment of 0.01 and 100 points this gives 768000, where the same
    // 480 Hz cycle lasts 1600 samples, 16 for each point. A block an octave higher draws two
    // cycles.
    player.sampleRate = float(sampleRate * increment * double(points.size()) * kSamplesPerPoint);
    player.portAssign.outputCount = 1;
    player.onset = Onset::Drawing;
    player.changed = true;
    player.Prepare();
    for (float& point : points) {
        constexpr float kNoInput[kSamplesPerPoint]{};
        float played[kSamplesPerPoint];
        player.Render({kNoInput, kNoInput, played, nullptr, kSamplesPerPoint});
        point = played[kSamplesPerPoint / 2] * player.gains.left;
    }
}

// An empty result lets the phase run on: in free mode, and in legato mode on an update. A drawing
// starts at 0 in every mode, so that chance does not move it.
std::optional<double> VornOscBlock::StartPhase(int trigger, Onset why) const {
    if (why == Onset::Drawing) return 0;
    if (trigger == oscmodes::kFree || (trigger == oscmodes::kLegato && why == Onset::Update)) return {};
    const double pattern = engine->noise.nextDraw();
    return trigger == oscmodes::kRandom ? pattern + engine->noise.next() : pattern;
}

double VornOscBlock::Increment(float tracking, double cents) const {
    const bool sameTuning = tuneRef == last.tuneRef && sampleRate == last.sampleRate;
    if (sameTuning && tracking == last.tracking && cents == last.cents && note == last.note) return last.increment;
    // Multiplications only: a vibrato derives a pitch every sub-block, and the render waits for it.
    constexpr double kFromReference = (kTrackingCentreNote - kTuneReferenceNote) / 12.0;
    // Percent times semitones gives cents: at 100 percent, 12 notes above the centre make 1200
    // cents, or one octave, and at 0 percent the note has no effect.
    const double octaves = ((note - kTrackingCentreNote) * double(tracking) + cents) * (1 / 1200.0) + kFromReference;
    const double reference = sameTuning ? last.reference : double(tuneRef) / sampleRate;
    last = {tracking, cents, note, tuneRef, sampleRate, reference, reference * std::exp2(octaves)};
    return last.increment;
}

float VornOscBlock::VelocityGain(float scale, float curve) const {
    return scale == 0 ? 1 : vornwav_ShapeMorph(toInt(curve), scale, velocity, 1, velocityDraw);
}

void VornOscBlock::SetGains(float gain, float pan) { gains = vorndsp_BalanceGains(gain, IsStereo() ? pan : 0); }
