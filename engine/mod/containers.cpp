// The containers in which the modulators of a kit, a patch or a voice live.
#include "core/block.h"
#include "params/modulators.h"

namespace {

// Holds modulators and passes events and renders on to them in the order of its children. Two
// containers share the same rows and the same base: one accepts a varying set of members, limited
// by rules that depend on its scope, the other makes a fixed pair when it is initialised. A
// container that belongs to a voice renders only while that voice is active.
constexpr auto kContainerRows = rows({{"freeze all", 0, 1.9, 0, 1}, {"reset all", 0, 1.9, 0, 1}});

constexpr int kTopLevelOnly = 1;

// The generators may stand anywhere; the sources of controller state depend on the scope.
template <class... After>
constexpr auto withGenerators(After... after) {
    using Rule = VornFigTypeRule;
    return std::array{Rule{kVornType_Clock},    Rule{kVornType_Lfo},        Rule{kVornType_Random},
                      Rule{kVornType_SlopeGen}, Rule{kVornType_Portamento}, Rule{kVornType_StepGen},
                      Rule{kVornType_EnvAsr},   Rule{kVornType_EnvAdsr},    after...};
}

// Gives ten rules: controller state first, then the eight generators, then the MIDI controllers
// with the limit passed in.
constexpr auto sharedScopeTypes(int midiCcLimit) {
    const auto others = withGenerators(VornFigTypeRule{kVornType_MidiCc, midiCcLimit, kTopLevelOnly});
    std::array<VornFigTypeRule, others.size() + 1> all{{{kVornType_CtlState, 1, kTopLevelOnly}}};
    std::ranges::copy(others, all.begin() + 1);
    return all;
}

// In a kit each MIDI source can choose its channel, so sixteen cover them all; in a patch the
// channel is fixed and a second would read the same values.
constexpr auto kKitTypes = sharedScopeTypes(16);
constexpr auto kPatchTypes = sharedScopeTypes(1);
constexpr auto kVoiceTypes = withGenerators(VornFigTypeRule{kVornType_VoiceState, 1, kTopLevelOnly});

}  // namespace

class VornModContainer : public FIG {
public:
    int Event(const kivMediaEvent& event) override {
        // Set before the event goes on to FIG::Event.
        if (event.code == kEvent_NoteOn) runState = kStageStarted;
        return FIG::Event(event);
    }

    void Shred(const VornPass& pass) override {
        if (voice && !voice->isActive()) return;
        for (const auto& child : children) child->Shred(pass);
    }

    // Each voice's copy is called here directly rather than through its table.
    void ShredTogether(std::span<const VornVoicePass> voices) override {
        // The cast is unchecked, so each block in the span has to be a VornModContainer. The
        // children are still called through their tables.
        for (const auto& [block, pass] : voices) static_cast<VornModContainer*>(block)->VornModContainer::Shred(*pass);
    }

protected:
    using FIG::FIG;
};

struct vornfmod_mods final : VornBlock<vornfmod_mods, modcontainer::kParamCount, VornModContainer> {
    static constexpr VornBlockType kType{kVornType_Mods, "mods", kMaskMods, kFigContainer, 0x01000101, kFilterErrors};
    static constexpr auto kParams = kContainerRows;

    VornFigGroupRule GroupRule() const override {
        constexpr int kMaxMembers = 64;
        if (scope() == VornScope::Kit) return {kMaxMembers, kKitTypes};
        if (scope() == VornScope::Patch) return {kMaxMembers, kPatchTypes};
        // Any scope other than kit or patch gets the voice's rules, which have neither controller
        // state nor MIDI controllers.
        return {kMaxMembers, kVoiceTypes};
    }

    void ChildrenChanged() override {
        // All members share one scratch port, so its content after a render says nothing about a
        // particular member.
        for (const auto& child : children) child->AssignPorts({.outputCount = 1, .outA = kPortScratch});
    }
};

struct vornfmod_modsfixed final : VornBlock<vornfmod_modsfixed, modcontainer::kParamCount, VornModContainer> {
    static constexpr VornFigTypeRule kMembers[]{{kVornType_CtlState, 1}, {kVornType_CvMods, 1}};

    static constexpr VornBlockType kType{kVornType_ModsFixed,       "modsf",    kMaskMods,
                                         kFigContainer | kFigFixed, 0x01000001, kFilterErrors};
    static constexpr auto kParams = kContainerRows;

    void Init() override {
        // Children are made in the order of kMembers: controller state first, then the control
        // voltages.
        for (const VornFigTypeRule& member : kMembers) AddChild(member.type);
    }

    // The limit is the size of the table, so the two members made in Init already fill the
    // container.
    VornFigGroupRule GroupRule() const override { return {int(std::size(kMembers)), kMembers}; }
};

template struct VornRegistered<vornfmod_mods>;
template struct VornRegistered<vornfmod_modsfixed>;
