// Small text tools, and the error of a source that cannot be compiled.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kitc {

struct Error : std::runtime_error {
    using runtime_error::runtime_error;
};

std::string trimmed(std::string_view text);
std::string inQuotes(std::string_view text);

// Names and choices are compared in this form: lower case, without blanks and colons.
std::string folded(std::string_view text);

// Separators inside brackets do not count. The pieces are trimmed, and empty ones left out.
std::vector<std::string> split(std::string_view text, char separator);

// A text cut at the first `mark` outside brackets. Without one, all of it is the head.
struct Halves {
    std::string head, tail;
    bool found = false;
};
Halves cut(std::string_view text, std::string_view mark);

std::string replaced(std::string text, std::string_view what, std::string_view with);

// A number with its unit. Times are in seconds and frequencies in hertz, however they were written.
struct Quantity {
    double value = 0;
    std::string unit;
    double resolution = 1;  // of its last digit
};
std::optional<Quantity> quantityOf(std::string_view text);

// The number in `text`, which must have that unit.
double numberIn(std::string_view text, std::string_view unit);

}  // namespace kitc
