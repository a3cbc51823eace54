/*
 * Replaces the global operator new and operator delete, so that heap calls made through them pass
 * through take and giveBack, which raise a count kept per thread. The throwing forms go by way of
 * takeOrThrow, which also counts down to the interrupt that interruptAllocation has armed on the
 * same thread. The nothrow form is counted but does not count down or interrupt.
 */
#include "engine/support/allocation_guard.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

thread_local long calls = 0, untilInterrupt = 0;
thread_local const std::function<void()>* pendingInterrupt = nullptr;

void* take(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) noexcept {
    ++calls;
#ifdef _WIN32
    // A request for 0 bytes asks for 1, so that null can only mean failure.
    return _aligned_malloc(size ? size : 1, alignment);
#else
    // malloc's memory suits every fundamental type, and costs a host's programs what it costs here.
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size ? size : 1);
    void* memory = nullptr;
    return posix_memalign(&memory, alignment, size ? size : 1) == 0 ? memory : nullptr;
#endif
}

void* takeOrThrow(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
    // The pointer is cleared before the call, so allocations made by the interrupt do not start it
    // again. With n = 2, two allocations pass and the third runs it, before any memory is taken.
    if (pendingInterrupt && untilInterrupt-- == 0) (*std::exchange(pendingInterrupt, nullptr))();
    void* const memory = take(size, alignment);
    return memory ? memory : throw std::bad_alloc();
}

void giveBack(void* memory) noexcept {
    calls += memory != nullptr;
#ifdef _WIN32
    _aligned_free(memory);
#else
    std::free(memory);
#endif
}

}  // namespace

long heapCalls() { return calls; }

bool interruptAllocation(long n, const std::function<void()>& interrupt, const std::function<void()>& work) {
    untilInterrupt = n;
    pendingInterrupt = &interrupt;
    work();
    // Still armed means that the work ended before allocation n.
    return !std::exchange(pendingInterrupt, nullptr);
}

// The array forms call these.
void* operator new(std::size_t size) { return takeOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return takeOrThrow(size, std::size_t(alignment)); }
void operator delete(void* memory) noexcept { giveBack(memory); }
void operator delete(void* memory, std::size_t) noexcept { giveBack(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { giveBack(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { giveBack(memory); }
