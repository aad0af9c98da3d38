// Pieces shared by the x86-64 frame kernels: the column tables, and the
// AVX-512 composition of a row, which the frame kernel and the tick that
// steps and composes in one pass both run. Include only from x86-64 sources;
// call the AVX-512 functions only where the processor has every extension
// KT_AVX512 names.
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>

#include "kernels/step_x86.h"
#include "render/picture.h"
#include "sim/height_field.h"

namespace kt::frame_x86 {

inline constexpr int kRow = kPictureSize;

// Per column, in 16-bit lanes: -1 where the pixel is displaced sideways (0
// for the two edge columns), and the column's own number. Per 128-bit lane:
// the byte shuffle that repeats height j of the lane's four pixels over that
// pixel's four bytes, and the one that interleaves the lane's eight columns
// with its eight rows into indices.
struct TWideColumns {
    alignas(64) std::int16_t displaced[kRow];
    alignas(64) std::int16_t column[kRow];
    alignas(64) std::int8_t spread[64];
    alignas(64) std::int8_t interleave[64];

    constexpr TWideColumns() : displaced{}, column{}, spread{}, interleave{} {
        for (int x = 0; x < kRow; ++x) {
            displaced[x] = (x == 0 || x == kRow - 1) ? 0 : -1;
            column[x] = static_cast<std::int16_t>(x);
        }
        for (int lane = 0; lane < 4; ++lane) {
            for (int byte = 0; byte < 16; ++byte) {
                spread[16 * lane + byte] = static_cast<std::int8_t>(4 * lane + byte / 4);
                interleave[16 * lane + byte] = static_cast<std::int8_t>(byte / 2 + 8 * (byte % 2));
            }
        }
    }
};

inline constexpr TWideColumns kWideColumns;

KT_AVX512 inline __m512i Load32HeightsAvx512(const std::int8_t* p) {
    return _mm512_cvtepi8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

// Byte 4 i + j of pixel i's colour bytes: height i, for the first 16 of 32
// heights and for the last 16.
struct TSpread {
    alignas(64) std::uint8_t first[64];
    alignas(64) std::uint8_t last[64];

    constexpr TSpread() : first{}, last{} {
        for (int i = 0; i < 64; ++i) {
            first[i] = static_cast<std::uint8_t>(i / 4);
            last[i] = static_cast<std::uint8_t>(16 + i / 4);
        }
    }
};

inline constexpr TSpread kSpread;

// Word permutations moving each 16-bit lane to the next one up or down.
struct TWordShifts {
    alignas(64) std::uint16_t up[32];
    alignas(64) std::uint16_t down[32];

    constexpr TWordShifts() : up{}, down{} {
        for (int i = 0; i < 32; ++i) {
            up[i] = static_cast<std::uint16_t>(i == 0 ? 0 : i - 1);
            down[i] = static_cast<std::uint16_t>(i == 31 ? 31 : i + 1);
        }
    }
};

inline constexpr TWordShifts kWordShifts;

// Shades 16 background pixels by their heights, spread over their bytes, and
// stores their colour bytes; the fourth bytes stay as they are.
KT_AVX512 inline void Shade16Avx512(__m512i source, __m512i heights, std::uint8_t* out) {
    const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i shaded =
        _mm512_xor_si512(_mm512_adds_epi8(_mm512_xor_si512(source, flip), heights), flip);
    const __mmask64 colourBytes = 0x7777777777777777ull;
    _mm512_mask_storeu_epi8(out, colourBytes, shaded);
}

// Composes pixels x..x+31 of row y from the heights of rows y - 1 to y + 1
// around h, row y of `cur`. The top and bottom rows (kEdgeRow) are not
// displaced vertically, and read nothing outside the field.
template <bool kEdgeRow>
KT_AVX512 inline void ComposeChunkAvx512(const std::int8_t* h, const int* background,
                                         std::uint8_t* out, int y, int x) {
    __m512i left, right;
    if (kEdgeRow && x == 0) {
        // The first column's left neighbour would lie before the field; the
        // lane is not displaced anyway.
        left =
            _mm512_permutexvar_epi16(_mm512_load_si512(kWordShifts.up), Load32HeightsAvx512(h + x));
    } else {
        left = Load32HeightsAvx512(h + x - 1);
    }
    if (kEdgeRow && x == kRow - 32) {
        right = _mm512_permutexvar_epi16(_mm512_load_si512(kWordShifts.down),
                                         Load32HeightsAvx512(h + x));
    } else {
        right = Load32HeightsAvx512(h + x + 1);
    }
    const __m512i dx = _mm512_sub_epi16(right, left);
    const __m512i rowIndex = _mm512_set1_epi16(static_cast<short>(y));
    const __m512i sy =
        kEdgeRow ? rowIndex
                 : _mm512_add_epi16(rowIndex, _mm512_sub_epi16(Load32HeightsAvx512(h + x + kRow),
                                                               Load32HeightsAvx512(h + x - kRow)));
    // The two edge columns are not displaced sideways.
    const __mmask32 displaced = x == 0 ? ~1u : x == kRow - 32 ? ~(1u << 31) : ~0u;
    const __m512i column = _mm512_load_si512(kWideColumns.column + x);
    const __m512i sx = _mm512_mask_add_epi16(column, displaced, column, dx);
    const __m512i index = _mm512_shuffle_epi8(_mm512_packus_epi16(sx, sy),
                                              _mm512_load_si512(kWideColumns.interleave));
    const __m512i low =
        _mm512_i32gather_epi32(_mm512_cvtepu16_epi32(_mm512_castsi512_si256(index)), background, 4);
    const __m512i high = _mm512_i32gather_epi32(
        _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(index, 1)), background, 4);
    const __m512i here =
        _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + x)));
    Shade16Avx512(low, _mm512_permutexvar_epi8(_mm512_load_si512(kSpread.first), here),
                  out + 4 * x);
    Shade16Avx512(high, _mm512_permutexvar_epi8(_mm512_load_si512(kSpread.last), here),
                  out + 4 * (x + 16));
}

// Composes row y of `shown`.
KT_AVX512 inline void ComposeRowAvx512(const THeightField& cur, const TPicture& background,
                                       TPixelRows shown, int y) {
    const int* pixels = reinterpret_cast<const int*>(background.Row(0));
    if (y == 0 || y == kRow - 1) {
#pragma GCC unroll 8
        for (int x = 0; x < kRow; x += 32) {
            ComposeChunkAvx512<true>(cur.data() + y * kRow, pixels, shown.Row(y), y, x);
        }
        return;
    }
#pragma GCC unroll 8
    for (int x = 0; x < kRow; x += 32) {
        ComposeChunkAvx512<false>(cur.data() + y * kRow, pixels, shown.Row(y), y, x);
    }
}

}  // namespace kt::frame_x86

#endif  // __x86_64__
