// Runs the benchmarks named on the command line, or all of them.
#include <cerrno>
#include <cstdio>
#include <string_view>

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include "bench.h"
#include "dsp/wide.h"

namespace {

// Runs one group in a process of its own, so that no group starts with the threads, caches, heap or JUCE state that
// an earlier one left behind. Returns false when the group could not be run or failed.
bool runApart(const char* self, const std::string& name, bool baseline) {
#ifdef _WIN32
    (void)self, (void)baseline;
    bench::Command::all().at(name)();
    return true;
#else
    char baselineFlag[] = "--baseline";
    char* const argv[] = {const_cast<char*>(self), baseline ? baselineFlag : const_cast<char*>(name.c_str()),
                          baseline ? const_cast<char*>(name.c_str()) : nullptr, nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "Could not start the benchmark \"%s\".\n", name.c_str());
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

}  // namespace

// `--baseline` first holds the kernels to the build for every x86-64 processor, as one without AVX2 and FMA runs them.
int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);  // the slower ones take a while
    const auto& commands = bench::Command::all();
    const bool baseline = argc > 1 && std::string_view(argv[1]) == "--baseline";
    if (baseline) {
        vorndsp_AllowWideVectors(false);
        argv[1] = argv[0];
        --argc, ++argv;
    }
    if (argc == 1) {
        bool allRan = true;
        for (const auto& entry : commands) {
            std::printf("== %s\n", entry.first.c_str());
            allRan = runApart(argv[0], entry.first, baseline) && allRan;
        }
        return allRan ? 0 : 1;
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
