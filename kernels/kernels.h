// The wave step, frame and tick kernels this processor runs best, chosen once.
#pragma once

#include <span>

#include "kernels/tick.h"
#include "render/frame.h"
#include "sim/wave_step.h"

namespace kt {

/// Kernel levels from the plain reference up to the widest vectors. Avx2
/// needs FMA too; Avx512 needs F, BW, VL, VBMI and VBMI2. Simd128 is
/// WebAssembly's, in builds for it.
enum class TKernelLevel { Plain, Sse2, Avx2, Avx512, Simd128 };

struct TKernels {
    TKernelLevel level;
    /// "plain", "sse2", "avx2", "avx512" or "simd128", as KIESELTEICH_KERNELS takes it
    const char* name;
    TStepKernel step;
    TFrameKernel frame;
    TTickKernel tick;  ///< step then frame, in one pass where that is faster
    /// The step's per-cell arithmetic alone, for checking it on every input.
    TNextHeightsKernel nextHeights;
};

/// Every level this build knows, lowest first.
std::span<const TKernels> AllKernels();

/// True where this processor has the instructions of `kernels`.
bool Supported(const TKernels& kernels);

/// The highest supported level, or the lower one that `wanted` names; a level
/// above what the processor has, or an unknown name, is not taken.
const TKernels& ChooseKernels(const char* wanted);

/// ChooseKernels of the environment variable KIESELTEICH_KERNELS (plain,
/// sse2, avx2 or avx512 on x86-64; plain or simd128 in WebAssembly builds),
/// chosen at the first call.
const TKernels& ActiveKernels();

}  // namespace kt
