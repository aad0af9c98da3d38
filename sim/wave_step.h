// One step of the wave: the next state of every open cell from the present
// state, the state before it, the damping and the obstacle.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "sim/height_field.h"
#include "sim/obstacle.h"

namespace kt {

/// Sum of the twelve cells at a city-block distance of 1 or 2 from (x, y).
inline int NeighbourSum(const THeightField& cur, int x, int y) {
    return GetCell(cur, x, y - 2) + GetCell(cur, x - 1, y - 1) + GetCell(cur, x, y - 1) +
           GetCell(cur, x + 1, y - 1) + GetCell(cur, x - 2, y) + GetCell(cur, x - 1, y) +
           GetCell(cur, x + 1, y) + GetCell(cur, x + 2, y) + GetCell(cur, x - 1, y + 1) +
           GetCell(cur, x, y + 1) + GetCell(cur, x + 1, y + 1) + GetCell(cur, x, y + 2);
}

/// x * y + z, rounded once. WebAssembly has no fused multiply-add, and
/// emscripten's fmaf rounds twice where the sum in double precision falls
/// halfway between two floats (it counts on rounding modes WebAssembly
/// lacks). Only there can rounding twice differ from rounding once; there
/// the sum is rounded to odd instead, from its exact error, which makes the
/// rounding to single the once-rounded result.
inline float FusedMultiplyAdd(float x, float y, float z) {
#if defined(__EMSCRIPTEN__)
    const double product = static_cast<double>(x) * y;  // exact: 24 + 24 bits
    const double sum = product + z;
    std::uint64_t bits;
    std::memcpy(&bits, &sum, sizeof bits);
    // Halfway between two normal floats, or in the subnormal range.
    if ((bits & 0x1FFFFFFF) == 0x10000000 || std::fabs(sum) < 0x1p-126) {
        const double zPart = sum - product;
        const double error = (product - (sum - zPart)) + (z - zPart);  // TwoSum
        if (error != 0 && (bits & 1) == 0) bits += (error > 0) == (sum > 0) ? 1 : -1;
    }
    double odd;
    std::memcpy(&odd, &bits, sizeof odd);
    return static_cast<float>(odd);
#else
    return std::fma(x, y, z);
#endif
}

/// The new height of one cell, before it is cut to eight bits:
/// (sum / 6 - old) * (1 - damping), rounded the way every fast kernel must
/// match: the quotient and the difference to single precision, the damped
/// value once from its exact form, then to the nearest integer, halves even.
///
/// Every fast level spells this arithmetic again for its vectors, and a
/// change here must be made in each: TNext16 in kernels/sse2.cpp (and the
/// dampings IsControlDamping lets it take), TNext32 in kernels/avx2.cpp,
/// Next16 in kernels/simd128.cpp (WebAssembly) and Next32 in
/// kernels/avx512.cpp, with the bounds of the last two's integer path in
/// kernels/damping_path.h. The rest of the step is written once, in
/// kernels/shared_body.h, and again only in kernels/avx512.cpp.
/// The exhaustive cell test (tests/kernels/kernels_test.cpp) checks every level
/// against this function for every sum, old height and control damping;
/// web/tests/simd128_test.cpp checks SIMD128 at other dampings too.
inline int NextHeight(int sum, int old, float damping) {
    const float a = static_cast<float>(sum) / 6.0f;
    const float b = a - static_cast<float>(old);
    const float c = FusedMultiplyAdd(-b, damping, b);
    return static_cast<int>(std::nearbyint(c));
}

/// The open edges' layer on one cell: its next height `next` (as stored,
/// -128..127) moved back toward its present one by `strength` 256ths of
/// the difference, the move rounded toward zero. Every fast level does the
/// same with the mask's Absorbing tables, once the row's heights are made
/// (AbsorbRow in kernels/shared_body.h).
inline int Absorbed(int next, int here, int strength) {
    // Division of integers rounds toward zero.
    return next - (next - here) * strength / 256;
}

/// The plain wave step: writes the next state into `old`, leaving the border
/// band and the masked cells as they are, the open edges' layer applied
/// where the mask has one. The reference that every fast kernel is
/// compared against.
void StepWaveReference(const THeightField& cur, THeightField& old, float damping,
                       const TObstacleMask& mask);

/// A wave step kernel: StepWaveReference or a fast one like it.
using TStepKernel = void (*)(const THeightField& cur, THeightField& old, float damping,
                             const TObstacleMask& mask);

/// The per-cell arithmetic of a step kernel over `count` cells (a multiple of
/// 32): the low eight bits of the next height of each cell from its neighbour
/// sum and old height, as the step stores them.
using TNextHeightsKernel = void (*)(const std::int16_t* sums, const std::int8_t* old,
                                    std::int8_t* next, int count, float damping);

/// NextHeight cell by cell: the plain level's per-cell arithmetic.
void NextHeightsReference(const std::int16_t* sums, const std::int8_t* old, std::int8_t* next,
                          int count, float damping);

/// The damping the damping control sets at k thousandths: the quotient
/// k / 1000 stored in single (2 gives 0.002). It is formed in double, whose
/// quotient rounds to the same single as one in extended precision for
/// every k of the control (a test holds all 101 to it), and which a browser
/// computes without a library of software arithmetic.
inline float DampingOfControl(int k) {
    return static_cast<float>(static_cast<double>(k) / 1000.0);
}

/// True for the dampings the damping control offers: k / 1000 in single
/// precision, k = 0 to 100.
bool IsControlDamping(float damping);

}  // namespace kt
