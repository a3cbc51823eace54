// What a benchmark needs: a name on the command line, and a clock.
#pragma once

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace bench {

// A static `Command` adds `quorvelin_bench NAME`. Its function prints one line for each figure.
struct Command {
    using Function = void (*)();

    Command(const char* name, Function function) { all()[name] = function; }

    static std::map<std::string, Function>& all() {
        static std::map<std::string, Function> commands;
        return commands;
    }
};

#ifdef _WIN32
inline constexpr clockid_t kWorkClock = CLOCK_MONOTONIC;  // there a thread's own clock ticks only every 16 ms
#else
inline constexpr clockid_t kWorkClock = CLOCK_THREAD_CPUTIME_ID;
#endif

// The median time of `runs` calls of `work`, in nanoseconds. Use CLOCK_MONOTONIC for work that waits on a disk.
template <class Work>
double medianNanoseconds(Work&& work, int runs = 7, clockid_t clock = kWorkClock) {
    const auto now = [clock] {
        timespec time;
        clock_gettime(clock, &time);
        return double(time.tv_sec) * 1e9 + double(time.tv_nsec);
    };
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const double start = now();
        work();
        times.push_back(now() - start);
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

}  // namespace bench
