/*
 * Each wrapper raises a count that belongs to the calling thread and then passes the call on to
 * the real function, so the difference between two readings of blockingCalls is that one thread's
 * work alone.
 */
#include "plugin/real_time_watch.h"

#include <pthread.h>

#include <cstddef>

namespace {
thread_local long calls = 0;
}

long blockingCalls() { return calls; }

#define WATCH(Result, name, parameters, arguments) \
    extern "C" Result __real_##name parameters;    \
    extern "C" Result __wrap_##name parameters {   \
        ++calls;                                   \
        return __real_##name arguments;            \
    }

WATCH(void*, malloc, (size_t size), (size))
WATCH(void*, calloc, (size_t count, size_t size), (count, size))
WATCH(void*, realloc, (void* memory, size_t size), (memory, size))
WATCH(void, free, (void* memory), (memory))
WATCH(int, pthread_mutex_lock, (pthread_mutex_t * mutex), (mutex))
