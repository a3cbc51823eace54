/*
 * Moves one edit's state between an entry and the engine, with a subclass for each kind of edit
 * that knows which engine calls to use. create() picks the subclass from the address; capture()
 * and restore() then look up the bridge and the current part and hand them to its read() or
 * write(). makeInverse() joins these steps to get a second entry of the same kind that holds what
 * the engine has now.
 */
#include "undo/kiv_unredo_entry.h"

#include "axio.h"
#include "vorn.h"

namespace {

class kiv_unredo_entry_param final : public kiv_unredo_entry {
public:
    using kiv_unredo_entry::kiv_unredo_entry;

private:
    // A parameter that is not there now, as after a change of the children, is left out.
    KivResultCode read(axio& bridge, int part) override {
        std::erase_if(state.others, [&](kiv_unredo_param& other) {
            return bridge.dspParamGet(part, state.blockId, other.subIndex, other.paramIndex, other.value, nullptr) <
                   KIV_OK;
        });
        // Read last, so that its result alone decides whether the capture worked; a companion that
        // fails only drops out of the list.
        return bridge.dspParamGet(part, state.blockId, state.subIndex, state.paramIndex, state.value, nullptr);
    }

    // The others after the parameter, which may set them anew, and only those that it does not set as they were.
    KivResultCode write(axio& bridge, int part) const override {
        const auto result = bridge.dspParamSet(part, state.blockId, state.subIndex, state.paramIndex, state.value);
        // Compared exactly: with 0.3 stored, an engine that reads back 0.3 is left alone, and one
        // that reads back 0.5 is set to 0.3. A parameter that cannot be read is passed over.
        for (const auto& [sub, index, value] : state.others)
            if (float now = 0;
                bridge.dspParamGet(part, state.blockId, sub, index, now, nullptr) >= KIV_OK && now != value)
                bridge.dspParamSet(part, state.blockId, sub, index, value);
        return result;
    }
};

class kiv_unredo_entry_bypassblock final : public kiv_unredo_entry {
public:
    using kiv_unredo_entry::kiv_unredo_entry;

private:
    KivResultCode read(axio& bridge, int part) override {
        int32_t bypassed = 0, canBypass = 0;
        const auto result =
            bridge.dspPropGet(part, state.blockId, state.subIndex, kVornPropID_Bypass, bypassed, &canBypass);
        state.value = bypassed ? 1 : 0;
        return result;
    }

    KivResultCode write(axio& bridge, int part) const override {
        // The flag is kept as a float, 0 or 1 after read(), and the halfway mark turns it back: 1
        // bypasses, 0 does not.
        return bridge.dspPropSet(part, state.blockId, state.subIndex, kVornPropID_Bypass, state.value > 0.5f, nullptr);
    }
};

class kiv_unredo_entry_renameblock final : public kiv_unredo_entry {
public:
    using kiv_unredo_entry::kiv_unredo_entry;

private:
    KivResultCode read(axio& bridge, int part) override {
        char text[kVornFilePathSize]{};  // some text properties take no notice of the capacity
        int32_t capacity = kVornLongTextSize;
        const auto result = bridge.dspPropGet(part, state.blockId, state.subIndex, nameProperty, capacity, text);
        // Copied even when the call failed: the zero-filled buffer gives an empty name if nothing
        // was written, and the result tells the caller.
        name = text;
        return result;
    }

    KivResultCode write(axio& bridge, int part) const override {
        return bridge.dspPropSet(part, state.blockId, state.subIndex, nameProperty, int32_t(name.size()), name.c_str());
    }

    // Not part of the state, so getState() does not show it and makeInverse() does not copy it:
    // read() alone fills it.
    std::string name;
};

class kiv_unredo_entry_block final : public kiv_unredo_entry {
public:
    using kiv_unredo_entry::kiv_unredo_entry;

private:
    KivResultCode read(axio& bridge, int part) override {
        return VornSyn_SaveBuffer(bridge.getInstanceIndex(), part, state.blockId, state.subIndex,
                                  kVornPropID_BlockBuffer, state.data);
    }

    KivResultCode write(axio& bridge, int part) const override {
        return VornSyn_LoadBuffer(bridge.getInstanceIndex(), part, state.blockId, state.subIndex,
                                  kVornPropID_BlockBuffer, state.data);
    }
};

// The engine ends all voices before it loads a kit.
class kiv_unredo_entry_kit final : public kiv_unredo_entry {
public:
    using kiv_unredo_entry::kiv_unredo_entry;

private:
    // The part is ignored: a kit is saved and loaded at part 0 in the system slot, whichever part
    // is current.
    KivResultCode read(axio& bridge, int) override {
        return VornSyn_SaveBuffer(bridge.getInstanceIndex(), 0, kVornSlot_System, 0, kVornPropID_KitBuffer, state.data);
    }

    KivResultCode write(axio& bridge, int) const override {
        return VornSyn_LoadBuffer(bridge.getInstanceIndex(), 0, kVornSlot_System, 0, kVornPropID_KitBuffer, state.data);
    }
};

}  // namespace

std::unique_ptr<kiv_unredo_entry> kiv_unredo_entry::create(kiv_unredo_host& host, const kiv_unredo_address& address,
                                                           FourCC nameProperty) {
    using enum kiv_unredo_kind;
    // A kind of None gives null, so a caller that may pass one must test the result.
    switch (address.kind) {
        case Param: return std::make_unique<kiv_unredo_entry_param>(host, address, nameProperty);
        case Bypass: return std::make_unique<kiv_unredo_entry_bypassblock>(host, address, nameProperty);
        case Rename: return std::make_unique<kiv_unredo_entry_renameblock>(host, address, nameProperty);
        case Block: return std::make_unique<kiv_unredo_entry_block>(host, address, nameProperty);
        case Kit: return std::make_unique<kiv_unredo_entry_kit>(host, address, nameProperty);
        default: return nullptr;
    }
}

KivResultCode kiv_unredo_entry::capture() {
    axio* bridge = host.zuxaGetAxio();
    return bridge ? read(*bridge, host.zuxaGetCurPart()) : KIV_ERR_OBJ_NOT_INITIALIZED2;
}

KivResultCode kiv_unredo_entry::restore() const {
    axio* bridge = host.zuxaGetAxio();
    return bridge ? write(*bridge, host.zuxaGetCurPart()) : KIV_ERR_OBJ_NOT_INITIALIZED2;
}

std::unique_ptr<kiv_unredo_entry> kiv_unredo_entry::makeInverse() const {
    // Only the address part of the state goes to create(), which has accepted its kind before, so
    // this is not null.
    auto inverse = create(host, state, nameProperty);
    inverse->setHostInfo(state.hostInfo);
    // Must come before capture(): read() refreshes just the parameters already listed, so with an
    // empty list the inverse would lose the companions.
    inverse->setOthers(state.others);
    return inverse->capture() >= KIV_OK ? std::move(inverse) : nullptr;
}
