// The hottest kernels are built twice: once for every x86-64 processor, and once for those with AVX2 and FMA, whose
// vectors hold four doubles or eight floats. Each kernel asks at run time which build to take. The wide build runs
// the same arithmetic in the same order, except that a multiply and an add may fuse into one operation with a single
// rounding: both give the same samples within the last bit of a float, some 138 dB below the signal.
//
// A kernel that must give the baseline's samples to the bit (the oscillators' trace) is marked VORN_WIDE_EXACT_TARGET
// instead: the same vectors without the fused operations, so that every rounding is the baseline's.
//
// A wide kernel is a function marked VORN_WIDE_TARGET that calls the kernel's body, an always-inlined template which
// the baseline entry calls too. Whatever the body does not inline stays baseline code, so nothing built for AVX2 can
// reach an older processor. Clang, which builds only the fuzzers, checks the vectors' calling convention before it
// inlines, so it takes the baseline build alone.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__clang__)
#define VORN_HAS_WIDE_BUILD 1
#define VORN_WIDE_TARGET __attribute__((target("avx2,fma")))
#define VORN_WIDE_EXACT_TARGET __attribute__((target("avx2")))
#else
#define VORN_HAS_WIDE_BUILD 0
#define VORN_WIDE_TARGET
#define VORN_WIDE_EXACT_TARGET
#endif

#include <atomic>

// Whether the processor has AVX2 and FMA and the wide build is allowed, kept as one flag so that asking is a single
// load at every render. It is false until the engine's statics are set up, so that anything which asks earlier takes
// the baseline build.
extern std::atomic<bool> vorndsp_wideVectorsOn;

// True when the processor has AVX2 and FMA and the wide build is allowed.
inline bool vorndsp_WideVectors() { return vorndsp_wideVectorsOn.load(std::memory_order_relaxed); }
// Lets a test or a benchmark hold the kernels to their baseline build (false), or give them back the widest that the
// processor has (true).
void vorndsp_AllowWideVectors(bool allow);
