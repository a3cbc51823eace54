// quorvelin_blocks FILE: lists the registry's block types and their parameters, for the manual's block reference.
//
// Each line has tab-separated fields, and values are the texts that the editors show:
//   block  code  name
//   param  name  access  value-in-a-new-block  lowest  ...  highest
// Access has "w" if it can be set, "d" if a route can move it and "s" if a route can read it. A parameter with few
// whole values lists them all; one with many has an empty field between its ends.

#include <cmath>
#include <fstream>
#include <iostream>

#include "core/registry.h"
#include "dsp/wave.h"

namespace {

constexpr float kSampleRate = 48000;
constexpr float kMostChoices = 32;
constexpr float kGap = NAN;
constexpr VornPortSlots kStereoPorts{{kPortFilter3, kPortFilter3 + 1}, kSlotStereo};

std::vector<float> valuesToShow(const VornParmInfo& info) {
    if (info.max - info.min > kMostChoices) return {info.min, kGap, info.max};
    std::vector<float> values{info.min};
    for (float value = std::floor(info.min) + 1; value < info.max; ++value) values.push_back(value);
    values.push_back(info.max);
    return values;
}

std::string accessOf(const FIG& block, const VornParmInfo& info) {
    std::string access;
    if (info.rw & kParmWrite) access += 'w';
    if (info.isDest() && !(block.type->figFlags & kFigNoDest)) access += 'd';
    if (info.isSource() && block.type->figFlags & kFigSource) access += 's';
    return access;
}

std::unique_ptr<FIG> newBlock(FourCC type, VornContext& engine) {
    return FIG::Create(type, {.engine = &engine, .slotID = kVornSlot_Filter3, .sampleRate = kSampleRate}, kStereoPorts);
}

std::string shown(FIG& block, int index) {
    float value = 0;
    VornText text;
    block.pParamGet(0, index, value, &text);
    return text.c_str();
}

// Many texts tell the block's state, so each value is really set, in a block whose other parameters are untouched.
void listValues(std::ostream& out, FIG& block, int index) {
    const VornParmInfo info = block.ParamInfo(index);
    out << '\t' << shown(block, index);
    for (const float value : valuesToShow(info)) {
        out << '\t';
        if (std::isnan(value)) continue;
        const bool set = info.rw & kParmWrite && block.pParamSet(0, index, value) >= 0;
        out << (set ? shown(block, index) : block.ParamText(index, value).c_str());
    }
}

void list(std::ostream& out, const VornBlockType& type, VornContext& engine) {
    out << "block\t" << fourCCText(type.figID) << '\t' << type.name << '\n';
    const auto block = newBlock(type.figID, engine);
    for (int index = 0; index < block->ParamCount(); ++index) {
        const VornParmInfo info = block->ParamInfo(index);
        const std::string access = accessOf(*block, info);
        if (access.empty() || info.xflag == kVornParmKind_IoMode || info.rw & kParmText) continue;
        out << "param\t" << info.name << '\t' << access;
        listValues(out, *newBlock(type.figID, engine), index);
        out << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quorvelin_blocks FILE\n";
        return 2;
    }
    vornwav_InitTables();
    VornContext engine;
    engine.transport.sampleRate = kSampleRate;

    std::ofstream out(argv[1]);
    for (const VornFigRow& row : VornFigRegistry()) list(out, *row.type, engine);
    if (out.flush()) return 0;
    std::cerr << "cannot write " << argv[1] << '\n';
    return 1;
}
