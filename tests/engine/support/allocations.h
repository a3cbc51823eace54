// Counts what this thread has taken from and given back to the heap, through new and delete, since it was made.
#pragma once

class AllocationCounter {
public:
    long count() const { return soFar() - atStart; }

private:
    static long soFar();

    long atStart = soFar();
};
