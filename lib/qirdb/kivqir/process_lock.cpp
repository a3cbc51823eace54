#include "kivqir/process_lock.h"

#if JUCE_WINDOWS

ProcessLock::ProcessLock(const juce::File&, int timeoutMilliseconds) : held(mutex.enter(timeoutMilliseconds)) {}

ProcessLock::~ProcessLock() {
    if (held) mutex.exit();
}

#else

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// Not juce::InterProcessLock: here that does not keep the instances of one process apart, and it reports success
// when its file cannot be opened.
ProcessLock::ProcessLock(const juce::File& database, int timeoutMilliseconds)
    : descriptor(open((database.getFullPathName() + ".lock").toRawUTF8(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666)) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMilliseconds);
    while (descriptor >= 0) {
        held = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
        if (held || (errno != EWOULDBLOCK && errno != EINTR) || steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(5ms);
    }
}

ProcessLock::~ProcessLock() {
    // Closing alone would leave it held by a child that was forked meanwhile.
    if (held) flock(descriptor, LOCK_UN);
    if (descriptor >= 0) close(descriptor);
}

#endif
