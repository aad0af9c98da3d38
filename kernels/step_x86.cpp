// The wave step with x86-64 vector instructions. Every kernel computes all
// 256 columns of a row from sign-extended byte loads (the neighbours of the
// outer columns lie in the rows beside, inside the field) and stores only the
// columns the step may write, picked by a row mask: the border band and the
// obstacle keep their values. The AVX-512 rows live in wave_step_x86.h.
//
// The arithmetic is the reference's, lane by lane: the twelve-cell sum in
// 16-bit lanes, S / 6 correctly rounded, the difference in single precision,
// b - b * damping rounded once (fused, or exactly in double for the
// baseline), the processor's default nearest-even conversion, and the low
// eight bits of the result.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>

#include "kernels/levels.h"
#include "kernels/step_x86.h"
#include "sim/wave_step.h"

namespace kt {

namespace {

using step_x86::kRow;
// The stencil reaches two rows up and down, so stepping starts at row 2, whose topmost reads hit
// row 0, and ends at row 253, whose lowest reads hit row 255.
constexpr int kFirstRow = step_x86::kFirstStepRow;
constexpr int kLastRow = step_x86::kLastStepRow;

// The result points at 256 bytes. The table is 64-byte aligned and its rows are 256 bytes long, so
// every row starts aligned, which the aligned mask loads in the step loops depend on.
const std::uint8_t* RowMask(TObstacleMode mode, int y) {
    return step_x86::kRowMasks.bytes[step_x86::RowKind(mode, y)];
}

// --- Baseline: SSE2 -------------------------------------------------------

// Sign-extends 16 bytes into two vectors of eight 16-bit lanes.
inline void Widen16(const std::int8_t* p, __m128i& low, __m128i& high) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // SSE2 has no sign-extending move. Each byte is doubled to fill a 16-bit lane and the
    // arithmetic shift drops the lower copy: -3 is 0xFD, becomes 0xFDFD, and shifts to 0xFFFD,
    // again -3.
    low = _mm_srai_epi16(_mm_unpacklo_epi8(bytes, bytes), 8);
    high = _mm_srai_epi16(_mm_unpackhi_epi8(bytes, bytes), 8);
}

// Low32 and High32 widen the lower and upper four lanes by the same doubling and shift, one size
// up.
inline __m128i Low32(__m128i v16) {
    return _mm_srai_epi32(_mm_unpacklo_epi16(v16, v16), 16);
}
inline __m128i High32(__m128i v16) {
    return _mm_srai_epi32(_mm_unpackhi_epi16(v16, v16), 16);
}

inline __m128i Next4Sse2(__m128i sum, __m128i old, __m128d damping) {
    const __m128 a = _mm_div_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(6.0f));
    const __m128 b = _mm_sub_ps(a, _mm_cvtepi32_ps(old));
    // Two doubles fit a vector, so the four differences go through in halves. The product of two
    // single-precision values needs at most 48 significant bits, so it is exact in double, and the
    // narrowing to single does the rounding that a fused operation would do.
    const __m128d bLow = _mm_cvtps_pd(b);
    const __m128d bHigh = _mm_cvtps_pd(_mm_movehl_ps(b, b));
    const __m128 cLow = _mm_cvtpd_ps(_mm_sub_pd(bLow, _mm_mul_pd(bLow, damping)));
    const __m128 cHigh = _mm_cvtpd_ps(_mm_sub_pd(bHigh, _mm_mul_pd(bHigh, damping)));
    return _mm_cvtps_epi32(_mm_movelh_ps(cLow, cHigh));
}

// The low eight bits of the next heights of 16 cells from their sums.
inline __m128i Next16Sse2(__m128i sumLow, __m128i sumHigh, const std::int8_t* o, __m128d damping) {
    __m128i oldLow, oldHigh;
    Widen16(o, oldLow, oldHigh);
    const __m128i n0 = Next4Sse2(Low32(sumLow), Low32(oldLow), damping);
    const __m128i n1 = Next4Sse2(High32(sumLow), High32(oldLow), damping);
    const __m128i n2 = Next4Sse2(Low32(sumHigh), Low32(oldHigh), damping);
    const __m128i n3 = Next4Sse2(High32(sumHigh), High32(oldHigh), damping);
    const __m128i low8 = _mm_set1_epi16(0xFF);
    // For sums of twelve cells, S / 6 - old lies between -383 and 382, so the signed pack to 16
    // bits does not saturate. The mask then leaves 0 to 255 in each lane, which keeps the unsigned
    // pack from clamping: a next height of 200 is stored as 0xC8, which reads back as -56, not as
    // 127.
    return _mm_packus_epi16(_mm_and_si128(_mm_packs_epi32(n0, n1), low8),
                            _mm_and_si128(_mm_packs_epi32(n2, n3), low8));
}

}  // namespace

// The new state replaces oldField in place. The two fields must be distinct: every sum reads
// curField around its cell, and stores into that same field would change the neighbours of cells
// still to come.
void StepWaveSse2(const THeightField& curField, THeightField& oldField, float damping,
                  TObstacleMode mode) {
    // A damping the control does not offer is handed whole to the reference step, so the
    // double-precision arithmetic below runs for the control's values alone.
    if (!IsControlDamping(damping)) {
        StepWaveReference(curField, oldField, damping, mode);
        return;
    }
    const __m128d dampingWide = _mm_set1_pd(damping);
    for (int y = kFirstRow; y <= kLastRow; ++y) {
        const std::uint8_t* mask = RowMask(mode, y);
        for (int x = 0; x < kRow; x += 16) {
            const std::int8_t* c = curField.data() + y * kRow + x;
            std::int8_t* o = oldField.data() + y * kRow + x;
            __m128i sumLow = _mm_setzero_si128(), sumHigh = _mm_setzero_si128();
            // The twelve offsets leave out the cell itself. At y = 2, x = 0 the first load starts
            // at index 0 of the field, and at y = 253, x = 240 the last one ends at index 65535,
            // its final cell; one more row at either end would read outside.
            for (const int offset : {-2 * kRow, -kRow - 1, -kRow, -kRow + 1, -2, -1, 1, 2, kRow - 1,
                                     kRow, kRow + 1, 2 * kRow}) {
                __m128i low, high;
                Widen16(c + offset, low, high);
                sumLow = _mm_add_epi16(sumLow, low);
                sumHigh = _mm_add_epi16(sumHigh, high);
            }
            const __m128i next = Next16Sse2(sumLow, sumHigh, o, dampingWide);
            const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(mask + x));
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o));
            // SSE2 has no byte blend, so the choice is made with and, and-not and or: a mask byte
            // of 0xFF takes the new height, 0 writes the old one back unchanged.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                             _mm_or_si128(_mm_and_si128(keep, next), _mm_andnot_si128(keep, old)));
        }
    }
}

// Applies the per-cell arithmetic to sums already made, with no row mask, so every cell is
// written. Cells go in whole groups of 16: a count of 20 reads and writes 32, so the buffers must
// reach the next multiple of 16.
void NextHeightsSse2(const std::int16_t* sums, const std::int8_t* old, std::int8_t* next, int count,
                     float damping) {
    const __m128d dampingWide = _mm_set1_pd(damping);
    for (int i = 0; i < count; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(next + i),
                         Next16Sse2(low, high, old + i, dampingWide));
    }
}

// --- AVX2 with FMA ----------------------------------------------------------

namespace {

__attribute__((target("avx2"))) inline __m256i Widen16Avx2(const std::int8_t* p) {
    return _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The twelve-cell sums of the 16 cells from p on, in 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i NeighbourSum16Avx2(const std::int8_t* p) {
    // Twelve heights of -128 to 127 add up to between -1536 and 1524, so neither the total nor a
    // partial sum can overflow a 16-bit lane.
    __m256i sum = _mm256_add_epi16(Widen16Avx2(p - 2 * kRow), Widen16Avx2(p - kRow - 1));
    sum = _mm256_add_epi16(sum, Widen16Avx2(p - kRow));
    sum = _mm256_add_epi16(sum, Widen16Avx2(p - kRow + 1));
    sum = _mm256_add_epi16(sum, Widen16Avx2(p - 2));
    sum = _mm256_add_epi16(sum, Widen16Avx2(p - 1));
    sum = _mm256_add_epi16(sum, Widen16Avx2(p + 1));
    sum = _mm256_add_epi16(sum, Widen16Avx2(p + 2));
    sum = _mm256_add_epi16(sum, Widen16Avx2(p + kRow - 1));
    sum = _mm256_add_epi16(sum, Widen16Avx2(p + kRow));
    sum = _mm256_add_epi16(sum, Widen16Avx2(p + kRow + 1));
    return _mm256_add_epi16(sum, Widen16Avx2(p + 2 * kRow));
}

__attribute__((target("avx2,fma"))) inline __m256i Next8Avx2(__m256i sum, const std::int8_t* old,
                                                             __m256 damping) {
    const __m256 a = _mm256_div_ps(_mm256_cvtepi32_ps(sum), _mm256_set1_ps(6.0f));
    // Loads exactly eight bytes, the old heights that belong to the eight sums.
    const __m256i old32 =
        _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(old)));
    const __m256 b = _mm256_sub_ps(a, _mm256_cvtepi32_ps(old32));
    // The fused form computes b - b * damping with a single rounding. The conversion then takes
    // ties to the even integer: 2.5 gives 2 and 3.5 gives 4.
    return _mm256_cvtps_epi32(_mm256_fnmadd_ps(b, damping, b));
}

// The low eight bits of the next heights of 32 cells from their sums.
__attribute__((target("avx2,fma"))) inline __m256i Next32Avx2(__m256i sum0, __m256i sum1,
                                                              const std::int8_t* o,
                                                              __m256 damping) {
    const __m256i n0 = Next8Avx2(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(sum0)), o, damping);
    const __m256i n1 =
        Next8Avx2(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(sum0, 1)), o + 8, damping);
    const __m256i n2 =
        Next8Avx2(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(sum1)), o + 16, damping);
    const __m256i n3 =
        Next8Avx2(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(sum1, 1)), o + 24, damping);
    const __m256i low8 = _mm256_set1_epi16(0xFF);
    const __m256i packed = _mm256_packus_epi16(_mm256_and_si256(_mm256_packs_epi32(n0, n1), low8),
                                               _mm256_and_si256(_mm256_packs_epi32(n2, n3), low8));
    // Undoes the lane interleaving of the two packs.
    return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

}  // namespace

// Call it only where the processor has AVX2 and FMA, since the target attribute makes the compiler
// emit them regardless of the build's flags. The fused step rounds once for any damping, so there
// is no detour through the reference.
__attribute__((target("avx2,fma"))) void StepWaveAvx2(const THeightField& curField,
                                                      THeightField& oldField, float damping,
                                                      TObstacleMode mode) {
    const __m256 dampingWide = _mm256_set1_ps(damping);
    for (int y = kFirstRow; y <= kLastRow; ++y) {
        const std::uint8_t* mask = RowMask(mode, y);
        for (int x = 0; x < kRow; x += 32) {
            const std::int8_t* c = curField.data() + y * kRow + x;
            std::int8_t* o = oldField.data() + y * kRow + x;
            const __m256i next =
                Next32Avx2(NeighbourSum16Avx2(c), NeighbourSum16Avx2(c + 16), o, dampingWide);
            const __m256i keep = _mm256_load_si256(reinterpret_cast<const __m256i*>(mask + x));
            const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o));
            // The blend looks at the top bit of each mask byte, so 0xFF selects the new height and
            // 0 the old.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_blendv_epi8(old, next, keep));
        }
    }
}

// Works in groups of 32 cells, so the buffers must reach the next multiple of 32 above count.
__attribute__((target("avx2,fma"))) void NextHeightsAvx2(const std::int16_t* sums,
                                                         const std::int8_t* old, std::int8_t* next,
                                                         int count, float damping) {
    const __m256 dampingWide = _mm256_set1_ps(damping);
    for (int i = 0; i < count; i += 32) {
        const __m256i sum0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
        const __m256i sum1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i + 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(next + i),
                            Next32Avx2(sum0, sum1, old + i, dampingWide));
    }
}

// --- AVX-512 -------------------------------------------------------------------

namespace {

// The per-cell constants are made inside the loops: a reference to them
// would be reloaded after every byte store, which could alias it.
template <bool kIntegerPath>
KT_AVX512 void StepRowsAvx512(const THeightField& curField, THeightField& oldField, float damping,
                              step_x86::TDampingPath path, TObstacleMode mode) {
    using step_x86::TStepRowAvx512, step_x86::TWideRows, step_x86::WidenRowAvx512;
    const step_x86::TCellArithmetic arithmetic = step_x86::CellArithmeticAvx512(damping, path);
    TWideRows rows;
    // Fills the ring with rows 0 to 3; the loop adds row y + 2 before stepping row y. At y = 3 row
    // 5 takes the slot of row 0, as 5 % 5 = 0, which is free by then because that step reads rows
    // 1 to 5.
    for (int y = kFirstRow - 2; y <= kFirstRow + 1; ++y) WidenRowAvx512(curField, rows, y);
    for (int y = kFirstRow; y <= kLastRow; ++y) {
        WidenRowAvx512(curField, rows, y + 2);
        TStepRowAvx512 row(rows, y, oldField, mode);
#pragma GCC unroll 8
        // The chunks must run left to right, because each Step leaves behind the vectors the next
        // one shifts in. The last, at x = 224, also loads from column 256 on, which is the zero
        // padding of the ring.
        for (int x = 0; x < kRow; x += 32) row.Step<kIntegerPath>(x, arithmetic);
    }
}

template <bool kIntegerPath>
KT_AVX512 void NextHeightsOfAvx512(const std::int16_t* sums, const std::int8_t* old,
                                   std::int8_t* next, int count, float damping,
                                   step_x86::TDampingPath path) {
    const step_x86::TCellArithmetic arithmetic = step_x86::CellArithmeticAvx512(damping, path);
    for (int i = 0; i < count; i += 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(next + i),
                            step_x86::Next32Avx512<kIntegerPath>(_mm512_loadu_si512(sums + i),
                                                                 old + i, arithmetic));
    }
}

}  // namespace

KT_AVX512 void StepWaveAvx512(const THeightField& curField, THeightField& oldField, float damping,
                              TObstacleMode mode) {
    const step_x86::TDampingPath path = step_x86::DampingPathOf(damping);
    // At damping 0.001 the least halfway |T| is 1000, as 1000 * 999 = 999000 leaves 3000 modulo
    // 6000; that is above the worthwhile bound of 250, so the integer instance runs. At 0.05 it is
    // 60, the limit becomes 0 and the float instance runs.
    if (path.limit > 0) {
        StepRowsAvx512<true>(curField, oldField, damping, path, mode);
    } else {
        StepRowsAvx512<false>(curField, oldField, damping, path, mode);
    }
}

KT_AVX512 void NextHeightsAvx512(const std::int16_t* sums, const std::int8_t* old,
                                 std::int8_t* next, int count, float damping) {
    const step_x86::TDampingPath path = step_x86::DampingPathOf(damping);
    // The choice is made once per call, so the loop itself carries no test of the damping.
    if (path.limit > 0) {
        NextHeightsOfAvx512<true>(sums, old, next, count, damping, path);
    } else {
        NextHeightsOfAvx512<false>(sums, old, next, count, damping, path);
    }
}

}  // namespace kt

#endif  // __x86_64__
