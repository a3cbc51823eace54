// The voice amplifier: shapes a voice with up to eight envelopes, sends it to the buses, and decides when it has ended.
#include <bitset>

#include "mixer/amp_group.h"
#include "mixer/amp_rows.h"
#include "mod/output_binding.h"

using namespace ampblock;

namespace {

// The amp never runs inside a filter or effect container, so their eight buses are free to hold its envelopes.
constexpr int envelopePort(int group) { return kPortEffectBus + group; }
static_assert(envelopePort(kMaxEnvelopes) <= kPortScratch);

constexpr int groupOf(int index) { return (index - kFirstGroupParam) / kGroupRows; }
constexpr int rowOf(int index) { return (index - kFirstGroupParam) % kGroupRows; }

void fadeIn(std::span<float> shape) { vorndsp_BufRamp(shape.data(), 0, 1, shape.size()); }
void fadeOut(std::span<float> shape) { vorndsp_BufRamp(shape.data(), 1, 0, shape.size()); }

}  // namespace

struct vornfamp_velto final : VornBlock<vornfamp_velto, kParamCount, VornMixer> {
    static constexpr uint32_t kVersionWithOverlap = 0x01010000;

    static constexpr VornBlockType kType{kVornType_Amp,       "amp velto", kMaskAmp, kFigContainer | kFigNoBypass,
                                         kVersionWithOverlap, kMixerErrors};
    static constexpr auto kParams = join(amprows::kFixed, repeat<kMaxEnvelopes>(amprows::kGroup));

    // ---- Parameters

    // A group is compiled when it next renders, once for any number of changes.
    void ParamChanged(int index) override {
        if (index < kKeyRelease) compiled.reset();
        if (index >= kFirstGroupParam)
            compiled.reset(size_t(groupOf(index))), inputsCompiled.reset(size_t(groupOf(index)));
    }

    int ParamCount() const override { return groupParam(std::max(children.size(), 1), 0); }

    // A pan or a balance turns its far side down by the eighth-power law, 4 times as steeply as the row moves.
    float ParamStrayGain(int index) const override {
        const int groupRow = rowOf(index);
        return index >= kFirstGroupParam && groupRow >= kPanOsc1 && groupRow < kOutBalance + int(kOutputCount) ? 4 : 0;
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = FIG::ParamInfo(index);
        if (index >= kFirstGroupParam)
            vorn_StrFormat(info.name, "E%d: %s", children.empty() ? 0 : groupOf(index) + 1, row(index).name);
        return info;
    }

    VornParmExtra ParamExtra(int index) const override {
        using namespace amprows;
        if (index < kFirstGroupParam) return {.group = editorGroupOf(kFixedSections, index)};
        return {.group = editorGroupOf(kGroupSections, rowOf(index)) + kEditorGroupsPerEnvelope * groupOf(index)};
    }

    VornText ParamText(int index, float value) const override {
        return index == kEnvCount ? VornText::format("%d", children.size()) : FIG::ParamText(index, value);
    }

    // The groups without an envelope are not counted, but they can be described.
    int PropGet(FourCC property, int32_t& word, void* data) override {
        if (word >= 0 && word < kParamCount) {
            if (property == kVornPropID_ParmInfo) return answer(data, ParamInfo(word));
            if (property == kVornPropID_ParmExtra) return answer(data, ParamExtra(word));
        }
        return FIG::PropGet(property, word, data);
    }

    int LoadChunk(VornChunkReader chunk) override {
        const int result = LoadUnlessTooOld(chunk);
        if (result >= 0) DefaultIfOlder(chunk, kVersionWithOverlap, kOverlapReduce);
        return result;
    }

    // The voices' copies then start compiled.
    void LoadFinished() override {
        ChildrenChanged();
        for (int number = 0; number < std::ssize(groups); ++number) group(number);
    }

    // ---- Envelopes

    VornFigGroupRule GroupRule() const override {
        static constexpr VornFigTypeRule kEnvelopes[]{{kVornType_EnvAsr}, {kVornType_EnvAdsr}};
        return {kMaxEnvelopes, kEnvelopes};
    }

    // Only the edit copy gains or loses envelopes, so a running copy never resizes here.
    void ChildrenChanged() override {
        if (const auto count = size_t(std::max(children.size(), 1)); count != groups.size()) {
            groups.resize(count);
            compiled.reset();
            inputsCompiled.reset();
        }
        param(kEnvCount) = float(children.size());
        for (int number = 0; number < children.size(); ++number) {
            const int32_t port = envelopePort(number);
            children[number].PropSet(kVornPropID_OutputPort, 0, &port);
        }
    }

    // ---- Audio thread

    int Event(const kivMediaEvent& event) override {
        switch (event.code) {
            case kEvent_NoteOn:
                runState = kStageStarted;
                keyReleased = false;
                break;
            case kEvent_NoteOff:
            case kEvent_NoteOffAll:
                if (voice && param(kKeyRelease) >= 1) keyReleased = true;
                break;
            case kEvent_NoteKill:
                if (voice) runState = kStageFinished;
                break;
            case kEvent_NoteOverlap: return hurryEnvelopes(event);
        }
        return FIG::Event(event);
    }

    void Shred(const VornPass& pass) override {
        shredVoice(pass, [&](VornAmpGroup& group, const float* shape) { group.render(pass, shape); });
    }

    // Each voice's copy is called here directly rather than through its table. Their envelopes' shapes lie apart,
    // so the usual voices' sends wait for one another, and each bus takes the whole group's in one pass.
    void ShredTogether(std::span<const VornVoicePass> voices) override {
        const VornLanes<vornfamp_velto> lanes(voices);
        if (lanes.size() == 1) return lanes.block(0).Shred(lanes.pass(0));
        VornAmpSends waiting(lanes.count());
        for (size_t lane = 0; lane < lanes.size(); ++lane) {
            const VornPass& pass = lanes.pass(lane);
            lanes.block(lane).shredVoice(
                pass, [&](VornAmpGroup& group, const float* shape) { group.render(pass, shape, waiting); });
        }
        waiting.flush();
    }

private:
    using GroupSet = std::bitset<kMaxEnvelopes>;

    VornAmpGroup& group(int number) {
        const auto place = size_t(number);
        if (!compiled[place]) groups[place].compile(Values(), number, *this, inputsCompiled[place]);
        compiled[place] = inputsCompiled[place] = true;
        return groups[place];
    }

    int hurryEnvelopes(kivMediaEvent event) {
        event.code = kEvent_Overlap;
        event.valueA = param(kOverlapReduce);
        return event.valueA > 0 ? FIG::Event(event) : KIV_OK;
    }

    // `render(group, shape)` renders an envelope's group.
    template <class Render>
    void shredVoice(const VornPass& pass, Render&& render) {
        if (!voice || !voice->isActive()) return;
        if (runState < kStageFinished) shredNote(pass, render);
        voice->stage = runState;
    }

    // A voice that its sources cut short fades through its shapes, so the other voices on the buses are left alone.
    template <class Render>
    void shredNote(const VornPass& pass, Render& render) {
        GroupSet heard = shredEnvelopes(pass);
        if (heard.none()) {
            shredGate(pass.port(envelopePort(0)));
            heard.set(0);
        }
        const int mode = intParam(kReleaseMode);
        const bool released = mode <= kByAmpOrOneSource && runState > kStageReleased;
        const bool cutShort = !released && sourcesHaveEnded(mode);
        for (int number = 0; heard.any(); ++number, heard >>= 1) {
            if (!heard[0]) continue;
            const auto shape = pass.port(envelopePort(number));
            if (cutShort) fadeOut(shape);
            render(group(number), shape.data());
        }
        if (released || cutShort) runState = kStageFinished;
    }

    // The note is as far as the least advanced of the envelopes that are not bypassed. Answers those.
    GroupSet shredEnvelopes(const VornPass& pass) {
        GroupSet heard;
        int32_t stage = kStageFinished;
        for (int number = 0; number < children.size(); ++number) {
            FIG& envelope = children[number];
            envelope.Shred(pass);
            if (envelope.bypassed) continue;
            heard[size_t(number)] = true;
            stage = std::min(stage, envelope.runState);
        }
        if (heard.any()) runState = stage;
        return heard;
    }

    // In place of an envelope: opens over one sub-block and closes over one. A voice that outlasts its key stays open.
    void shredGate(std::span<float> shape) {
        std::ranges::fill(shape, 1.0f);
        if (keyReleased) runState = std::max<int32_t>(runState, kStageReleased);
        if (runState == kStageStarted || runState == kStageDelay || runState == kStageAttack) {
            fadeIn(shape);
            runState = kStageSustain;
        } else if (runState == kStageReleased) {
            if (endsOnRelease()) fadeOut(shape);
            runState = kStageFadedOut;
        }
    }

    bool endsOnRelease() const { return intParam(kReleaseMode) <= kByAmpOrOneSource; }

    bool sourcesHaveEnded(int mode) const {
        switch (mode) {
            case kByAmpOrAllSources:
            case kByAllSources: return voice->activeSources <= 0;
            case kByAmpOrOneSource:
            case kByOneSource: return voice->highestSourceStage >= kStageFinished;
            default: return false;
        }
    }

    bool keyReleased = false;  // Not a stage: an envelope may hold the note past its key, and then be bypassed.
    GroupSet compiled;
    GroupSet inputsCompiled;  // and its own rows have not changed since: only the masters have
    // One for each envelope, or one for the gate: each voice's copy holds its gains, which glide on their own.
    std::vector<VornAmpGroup> groups = std::vector<VornAmpGroup>(1);
};

template struct VornRegistered<vornfamp_velto>;
