// Counts what a piece of code takes from the heap and gives back.
#pragma once

// The calls of operator new and operator delete on this thread so far.
long heapCalls();

template <class Work>
long heapCallsIn(Work&& work) {
    const long before = heapCalls();
    work();
    return heapCalls() - before;
}
