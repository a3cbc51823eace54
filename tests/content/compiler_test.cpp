// The kit compiler: the values that it finds, the routes that it makes, and its errors.
#include "compiler/compiler.h"

#include <gmock/gmock.h>

#include <sstream>

#include "compiler/audition.h"
#include "compiler/rack.h"

using namespace kitc;

namespace {

Kit compile(const std::string& body) {
    std::istringstream text("kit Test\n  " + body);
    auto definitions = readFolder(QUORVELIN_CONTENT_DIR "/kits/blocks");
    BuildingBlocks blocks;
    blocks.learnFrom(definitions);
    return compileKit(readSections(text, "test.txt")[0], blocks);
}

}  // namespace

TEST(KitCompiler, FindsTheValueThatIsShownAsWritten) {
    const struct {
        const char *statement, *parameter;
        // The value as the engine keeps it, which can differ from the text in offset or unit: 4
        // steps are stored as 3, and 0.25 s as 250.
        double stored;
    } cases[]{
        {"osc1.1: shape = square", "osc1.1 shape", 85},
        {"osc1: num steps = 4", "osc1 num steps", 3},
        {"osc1.*: semi = 2 | -7", "osc1.2 semi", -7},
        {"osc1: level = pow8(-20.3 dB)", "osc1 level", 0.5},  // (1.5^8 - 1) / 255
        {"ampenv: attack time = 0.5 ms", "ampenv attack time", 0.0005},
        {"ampenv: sus level = 25%", "ampenv sus level", 0.25},
        {"filter1 = X pole ladder: cutoff(s) = 1.5 kHz", "filter1 cutoff(f)", 1500},
        {"fx1 = reverb: pre-delay = 0.25 s", "fx1 pre-delay", 250},
    };
    for (const auto& [statement, parameter, stored] : cases) {
        // A new rack for each case, so that no statement builds on an earlier one.
        Rack rack;
        rack.apply(statement);
        // The tolerance is a thousandth of the value, taken as a magnitude since -7 is among them.
        EXPECT_NEAR(rack.parameters(parameter)[0].value(), stored, std::abs(stored) / 1000) << statement;
    }
}

TEST(KitCompiler, AControlRestsAtTheKitsValueAndReachesBothEnds) {
    const auto kitAt = [](const std::string& level) {
        return compile("synth; dry; osc1.1: level = " + level + "; control A4 Level: osc1.1 level from 10% to 90%");
    };
    const Performance rest{.hold = 0.3, .tail = 0};
    // Control 0 stands for a kit whose controls are left alone.
    const auto peakOf = [&](const Kit& kit, int control, float position) {
        return measure(record({}, kit, {.hold = rest.hold, .tail = 0, .control = control, .position = position}), rest)
            .peakDb;
    };
    constexpr int kA4 = 204;
    const Kit kit = kitAt("30%");
    // The kit's 30% is not midway between 10% and 90%. A straight line between the ends would give
    // 50% at the centre and fail here.
    EXPECT_NEAR(peakOf(kit, kA4, 0.5f), peakOf(kit, 0, 0), 0.01);
    // Each end is compared with a kit that has that level written into it.
    EXPECT_NEAR(peakOf(kit, kA4, 0), peakOf(kitAt("10%"), 0, 0), 0.3);
    EXPECT_NEAR(peakOf(kit, kA4, 1), peakOf(kitAt("90%"), 0, 0), 0.3);
}

TEST(KitCompiler, NamesTheLineOfEachMistake) {
    const std::pair<const char*, const char*> cases[]{
        {"osc4: level = 0", "no block"},
        {"osc1: loudness = 0", "no parameter"},
        {"osc1: level = 0.5", "another unit"},
        {"osc1: level = 150%", "cannot be"},
        {"osc1: level = raw 2", "refuses"},
        {"osc1.1: shape = sawtooth", "cannot be"},
        {"osc2 = reverb", "refuses"},
        {"chorus(speed = 1 Hz)", "does not take"},
        {"echo(-6 dB, 1/7)", "cannot be"},
        {"control A1 Far Too Long: osc1 level by 10%", "too long"},
        {"control A1 Level: osc1 level from 0 to 50%", "between its two ends"},
        {"route sweep: fx2 feedback by 10%", "out of its voice"},
    };
    for (const auto& [line, message] : cases) {
        EXPECT_THAT([&] { compile(std::string("synth; dry; control A4 Pan: osc1 pan by 1%\n  ") + line); },
                    testing::ThrowsMessage<Error>(
                        testing::AllOf(testing::StartsWith("test.txt:3: "), testing::HasSubstr(message))))
            << line;
    }
    EXPECT_THAT([] { compile("synth; dry"); }, testing::ThrowsMessage<Error>(testing::HasSubstr("control A4")));
}
