/*
 * Keeps a table of kernel sets for the platform being built, lowest level first, and settles on
 * one entry of it. ActiveKernels hands an environment setting to ChooseKernels, which climbs the
 * table until an entry is unsupported or the setting is met. A variant named exactly is returned
 * at once; otherwise the level reached goes through FastestVariant to a timing of its variants,
 * run once per level and remembered. The references handed out point into the constant table, so
 * they stay valid for the whole run.
 */
#include "kernels/kernels.h"
#include "kernels/levels.h"

#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "kernels/fastest.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kt {

namespace {

#if defined(__x86_64__)
// Code outside the program (the X libraries, after input events) can leave
// the upper halves of the AVX registers dirty, and legacy SSE instructions
// then run several times slower on Intel processors. The kernels compiled for
// SSE alone clear them first wherever the processor has AVX.
__attribute__((target("avx"))) void ClearUpperHalves() {
    // Zeroes only bits 128 and up of the registers; the low halves, which SSE code uses, survive.
    // Executing it without AVX is an illegal instruction, hence the HasAvx test before each call.
    _mm256_zeroupper();
}

bool HasAvx() {
    static const bool hasAvx = __builtin_cpu_supports("avx");
    return hasAvx;
}

// The kernel is a template argument, so the wrapper keeps the plain TStepKernel signature and fits
// in the table.
template <TStepKernel Step>
void CleanStep(const THeightField& cur, THeightField& old, float damping,
               const TObstacleMask& mask) {
    if (HasAvx()) ClearUpperHalves();
    Step(cur, old, damping, mask);
}

template <TFrameKernel Frame>
void CleanFrame(const THeightField& cur, const TPicture& background, TPixelRows shown) {
    if (HasAvx()) ClearUpperHalves();
    Frame(cur, background, shown);
}

// The tick is built from the same two functions, so with wrapped kernels the registers are cleared
// before the step and again before the frame.
template <TStepKernel Step, TFrameKernel Frame>
constexpr TKernels TwoPasses(TKernelLevel level, const char* name, TNextHeightsKernel nextHeights) {
    return {level, name, Step, Frame, StepThenCompose<Step, Frame>, nextHeights};
}

// The order matters: ChooseKernels stops at the first unsupported entry and at the first entry of
// a named level, so levels must ascend. The AVX-512 entries are spelled out because they bring
// their own one-pass ticks.
constexpr TKernels kKernels[] = {
    TwoPasses<CleanStep<StepWaveReference>, CleanFrame<ComposeFrameReference>>(
        TKernelLevel::Plain, "plain", NextHeightsReference),
    TwoPasses<CleanStep<StepWaveSse2>, CleanFrame<ComposeFrameSse2>>(TKernelLevel::Sse2, "sse2",
                                                                     NextHeightsSse2),
    TwoPasses<StepWaveAvx2, ComposeFrameAvx2Gathers>(TKernelLevel::Avx2, "avx2-gathers",
                                                     NextHeightsAvx2),
    TwoPasses<StepWaveAvx2, ComposeFrameAvx2Loads>(TKernelLevel::Avx2, "avx2-loads",
                                                   NextHeightsAvx2),
    {TKernelLevel::Avx512, "avx512-gathers", StepWaveAvx512, ComposeFrameAvx512Gathers,
     TickAvx512Gathers, NextHeightsAvx512},
    {TKernelLevel::Avx512, "avx512-loads", StepWaveAvx512, ComposeFrameAvx512Loads, TickAvx512Loads,
     NextHeightsAvx512},
};
#elif defined(__wasm_simd128__)
constexpr TKernels kKernels[] = {
    {TKernelLevel::Plain, "plain", StepWaveReference, ComposeFrameReference,
     StepThenCompose<StepWaveReference, ComposeFrameReference>, NextHeightsReference},
    {TKernelLevel::Simd128, "simd128", StepWaveSimd128, ComposeFrameSimd128,
     StepThenCompose<StepWaveSimd128, ComposeFrameSimd128>, NextHeightsSimd128},
};
#else
constexpr TKernels kKernels[] = {
    {TKernelLevel::Plain, "plain", StepWaveReference, ComposeFrameReference,
     StepThenCompose<StepWaveReference, ComposeFrameReference>, NextHeightsReference},
};
#endif

// The supported variants of `level`, the faster.
const TKernels& MeasureFastest(TKernelLevel level) {
    std::vector<const TKernels*> variants;
    for (const TKernels& kernels : kKernels) {
        if (kernels.level == level && Supported(kernels)) variants.push_back(&kernels);
    }
    // A lone variant is returned untimed. The level must have at least one supported variant;
    // ChooseKernels ensures it by taking levels only from entries that passed Supported, or Plain.
    return variants.size() == 1 ? *variants.front() : Fastest(variants);
}

// MeasureFastest of `kLevel`, measured once, whichever thread asks first.
template <TKernelLevel kLevel>
const TKernels& FastestOf() {
    // Each level's instantiation has its own static, so asking for one level never times another;
    // threads arriving during the measurement wait for it.
    static const TKernels& fastest = MeasureFastest(kLevel);
    return fastest;
}

// Turns the run-time level into the template argument that selects its static.
const TKernels& FastestVariant(TKernelLevel level) {
    switch (level) {
        case TKernelLevel::Plain:
            return FastestOf<TKernelLevel::Plain>();
        case TKernelLevel::Sse2:
            return FastestOf<TKernelLevel::Sse2>();
        case TKernelLevel::Avx2:
            return FastestOf<TKernelLevel::Avx2>();
        case TKernelLevel::Avx512:
            return FastestOf<TKernelLevel::Avx512>();
        case TKernelLevel::Simd128:
            return FastestOf<TKernelLevel::Simd128>();
    }
    return FastestOf<TKernelLevel::Plain>();
}

}  // namespace

std::span<const TKernels> AllKernels() {
    return kKernels;
}

const char* LevelName(TKernelLevel level) {
    switch (level) {
        case TKernelLevel::Plain:
            return "plain";
        case TKernelLevel::Sse2:
            return "sse2";
        case TKernelLevel::Avx2:
            return "avx2";
        case TKernelLevel::Avx512:
            return "avx512";
        case TKernelLevel::Simd128:
            return "simd128";
    }
    return "";
}

// With AVX2 but no AVX-512, "avx2-loads" returns that entry, "avx2" stops at avx2-gathers and has
// both variants timed, and "avx512" ends at the first AVX-512 entry with the level still Avx2.
const TKernels& ChooseKernels(const char* wanted) {
    const std::string_view name = wanted != nullptr ? wanted : "";
    TKernelLevel level = TKernelLevel::Plain;
    for (const TKernels& kernels : kKernels) {
        if (!Supported(kernels)) break;
        if (name == kernels.name) return kernels;
        level = kernels.level;
        if (name == LevelName(level)) break;
    }
    return FastestVariant(level);
}

// Judges by level alone, so variants of one level are supported together.
bool Supported(const TKernels& kernels) {
    if (kernels.level == TKernelLevel::Plain) return true;
#if defined(__wasm_simd128__)
    // A build with these instructions loads only where the engine has them.
    if (kernels.level == TKernelLevel::Simd128) return true;
#endif
#if defined(__x86_64__)
    switch (kernels.level) {
        case TKernelLevel::Sse2:
            return true;  // part of every x86-64 processor
        case TKernelLevel::Avx2:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        case TKernelLevel::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
                   __builtin_cpu_supports("avx512vbmi2");
        default:
            break;
    }
#endif
    return false;
}

const TKernels& ActiveKernels() {
    // Read once: later changes to the variable have no effect. When unset, getenv gives null,
    // which ChooseKernels accepts.
    static const TKernels& active = ChooseKernels(std::getenv("KIESELTEICH_KERNELS"));
    return active;
}

}  // namespace kt
