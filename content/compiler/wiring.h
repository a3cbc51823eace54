// A kit's controls and routes. They are made last, because their depths follow from the values that they start from.
#pragma once

#include <array>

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
    {"A1", 201, PanelControl::kKnob},    {"A2", 202, PanelControl::kKnob},
    {"A3", 203, PanelControl::kKnob},    {"A4", 204, PanelControl::kKnob},
    {"B1", 211, PanelControl::kButton},  {"B2", 212, PanelControl::kButton},
    {"C1", 301, PanelControl::kKnob},    {"C2", 302, PanelControl::kKnob},
    {"C3", 303, PanelControl::kKnob},    {"C4", 304, PanelControl::kKnob},
    {"LX", 701, PanelControl::kPadAxis}, {"LY", 702, PanelControl::kPadAxis},
    {"RX", 801, PanelControl::kPadAxis}, {"RY", 802, PanelControl::kPadAxis},
    {"MIX", 401, PanelControl::kKnob},   {"BYPASS", 402, PanelControl::kButton},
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
