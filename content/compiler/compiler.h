// Makes the factory kits and patterns from their sources, through the engine's own interface.
#pragma once

#include "instance.h"
#include "source.h"

namespace kitc {

inline constexpr std::array kBanks{1, 2, 4, 129, 130};
inline constexpr int kShowcaseBank = 1, kTemplateBank = 2;

struct Pattern {
    std::string name;
    Bytes trak;
};

struct Kit {
    static constexpr double kInputOff = -100;

    std::string name;
    int bank = 0;
    Bytes buffer;

    // What the application keeps beside the engine's buffer.
    double tempo = 120;
    double inputDb = kInputOff;
    bool arpeggiates = false;
    std::string pattern = "-none-";
};

struct Factory {
    const Pattern* findPattern(const std::string& name) const;

    std::vector<Pattern> patterns;
    std::vector<Kit> kits;
};

// These throw an Error that names the file and the line.
Pattern compilePattern(const Section& section, const BuildingBlocks& blocks);
Kit compileKit(const Section& section, const BuildingBlocks& blocks);

// All patterns, and the kits whose "bank<number>/<name>" contains `filter`. Its Error lists every kit that failed.
Factory compileFactory(const std::filesystem::path& content, const std::string& filter = "");

}  // namespace kitc
