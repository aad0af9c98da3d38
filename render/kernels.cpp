/*
 * Picks the pair of wave-step and frame kernels the program runs, matching a table of them against
 * the processor's features and an optional name from the environment.
 */
#include "render/kernels.h"

#include <cstdlib>
#include <string_view>

namespace kt {

namespace {

// Ordered from plain to widest: ChooseKernels starts at the first entry and stops at the first
// unsupported one, so reordering changes its choice.
constexpr TKernels kKernels[] = {
    {TKernelLevel::Plain, "plain", StepWaveReference, ComposeFrameReference},
#if defined(__x86_64__)
    {TKernelLevel::Sse2, "sse2", StepWaveSse2, ComposeFrameSse2},
    {TKernelLevel::Avx2, "avx2", StepWaveAvx2, ComposeFrameAvx2},
    {TKernelLevel::Avx512, "avx512", StepWaveAvx512, ComposeFrameAvx512},
#endif
};

}  // namespace

std::span<const TKernels> AllKernels() {
    return kKernels;
}

// The last supported entry wins unless `wanted` names an earlier one. An unknown name acts like
// null, and "avx512" on a processor that stops at AVX2 gives "avx2".
const TKernels& ChooseKernels(const char* wanted) {
    const TKernels* chosen = &kKernels[0];
    for (const TKernels& kernels : kKernels) {
        if (!Supported(kernels)) break;
        chosen = &kernels;
        if (wanted != nullptr && std::string_view(wanted) == kernels.name) break;
    }
    return *chosen;
}

bool Supported(const TKernels& kernels) {
    if (kernels.level == TKernelLevel::Plain) return true;
#if defined(__x86_64__)
    switch (kernels.level) {
        case TKernelLevel::Sse2:
            return true;  // part of every x86-64 processor
        case TKernelLevel::Avx2:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        case TKernelLevel::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl");
        default:
            break;
    }
#endif
    return false;
}

const TKernels& ActiveKernels() {
    // Initialised once, at the first call; later changes to the environment have no effect.
    static const TKernels& active = ChooseKernels(std::getenv("KIESELTEICH_KERNELS"));
    return active;
}

}  // namespace kt
