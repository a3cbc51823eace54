// Runs the benchmarks named on the command line, or all of them.
#include <cerrno>
#include <cstdio>

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include "bench.h"

namespace {

// Runs one group in a process of its own, so that no group starts with the threads, caches, heap or JUCE state that
// an earlier one left behind. Returns false when the group could not be run or failed.
bool runApart(const char* self, const std::string& name) {
#ifdef _WIN32
    (void)self;
    bench::Command::all().at(name)();
    return true;
#else
    char* const argv[] = {const_cast<char*>(self), const_cast<char*>(name.c_str()), nullptr};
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

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);  // the slower ones take a while
    const auto& commands = bench::Command::all();
    if (argc == 1) {
        bool allRan = true;
        for (const auto& entry : commands) {
            std::printf("== %s\n", entry.first.c_str());
            allRan = runApart(argv[0], entry.first) && allRan;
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
