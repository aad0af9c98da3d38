// The AVX-512 level (F, BW, VL, VBMI and VBMI2): the wave step, the frame,
// and the tick that runs both in one pass over the rows, the frame two rows
// behind the step, so that the fetches of the one overlap the arithmetic of
// the other.
//
// The step sign-extends each row of CurField to 16 bits once, into a ring of
// the five rows a step row reads. The twelve-cell sum of a cell is
//   (above + below) + (two above + two below)      straight up and down
//   + C(x - 1) + C(x + 1)                          C = above + here + below
//   + here(x - 2) + here(x + 2),
// where the shifted terms come from whole 32-cell vectors by register shifts
// (loads across cache lines would cost more than the arithmetic). Stores are
// masked by the row's bits.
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
// has a least |T| at which v can be halfway (damping_path.h), and cells with
// |T| below it go the integer path. For most dampings that bound lies far
// beyond the ripples of the water; where it is small (0, 0.1, ...) every
// cell goes the float path, run by its own instance of the row loops.
//
// Both paths end in the low eight bits.
//
// The frame works out the indices in 16-bit lanes, where an unsigned pack
// clamps rows and columns at once, fetches the background pixels, spreads
// the heights over the colour bytes by one byte permutation and shades by
// the saturating shade of x86_shared.h. It fetches either by gathers or by
// scalar loads, each pixel loaded straight into its lane. Which is faster
// depends on the processor (on AMD's Zen 5 the loads take half as long as
// the gathers), so the frame and the tick come in both variants and the
// faster is measured at start (fastest.h).
//
// This level is written out rather than taken from shared_body.h: its fused
// tick interleaves the frame with the step chunk by chunk, and its register
// shifts, masked stores and integer path have no counterpart in the other
// levels' vectors.
#if defined(__x86_64__)

#include <cstdint>
#include <cstring>

#include "kernels/levels.h"
#include "kernels/tables.h"
#include "kernels/tick.h"
#include "kernels/x86_shared.h"

namespace kt {

namespace {

using tables::kFirstStepRow, tables::kLastStepRow, tables::kRow;
using tables::kLowBytes, tables::kPairBytes, tables::kSpread, tables::kWordShifts;
using x86::TFetch;

// --- The step ----------------------------------------------------------------

// 1/6 as a single-precision value and the single nearest to what it lacks.
constexpr float kSixthHigh = 0x1.555556p-3f;
constexpr float kSixthLow = static_cast<float>(1.0 / 6.0 - double{kSixthHigh});

// The five rows a step row reads, widened, with zeros beside them for the
// outer columns' neighbours.
struct TWideRows {
    static constexpr int kPad = 32;
    alignas(64) std::int16_t cells[5][kPad + kRow + kPad] = {};

    std::int16_t* Row(int y) { return cells[y % 5] + kPad; }
};

KT_AVX512 inline void WidenRow(const THeightField& cur, TWideRows& rows, int y) {
    std::int16_t* row = rows.Row(y);
    for (int x = 0; x < kRow; x += 32) {
        _mm512_store_si512(row + x,
                           _mm512_cvtepi8_epi16(_mm256_loadu_si256(
                               reinterpret_cast<const __m256i*>(cur.data() + y * kRow + x))));
    }
}

// The constants of the per-cell arithmetic for one damping.
struct TCellArithmetic {
    __m512 damping;
    __m512i limit;      // |T| below this goes the integer path; 0 for other dampings
    __m512i scaleEven;  // 1000 - k in the low half of each 32-bit lane
    __m512i scaleOdd;   // and in the high half
};

KT_AVX512 inline TCellArithmetic CellArithmetic(float damping, TDampingPath path) {
    return {_mm512_set1_ps(damping), _mm512_set1_epi16(static_cast<short>(path.limit)),
            _mm512_set1_epi32(1000 - path.k), _mm512_set1_epi32((1000 - path.k) << 16)};
}

// The next heights of 16 cells by the float path, as 32-bit integers.
KT_AVX512 inline __m512i Next16(__m256i sum16, __m128i old8, __m512 damping) {
    const __m512 sum = _mm512_cvtepi32_ps(_mm512_cvtepi16_epi32(sum16));
    const __m512 a = _mm512_fmadd_ps(sum, _mm512_set1_ps(kSixthHigh),
                                     _mm512_mul_ps(sum, _mm512_set1_ps(kSixthLow)));
    const __m512 b = _mm512_sub_ps(a, _mm512_cvtepi32_ps(_mm512_cvtepi8_epi32(old8)));
    return _mm512_cvtps_epi32(_mm512_fnmadd_ps(b, damping, b));
}

// floor(X / 6000 + 1/2) for the products X in the 32-bit lanes.
KT_AVX512 inline __m512i RoundedSixThousandths(__m512i products) {
    const __m512 y = _mm512_fmadd_ps(_mm512_cvtepi32_ps(products), _mm512_set1_ps(1.0f / 6000.0f),
                                     _mm512_set1_ps(0.5f));
    return _mm512_cvt_roundps_epi32(y, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

// The low eight bits of the next heights of 32 cells by the float path.
KT_AVX512 inline __m512i FloatNext32(__m512i sum, __m256i old8, __m512 damping) {
    const __m512i low = Next16(_mm512_castsi512_si256(sum), _mm256_castsi256_si128(old8), damping);
    const __m512i high =
        Next16(_mm512_extracti64x4_epi64(sum, 1), _mm256_extracti128_si256(old8, 1), damping);
    return _mm512_permutex2var_epi8(low, _mm512_load_si512(kLowBytes.index), high);
}

// The low eight bits of the next heights of 32 cells from their sums, by
// the float path alone or, with kIntegerPath, by the integer path wherever
// it may go. Dampings without an integer path take the first.
template <bool kIntegerPath>
KT_AVX512 inline __m256i Next32(__m512i sum, const std::int8_t* old,
                                const TCellArithmetic& arithmetic) {
    const __m256i old8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(old));
    if constexpr (!kIntegerPath) {
        return _mm512_castsi512_si256(FloatNext32(sum, old8, arithmetic.damping));
    }
    const __m512i t =
        _mm512_sub_epi16(sum, _mm512_mullo_epi16(_mm512_cvtepi8_epi16(old8), _mm512_set1_epi16(6)));
    const __mmask32 integerLanes = _mm512_cmplt_epu16_mask(_mm512_abs_epi16(t), arithmetic.limit);
    const __m512i even = RoundedSixThousandths(_mm512_madd_epi16(t, arithmetic.scaleEven));
    const __m512i odd = RoundedSixThousandths(_mm512_madd_epi16(t, arithmetic.scaleOdd));
    __m512i next = _mm512_permutex2var_epi8(even, _mm512_load_si512(kPairBytes.index), odd);
    if (integerLanes != 0xFFFFFFFFu) {
        next =
            _mm512_mask_blend_epi8(integerLanes, FloatNext32(sum, old8, arithmetic.damping), next);
    }
    return _mm512_castsi512_si256(next);
}

// Walks one step row from left to right, 32 cells at a time, carrying the
// vectors that the next chunk's shifted terms need.
class TStepRow {
public:
    KT_AVX512 TStepRow(TWideRows& rows, int y, THeightField& old, const TObstacleMask& mask)
        : twoAbove_(rows.Row(y - 2)),
          above_(rows.Row(y - 1)),
          here_(rows.Row(y)),
          below_(rows.Row(y + 1)),
          twoBelow_(rows.Row(y + 2)),
          old_(old.data() + y * kRow),
          keep_(mask.WrittenBits(y)),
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
                                Next32<kIntegerPath>(sum, old_ + x, arithmetic));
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

// The per-cell constants are made inside the loops: a reference to them
// would be reloaded after every byte store, which could alias it.
template <bool kIntegerPath>
KT_AVX512 void StepRows(const THeightField& cur, THeightField& old, float damping,
                        TDampingPath path, const TObstacleMask& mask) {
    const TCellArithmetic arithmetic = CellArithmetic(damping, path);
    TWideRows rows;
    for (int y = kFirstStepRow - 2; y <= kFirstStepRow + 1; ++y) WidenRow(cur, rows, y);
    for (int y = kFirstStepRow; y <= kLastStepRow; ++y) {
        WidenRow(cur, rows, y + 2);
        TStepRow row(rows, y, old, mask);
#pragma GCC unroll 8
        for (int x = 0; x < kRow; x += 32) row.Step<kIntegerPath>(x, arithmetic);
        if (mask.Absorbing(y) != nullptr)
            AbsorbRowAvx2(rows.Row(y), mask, y, old.data() + y * kRow);
    }
}

template <bool kIntegerPath>
KT_AVX512 void NextHeightsOf(const std::int16_t* sums, const std::int8_t* old, std::int8_t* next,
                             int count, float damping, TDampingPath path) {
    const TCellArithmetic arithmetic = CellArithmetic(damping, path);
    for (int i = 0; i < count; i += 32) {
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(next + i),
            Next32<kIntegerPath>(_mm512_loadu_si512(sums + i), old + i, arithmetic));
    }
}

// --- The frame ---------------------------------------------------------------

KT_AVX512 inline __m512i Load32Heights(const std::int8_t* p) {
    return _mm512_cvtepi8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

// Shades 16 background pixels by their heights, spread over their bytes, and
// stores their colour bytes; the fourth bytes stay as they are.
KT_AVX512 inline void Shade16(__m512i source, __m512i heights, std::uint8_t* out) {
    const __mmask64 colourBytes = 0x7777777777777777ull;
    _mm512_mask_storeu_epi8(out, colourBytes, x86::ShadeBytes(source, heights));
}

// Four background pixels at the four 16-bit indices of `four`, by one scalar
// load each, straight into the lanes.
KT_AVX512 inline __m128i Load4(const int* background, std::uint64_t four) {
    __m128i pixels = _mm_cvtsi32_si128(background[four & 0xFFFF]);
    pixels = _mm_insert_epi32(pixels, background[(four >> 16) & 0xFFFF], 1);
    pixels = _mm_insert_epi32(pixels, background[(four >> 32) & 0xFFFF], 2);
    return _mm_insert_epi32(pixels, background[four >> 48], 3);
}

// Sixteen background pixels at the indices from `indices` on.
KT_AVX512 inline __m512i Load16(const int* background, const std::uint16_t* indices) {
    std::uint64_t fours[4];
    std::memcpy(fours, indices, sizeof fours);
    const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(Load4(background, fours[0])),
                                                Load4(background, fours[1]), 1);
    const __m256i high = _mm256_inserti128_si256(
        _mm256_castsi128_si256(Load4(background, fours[2])), Load4(background, fours[3]), 1);
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// The background indices, 256 sy + sx, of pixels x..x+31 of row y, from the
// heights of rows y - 1 to y + 1 around h, row y of `cur`. The top and
// bottom rows (kEdgeRow) are not displaced vertically, and read nothing
// outside the field.
template <bool kEdgeRow>
KT_AVX512 inline __m512i SourceIndices(const std::int8_t* h, int y, int x) {
    __m512i left, right;
    if (kEdgeRow && x == 0) {
        // The first column's left neighbour would lie before the field; the
        // lane is not displaced anyway.
        left = _mm512_permutexvar_epi16(_mm512_load_si512(kWordShifts.up), Load32Heights(h + x));
    } else {
        left = Load32Heights(h + x - 1);
    }
    if (kEdgeRow && x == kRow - 32) {
        right = _mm512_permutexvar_epi16(_mm512_load_si512(kWordShifts.down), Load32Heights(h + x));
    } else {
        right = Load32Heights(h + x + 1);
    }
    const __m512i dx = _mm512_sub_epi16(right, left);
    const __m512i rowIndex = _mm512_set1_epi16(static_cast<short>(y));
    const __m512i sy =
        kEdgeRow ? rowIndex
                 : _mm512_add_epi16(rowIndex, _mm512_sub_epi16(Load32Heights(h + x + kRow),
                                                               Load32Heights(h + x - kRow)));
    // The two edge columns are not displaced sideways.
    const __mmask32 displaced = x == 0 ? ~1u : x == kRow - 32 ? ~(1u << 31) : ~0u;
    const __m512i column = _mm512_load_si512(tables::kColumns.column16 + x);
    const __m512i sx = _mm512_mask_add_epi16(column, displaced, column, dx);
    return _mm512_shuffle_epi8(_mm512_packus_epi16(sx, sy),
                               _mm512_load_si512(tables::kColumns.interleave));
}

// Shades the 32 pixels from x on, whose background pixels are `low` and
// `high`, by their heights from h + x on.
KT_AVX512 inline void ShadeChunk(__m512i low, __m512i high, const std::int8_t* h, std::uint8_t* out,
                                 int x) {
    const __m512i here =
        _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + x)));
    Shade16(low, _mm512_permutexvar_epi8(_mm512_load_si512(kSpread.first), here), out + 4 * x);
    Shade16(high, _mm512_permutexvar_epi8(_mm512_load_si512(kSpread.last), here),
            out + 4 * (x + 16));
}

// Composes a row chunk by chunk. With gathers each chunk is whole at once.
// With loads its indices go to `indices` first and its pixels are fetched one
// chunk later, by scalar loads from there: the loads then find the indices in
// memory instead of taking them out of vector registers lane by lane, and the
// fetches of one chunk overlap the index arithmetic of the next.
template <TFetch kFetch>
class TRowComposer {
public:
    KT_AVX512 TRowComposer(const std::int8_t* h, const int* background, std::uint8_t* out, int y)
        : h_(h), background_(background), out_(out), y_(y) {}

    // Composes pixels x..x+31 (x = 0, 32, ... in turn), or with loads
    // prepares them and finishes the chunk before.
    template <bool kEdgeRow>
    KT_AVX512 void Chunk(int x) {
        const __m512i index = SourceIndices<kEdgeRow>(h_, y_, x);
        if constexpr (kFetch == TFetch::kGathers) {
            const __m512i low = _mm512_i32gather_epi32(
                _mm512_cvtepu16_epi32(_mm512_castsi512_si256(index)), background_, 4);
            const __m512i high = _mm512_i32gather_epi32(
                _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(index, 1)), background_, 4);
            ShadeChunk(low, high, h_, out_, x);
        } else {
            _mm512_store_si512(indices_ + x, index);
            if (x > 0) Fetch(x - 32);
        }
    }

    // Finishes the row: with loads, the last chunk.
    KT_AVX512 void Finish() {
        if constexpr (kFetch == TFetch::kLoads) Fetch(kRow - 32);
    }

private:
    KT_AVX512 void Fetch(int x) {
        ShadeChunk(Load16(background_, indices_ + x), Load16(background_, indices_ + x + 16), h_,
                   out_, x);
    }

    const std::int8_t* h_;
    const int* background_;
    std::uint8_t* out_;
    int y_;
    alignas(64) std::uint16_t indices_[kFetch == TFetch::kLoads ? kRow : 1];
};

// A call the compiler treats as opaque. The tick composes its edge rows by
// calls to ComposeRow; where the compiler saw which vector registers those
// spare, it kept the per-cell constants in them and allocated the tick's
// inner loop worse, 5 % slower.
#if defined(__clang__)
#define KT_OPAQUE __attribute__((noinline))
#else
#define KT_OPAQUE __attribute__((noipa))
#endif

// Composes row y of `shown`.
template <TFetch kFetch>
KT_AVX512 KT_OPAQUE void ComposeRow(const THeightField& cur, const TPicture& background,
                                    TPixelRows shown, int y) {
    TRowComposer<kFetch> row(cur.data() + y * kRow, reinterpret_cast<const int*>(background.Row(0)),
                             shown.Row(y), y);
    if (y == 0 || y == kRow - 1) {
#pragma GCC unroll 8
        for (int x = 0; x < kRow; x += 32) row.template Chunk<true>(x);
    } else {
#pragma GCC unroll 8
        for (int x = 0; x < kRow; x += 32) row.template Chunk<false>(x);
    }
    row.Finish();
}

// --- The tick ----------------------------------------------------------------

template <bool kIntegerPath, TFetch kFetch>
KT_AVX512 void TickRows(const THeightField& cur, THeightField& old, float damping,
                        TDampingPath path, const TObstacleMask& mask, const TPicture& background,
                        TPixelRows shown) {
    const int* pixels = reinterpret_cast<const int*>(background.Row(0));
    const TCellArithmetic arithmetic = CellArithmetic(damping, path);
    TWideRows rows;
    for (int y = kFirstStepRow - 2; y <= kFirstStepRow + 1; ++y) WidenRow(cur, rows, y);
    // Rows 0 and 1 are border, the same in the new state as in the old.
    ComposeRow<kFetch>(old, background, shown, 0);
    for (int y = kFirstStepRow; y <= kLastStepRow; ++y) {
        WidenRow(cur, rows, y + 2);
        TStepRow row(rows, y, old, mask);
        // Frame row y - 2 reads new rows y - 3 to y - 1, all stepped by now.
        const int frameRow = y - 2;
        TRowComposer<kFetch> frame(old.data() + frameRow * kRow, pixels, shown.Row(frameRow),
                                   frameRow);
#pragma GCC unroll 8
        for (int x = 0; x < kRow; x += 32) {
            row.Step<kIntegerPath>(x, arithmetic);
            if (frameRow >= 1) frame.template Chunk<false>(x);
        }
        if (frameRow >= 1) frame.Finish();
        // Row y is read by the frames of rows y - 1 to y + 1, composed later.
        if (mask.Absorbing(y) != nullptr)
            AbsorbRowAvx2(rows.Row(y), mask, y, old.data() + y * kRow);
    }
    for (int y = kLastStepRow - 1; y < kRow; ++y) ComposeRow<kFetch>(old, background, shown, y);
}

template <TFetch kFetch>
KT_AVX512 void ComposeFrame(const THeightField& cur, const TPicture& background, TPixelRows shown) {
    for (int y = 0; y < kRow; ++y) ComposeRow<kFetch>(cur, background, shown, y);
}

template <TFetch kFetch>
KT_AVX512 void Tick(const THeightField& cur, THeightField& old, float damping,
                    const TObstacleMask& mask, const TPicture& background, TPixelRows shown) {
    const TDampingPath path = DampingPathOf(damping);
    x86::WithIntegerPath(path, [&](auto integerPath) {
        TickRows<integerPath, kFetch>(cur, old, damping, path, mask, background, shown);
    });
}

}  // namespace

KT_AVX512 void StepWaveAvx512(const THeightField& cur, THeightField& old, float damping,
                              const TObstacleMask& mask) {
    const TDampingPath path = DampingPathOf(damping);
    x86::WithIntegerPath(
        path, [&](auto integerPath) { StepRows<integerPath>(cur, old, damping, path, mask); });
}

KT_AVX512 void NextHeightsAvx512(const std::int16_t* sums, const std::int8_t* old,
                                 std::int8_t* next, int count, float damping) {
    const TDampingPath path = DampingPathOf(damping);
    x86::WithIntegerPath(path, [&](auto integerPath) {
        NextHeightsOf<integerPath>(sums, old, next, count, damping, path);
    });
}

KT_AVX512 void ComposeFrameAvx512Gathers(const THeightField& cur, const TPicture& background,
                                         TPixelRows shown) {
    ComposeFrame<TFetch::kGathers>(cur, background, shown);
}

KT_AVX512 void ComposeFrameAvx512Loads(const THeightField& cur, const TPicture& background,
                                       TPixelRows shown) {
    ComposeFrame<TFetch::kLoads>(cur, background, shown);
}

KT_AVX512 void TickAvx512Gathers(const THeightField& cur, THeightField& old, float damping,
                                 const TObstacleMask& mask, const TPicture& background,
                                 TPixelRows shown) {
    Tick<TFetch::kGathers>(cur, old, damping, mask, background, shown);
}

KT_AVX512 void TickAvx512Loads(const THeightField& cur, THeightField& old, float damping,
                               const TObstacleMask& mask, const TPicture& background,
                               TPixelRows shown) {
    Tick<TFetch::kLoads>(cur, old, damping, mask, background, shown);
}

}  // namespace kt

#endif  // __x86_64__
