// 'FOOS' "osc split": two oscillators in one slot. A goes left and B right; a single output gets both, 3 dB down.
#include "core/audio_block.h"
#include "dsp/buffer.h"
#include "osc/osc_block.h"

// Each child plays into its own scratch port, so neither needs to know of the other or of the
// slot's outputs; Shred() then sends the two ports on, apart or mixed.
struct vornfosc_split : VornPortBlock<vornfosc_split, 1> {
    static constexpr VornBlockType kType{kVornType_OscSplit, "osc split", kMaskOsc, kFigContainer};
    static constexpr auto kParams = rows({kIoModeRow});
    static constexpr VornFigTypeRule kChildTypes[]{
        {kVornType_OscQuorvelin}, {kVornType_OscQuorvelinEU}, {kVornType_OscShape},    {kVornType_OscShape2},
        {kVornType_OscAmoeba},    {kVornType_OscSoundFile},   {kVornType_OscSoundBank}};

    VornFigGroupRule GroupRule() const override { return {2, kChildTypes}; }

    void ChildrenChanged() override {
        // Shred() reads these same two ports in this order, so child 0 is A and child 1 is B.
        for (int i = 0; i < children.size(); ++i) children[i].OfferPorts({{kPortScratch + i}, kSlotMonoOut});
    }

    void ParamChanged(int index) override { PortModeSet(param(index), false); }

    int Event(const kivMediaEvent& event) override {
        if (startsNote(event)) runState = kStageStarted;
        return FIG::Event(event);
    }

    void Shred(const VornPass& pass) override {
        if (bypassed || portAssign.outputCount < 1) return;
        float *a = pass.ports[kPortScratch], *b = pass.ports[kPortScratch + 1];
        const auto count = size_t(pass.count);
        // A bypassed oscillator returns without writing, and a child may be absent, so whatever
        // the scratch ports held before would otherwise be heard.
        vorndsp_BufClear(a, count);
        vorndsp_BufClear(b, count);
        for (const auto& child : children) child->Shred(pass);
        // Without children the split is finished on every render, even just after a note has
        // marked it started; silence still goes out.
        if (children.empty()) runState = kStageFinished;

        float* outA = pass.port(portAssign.outA).data();
        if (portAssign.outputCount > 1)
            vorndsp_BufCopy2(a, b, outA, pass.port(portAssign.outB).data(), count);
        else
            vorndsp_BufSumMono(a, b, outA, count);
    }

    int PropGet(FourCC property, int32_t& word, void* data) override {
        switch (property) {
            case kVornPropID_Draw_Count: return answerWord(word, 1);
            case kVornPropID_Draw_Name: return word == 0 ? answerText(data, "wave cycle") : KIV_ERR_INVALID_PARAM;
            case kVornPropID_Draw_Object:
                return word == 0 && data ? Draw(*static_cast<VornDrawRequest*>(data)) : KIV_ERR_INVALID_PARAM;
            default: return FIG::PropGet(property, word, data);
        }
    }

    // A cycle of the slower child, mixed as for a single output.
    int Draw(VornDrawRequest& request) {
        if (request.count < 2 || !request.samples) return KIV_ERR_INVALID_PARAM;
        std::vector<float> part(size_t(request.count));
        vorndsp_BufClear(request.samples, part.size());
        if (request.waveMasks) std::fill_n(request.waveMasks, request.count, 1);
        request.divisions = 1;
        // The smallest increment belongs to the slowest child, and is needed before either is
        // drawn: with 0.01 and 0.02 the span is 100 samples, in which the second draws two cycles.
        // If no child is heard, the infinity goes unused and the drawing stays at zero.
        double increment = INFINITY;
        std::vector<VornOscBlock*> heard;
        for (const auto& child : children) {
            auto* osc = dynamic_cast<VornOscBlock*>(child.get());
            // A bypassed child adds nothing to the output, so it must not set the span either.
            if (!osc || osc->bypassed) continue;
            heard.push_back(osc);
            increment = std::min(increment, osc->DrawnIncrement());
        }
        for (const VornOscBlock* osc : heard) {
            osc->DrawPlayed(increment, part);
            vorndsp_BufAddScaled(part.data(), request.samples, kMonoSumGain, part.size());
        }
        return KIV_OK;
    }
};

template struct VornRegistered<vornfosc_split>;
