#include "dsp/wide.h"

#include <atomic>

namespace {

bool processorHasWideVectors() {
#if VORN_HAS_WIDE_BUILD
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

const bool kProcessorHasWideVectors = processorHasWideVectors();
std::atomic<bool> allowed = true;

}  // namespace

bool vorndsp_WideVectors() { return kProcessorHasWideVectors && allowed.load(std::memory_order_relaxed); }

void vorndsp_AllowWideVectors(bool allow) { allowed = allow; }
