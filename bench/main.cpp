// Runs the benchmarks named on the command line, or all of them.
#include <cstdio>

#include "bench.h"

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);  // the slower ones take a while
    const auto& commands = bench::Command::all();
    if (argc == 1) {
        for (const auto& [name, run] : commands) {
            std::printf("== %s\n", name.c_str());
            run();
        }
    }
    for (int i = 1; i < argc; ++i) {
        const auto command = commands.find(argv[i]);
        if (command == commands.end()) {
            std::fprintf(stderr, "Unknown benchmark \"%s\". There are:\n", argv[i]);
            for (const auto& entry : commands) std::fprintf(stderr, "  %s\n", entry.first.c_str());
            return 2;
        }
        command->second();
    }
    return 0;
}
