/*
 * Wraps the engine's calls so that failures become errors, and finds the parameter value that the
 * engine displays as a given text. The engine itself does the formatting: Search writes a
 * candidate, reads back the text and compares. Each probe therefore changes the live parameter,
 * and a successful search ends on the value that it found. setShown chooses which searches to try
 * and in what order, exact ones before the approximate one.
 */
#include "instance.h"

#include <bit>
#include <cmath>

namespace kitc {

namespace {

// The static runs the engine's start-up once, even when several threads create their first
// instance together. If require throws, the Instance is not yet constructed, so its destructor
// does not free a failed id.
int createInstance(int voices) {
    [[maybe_unused]] static const int started = VornSyn_Init({});
    // Each kit sounds as it would alone, whichever instances play beside it.
    const int id = VornSyn_InstCreate({.maxVoices = voices, .randomSeries = 0});
    require(id, "a new instance");
    return id;
}

// Finds a value by trying it: some texts depend on more than the row itself. A search that succeeds leaves it set.
class Search {
public:
    // Keeps a reference to the parameter, which must outlive the search, but reads the name and
    // the limits just once.
    explicit Search(const Parameter& parameter) : parameter(parameter), info(parameter.info()) {}

    bool forText(const std::string& text) {
        constexpr int kMostChoices = 256, kSweepPoints = 300;
        const auto shows = [wanted = folded(text), this](double value) { return folded(show(value)) == wanted; };
        const int first = int(std::ceil(info.min));
        // Whole numbers first, at most 256 of them, as choices sit on these. A range that starts
        // at 0.5 begins with 1.
        for (int choice = first; float(choice) <= info.max && choice < first + kMostChoices; ++choice)
            if (shows(choice)) return true;
        // A number that is no choice is left to the number searches, which come closer than a
        // sweep would.
        if (quantityOf(text)) return false;

        // A stretch of a continuous row, such as the division of a synchronised delay: take its middle.
        std::vector<double> hits;
        for (int point = 0; point <= kSweepPoints; ++point)
            if (const double value = at(double(point) / kSweepPoints); shows(value)) hits.push_back(value);
        // The sweep has left the parameter at its last point, so the middle hit is shown once more
        // to set it. With hits at points 120 to 130, that is the sixth, point 125.
        return !hits.empty() && shows(hits[hits.size() / 2]);
    }

    // Most rows hold the number itself, and then it is exact to more digits than are shown.
    bool forPlainNumber(Quantity wanted) {
        wanted = inShownUnit(wanted);
        // A row may hold a percentage as 0..100 or 0..1, and a time in seconds or milliseconds.
        // For "1 %" on a row from 0 to 1, the value 1 shows as 100 % and is rejected, then 0.01
        // fits.
        return shows(wanted.value, wanted) || (wanted.unit == "%" && shows(wanted.value / 100, wanted)) ||
               (wanted.unit == "s" && shows(wanted.value * 1000, wanted));
    }

    // Halves the range, for rows whose shown number follows a curve. It relies on that number
    // rising with the value.
    bool forTaperedNumber(Quantity wanted) {
        constexpr int kHalvings = 24;
        wanted = inShownUnit(wanted);
        double low = info.min, high = info.max;
        for (int round = 0; round < kHalvings; ++round) {
            const double middle = (low + high) / 2;
            // Text without a number, such as "OFF" at one end, counts as too low in the lower half
            // of the range and as too high in the upper.
            const auto shown = quantityOf(show(middle));
            ((shown ? shown->value < wanted.value : middle < at(0.5)) ? low : high) = middle;
        }
        // Accepts a miss of 0.1 % on top of the shown resolution: for 440, that is 0.44 more.
        // Showing `high` also leaves it set.
        wanted.resolution = std::abs(wanted.value) / 1000;
        const auto shown = quantityOf(show(high));
        return shown && std::abs(shown->value - wanted.value) < shown->resolution + wanted.resolution;
    }

    std::string range() { return show(info.min) + " to " + show(info.max); }

private:
    double at(double share) const { return std::lerp(double(info.min), double(info.max), share); }

    // Empty when the value is refused.
    std::string show(double value) {
        const auto [slot, path] = parameter.block;
        char text[kVornTextSize]{};
        float stored;
        if (VornSyn_ParamSet(parameter.engine.id, 0, slot, path, parameter.index, float(value)) >= 0)
            VornSyn_ParamGet(parameter.engine.id, 0, slot, path, parameter.index, stored, text);
        return text;
    }

    bool shows(double value, const Quantity& wanted) {
        // Compared as floats, as the engine takes them. A value out of range is rejected without a
        // call.
        if (float(value) < info.min || float(value) > info.max) return false;
        const std::string text = show(value);
        const auto shown = quantityOf(text);
        if (!shown) return value == 0 && !text.empty();  // "OFF", "CENTER"
        // Less than one step of the display may be lost. If 12.3 is shown with a resolution of
        // 0.1, then 12.34 matches and 12.4 does not.
        return std::abs(shown->value - wanted.value) < shown->resolution * 0.999;
    }

    // A row that shows no unit takes percentages too. One that shows a unit needs it, for anything but 0.
    Quantity inShownUnit(Quantity wanted) {
        // Probed at three quarters of the range, away from the ends and the middle, where a word
        // may stand in place of a number.
        const auto shown = quantityOf(show(at(0.75)));
        const std::string unit = shown ? shown->unit : "";
        if (unit.empty() && wanted.unit == "%") return {info.max > 2 ? wanted.value : wanted.value / 100, ""};
        // Only these three units are compulsory; on a row in dB a bare number will do. A unit that
        // is written must match, even with 0.
        const bool needsUnit = wanted.value != 0 && (unit == "%" || unit == "s" || unit == "hz");
        if (wanted.unit != unit && (needsUnit || !wanted.unit.empty()))
            throw Error(inQuotes(info.name) + " has another unit: it runs from " + range());
        return {wanted.value, unit};
    }

    const Parameter& parameter;
    const VornParmInfo info;
};

// "pow8(-6 dB)": the position of a level knob with that law.
std::optional<double> levelKnobIn(const std::string& written) {
    // For "pow8(-6 dB)" the gain is 0.501, and the knob (0.501 * 255 + 1)^(1/8) - 1, about 0.835.
    // With power 1 the knob equals the gain.
    for (const auto& [name, power] : {std::pair{"linear(", 1}, {"pow6(", 6}, {"pow8(", 8}}) {
        if (!written.starts_with(name) || !written.ends_with(')')) continue;
        return knobFor(gainOf(numberIn(cut(written.substr(0, written.size() - 1), name).tail, "dB")), power);
    }
    return std::nullopt;
}

}  // namespace

void require(int result, std::string_view what) {
    if (result < 0) throw Error("the engine refuses " + std::string(what) + " (" + std::to_string(result) + ")");
}

double knobFor(double gain, int power) {
    // The law is applied to the magnitude and the sign put back, so a negative gain mirrors the
    // positive one. 0 and 1 map to themselves.
    return std::copysign(std::pow(std::abs(gain) * ((1 << power) - 1) + 1, 1.0 / power) - 1, gain);
}

double gainOf(double decibels) { return std::pow(10, decibels / 20); }

Instance::Instance(int voices) : id(createInstance(voices)) {
    // The property's word carries the bit pattern of a float, here 0x473B8000, and not the integer
    // 48000.
    setProperty(kSystem, kVornPropID_SampleRate, std::bit_cast<int32_t>(float(kSampleRate)));
}

// Hands back the engine's raw result, so the caller has to check it. property() below throws by
// itself.
int Instance::setProperty(VornBlockAddress block, FourCC property, int32_t word, const void* data) {
    return VornSyn_PropSet(id, 0, block.slot, block.path, property, word, data);
}

// `word` goes in as a question, such as a parameter's index, and the engine overwrites this copy
// with the answer.
int32_t Instance::property(VornBlockAddress block, FourCC property, int32_t word, void* data) const {
    require(VornSyn_PropGet(id, 0, block.slot, block.path, property, word, data), "a question about this block");
    return word;
}

// The count is read after the addition and serves as the number of the new block: the first in an
// empty container is 1.
VornBlockAddress Instance::add(VornBlockAddress container, FourCC type) {
    require(setProperty(container, kVornPropID_GroupAdd, -1, &type),
            "another " + fourCCText(type) + " in " + fourCCText(container.slot));
    return {container.slot, vornChildPath(container.path, property(container, kVornPropID_GroupCount))};
}

Bytes Instance::save(FourCC property) const {
    Bytes bytes;
    require(VornSyn_SaveBuffer(id, 0, kSystem.slot, 0, property, bytes), "to save");
    return bytes;
}

void Instance::load(FourCC property, const Bytes& bytes) {
    require(VornSyn_LoadBuffer(id, 0, kSystem.slot, 0, property, bytes), "to load");
}

VornParmInfo Parameter::info() const {
    VornParmInfo result;
    engine.property(block, kVornPropID_ParmInfo, index, &result);
    return result;
}

float Parameter::value() const {
    float result = 0;
    require(VornSyn_ParamGet(engine.id, 0, block.slot, block.path, index, result), "to read a parameter");
    return result;
}

void Parameter::set(double value) const {
    const int result = VornSyn_ParamSet(engine.id, 0, block.slot, block.path, index, float(value));
    // The message asks the engine for the name, so it is put together only after a failure.
    if (result < 0) require(result, std::to_string(value) + " for " + inQuotes(info().name));
}

void Parameter::setShown(const std::string& written) const {
    if (const auto knob = levelKnobIn(written)) return set(*knob);
    if (written.starts_with("raw ")) return set(numberIn(cut(written, " ").tail, ""));

    Search search(*this);
    const auto number = quantityOf(written);
    // A bare number or one in another unit may be the name of a choice, so "3" is tried as text
    // first. "50 %" goes straight to the numbers.
    const bool mayBeChoice = !number || (number->unit != "%" && number->unit != "s" && number->unit != "hz");
    if (number && !mayBeChoice ? search.forPlainNumber(*number) : search.forText(written)) return;
    if (number && ((mayBeChoice && search.forPlainNumber(*number)) || search.forTaperedNumber(*number))) return;
    throw Error(inQuotes(info().name) + " cannot be " + inQuotes(written) + ": it runs from " + search.range());
}

// There is no conversion without setting: the old value is read first and written back at the end.
// The result is what the engine stored, not what was sent.
float Parameter::valueShownAs(const std::string& written) const {
    const float before = value();
    setShown(written);
    const float found = value();
    set(before);
    return found;
}

}  // namespace kitc
