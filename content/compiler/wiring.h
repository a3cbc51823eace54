// A kit's controls and routes. They are made last, because their depths follow from the values that they start from.
#pragma once

#include <array>

#include "params/controls.h"
#include "rack.h"
#include "source.h"

namespace kitc {

struct PanelControl {
    enum Kind { kKnob, kButton, kPadAxis };

    std::string_view name;
    int id;
    Kind kind;
};

// In the order in which their routes run: the bypass has the last word.
// clang-format off
inline constexpr std::array<PanelControl, 16> kPanelControls{{
    {"A1",     panelcontrol::kMacroA1,      PanelControl::kKnob},
    {"A2",     panelcontrol::kMacroA2,      PanelControl::kKnob},
    {"A3",     panelcontrol::kMacroA3,      PanelControl::kKnob},
    {"A4",     panelcontrol::kMacroA4,      PanelControl::kKnob},
    {"B1",     panelcontrol::kMacroB1,      PanelControl::kButton},
    {"B2",     panelcontrol::kMacroB2,      PanelControl::kButton},
    {"C1",     panelcontrol::kMacroC1,      PanelControl::kKnob},
    {"C2",     panelcontrol::kMacroC2,      PanelControl::kKnob},
    {"C3",     panelcontrol::kMacroC3,      PanelControl::kKnob},
    {"C4",     panelcontrol::kMacroC4,      PanelControl::kKnob},
    {"LX",     panelcontrol::kVectorLeftX,  PanelControl::kPadAxis},
    {"LY",     panelcontrol::kVectorLeftY,  PanelControl::kPadAxis},
    {"RX",     panelcontrol::kVectorRightX, PanelControl::kPadAxis},
    {"RY",     panelcontrol::kVectorRightY, PanelControl::kPadAxis},
    {"MIX",    panelcontrol::kEffectMix,    PanelControl::kKnob},
    {"BYPASS", panelcontrol::kEffectBypass, PanelControl::kButton},
}};
// clang-format on

class Wiring {
public:
    explicit Wiring(Rack& rack) : rack(rack) {}

    // Keeps a "control" or "route" statement for later. False for any other.
    bool take(const Statement& statement);

    void build(const Statement& kitHeader);

private:
    struct Destination;

    struct Control {
        std::string label;
        std::vector<Statement> destinations;
    };

    struct Route {
        Statement source;
        std::vector<Statement> destinations;
    };

    void buildControl(const PanelControl& place, const Control& control);
    void connect(const Parameter& source, const Statement& destination, bool centred);
    VornBlockAddress routeFrom(const Parameter& source, FourCC matrix);

    Rack& rack;
    std::map<std::string, Control, std::less<>> controls;
    std::vector<Route> routes;
    std::map<std::tuple<FourCC, FourCC, VornPath, int>, VornBlockAddress> made;  // by matrix and source
};

}  // namespace kitc
