// Reads the sources of kits and patterns, and expands the building blocks in them. content/README.md has the format.
#pragma once

#include <filesystem>
#include <map>

#include "text.h"

namespace kitc {

struct Statement {
    std::string text;
    std::string place;  // "file:line", and the lines that led there

    // Gives the errors of `work` this place.
    template <class Work>
    void run(Work work) const {
        try {
            work();
        } catch (const Error& error) {
            throw Error(place + ": " + error.what());
        }
    }
};

// A line at the margin, with the indented lines below it.
struct Section {
    std::string keyword;
    Statement header;  // what follows the keyword
    std::vector<Statement> body;
};

std::vector<Section> readSections(std::istream& text, const std::string& fileName);

// Those of all files in the folder, in the order of the files' names.
std::vector<Section> readFolder(const std::filesystem::path& folder);

class BuildingBlocks {
public:
    // Takes the "define" sections out of `sections`.
    void learnFrom(std::vector<Section>& sections);

    // The statements with each use of a building block replaced by its body.
    std::vector<Statement> expand(const std::vector<Statement>& statements, int depth = 0) const;

private:
    struct Block {
        std::vector<Halves> parameters;  // name and default
        std::vector<Statement> body;
    };

    std::vector<Statement> bodyFor(const Statement& use) const;

    std::map<std::string, Block> blocks;
};

}  // namespace kitc
