// The blocks of the kit or pattern in the making, under the names that its source uses.
#pragma once

#include <map>

#include "instance.h"

namespace kitc {

class Rack {
public:
    Rack();

    // "name = type in container: settings", where all but the name may be left out.
    void apply(const std::string& statement);

    // "name = value, name = value" on one block.
    void applySettings(VornBlockAddress block, const std::string& settings);

    // "osc1.2 level": one parameter, or several where the block's name stands for several.
    std::vector<Parameter> parameters(const std::string& blockAndName);

    Instance engine{1};

private:
    // A whole block, or the rows of one of its waves or operators.
    struct Rows {
        VornBlockAddress block;
        int first = 0, count = 0;  // 0: all
    };

    void create(const std::string& name, const std::string& typeAndContainer);
    void applySetting(const std::string& target, const std::string& setting);
    VornBlockAddress addressOf(const std::string& name) const;
    std::vector<Rows> resolve(const std::string& target);
    std::vector<Rows> partsInUse(VornBlockAddress block);
    Rows part(VornBlockAddress block, int number) const;
    Parameter find(const Rows& rows, const std::string& name);

    std::map<std::string, VornBlockAddress> names;
};

}  // namespace kitc
