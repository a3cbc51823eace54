/*
 * Reads source text into sections, and replaces calls of building blocks by the statements that
 * they stand for. readSections() joins continued lines and notes where each statement began;
 * learnFrom() then moves the definitions out of the sections into a map, which expand() consults.
 * All definitions have to be learned before a statement that uses them is expanded. Places travel
 * with the statements, so an error inside a block names both the use and the line of the
 * definition.
 */
#include "source.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace kitc {

namespace {

// "name(a, b)" or "name".
struct Call {
    explicit Call(const std::string& text) {
        // The arguments are split outside inner brackets: "a(f(1, 2), 3)" has the two arguments
        // "f(1, 2)" and "3". Nothing may follow the closing bracket, and "a()" is the same as "a".
        const auto [before, rest, hasList] = cut(text, "(");
        if (hasList && !rest.ends_with(')')) throw Error("a bracket is not closed");
        name = before;
        if (hasList) arguments = split(rest.substr(0, rest.size() - 1), ',');
    }

    std::string name;
    std::vector<std::string> arguments;
};

// Both marks count only outside brackets, so "lead(level=3)" is a call, while "osc1: level=3" is
// not.
bool isCall(const Statement& statement) { return !cut(statement.text, ":").found && !cut(statement.text, "=").found; }

// A name runs over as many lower case letters and digits as follow the "$". The recursion goes on
// behind the inserted value, so a "$" inside a value is not substituted again.
std::string substituted(const std::string& text, const std::map<std::string, std::string>& values) {
    const size_t mark = text.find('$');
    if (mark == text.npos) return text;
    const size_t end = std::min(text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789", mark + 1), text.size());
    const auto value = values.find(text.substr(mark + 1, end - mark - 1));
    if (value == values.end()) throw Error("there is no parameter " + text.substr(mark, end - mark));
    return text.substr(0, mark) + value->second + substituted(text.substr(end), values);
}

}  // namespace

std::vector<Section> readSections(std::istream& text, const std::string& fileName) {
    std::vector<Section> sections;
    int number = 0;
    for (std::string line; std::getline(text, line);) {
        const std::string place = fileName + ':' + std::to_string(++number);
        // This has to be asked before cut() trims the line. Only a blank counts as indentation,
        // not a tab.
        const bool indented = line.starts_with(' ');
        line = cut(line, "//").head;
        // A line that ends in a comma goes on in the next, whatever the indentation of that one.
        // The lines are counted, but the place stays that of the first.
        for (std::string more; line.ends_with(',') && std::getline(text, more); ++number)
            line += ' ' + cut(more, "//").head;
        if (line.empty()) continue;

        if (!indented) {
            const Halves words = cut(line, " ");
            sections.push_back({words.head, {words.tail, place}, {}});
        } else if (sections.empty()) {
            throw Error(place + ": this line belongs to nothing");
        } else {
            for (const std::string& statement : split(line, ';')) sections.back().body.push_back({statement, place});
        }
    }
    return sections;
}

std::vector<Section> readFolder(const std::filesystem::path& folder) {
    std::vector<Section> all;
    // The set puts the files in order, since a directory_iterator promises none.
    const std::set<std::filesystem::path> files(std::filesystem::directory_iterator(folder), {});
    for (const auto& file : files) {
        if (file.extension() != ".txt") continue;
        std::ifstream text(file);
        if (!text) throw Error(file.string() + ": cannot be read");
        std::ranges::move(readSections(text, file.string()), std::back_inserter(all));
    }
    return all;
}

void BuildingBlocks::learnFrom(std::vector<Section>& sections) {
    std::erase_if(sections, [&](const Section& section) {
        if (section.keyword != "define") return false;
        section.header.run([&] {
            const Call call(section.header.text);
            // The body is copied, because the section is erased once the predicate returns true.
            Block block{{}, section.body};
            // Whether there was a "=" decides if a parameter is optional, so "x=" has an empty
            // default and may be left out.
            for (const std::string& parameter : call.arguments) block.parameters.push_back(cut(parameter, "="));
            if (!blocks.emplace(call.name, block).second) throw Error(inQuotes(call.name) + " is defined twice");
        });
        return true;
    });
}

std::vector<Statement> BuildingBlocks::bodyFor(const Statement& use) const {
    const Call call(use.text);
    const auto found = blocks.find(call.name);
    if (found == blocks.end()) throw Error("there is no building block " + inQuotes(call.name));
    const auto& parameters = found->second.parameters;

    std::map<std::string, std::string> values;
    for (size_t position = 0; position < call.arguments.size(); ++position) {
        const auto [head, tail, named] = cut(call.arguments[position], "=");
        // An argument without a name belongs to the parameter at its own position in the list,
        // named ones before it included. For a block "a, b=2", the use "(5)" gives a the value 5.
        if (named ? !std::ranges::count(parameters, head, &Halves::head) : position >= parameters.size())
            throw Error(inQuotes(call.name) + " does not take " + inQuotes(head));
        values[named ? head : parameters[position].head] = named ? tail : head;
    }
    for (const auto& [name, preset, optional] : parameters) {
        if (!optional && !values.contains(name)) throw Error(inQuotes(call.name) + " needs " + inQuotes(name));
        // emplace() leaves a value that was given alone, so the default only fills a gap.
        values.emplace(name, preset);
    }

    std::vector<Statement> body;
    for (const Statement& line : found->second.body)
        body.push_back({substituted(line.text, values), use.place + ": in " + line.place});
    return body;
}

// Goes depth first and keeps the order. The arguments of a call inside a body are complete by
// then, as bodyFor() has substituted them.
std::vector<Statement> BuildingBlocks::expand(const std::vector<Statement>& statements, int depth) const {
    constexpr int kDeepest = 12;
    std::vector<Statement> all;
    for (const Statement& statement : statements) {
        if (!isCall(statement)) {
            all.push_back(statement);
            continue;
        }
        std::vector<Statement> body;
        statement.run([&] {
            // Calls at depths 0 to 11 are expanded, and one at depth 12 is refused, which ends a
            // block that leads back to itself.
            if (depth == kDeepest) throw Error("a building block uses itself");
            body = bodyFor(statement);
        });
        // This stays outside run(): the inner statements carry the place of this use already, and
        // it would be put in front twice.
        std::ranges::move(expand(body, depth + 1), std::back_inserter(all));
    }
    return all;
}

}  // namespace kitc
