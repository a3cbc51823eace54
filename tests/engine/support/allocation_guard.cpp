#include "engine/support/allocation_guard.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

thread_local long calls = 0;

void* take(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) noexcept {
    ++calls;
#ifdef _WIN32
    return _aligned_malloc(size ? size : 1, alignment);
#else
    void* memory = nullptr;
    return posix_memalign(&memory, alignment, size ? size : 1) == 0 ? memory : nullptr;
#endif
}

void* orThrow(void* memory) { return memory ? memory : throw std::bad_alloc(); }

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

// The array forms call these.
void* operator new(std::size_t size) { return orThrow(take(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return orThrow(take(size, std::size_t(alignment))); }
void operator delete(void* memory) noexcept { giveBack(memory); }
void operator delete(void* memory, std::size_t) noexcept { giveBack(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { giveBack(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { giveBack(memory); }
