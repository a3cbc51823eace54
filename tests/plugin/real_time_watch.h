// Counts what the audio thread must not do. The program is linked with --wrap for the functions that are watched.
#pragma once

#include "engine/support/allocation_guard.h"

// This thread's calls of malloc, calloc, realloc, free and pthread_mutex_lock so far.
long blockingCalls();

template <class Work>
long unsafeCallsIn(Work&& work) {
    const long before = blockingCalls();
    const long newsAndDeletes = heapCallsIn(work);
    return newsAndDeletes + blockingCalls() - before;
}
