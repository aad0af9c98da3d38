// What the x86-64 kernels of every level share: the target attributes, the
// columns the frame displaces, the twelve-cell stencil, the dampings that may
// take the integer path, and the saturating shade. Private to kernels/: include it only from the
// level sources (sse2.cpp, avx2.cpp, avx512.cpp), and call a level's functions only where the
// processor has every extension its attribute names.
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "kernels/damping_path.h"
#include "render/picture.h"
#include "sim/height_field.h"
#include "sim/wave_step.h"

#define KT_AVX2 __attribute__((target("avx2,fma")))
#define KT_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,fma")))

namespace kt::x86 {

// A row of the field and a row of the picture alike: the frame reads the
// heights at the pixel's own cell.
inline constexpr int kRow = kFieldSize;
static_assert(kPictureSize == kFieldSize);

inline constexpr int kFirstStepRow = 2;
inline constexpr int kLastStepRow = kFieldSize - 3;

// The twelve cells at a city-block distance of 1 or 2, as offsets in the
// field, for the levels that load each of them (AVX-512 builds the same sum
// from whole rows by register shifts).
inline constexpr int kNeighbourOffsets[12] = {
    -2 * kRow, -kRow - 1, -kRow, -kRow + 1, -2, -1, 1, 2, kRow - 1, kRow, kRow + 1, 2 * kRow};

// --- Columns the frame displaces ------------------------------------------

// Per column: -1 where the pixel is displaced sideways (0 for the two edge
// columns) and the column's own number, in 32-bit lanes for SSE2 and in
// 16-bit lanes for the wider levels. Per 128-bit lane: the byte shuffle that
// repeats height j of the lane's four pixels over that pixel's four bytes,
// and the one that interleaves the lane's eight columns with its eight rows
// into indices.
struct TColumns {
    alignas(64) std::int32_t displaced32[kRow];
    alignas(64) std::int32_t column32[kRow];
    alignas(64) std::int16_t displaced16[kRow];
    alignas(64) std::int16_t column16[kRow];
    alignas(64) std::int8_t spread[64];
    alignas(64) std::int8_t interleave[64];

    constexpr TColumns()
        : displaced32{}, column32{}, displaced16{}, column16{}, spread{}, interleave{} {
        for (int x = 0; x < kRow; ++x) {
            const bool displaced = x != 0 && x != kRow - 1;
            displaced32[x] = displaced16[x] = displaced ? -1 : 0;
            column32[x] = column16[x] = static_cast<std::int16_t>(x);
        }
        for (int lane = 0; lane < 4; ++lane) {
            for (int byte = 0; byte < 16; ++byte) {
                spread[16 * lane + byte] = static_cast<std::int8_t>(4 * lane + byte / 4);
                interleave[16 * lane + byte] = static_cast<std::int8_t>(byte / 2 + 8 * (byte % 2));
            }
        }
    }
};

inline constexpr TColumns kColumns;

// --- Dampings that may take the integer path --------------------------------

// Calls `run` with std::true_type where cells of this damping may take the
// integer path, std::false_type where all take the float path: each row loop
// is compiled once for each, so that the float-only loops carry no test.
template <class TRun>
void WithIntegerPath(TDampingPath path, TRun&& run) {
    if (path.limit > 0) {
        run(std::true_type{});
    } else {
        run(std::false_type{});
    }
}

// --- Shading ----------------------------------------------------------------

// The shade of the levels that gather: clamp(c + h) to 0..255 is
// clamp((c - 128) + h) to -128..127, plus 128, one signed saturating add of
// the background's bytes and the heights spread over them.
KT_AVX2 inline __m256i ShadeBytes(__m256i source, __m256i heights) {
    const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80));
    return _mm256_xor_si256(_mm256_adds_epi8(_mm256_xor_si256(source, flip), heights), flip);
}

KT_AVX512 inline __m512i ShadeBytes(__m512i source, __m512i heights) {
    const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
    return _mm512_xor_si512(_mm512_adds_epi8(_mm512_xor_si512(source, flip), heights), flip);
}

}  // namespace kt::x86

#endif  // __x86_64__
