// The fast kernels of each level, for the table in kernels.cpp and for
// nothing else: everyone else takes them from there, by level.
#pragma once

#include <cstdint>

#include "kernels/tick.h"
#include "render/frame.h"
#include "render/picture.h"
#include "sim/height_field.h"
#include "sim/wave_step.h"

namespace kt {

#if defined(__x86_64__)
/// Fast steps for x86-64: the baseline (SSE2, sse2.cpp), AVX2 with FMA
/// (avx2.cpp), and AVX-512 (avx512.cpp). Each writes exactly what
/// StepWaveReference writes; run each only where the processor has its
/// instructions. The baseline has no fused multiply-add and damps in double
/// precision, which rounds like the reference for the dampings the control
/// offers (k / 1000); for any other it steps plainly.
void StepWaveSse2(const THeightField& cur, THeightField& old, float damping,
                  const TObstacleMask& mask);
void StepWaveAvx2(const THeightField& cur, THeightField& old, float damping,
                  const TObstacleMask& mask);
void StepWaveAvx512(const THeightField& cur, THeightField& old, float damping,
                    const TObstacleMask& mask);

/// The open edges' layer over row y of the new state `row`, which the step
/// has just written, `here` the row's present heights widened (see AbsorbRow
/// in kernels/shared_body.h). The AVX-512 step uses AVX2's: the layer's few
/// columns a row are not worth a body of their own.
void AbsorbRowAvx2(const std::int16_t* here, const TObstacleMask& mask, int y, std::int8_t* row);

/// The per-cell arithmetic of each fast step over `count` cells (a multiple of
/// 32): from neighbour sums and old heights to the stored bytes, as
/// TKernels::nextHeights gives them to the tests.
void NextHeightsSse2(const std::int16_t* sums, const std::int8_t* old, std::int8_t* next, int count,
                     float damping);
void NextHeightsAvx2(const std::int16_t* sums, const std::int8_t* old, std::int8_t* next, int count,
                     float damping);
void NextHeightsAvx512(const std::int16_t* sums, const std::int8_t* old, std::int8_t* next,
                       int count, float damping);

/// Fast composition for x86-64: the baseline (SSE2), AVX2 and AVX-512.
/// Each writes exactly what ComposeFrameReference writes; run each only
/// where the processor has its instructions.
void ComposeFrameSse2(const THeightField& cur, const TPicture& background, TPixelRows shown);
void ComposeFrameAvx2Gathers(const THeightField& cur, const TPicture& background, TPixelRows shown);
void ComposeFrameAvx2Loads(const THeightField& cur, const TPicture& background, TPixelRows shown);
void ComposeFrameAvx512Gathers(const THeightField& cur, const TPicture& background,
                               TPixelRows shown);
void ComposeFrameAvx512Loads(const THeightField& cur, const TPicture& background, TPixelRows shown);

/// The AVX-512 step and composition in one pass over the rows, the frame two
/// rows behind the step, so that the gathers of the one overlap the
/// arithmetic of the other. Writes exactly what StepThenCompose of the
/// reference kernels writes; run only where the AVX-512 kernels run.
void TickAvx512Gathers(const THeightField& cur, THeightField& old, float damping,
                       const TObstacleMask& mask, const TPicture& background, TPixelRows shown);
void TickAvx512Loads(const THeightField& cur, THeightField& old, float damping,
                     const TObstacleMask& mask, const TPicture& background, TPixelRows shown);
#endif

#if defined(__wasm_simd128__)
/// The step and the composition with WebAssembly's 128-bit vectors, and the
/// step's per-cell arithmetic over `count` cells (a multiple of 32). Each
/// writes exactly what its reference writes, for any damping.
void StepWaveSimd128(const THeightField& cur, THeightField& old, float damping,
                     const TObstacleMask& mask);
void NextHeightsSimd128(const std::int16_t* sums, const std::int8_t* old, std::int8_t* next,
                        int count, float damping);
void ComposeFrameSimd128(const THeightField& cur, const TPicture& background, TPixelRows shown);
#endif

}  // namespace kt
