// Frame composition with x86-64 vector instructions: the source index of
// every pixel by vector arithmetic, the background pixels fetched from there,
// and the shading by saturating byte arithmetic. The top and bottom rows,
// which are never displaced vertically, take the plain path except in the
// AVX-512 kernel (frame_x86.h), where they cost enough to matter.
//
// The baseline fetches by plain loads into a row buffer. AVX2 and AVX-512
// gather, which measured faster on the Intel processors here (on some AMD
// ones the row buffer wins); they work out the indices in 16-bit lanes
// (256 * sy + sx fits 16 bits, and an unsigned pack clamps sx and sy to
// 0..255 at once), and shade with signed saturation: clamp(c + h) to 0..255
// is clamp((c - 128) + h) to -128..127, plus 128.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "kernels/frame_x86.h"
#include "kernels/levels.h"
#include "render/frame.h"

namespace kt {

namespace {

constexpr int kRow = kPictureSize;

// -1 for the columns that are displaced sideways, 0 for the two edge columns.
struct TColumnMasks {
    alignas(64) std::int32_t displaced[kRow];
    alignas(64) std::int32_t column[kRow];

    TColumnMasks() {
        for (int x = 0; x < kRow; ++x) {
            displaced[x] = (x == 0 || x == kRow - 1) ? 0 : -1;
            column[x] = x;
        }
    }
};

const TColumnMasks kColumns;

using frame_x86::kWideColumns;

// One row's worth of scratch, on the stack of the composing kernel.
struct alignas(64) TRowBuffer {
    std::int32_t source[kRow];  // index into the background: 256 * sy + sx
    std::uint32_t pixel[kRow];  // the background pixel found there
};

void FetchSources(const TPicture& background, TRowBuffer& row) {
    const std::uint8_t* first = background.Row(0);
    for (int x = 0; x < kRow; ++x) {
        std::memcpy(&row.pixel[x], first + 4 * static_cast<std::size_t>(row.source[x]), 4);
    }
}

// --- Baseline: SSE2 -------------------------------------------------------

inline __m128i Load4Heights(const std::int8_t* p) {
    std::int32_t bytes;
    std::memcpy(&bytes, p, 4);
    const __m128i v = _mm_cvtsi32_si128(bytes);
    const __m128i v16 = _mm_unpacklo_epi8(v, v);
    return _mm_srai_epi32(_mm_unpacklo_epi16(v16, v16), 24);
}

inline __m128i MaxZero(__m128i v) {
    return _mm_andnot_si128(_mm_srai_epi32(v, 31), v);
}

inline __m128i Clamp255(__m128i v) {
    v = MaxZero(v);
    const __m128i limit = _mm_set1_epi32(255);
    const __m128i over = _mm_cmpgt_epi32(v, limit);
    return _mm_or_si128(_mm_and_si128(over, limit), _mm_andnot_si128(over, v));
}

// The height in the blue, green and red bytes of each pixel, 0 in the fourth.
inline __m128i InColourBytes(__m128i v) {
    return _mm_or_si128(v, _mm_or_si128(_mm_slli_epi32(v, 8), _mm_slli_epi32(v, 16)));
}

}  // namespace

void ComposeFrameSse2(const THeightField& cur, const TPicture& background, TPixelRows shown) {
    ComposeRowReference(cur, background, shown, 0);
    const __m128i fourthByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    TRowBuffer row;
    for (int y = 1; y < kRow - 1; ++y) {
        const std::int8_t* h = cur.data() + y * kRow;
        const __m128i rowIndex = _mm_set1_epi32(y);
        for (int x = 0; x < kRow; x += 4) {
            const __m128i dx = _mm_and_si128(
                _mm_sub_epi32(Load4Heights(h + x + 1), Load4Heights(h + x - 1)),
                _mm_load_si128(reinterpret_cast<const __m128i*>(kColumns.displaced + x)));
            const __m128i dy =
                _mm_sub_epi32(Load4Heights(h + x + kRow), Load4Heights(h + x - kRow));
            const __m128i sx = Clamp255(_mm_add_epi32(
                _mm_load_si128(reinterpret_cast<const __m128i*>(kColumns.column + x)), dx));
            const __m128i sy = Clamp255(_mm_add_epi32(rowIndex, dy));
            _mm_store_si128(reinterpret_cast<__m128i*>(row.source + x),
                            _mm_or_si128(_mm_slli_epi32(sy, 8), sx));
        }
        FetchSources(background, row);
        std::uint8_t* out = shown.Row(y);
        for (int x = 0; x < kRow; x += 4) {
            const __m128i height = Load4Heights(h + x);
            const __m128i raise = InColourBytes(MaxZero(height));
            const __m128i lower =
                InColourBytes(MaxZero(_mm_sub_epi32(_mm_setzero_si128(), height)));
            const __m128i source = _mm_load_si128(reinterpret_cast<const __m128i*>(row.pixel + x));
            const __m128i shaded = _mm_subs_epu8(_mm_adds_epu8(source, raise), lower);
            __m128i* target = reinterpret_cast<__m128i*>(out + 4 * x);
            const __m128i kept = _mm_and_si128(_mm_loadu_si128(target), fourthByte);
            _mm_storeu_si128(target, _mm_or_si128(_mm_andnot_si128(fourthByte, shaded), kept));
        }
    }
    ComposeRowReference(cur, background, shown, kRow - 1);
}

// --- AVX2 -------------------------------------------------------------------

namespace {

__attribute__((target("avx2"))) inline __m256i Load16Heights(const std::int8_t* p) {
    return _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Shades 8 background pixels by the 8 heights from h on and stores their
// colour bytes; the fourth bytes stay as they are.
__attribute__((target("avx2"))) inline void Shade8(__m256i source, const std::int8_t* h,
                                                   std::uint8_t* out) {
    const __m256i heights = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h))),
        _mm256_load_si256(reinterpret_cast<const __m256i*>(kWideColumns.spread)));
    const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i shaded =
        _mm256_xor_si256(_mm256_adds_epi8(_mm256_xor_si256(source, flip), heights), flip);
    const __m256i fourthByte = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    __m256i* target = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(target, _mm256_blendv_epi8(shaded, _mm256_loadu_si256(target), fourthByte));
}

}  // namespace

__attribute__((target("avx2"))) void ComposeFrameAvx2(const THeightField& cur,
                                                      const TPicture& background,
                                                      TPixelRows shown) {
    ComposeRowReference(cur, background, shown, 0);
    const int* pixels = reinterpret_cast<const int*>(background.Row(0));
    const __m256i interleave =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(kWideColumns.interleave));
    for (int y = 1; y < kRow - 1; ++y) {
        const std::int8_t* h = cur.data() + y * kRow;
        std::uint8_t* out = shown.Row(y);
        const __m256i rowIndex = _mm256_set1_epi16(static_cast<short>(y));
        for (int x = 0; x < kRow; x += 16) {
            const __m256i dx = _mm256_and_si256(
                _mm256_sub_epi16(Load16Heights(h + x + 1), Load16Heights(h + x - 1)),
                _mm256_load_si256(reinterpret_cast<const __m256i*>(kWideColumns.displaced + x)));
            const __m256i dy =
                _mm256_sub_epi16(Load16Heights(h + x + kRow), Load16Heights(h + x - kRow));
            const __m256i sx = _mm256_add_epi16(
                _mm256_load_si256(reinterpret_cast<const __m256i*>(kWideColumns.column + x)), dx);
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

// --- AVX-512 -------------------------------------------------------------------

KT_AVX512 void ComposeFrameAvx512(const THeightField& cur, const TPicture& background,
                                  TPixelRows shown) {
    for (int y = 0; y < kRow; ++y) frame_x86::ComposeRowAvx512(cur, background, shown, y);
}

}  // namespace kt

#endif  // __x86_64__
