// An engine instance whose refusals are errors, and its parameters under the names and in the units that it shows.
#pragma once

#include "text.h"
#include "vorn.h"

namespace kitc {

using Bytes = std::vector<std::byte>;

inline constexpr int kSampleRate = 48000;
inline constexpr VornBlockAddress kSystem{kVornSlot_System};

// Throws when the engine's result is a failure.
void require(int result, std::string_view what);

class Instance {
public:
    explicit Instance(int voices);
    ~Instance() { VornSyn_InstFree(id); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    int setProperty(VornBlockAddress block, FourCC property, int32_t word, const void* data = nullptr);
    int32_t property(VornBlockAddress block, FourCC property, int32_t word = 0, void* data = nullptr) const;

    FourCC typeOf(VornBlockAddress block) const { return FourCC(property(block, kVornPropID_ObjID)); }
    VornBlockAddress add(VornBlockAddress container, FourCC type);

    Bytes save(FourCC property) const;
    void load(FourCC property, const Bytes& bytes);

    const int id;
};

struct Parameter {
    VornParmInfo info() const;
    float value() const;
    void set(double value) const;

    // Sets the value that the engine shows as `written`: a choice, or a number with its unit.
    void setShown(const std::string& written) const;

    // That value, leaving the parameter as it is.
    float valueShownAs(const std::string& written) const;

    Instance& engine;
    VornBlockAddress block;
    int index;
};

// The position of a level knob (0..1) with this gain, where the gain is ((position + 1)^power - 1) / (2^power - 1).
double knobFor(double gain, int power);

double gainOf(double decibels);

}  // namespace kitc
