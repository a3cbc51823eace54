// A block's children: adding, removing and addressing them.
#include "core/registry.h"

// A deep copy. The default copy constructor of FIG uses it, so copying a container copies the
// whole tree below it.
VornFigGroup::VornFigGroup(const VornFigGroup& other) {
    blocks.reserve(other.blocks.size());
    for (const auto& block : other.blocks) blocks.push_back(block->Clone());
}

// Children are paired by index, so the other group must hold the same blocks in the same order.
// The existing objects stay where they are and only take over state.
VornFigGroup& VornFigGroup::operator=(const VornFigGroup& other) {
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i]->Assign(*other.blocks[i]);
    return *this;
}

FIGOBJ FIG::ChildPlace(int index) const {
    FIGOBJ place = *this;
    // Indices count from 0 but path numbers from 1, because a zero byte ends a path.
    place.figGroupID = vornChildPath(figGroupID, index + 1);
    return place;
}

std::vector<VornFigTypeRule> FIG::AllowedTypes() const {
    std::vector<VornFigTypeRule> allowed;
    for (const VornFigTypeRule& rule : GroupRule().types) {
        // A rule can tighten the general depth limit but not widen it. With a depthLimit of 2, a
        // container at depth 1 may take the type and one at depth 2 may not.
        if (baseDepth() < std::min(rule.depthLimit, kVornMaxDepth) && VornFigRegistry_Find(rule.type))
            allowed.push_back(rule);
    }
    return allowed;
}

// `leaving` children of other types make room.
int FIG::CheckAdd(FourCC childType, int leaving) const {
    // With room for 4 and 4 children present, an add fails (4 >= 4), but a replacement passes (4 -
    // 1 = 3). The default GroupRule has room for 0, so a block without its own rule refuses every
    // add.
    if (children.size() - leaving >= GroupRule().maxChildren) return KIV_ERR_NOMORE_INSTANCES;
    const auto allowed = AllowedTypes();
    const auto rule = std::ranges::find(allowed, childType, &VornFigTypeRule::type);
    if (rule == allowed.end()) return KIV_ERR_FILE_FORMATNOTSUPPORTED;
    // Counts direct children only. The child that leaves is of another type, so it does not
    // distort the count.
    return std::ranges::count(children, childType, &FIG::figID) < rule->instanceLimit ? KIV_OK
                                                                                      : KIV_ERR_NOMORE_INSTANCES;
}

int FIG::AddChild(FourCC childType, int position) {
    if (const int result = CheckAdd(childType); result < 0) return result;
    // Any position out of range, such as the default -1, means the end.
    if (position < 0 || position > children.size()) position = children.size();
    // Create cannot give null here, since CheckAdd passes only registered types.
    children.blocks.insert(children.blocks.begin() + position, Create(childType, ChildPlace(position)));
    // The siblings behind the new child have moved up, and their paths with them: after an insert
    // at 0, the old numbers 1 and 2 are 2 and 3. Placed thus runs again in blocks that have not
    // moved, and must bear the repeat.
    Bind(*this);
    ChildAdded(position);
    GroupChanged();
    return KIV_OK;
}

int FIG::RemoveChild(int index) {
    if (index < 0) return KIV_ERR_INVALID_PARAM;
    if (index >= children.size()) return KIV_ERR_INVALID_INSTANCE;
    // The block is destroyed here. ChildRemoved gets only the index that it had.
    children.blocks.erase(children.blocks.begin() + index);
    Bind(*this);
    ChildRemoved(index);
    GroupChanged();
    return KIV_OK;
}

// Goes from the last child to the first, so no remaining child changes its number. Each removal
// runs the full set of hooks.
void FIG::RemoveAllChildren() {
    while (!children.empty()) RemoveChild(children.size() - 1);
}

int FIG::CheckReplace(int index, FourCC childType) const {
    // The same type needs no check of limits, and is allowed even in a fixed container. The index
    // is not checked and must be that of an existing child.
    if (childType == children[index].figID()) return KIV_OK;
    return type->figFlags & kFigFixed ? KIV_ERR_NOT_ALLOWED : CheckAdd(childType, 1);
}

// Takes ownership and frees the old child. ChildAdded and ChildRemoved are not called, so a
// container learns of the exchange through ChildrenChanged alone.
void FIG::ReplaceChild(int index, std::unique_ptr<FIG> block) {
    children.blocks[size_t(index)] = std::move(block);
    Bind(*this);
    GroupChanged();
}

void FIG::GroupChanged() {
    // Create draws serials from the same counter, so one add moves it by at least two.
    ++engine->treeRevision;
    ContentsChanged();
    ChildrenChanged();
}

int FIG::GroupPropSet(FourCC property, int32_t word, const void* data) {
    const bool fixed = type->figFlags & kFigFixed;
    switch (property) {
        case kVornPropID_GroupAdd: {
            if (!data) return KIV_ERR_INVALID_PARAM;
            const FourCC childType = *static_cast<const FourCC*>(data);
            // For an add, word is a position from 0, while GroupDelete below takes a number from
            // 1.
            if (!fixed) return AddChild(childType, word);
            // Nothing is added to a fixed container. The call succeeds if a child of that type is
            // already there.
            return std::ranges::count(children, childType, &FIG::figID) ? KIV_OK : KIV_ERR_CANNOT_CREATE;
        }
        // Word 1 removes the child at index 0. Zero and negative words all become -1, which
        // RemoveChild refuses as KIV_ERR_INVALID_PARAM.
        case kVornPropID_GroupDelete: return fixed ? KIV_ERR_NOT_ALLOWED : RemoveChild(std::max(word, 0) - 1);
        case kVornPropID_GroupRemoveAll:
            if (fixed) return KIV_ERR_NOT_ALLOWED;
            RemoveAllChildren();
            return KIV_OK;
        default: return KIV_ERR_NOT_FOUND;
    }
}

int FIG::GroupPropGet(FourCC property, int32_t& word, void* data) {
    switch (property) {
        case kVornPropID_GroupCount: return answerWord(word, children.size());
        case kVornPropID_GroupInfo: {
            // Word 0 asks about this block and 1 to size() about its children, so size() itself is
            // still valid.
            if (word < 0 || word > children.size()) return KIV_ERR_VALUE_OUTOFRANGE;
            const FIG& block = word ? children[word - 1] : *this;
            VornGroupInfo info{.valid = 1,
                               .isMember = block.baseDepth() > 0,
                               .canAdd = block.children.size() < block.GroupRule().maxChildren,
                               .type = block.figID()};
            vorn_StrCopy(info.name, word ? block.type->name : "root");
            return answer(data, info);
        }
        case kVornPropID_GroupTypeCount:
            return type->figFlags & kFigContainer ? answerWord(word, std::ssize(AllowedTypes())) : KIV_ERR_NOT_FOUND;
        case kVornPropID_GroupTypeInfo: {
            // Word is an index into the filtered list, the one that GroupTypeCount counted, not
            // into the rule's own table.
            const auto allowed = AllowedTypes();
            if (size_t(word) >= allowed.size()) return KIV_ERR_VALUE_OUTOFRANGE;
            const FourCC childType = allowed[size_t(word)].type;
            // A type stays listed when the container is full or its instance limit is reached;
            // valid is then 0.
            VornGroupInfo info{.valid = CheckAdd(childType) >= 0, .type = childType};
            vorn_StrCopy(info.name, VornFigRegistry_Find(childType)->type->name);
            return answer(data, info);
        }
        default: return KIV_ERR_NOT_FOUND;
    }
}

// ---- Paths

FIG* FIG::ChildAt(VornPath path) const {
    // The low byte names the child at this level, and the higher bytes belong to the levels below.
    const int number = int(path & 0xFF);
    return number >= 1 && number <= children.size() ? &children[number - 1] : nullptr;
}

FIG* FIG::Find(VornPath path) {
    FIG* block = this;
    // Path 0x0201 leads to child 1 and then to that child's child 2. Path 0 gives this block. A
    // zero byte below a used one, as in 0x0100, names no child and gives null.
    for (; block && path; path >>= 8) block = block->ChildAt(path);
    return block;
}

int FIG::pParamSet(VornPath path, int index, float value) {
    if (!path || !(type->figFlags & kFigContainer)) return ParamSet(index, value);
    FIG* child = ChildAt(path);
    return child ? child->pParamSet(path >> 8, index, value) : KIV_ERR_INVALID_INSTANCE;
}

int FIG::pParamGet(VornPath path, int index, float& value, VornText* text) {
    if (path && type->figFlags & kFigContainer) {
        FIG* child = ChildAt(path);
        return child ? child->pParamGet(path >> 8, index, value, text) : KIV_ERR_INVALID_INSTANCE;
    }
    // The virtual calls below rely on this check, as they take the index unchecked.
    if (index < 0 || index >= std::max(ParamCount(), int(table.size()))) return type->errors.getIndex;
    value = ParamValue(index);
    if (text) *text = ParamText(index, value);
    return KIV_OK;
}

int FIG::pPropSet(VornPath path, FourCC property, int32_t word, const void* data) {
    if (!path || !(type->figFlags & kFigContainer)) return PropSet(property, word, data);
    FIG* child = ChildAt(path);
    if (!child) return KIV_ERR_INVALID_INSTANCE;
    const int result = child->pPropSet(path >> 8, property, word, data);
    // Nothing left of the path means that the child itself was addressed. For a deeper target, the
    // container directly above it makes this call in its own pPropSet.
    if (result >= 0 && property == kVornPropID_Bypass && path >> 8 == 0) ChildrenChanged();
    return result;
}

int FIG::pPropGet(VornPath path, FourCC property, int32_t& word, void* data) {
    if (!path || !(type->figFlags & kFigContainer)) return PropGet(property, word, data);
    FIG* child = ChildAt(path);
    if (!child) return KIV_ERR_INVALID_INSTANCE;
    const int result = child->pPropGet(path >> 8, property, word, data);
    // Only the parent knows that a child cannot be removed.
    if (result >= 0 && property == kVornPropID_GroupInfo && data && path >> 8 == 0 && type->figFlags & kFigFixed)
        static_cast<VornGroupInfo*>(data)->isMember = 0;
    return result;
}
