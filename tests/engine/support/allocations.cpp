/*
 * Counts the calls of new and delete per thread by replacing the global operators, and hands the
 * running total to AllocationCounter, which subtracts its own start from it.
 */
#include "engine/support/allocations.h"

#include <cstdlib>
#include <new>

namespace {
thread_local long heapCalls = 0;
}

long AllocationCounter::soFar() { return heapCalls; }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++heapCalls;
    return std::malloc(size ? size : 1);
}

void* operator new(std::size_t size) {
    if (void* memory = operator new(size, std::nothrow)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    // Deleting null gives nothing back.
    heapCalls += memory != nullptr;
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept { operator delete(memory); }
