// Pieces of the x86-64 wave steps: which columns each row writes, for every
// level, and the AVX-512 step row by row, for the kernels that run it (the
// step alone, and the tick that composes the frame in the same pass).
// Include only from x86-64 sources; call the AVX-512 functions only where the
// processor has every extension KT_AVX512 names.
//
// Each row of CurField is sign-extended to 16 bits once, into a ring of the
// five rows a step row reads. The twelve-cell sum of a cell is
//   (above + below) + (two above + two below)      straight up and down
//   + C(x - 1) + C(x + 1)                          C = above + here + below
//   + here(x - 2) + here(x + 2),
// where the shifted terms come from whole 32-cell vectors by register shifts
// (loads across cache lines would cost more than the arithmetic).
//
// The per-cell arithmetic gives the reference's result by one of two paths.
//
// The float path is the reference's own: S / 6 correctly rounded, as the
// product by 1/6 split in two parts, summed with one rounding (exact for
// every reachable sum, and cheaper than a division); the difference in
// single precision; b - b * damping fused; nearest-even conversion.
//
// The integer path serves the dampings the control offers, k / 1000. With
// T = S - 6 * old (exact in 16 bits), the reference computes v = T (1000 - k)
// / 6000 to within 4e-5, and v is a whole multiple of 1/6000. So wherever v
// is not exactly halfway between two integers the reference's result is v
// rounded to the nearest, which floor(T (1000 - k) / 6000 + 1/2) gives, and
// single precision computes that floor exactly (its error, 6e-5, is below
// the 1/6000 that v keeps from the next integer). Where v is halfway the
// rounding errors decide, so the float path takes those cells: each damping
// has a least |T| at which v can be halfway, and cells with |T| below it go
// the integer path. For most dampings that bound lies far beyond the ripples
// of the water; where it is small (0, 0.1, ...) every cell goes the float
// path, run by its own instance of the row loops.
//
// Both paths end in the low eight bits.
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "sim/height_field.h"
#include "sim/wave_step.h"

#define KT_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,fma")))

namespace kt::step_x86 {

inline constexpr int kRow = kFieldSize;
inline constexpr int kFirstStepRow = 2;
inline constexpr int kLastStepRow = kFieldSize - 3;

// 1/6 as a single-precision value and the single nearest to what it lacks.
inline constexpr float kSixthHigh = 0x1.555556p-3f;
inline constexpr float kSixthLow = static_cast<float>(1.0 / 6.0 - double{kSixthHigh});

// The three kinds of row: open water, rows through the square, and rows
// through the slit's wall.
enum TRowKind { rkOpen, rkSquare, rkSlit, kRowKinds };

inline TRowKind RowKind(TObstacleMode mode, int y) {
    if (mode == omSquare && IsMasked(omSquare, 128, y)) return rkSquare;
    if (mode == omSlit && IsMasked(omSlit, 128, y)) return rkSlit;
    return rkOpen;
}

// For each kind of row, the columns the step writes (the border band and the
// obstacle keep their values): 0xFF a column, and a bit a column in 32-bit
// words, for the kernels that store by byte masks and those that store by
// mask registers.
struct TRowMasks {
    alignas(64) std::uint8_t bytes[kRowKinds][kRow];
    std::uint32_t bits[kRowKinds][kRow / 32];

    constexpr TRowMasks() : bytes{}, bits{} {
        const int sampleRows[kRowKinds] = {kFirstStepRow, 100, 0};
        const TObstacleMode modes[kRowKinds] = {omNone, omSquare, omSlit};
        for (int kind = 0; kind < kRowKinds; ++kind) {
            for (int x = 0; x < kRow; ++x) {
                if (IsBorder(x, kFirstStepRow) || IsMasked(modes[kind], x, sampleRows[kind])) {
                    continue;
                }
                bytes[kind][x] = 0xFF;
                bits[kind][x / 32] |= 1u << (x % 32);
            }
        }
    }
};

inline constexpr TRowMasks kRowMasks;

// Byte 4 i of a vector pair: the low byte of each 32-bit lane, in order.
struct TLowBytes {
    alignas(64) std::uint8_t index[64];

    constexpr TLowBytes() : index{} {
        for (int i = 0; i < 64; ++i) index[i] = static_cast<std::uint8_t>(4 * (i % 32));
    }
};

inline constexpr TLowBytes kLowBytes;

// The five rows a step row reads, widened, with zeros beside them for the
// outer columns' neighbours.
struct TWideRows {
    static constexpr int kPad = 32;
    alignas(64) std::int16_t cells[5][kPad + kRow + kPad] = {};

    std::int16_t* Row(int y) { return cells[y % 5] + kPad; }
};

KT_AVX512 inline void WidenRowAvx512(const THeightField& cur, TWideRows& rows, int y) {
    std::int16_t* row = rows.Row(y);
    for (int x = 0; x < kRow; x += 32) {
        _mm512_store_si512(row + x,
                           _mm512_cvtepi8_epi16(_mm256_loadu_si256(
                               reinterpret_cast<const __m256i*>(cur.data() + y * kRow + x))));
    }
}

// For each damping k / 1000 the control offers, the least |T| at which
// T (1000 - k) / 6000 is halfway between integers (2305, beyond every
// reachable T, where it never is).
struct TIntegerPathLimits {
    static constexpr int kBeyondReach = 2305;
    std::int16_t limit[101];

    constexpr TIntegerPathLimits() : limit{} {
        for (int k = 0; k <= 100; ++k) {
            int t = 0;
            while (t < kBeyondReach && (t * (1000 - k)) % 6000 != 3000) ++t;
            limit[k] = static_cast<std::int16_t>(t);
        }
    }
};

inline constexpr TIntegerPathLimits kIntegerPathLimits;

// The constants of the per-cell arithmetic for one damping.
struct TCellArithmetic {
    __m512 damping;
    __m512i limit;      // |T| below this goes the integer path; 0 for other dampings
    __m512i scaleEven;  // 1000 - k in the low half of each 32-bit lane
    __m512i scaleOdd;   // and in the high half
};

// Below this bound, a running ripple's cells fall on both sides of it in
// most chunks, and a chunk that takes both paths costs more than the float
// path alone; such dampings take the float path everywhere.
inline constexpr int kWorthwhileLimit = 250;

// How the step treats one damping: k where it is the control's k / 1000 (0
// for any other), and the bound on |T| below which cells take the integer
// path (0 where none does).
struct TDampingPath {
    int k = 0;
    int limit = 0;
};

inline TDampingPath DampingPathOf(float damping) {
    if (!IsControlDamping(damping)) return {};
    const int k = static_cast<int>(std::nearbyint(damping * 1000.0f));
    const int limit = kIntegerPathLimits.limit[k];
    return {k, limit >= kWorthwhileLimit ? limit : 0};
}

KT_AVX512 inline TCellArithmetic CellArithmeticAvx512(float damping, TDampingPath path) {
    return {_mm512_set1_ps(damping), _mm512_set1_epi16(static_cast<short>(path.limit)),
            _mm512_set1_epi32(1000 - path.k), _mm512_set1_epi32((1000 - path.k) << 16)};
}

// Byte 2 i and 2 i + 1 of a vector pair: the low bytes of lane i of each.
struct TPairBytes {
    alignas(64) std::uint8_t index[64];

    constexpr TPairBytes() : index{} {
        for (int i = 0; i < 64; ++i)
            index[i] = static_cast<std::uint8_t>(4 * (i / 2 % 16) + 64 * (i % 2));
    }
};

inline constexpr TPairBytes kPairBytes;

// The next heights of 16 cells by the float path, as 32-bit integers.
KT_AVX512 inline __m512i Next16Avx512(__m256i sum16, __m128i old8, __m512 damping) {
    const __m512 sum = _mm512_cvtepi32_ps(_mm512_cvtepi16_epi32(sum16));
    const __m512 a = _mm512_fmadd_ps(sum, _mm512_set1_ps(kSixthHigh),
                                     _mm512_mul_ps(sum, _mm512_set1_ps(kSixthLow)));
    const __m512 b = _mm512_sub_ps(a, _mm512_cvtepi32_ps(_mm512_cvtepi8_epi32(old8)));
    return _mm512_cvtps_epi32(_mm512_fnmadd_ps(b, damping, b));
}

// floor(X / 6000 + 1/2) for the products X in the 32-bit lanes.
KT_AVX512 inline __m512i RoundedSixThousandthsAvx512(__m512i products) {
    const __m512 y = _mm512_fmadd_ps(_mm512_cvtepi32_ps(products), _mm512_set1_ps(1.0f / 6000.0f),
                                     _mm512_set1_ps(0.5f));
    return _mm512_cvt_roundps_epi32(y, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

// The low eight bits of the next heights of 32 cells by the float path.
KT_AVX512 inline __m512i FloatNext32Avx512(__m512i sum, __m256i old8, __m512 damping) {
    const __m512i low =
        Next16Avx512(_mm512_castsi512_si256(sum), _mm256_castsi256_si128(old8), damping);
    const __m512i high =
        Next16Avx512(_mm512_extracti64x4_epi64(sum, 1), _mm256_extracti128_si256(old8, 1), damping);
    return _mm512_permutex2var_epi8(low, _mm512_load_si512(kLowBytes.index), high);
}

// The low eight bits of the next heights of 32 cells from their sums, by
// the float path alone or, with kIntegerPath, by the integer path wherever
// it may go. Dampings without an integer path take the first.
template <bool kIntegerPath>
KT_AVX512 inline __m256i Next32Avx512(__m512i sum, const std::int8_t* old,
                                      const TCellArithmetic& arithmetic) {
    const __m256i old8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(old));
    if constexpr (!kIntegerPath) {
        return _mm512_castsi512_si256(FloatNext32Avx512(sum, old8, arithmetic.damping));
    }
    const __m512i t =
        _mm512_sub_epi16(sum, _mm512_mullo_epi16(_mm512_cvtepi8_epi16(old8), _mm512_set1_epi16(6)));
    const __mmask32 integerLanes = _mm512_cmplt_epu16_mask(_mm512_abs_epi16(t), arithmetic.limit);
    const __m512i even = RoundedSixThousandthsAvx512(_mm512_madd_epi16(t, arithmetic.scaleEven));
    const __m512i odd = RoundedSixThousandthsAvx512(_mm512_madd_epi16(t, arithmetic.scaleOdd));
    __m512i next = _mm512_permutex2var_epi8(even, _mm512_load_si512(kPairBytes.index), odd);
    if (integerLanes != 0xFFFFFFFFu) {
        next = _mm512_mask_blend_epi8(integerLanes,
                                      FloatNext32Avx512(sum, old8, arithmetic.damping), next);
    }
    return _mm512_castsi512_si256(next);
}

// Walks one step row from left to right, 32 cells at a time, carrying the
// vectors that the next chunk's shifted terms need.
class TStepRowAvx512 {
public:
    KT_AVX512 TStepRowAvx512(TWideRows& rows, int y, THeightField& old, TObstacleMode mode)
        : twoAbove_(rows.Row(y - 2)),
          above_(rows.Row(y - 1)),
          here_(rows.Row(y)),
          below_(rows.Row(y + 1)),
          twoBelow_(rows.Row(y + 2)),
          old_(old.data() + y * kRow),
          keep_(kRowMasks.bits[RowKind(mode, y)]),
          upDown_(_mm512_add_epi16(_mm512_load_si512(above_), _mm512_load_si512(below_))),
          cells_(_mm512_load_si512(here_)),
          cellsBefore_(_mm512_setzero_si512()),
          column_(_mm512_add_epi16(upDown_, cells_)),
          columnBefore_(_mm512_setzero_si512()) {}

    // Steps cells x..x+31 (x = 0, 32, ... in turn) into the old field.
    template <bool kIntegerPath>
    KT_AVX512 void Step(int x, const TCellArithmetic& arithmetic) {
        const __m512i cellsAfter = _mm512_load_si512(here_ + x + 32);
        const __m512i upDownAfter = _mm512_add_epi16(_mm512_load_si512(above_ + x + 32),
                                                     _mm512_load_si512(below_ + x + 32));
        const __m512i columnAfter = _mm512_add_epi16(upDownAfter, cellsAfter);
        const __m512i straight = _mm512_add_epi16(
            upDown_,
            _mm512_add_epi16(_mm512_load_si512(twoAbove_ + x), _mm512_load_si512(twoBelow_ + x)));
        // Word shifts: valignd moves by two cells, vpshrdd by one more or less.
        const __m512i cellsLeft2 = _mm512_alignr_epi32(cells_, cellsBefore_, 15);
        const __m512i cellsRight2 = _mm512_alignr_epi32(cellsAfter, cells_, 1);
        const __m512i columnLeft1 =
            _mm512_shrdi_epi32(_mm512_alignr_epi32(column_, columnBefore_, 15), column_, 16);
        const __m512i columnRight1 =
            _mm512_shrdi_epi32(column_, _mm512_alignr_epi32(columnAfter, column_, 1), 16);
        const __m512i sum =
            _mm512_add_epi16(_mm512_add_epi16(_mm512_add_epi16(straight, columnLeft1),
                                              _mm512_add_epi16(columnRight1, cellsLeft2)),
                             cellsRight2);
        _mm256_mask_storeu_epi8(old_ + x, keep_[x / 32],
                                Next32Avx512<kIntegerPath>(sum, old_ + x, arithmetic));
        cellsBefore_ = cells_;
        cells_ = cellsAfter;
        columnBefore_ = column_;
        column_ = columnAfter;
        upDown_ = upDownAfter;
    }

private:
    const std::int16_t* twoAbove_;
    const std::int16_t* above_;
    const std::int16_t* here_;
    const std::int16_t* below_;
    const std::int16_t* twoBelow_;
    std::int8_t* old_;
    const std::uint32_t* keep_;  // a bit for each cell the step writes
    __m512i upDown_, cells_, cellsBefore_, column_, columnBefore_;
};

}  // namespace kt::step_x86

#endif  // __x86_64__
