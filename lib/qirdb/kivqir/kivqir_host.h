// What the patch library is given by the application, and what it tells it.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "kiv_fourcc.h"

class axio;

// clang-format off
enum kivqir_notice : FourCC {                       // argument:
    // To the application.
    kQirPatchChanged            = ":Qpr"_cc,        // kQirPatchLoaded or kQirDataChanged
    // To the listeners.
    kQirCurrentPresetChanged    = ":Qps"_cc,        // the preset, 0 for none
    kQirPresetsRemoved          = ":Qp0"_cc,
    kQirPresetAdded             = ":Qp1"_cc,        // the preset
    kQirPresetUpdated           = ":Qp2"_cc,        // the preset
    kQirPresetRemoved           = ":Qp3"_cc,        // the preset
    kQirPresetAttributesChanged = ":Qp4"_cc,        // the preset, 0 for several
    kQirAttributeTypeAdded      = ":Qp5"_cc,        // the type
    kQirAttributeAdded          = ":Qp6"_cc,        // the attribute
    kQirAttributeUpdated        = ":Qp7"_cc,        // the attribute
    kQirAttributeRemoved        = ":Qp8"_cc,        // the attribute
};
// clang-format on

enum kivqir_change : int { kQirDataChanged = 0, kQirPatchLoaded = 1 };

// The application object. A plug-in host may change the patch from a thread of its own, so kQirPatchChanged comes in
// two halves. The library makes neither call with its lock held. The first of each comes during kivqir_init.
class kivqir_host {
public:
    // Any thread. Null when there is no bridge.
    virtual axio* zuxaGetAxio() = 0;
    // The sound's half, on the thread that changed the patch and before its call returns: refresh the parameter
    // adapters, which brings the patch's tempo, levels and pattern into the engine and their values to the host.
    virtual void zuxaApplyPatchParams() = 0;
    // The other half, on the message thread (at once when already on it): clear the undo history after
    // kQirPatchLoaded, and pass the message on to the views.
    virtual void zuxaShowLibraryMsg(FourCC message, int argument) = 0;

protected:
    ~kivqir_host() = default;
};

class kivqir_listener {
public:
    // Message thread.
    virtual void onAppMessage(FourCC message, int argument) = 0;

protected:
    ~kivqir_listener() = default;
};

// The factory banks. A bank's number is its presets' flags and the id of its attribute.
inline constexpr std::array<uint32_t, 5> kQirFactoryBanks = {1, 2, 4, 129, 130};

// The factory content: ZIP archives, any of which may be empty. The bytes must outlive the library.
struct kivqir_content {
    // What is built into the program.
    static kivqir_content embedded();

    std::array<std::span<const std::byte>, kQirFactoryBanks.size()> banks;  // of "NAME.kivk"
    std::span<const std::byte> traks;                                       // of "NAME.kivt"
    // The database's factory rows are brought up to date when the version has risen or the build differs.
    int versionNumber = 0;
    int resourceBuildNumber = 0;
};
