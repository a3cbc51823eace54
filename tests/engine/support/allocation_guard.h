// Counts what a piece of code takes from the heap and gives back, and steps in where it does.
#pragma once

#include <functional>

// The calls of operator new and operator delete on this thread so far.
long heapCalls();

template <class Work>
long heapCallsIn(Work&& work) {
    const long before = heapCalls();
    work();
    return heapCalls() - before;
}

// Runs `work`, and `interrupt` inside its allocation number `n`, counted from 0. False when it made fewer.
bool interruptAllocation(long n, const std::function<void()>& interrupt, const std::function<void()>& work);
