// The lock under which one library at a time, of any process, sets up or replaces the database.
#pragma once

#include <juce_core/juce_core.h>

// The system lets go of it when its holder dies.
class ProcessLock {
public:
    ProcessLock(const juce::File& database, int timeoutMilliseconds);
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    bool isHeld() const { return held; }

private:
#if JUCE_WINDOWS
    juce::InterProcessLock mutex{"KIVDBPROCLOCK"};
#else
    int descriptor = -1;
#endif
    bool held = false;
};
