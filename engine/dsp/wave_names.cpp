// The names of the curves, the shapes and the modes that go with them.
#include <algorithm>
#include <initializer_list>

#include "dsp/wave.h"

namespace {

// A constant list of short names. In a pattern, '#' stands for each of 1..9 and '@' for each of 0..9.
template <int Count>
class NameList {
public:
    // Expands the patterns in order, so a name's row is the number it is looked up by: a pattern
    // with '#' fills nine rows, one with '@' ten, any other a single row. Only the first mark in a
    // pattern is replaced.
    consteval NameList(std::initializer_list<std::string_view> patterns) {
        int row = 0;
        for (const std::string_view pattern : patterns) {
            const size_t mark = pattern.find_first_of("#@");
            // Without a mark the digit starts at '9', so the loop below runs once and the text
            // stays as it is.
            const char first = mark == pattern.npos ? '9' : pattern[mark] == '#' ? '1' : '0';
            for (char digit = first; digit <= '9'; ++digit, ++row) {
                std::ranges::copy(pattern, rows[row]);
                if (mark != pattern.npos) rows[row][mark] = digit;
            }
        }
        // Reached while compiling, a throw is an error, so a list that is too short does not
        // build.
        if (row != Count) throw "every row needs a name";
    }

    // The view ends at the first zero, so a name may have at most 15 of the row's 16 characters.
    std::string_view operator[](int index) const { return index >= 0 && index < Count ? rows[index] : "null"; }

private:
    char rows[Count][16]{};
};

// clang-format off
constexpr NameList<curves::kCount> kCurveNames{
    "linear", "sine", "sine inv", "exp #", "log #", "exlog #", "logex #",
    "square", "pulse", "boolean", "boolsoft", "boolsofter", "fixed", "rand(S@)", "rand(R@)"};

// Shape 9, for example, is "exp 5": five plain names take 0..4, then "exp #" takes 5..13.
constexpr NameList<shapes::kCount> kShapeNames{
    "sine", "inv sine", "ex sine", "log sine", "triangle", "exp #", "log #", "exlog #", "logex #",
    "saw up", "exp saw up #", "log saw up #", "saw down", "exp saw dn #", "log saw dn #",
    "ripsaw up", "ripsaw down", "chop saw", "chop sin", "sawtri up", "sawtri down", "square", "pulse",
    "rand(S@)", "rand(R@)", "noise(S@)", "noise(R@)"};
// clang-format on

constexpr NameList<polarities::kCount> kPolarityNames{"bipolar", "unipolar", "rectified", "rectichop", "rectiflip"};
constexpr NameList<4> kTriggerNames{"note on off", "note on", "note off", "none"};
constexpr NameList<2> kResetModeNames{"reset", "legato"};
constexpr NameList<2> kNormalModeNames{"normal", "freerun"};

}  // namespace

std::string_view vornwav_CurveName(int curve) { return kCurveNames[curve]; }
std::string_view vornwav_ShapeName(int shape) { return kShapeNames[shape]; }
std::string_view vornwav_PolarityName(int mode) { return kPolarityNames[mode]; }
std::string_view vornwav_TriggerName(int mode) { return kTriggerNames[mode]; }
std::string_view vornwav_ResetModeName(int mode) { return kResetModeNames[mode]; }
std::string_view vornwav_NormalModeName(int mode) { return kNormalModeNames[mode]; }
