// Runs a piece of work in a child process that may take only so much more memory than its parent had, and reports
// what the work cost. A reader that believes a file's lies then fails or runs out of time in the child, not in the
// test.
#pragma once

#ifdef __linux__
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

struct BoundedRun {
    bool finished = false;    // in time, and with the work's answer true
    double milliseconds = 0;  // of processor time, which a loaded machine does not stretch
};

// `work` answers whether it did what it should. The child is stopped after 20 s of waiting.
inline BoundedRun runBounded([[maybe_unused]] size_t extraBytes, const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        // A sanitizer maps memory of its own as it goes, so that only the time is bounded under one.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        long dataKilobytes = 0;
        std::ifstream table("/proc/self/status");
        for (std::string line; std::getline(table, line);)
            if (line.starts_with("VmData:")) dataKilobytes = std::stol(line.substr(7));
        const rlim_t limit = rlim_t(dataKilobytes) * 1024 + extraBytes;
        const rlimit data{limit, limit};
        setrlimit(RLIMIT_DATA, &data);
#endif
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            return {false, 20'000};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto ms = [](const timeval& time) { return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3; };
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, ms(usage.ru_utime) + ms(usage.ru_stime)};
}
#endif
