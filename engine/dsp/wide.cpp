/*
 * Detects the vectors once, in a constant apart from the switchable flag, so that allowing them
 * again cannot enable what the processor lacks.
 */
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

}  // namespace

std::atomic<bool> vorndsp_wideVectorsOn = kProcessorHasWideVectors;

void vorndsp_AllowWideVectors(bool allow) { vorndsp_wideVectorsOn = allow && kProcessorHasWideVectors; }
