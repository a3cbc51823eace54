// Undo entries: each holds what one edit changed, and can put it back into the engine. Message thread only.
#pragma once

#include <juce_core/juce_core.h>

#include "kiv_fourcc.h"
#include "kiv_result.h"

class axio;

// The application object. It is asked anew at every read and write.
class kiv_unredo_host {
public:
    virtual axio* zuxaGetAxio() = 0;
    virtual int zuxaGetCurPart() const = 0;

protected:
    ~kiv_unredo_host() = default;
};

// A step's text in the history menu, and the editor's view at the time of the edit.
struct kiv_unredo_hostinf {
    static constexpr size_t kColumns = 3;

    int focusId = 0;
    std::array<int, kColumns> selections{};  // centre, left, right
    std::array<int, kColumns> scrollPositions{};
    juce::String label;
    juce::PropertySet properties;
};

enum class kiv_unredo_kind { None, Param, Bypass, Rename, Block, Kit };

// What an edit concerns. A commit or a cancel finds its begin by this.
struct kiv_unredo_address {
    kiv_unredo_kind kind = kiv_unredo_kind::None;
    FourCC blockId = kFourCCNone;
    uint32_t subIndex = kFourCCNone;
    int paramIndex = 0;

    bool operator==(const kiv_unredo_address&) const = default;
};

// Another parameter of the same block, or of one of its sub-blocks, and its value.
struct kiv_unredo_param {
    uint32_t subIndex = 0;
    int paramIndex = 0;
    float value = 0;
};

struct kiv_unredo_state : kiv_unredo_address {
    float value = 0;                       // of a parameter; 1 for a bypassed block
    std::vector<kiv_unredo_param> others;  // of a parameter: those that the engine moved with it
    std::vector<std::byte> data;           // a block's or a kit's save buffer
    kiv_unredo_hostinf hostInfo;
};

class kiv_unredo_entry {
public:
    // The entry of the address's kind, with nothing captured yet. `nameProperty` is for a rename.
    static std::unique_ptr<kiv_unredo_entry> create(kiv_unredo_host& host, const kiv_unredo_address& address,
                                                    FourCC nameProperty = kFourCCNone);
    virtual ~kiv_unredo_entry() = default;

    const kiv_unredo_state& getState() const { return state; }
    void setHostInfo(const kiv_unredo_hostinf& hostInfo) { state.hostInfo = hostInfo; }
    void setValue(float value) { state.value = value; }
    void setOthers(const std::vector<kiv_unredo_param>& others) { state.others = others; }

    // Reads the engine's present state into the entry.
    KivResultCode capture();
    // Writes the entry's state into the engine.
    KivResultCode restore() const;
    bool apply() const { return restore() >= KIV_OK; }
    // An entry like this one that holds the engine's present state; null when that cannot be read.
    std::unique_ptr<kiv_unredo_entry> makeInverse() const;

    kiv_unredo_entry(kiv_unredo_host& host, const kiv_unredo_address& address, FourCC nameProperty)
        : state{address}, nameProperty(nameProperty), host(host) {}

protected:
    virtual KivResultCode read(axio& bridge, int part) = 0;
    virtual KivResultCode write(axio& bridge, int part) const = 0;

    kiv_unredo_state state;
    const FourCC nameProperty;

private:
    kiv_unredo_host& host;
};
