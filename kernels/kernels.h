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

/// One level's kernels. The levels whose frame can fetch the background either
/// by vector gathers or by scalar loads have a variant of each ("avx512-gathers",
/// "avx512-loads"): which is faster depends on the processor, not on any
/// instruction it reports, so the choice among them is measured.
struct TKernels {
    TKernelLevel level;
    /// "plain", "sse2", "avx2-gathers", "avx2-loads", "avx512-gathers",
    /// "avx512-loads" or "simd128", as KIESELTEICH_KERNELS takes it
    const char* name;
    TStepKernel step;
    TFrameKernel frame;
    TTickKernel tick;  ///< step then frame, in one pass where that is faster
    /// The step's per-cell arithmetic alone, for checking it on every input.
    TNextHeightsKernel nextHeights;
};

/// Every level and variant this build knows, lowest level first.
std::span<const TKernels> AllKernels();

/// "plain", "sse2", "avx2", "avx512" or "simd128".
const char* LevelName(TKernelLevel level);

/// True where this processor has the instructions of `kernels`.
bool Supported(const TKernels& kernels);

/// The variant that `wanted` names, or the fastest variant of the level it
/// names, or of the highest supported level; a level or variant above what
/// the processor has, or an unknown name, is not taken. Where a level has two
/// variants, the first call for it runs a few ticks of each (about a third of
/// a millisecond) and keeps the faster; they write the same bytes.
const TKernels& ChooseKernels(const char* wanted);

/// ChooseKernels of the environment variable KIESELTEICH_KERNELS (a level,
/// plain, sse2, avx2 or avx512, or a variant, such as avx512-gathers, on
/// x86-64; plain or simd128 in WebAssembly builds), chosen at the first call.
const TKernels& ActiveKernels();

}  // namespace kt
