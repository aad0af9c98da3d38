// The AVX2 level, with FMA: the wave step and the frame. Its tick is the two
// in turn (kernels.cpp).
//
// The step loads the twelve neighbours of 16 cells at a time, sign-extended
// to 16 bits, computes all 256 columns of a row and stores only the columns
// the row mask picks. The per-cell arithmetic is the reference's, lane by
// lane: S / 6 correctly rounded by a division, the difference in single
// precision, b - b * damping fused into one rounding, the processor's default
// nearest-even conversion, and the low eight bits of the result.
//
// The frame gathers the background pixels, which measured faster on the
// Intel processors here (on some AMD ones SSE2's row buffer wins). It works
// out the indices in 16-bit lanes (256 * sy + sx fits 16 bits, and an
// unsigned pack clamps sx and sy to 0..255 at once) and shades by the
// saturating shade of x86_shared.h. The top and bottom rows, never displaced
// vertically, take the plain path.
#if defined(__x86_64__)

#include <cstdint>

#include "kernels/levels.h"
#include "kernels/x86_shared.h"
#include "render/frame.h"
#include "sim/wave_step.h"

namespace kt {

namespace {

using x86::kRow;

// --- The step ----------------------------------------------------------------

KT_AVX2 inline __m256i Widen16(const std::int8_t* p) {
    return _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The twelve-cell sums of the 16 cells from p on, in 16-bit lanes.
KT_AVX2 inline __m256i NeighbourSum16(const std::int8_t* p) {
    __m256i sum = Widen16(p + x86::kNeighbourOffsets[0]);
#pragma GCC unroll 11
    for (int i = 1; i < 12; ++i)
        sum = _mm256_add_epi16(sum, Widen16(p + x86::kNeighbourOffsets[i]));
    return sum;
}

KT_AVX2 inline __m256i Next8(__m256i sum, const std::int8_t* old, __m256 damping) {
    const __m256 a = _mm256_div_ps(_mm256_cvtepi32_ps(sum), _mm256_set1_ps(6.0f));
    const __m256i old32 =
        _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(old)));
    const __m256 b = _mm256_sub_ps(a, _mm256_cvtepi32_ps(old32));
    return _mm256_cvtps_epi32(_mm256_fnmadd_ps(b, damping, b));
}

// The low eight bits of the next heights of 32 cells from their sums.
KT_AVX2 inline __m256i Next32(__m256i sum0, __m256i sum1, const std::int8_t* o, __m256 damping) {
    const __m256i n0 = Next8(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(sum0)), o, damping);
    const __m256i n1 =
        Next8(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(sum0, 1)), o + 8, damping);
    const __m256i n2 = Next8(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(sum1)), o + 16, damping);
    const __m256i n3 =
        Next8(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(sum1, 1)), o + 24, damping);
    const __m256i low8 = _mm256_set1_epi16(0xFF);
    const __m256i packed = _mm256_packus_epi16(_mm256_and_si256(_mm256_packs_epi32(n0, n1), low8),
                                               _mm256_and_si256(_mm256_packs_epi32(n2, n3), low8));
    // Undoes the lane interleaving of the two packs.
    return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// --- The frame ---------------------------------------------------------------

// Shades 8 background pixels by the 8 heights from h on and stores their
// colour bytes; the fourth bytes stay as they are.
KT_AVX2 inline void Shade8(__m256i source, const std::int8_t* h, std::uint8_t* out) {
    const __m256i heights = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h))),
        _mm256_load_si256(reinterpret_cast<const __m256i*>(x86::kColumns.spread)));
    const __m256i shaded = x86::ShadeBytes(source, heights);
    const __m256i fourthByte = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    __m256i* target = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(target, _mm256_blendv_epi8(shaded, _mm256_loadu_si256(target), fourthByte));
}

}  // namespace

KT_AVX2 void StepWaveAvx2(const THeightField& curField, THeightField& oldField, float damping,
                          const TObstacleMask& mask) {
    const __m256 dampingWide = _mm256_set1_ps(damping);
    for (int y = x86::kFirstStepRow; y <= x86::kLastStepRow; ++y) {
        const std::uint8_t* written = mask.WrittenBytes(y);
        for (int x = 0; x < kRow; x += 32) {
            const std::int8_t* c = curField.data() + y * kRow + x;
            std::int8_t* o = oldField.data() + y * kRow + x;
            const __m256i next = Next32(NeighbourSum16(c), NeighbourSum16(c + 16), o, dampingWide);
            const __m256i keep = _mm256_load_si256(reinterpret_cast<const __m256i*>(written + x));
            const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_blendv_epi8(old, next, keep));
        }
    }
}

KT_AVX2 void NextHeightsAvx2(const std::int16_t* sums, const std::int8_t* old, std::int8_t* next,
                             int count, float damping) {
    const __m256 dampingWide = _mm256_set1_ps(damping);
    for (int i = 0; i < count; i += 32) {
        const __m256i sum0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
        const __m256i sum1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i + 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(next + i),
                            Next32(sum0, sum1, old + i, dampingWide));
    }
}

KT_AVX2 void ComposeFrameAvx2(const THeightField& cur, const TPicture& background,
                              TPixelRows shown) {
    using x86::kColumns;
    ComposeRowReference(cur, background, shown, 0);
    const int* pixels = reinterpret_cast<const int*>(background.Row(0));
    const __m256i interleave =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(kColumns.interleave));
    for (int y = 1; y < kRow - 1; ++y) {
        const std::int8_t* h = cur.data() + y * kRow;
        std::uint8_t* out = shown.Row(y);
        const __m256i rowIndex = _mm256_set1_epi16(static_cast<short>(y));
        for (int x = 0; x < kRow; x += 16) {
            const __m256i dx = _mm256_and_si256(
                _mm256_sub_epi16(Widen16(h + x + 1), Widen16(h + x - 1)),
                _mm256_load_si256(reinterpret_cast<const __m256i*>(kColumns.displaced16 + x)));
            const __m256i dy = _mm256_sub_epi16(Widen16(h + x + kRow), Widen16(h + x - kRow));
            const __m256i sx = _mm256_add_epi16(
                _mm256_load_si256(reinterpret_cast<const __m256i*>(kColumns.column16 + x)), dx);
            const __m256i sy = _mm256_add_epi16(rowIndex, dy);
            const __m256i index = _mm256_shuffle_epi8(_mm256_packus_epi16(sx, sy), interleave);
            const __m256i low = _mm256_i32gather_epi32(
                pixels, _mm256_cvtepu16_epi32(_mm256_castsi256_si128(index)), 4);
            const __m256i high = _mm256_i32gather_epi32(
                pixels, _mm256_cvtepu16_epi32(_mm256_extracti128_si256(index, 1)), 4);
            Shade8(low, h + x, out + 4 * x);
            Shade8(high, h + x + 8, out + 4 * (x + 8));
        }
    }
    ComposeRowReference(cur, background, shown, kRow - 1);
}

}  // namespace kt

#endif  // __x86_64__
