// The containers of a kit's or a patch's controls. They find a control by its id, and show each as a parameter.
#include "core/block.h"
#include "params/controls.h"

using namespace controlset;

namespace {

constexpr VornFigTypeRule kMemberTypes[]{{kVornType_Control}};

// The three rows ahead of the members have to agree with kFirstMember, because the block is
// declared with kFirstMember + Members rows.
template <size_t Members>
constexpr auto controlSetRows() {
    constexpr VornParam kUnused = VornParam("spare", 0, 0, 0, 1).readOnly().disabled();
    return join(rows({VornParam("num ctls", 0, kMaxMembers, 0, 1, showInt).readOnly(), kUnused, kUnused}),
                repeat<Members>(rows({{"ctl 1", 0, 1, 0, 1}})));
}

constexpr VornBlockType controlSetType(FourCC id, const char* name, uint32_t flags) {
    return {id,
            name,
            kMaskControls,
            kFigContainer | flags,
            0x01000000,
            {KIV_ERR_INVALID_PARAM, KIV_ERR_OBJ_NOT_INITIALIZED, KIV_ERR_INVALID_PARAM}};
}

}  // namespace

// Rows below kFirstMember belong to the set, and each row from there on stands for the child at
// that position. Reads and writes of such a row go to the child, which keeps the value and applies
// its own range, curve and detent. A row moves when the children change, so callers that need a
// lasting handle use the control's id.
class VornControlSet : public FIG {
public:
    void Init() override {}
    // The table is sized for the largest number of members, so its length gives the limit.
    VornFigGroupRule GroupRule() const override { return {int(table.size()) - kFirstMember, kMemberTypes}; }
    void ChildrenChanged() override { Values()[kNumControls] = float(children.size()); }
    // Counts once more after a load, so that the row agrees with the children that are really
    // there.
    void LoadFinished() override { ChildrenChanged(); }

    // Goes by the children present, so it can be less than the table's size.
    int ParamCount() const override { return kFirstMember + children.size(); }

    int ParamSet(int index, float value) override {
        if (index < kFirstMember) return FIG::ParamSet(index, value);
        // The member makes its own checks, so its error for a value out of range comes back from
        // here.
        return index < ParamCount() ? member(index).ParamSet(stdcontrol::kValue, value) : type->errors.setIndex;
    }

    VornText ParamText(int index, float value) const override {
        // Asks for the text of "control" and not of the value, since a control composes its
        // formatted text for that row alone.
        return isMember(index) ? member(index).ParamText(stdcontrol::kControl, value) : FIG::ParamText(index, value);
    }

    VornParmInfo ParamInfo(int index) const override {
        if (!isMember(index)) return FIG::ParamInfo(index);
        VornControlInfo control = infoOf(index);
        // The name is copied first, because the formatted text is written into the same buffer
        // that it is read from.
        vorn_StrFormat(control.info.name, "[%d] %s", control.id, VornText(control.info.name).c_str());
        return control.info;
    }

    // With this path, `index` is a control's id and not a row. rowOfId() answers with a row or a
    // negative error, which is passed on.
    int pParamSet(VornPath path, int index, float value) override {
        if (path != kVornPath_ControlId) return FIG::pParamSet(path, index, value);
        const int found = rowOfId(index);
        return found < 0 ? found : ParamSet(found, value);
    }

    int pParamGet(VornPath path, int index, float& value, VornText* text) override {
        if (path == kVornPath_ControlId) {
            const int found = rowOfId(index);
            // The id has become a row by now, so the base is called with no path.
            return found < 0 ? found : FIG::pParamGet(0, found, value, text);
        }
        // The table has rows for members that don't exist yet, and these are refused here.
        return !path && index >= ParamCount() ? type->errors.getIndex : FIG::pParamGet(path, index, value, text);
    }

    int PropGet(FourCC property, int32_t& word, void* data) override {
        // A negative index is an error from the lookup and is returned as it is, before infoOf()
        // would use it as a row.
        const auto answerControl = [&](int index) { return index < 0 ? index : answer(data, infoOf(index)); };
        switch (property) {
            case kVornPropID_ControlCount: return answerWord(word, children.size());
            case kVornPropID_ControlIdInfo: return answerControl(rowOfId(word));
            case kVornPropID_ControlCvInfo:
                // Only the fixed set looks controls up by CV link. The number is compared as
                // stored, from 0, not as shown, from 1.
                return answerControl(type->figFlags & kFigFixed ? rowWith(stdcontrol::kCvLink, word)
                                                                : KIV_ERR_NOT_FOUND);
            case kVornPropID_ControlIndexInfo:
                // Here the word is a position among the children, from 0.
                return answerControl(word >= 0 && word < children.size() ? kFirstMember + word : KIV_ERR_INVALID_PARAM);
            default: return FIG::PropGet(property, word, data);
        }
    }

    // The members' rows are written for readers of the chunk; a load takes the values from the members themselves.
    void SaveChunk(VornChunkWriter& chunk) override {
        // Goes through the whole table, not just the children, so that places without a member are
        // written as 0.
        for (int index = kFirstMember; index < std::ssize(table); ++index) Values()[size_t(index)] = memberValue(index);
        FIG::SaveChunk(chunk);
    }

    int LoadChunk(VornChunkReader chunk) override { return LoadParamArray(chunk, type->version); }

protected:
    using FIG::FIG;

    float memberValue(int index) const {
        return index < ParamCount() ? member(index).ParamValue(stdcontrol::kValue) : 0;
    }

private:
    bool isMember(int index) const { return index >= kFirstMember && index < ParamCount(); }
    // Does no check, so callers make sure that the row has a child.
    FIG& member(int index) const { return children[index - kFirstMember]; }

    // The row of the first member that has this value, or an error.
    int rowWith(stdcontrol::Param field, int value) const {
        // If several members share a value, the first one answers.
        for (int index = kFirstMember; index < ParamCount(); ++index)
            if (toInt(member(index).ParamValue(field)) == value) return index;
        return KIV_ERR_NOT_FOUND;
    }

    // An id of 0 is the default and means none; looking it up would find whichever control has no
    // id yet.
    int rowOfId(int id) const { return id > 0 ? rowWith(stdcontrol::kId, id) : KIV_ERR_NOT_FOUND; }

    VornControlInfo infoOf(int index) const {
        using namespace stdcontrol;
        const FIG& control = member(index);
        const auto field = [&](stdcontrol::Param which) { return toInt(control.ParamValue(which)); };
        VornControlInfo record{slotID,        index,        field(kId),       field(kGroup),
                               field(kOrder), field(kType), field(kFillType), control.ParamInfo(kValue)};
        // The value's row calls itself "ctl value", so the control's own name is fetched from its
        // name row.
        vorn_StrCopy(record.info.name, control.ParamInfo(kName).name);
        return record;
    }
};

template <class Block, size_t Members>
struct VornControlSetOf : VornBlock<Block, kFirstMember + Members, VornControlSet> {
    static constexpr auto kParams = controlSetRows<Members>();

    // Member rows are read from the children each time, so a control changed directly shows its
    // new value here at once.
    float ParamValue(int index) const override {
        return index < kFirstMember ? this->param(index) : this->memberValue(index);
    }
};

struct vornfctl_controls final : VornControlSetOf<vornfctl_controls, kMaxMembers> {
    static constexpr auto kType = controlSetType(kVornType_Controls, "controls", 0);
};

struct vornfctl_controlsfixed final : VornControlSetOf<vornfctl_controlsfixed, kFixedMembers> {
    static constexpr auto kType = controlSetType(kVornType_ControlsFixed, "controlsf", kFigFixed);

    void Init() override {
        // All places are filled from the start, which makes the number of rows constant as long as
        // no child is removed.
        for (int i = 0; i < kFixedMembers; ++i) AddChild(kVornType_Control);
    }
};

template struct VornRegistered<vornfctl_controls>;
template struct VornRegistered<vornfctl_controlsfixed>;
