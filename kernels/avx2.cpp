// The AVX2 level, with FMA: the wave step and the frame of shared_body.h
// over 256-bit vectors. Its tick is the two in turn (kernels.cpp).
//
// The per-cell arithmetic is the reference's, lane by lane: S / 6 correctly
// rounded by a division, the difference in single precision, b - b * damping
// fused into one rounding, the processor's default nearest-even conversion,
// and the low eight bits of the result.
//
// The frame fetches the background pixels by gathers or by scalar loads, in
// two variants, as the AVX-512 one does. An unsigned pack clamps the source
// columns and rows to 0..255 at once, and the shade is the saturating one of
// x86_shared.h.
#if defined(__x86_64__)

#include <cstdint>

#include "kernels/levels.h"
#include "kernels/tables.h"
#include "kernels/x86_shared.h"
#include "render/frame.h"
#include "sim/wave_step.h"

#define KT_LEVEL_TARGET KT_AVX2
#include "kernels/shared_body.h"

namespace kt {

namespace {

// --- The per-cell arithmetic -------------------------------------------------

KT_AVX2 inline __m256i Next8(__m256i sum, const std::int8_t* old, __m256 damping) {
    const __m256 a = _mm256_div_ps(_mm256_cvtepi32_ps(sum), _mm256_set1_ps(6.0f));
    const __m256i old32 =
        _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(old)));
    const __m256 b = _mm256_sub_ps(a, _mm256_cvtepi32_ps(old32));
    return _mm256_cvtps_epi32(_mm256_fnmadd_ps(b, damping, b));
}

// The low eight bits of the next heights of 32 cells from their sums.
struct TNext32 {
    __m256 damping;

    KT_AVX2 __m256i operator()(__m256i sum0, __m256i sum1, const std::int8_t* o) const {
        const __m256i n0 = Next8(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(sum0)), o, damping);
        const __m256i n1 =
            Next8(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(sum0, 1)), o + 8, damping);
        const __m256i n2 =
            Next8(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(sum1)), o + 16, damping);
        const __m256i n3 =
            Next8(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(sum1, 1)), o + 24, damping);
        const __m256i low8 = _mm256_set1_epi16(0xFF);
        const __m256i packed =
            _mm256_packus_epi16(_mm256_and_si256(_mm256_packs_epi32(n0, n1), low8),
                                _mm256_and_si256(_mm256_packs_epi32(n2, n3), low8));
        // Undoes the lane interleaving of the two packs.
        return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    }
};

// --- The vectors ---------------------------------------------------------------

// Shades 8 background pixels by the 8 heights from h on and stores their
// colour bytes; the fourth bytes stay as they are.
KT_AVX2 inline void Shade8(__m256i source, const std::int8_t* h, std::uint8_t* out) {
    const __m256i heights = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h))),
        _mm256_load_si256(reinterpret_cast<const __m256i*>(tables::kColumns.spread)));
    const __m256i shaded = x86::ShadeBytes(source, heights);
    const __m256i fourthByte = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    __m256i* target = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(target, _mm256_blendv_epi8(shaded, _mm256_loadu_si256(target), fourthByte));
}

// Four background pixels at the four 16-bit indices of `four`, by one scalar
// load each, straight into the lanes.
KT_AVX2 inline __m128i Load4(const int* background, std::uint64_t four) {
    __m128i pixels = _mm_cvtsi32_si128(background[four & 0xFFFF]);
    pixels = _mm_insert_epi32(pixels, background[(four >> 16) & 0xFFFF], 1);
    pixels = _mm_insert_epi32(pixels, background[(four >> 32) & 0xFFFF], 2);
    return _mm_insert_epi32(pixels, background[four >> 48], 3);
}

// The background pixels at the 16 indices of `index`, eight in each vector.
template <x86::TFetch kFetch>
KT_AVX2 inline void Fetch16(const int* background, __m256i index, __m256i& low, __m256i& high) {
    if constexpr (kFetch == x86::TFetch::kGathers) {
        low = _mm256_i32gather_epi32(background,
                                     _mm256_cvtepu16_epi32(_mm256_castsi256_si128(index)), 4);
        high = _mm256_i32gather_epi32(background,
                                      _mm256_cvtepu16_epi32(_mm256_extracti128_si256(index, 1)), 4);
    } else {
        alignas(32) std::uint64_t fours[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(fours), index);
        low = _mm256_inserti128_si256(_mm256_castsi128_si256(Load4(background, fours[0])),
                                      Load4(background, fours[1]), 1);
        high = _mm256_inserti128_si256(_mm256_castsi128_si256(Load4(background, fours[2])),
                                       Load4(background, fours[3]), 1);
    }
}

template <x86::TFetch kFetch>
struct TAvx2Vectors {
    using TWords = __m256i;
    using TBytes = __m256i;
    static constexpr int kWords = 16;

    KT_AVX2 static TWords LoadWords(const std::int16_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    KT_AVX2 static void StoreWords(std::int16_t* p, TWords v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    KT_AVX2 static TWords Add(TWords a, TWords b) { return _mm256_add_epi16(a, b); }
    KT_AVX2 static TWords Sub(TWords a, TWords b) { return _mm256_sub_epi16(a, b); }
    KT_AVX2 static TWords And(TWords a, TWords b) { return _mm256_and_si256(a, b); }
    KT_AVX2 static TWords Splat(std::int16_t v) { return _mm256_set1_epi16(v); }
    KT_AVX2 static void Widen(const std::int8_t* p, TWords& low, TWords& high) {
        low = _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        high = _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
    }
    KT_AVX2 static TBytes LoadBytes(const void* p) {
        return _mm256_loadu_si256(static_cast<const __m256i*>(p));
    }
    KT_AVX2 static void StoreBytes(void* p, TBytes v) {
        _mm256_storeu_si256(static_cast<__m256i*>(p), v);
    }
    KT_AVX2 static TBytes Select(TBytes keep, TBytes a, TBytes b) {
        return _mm256_blendv_epi8(b, a, keep);
    }
    KT_AVX2 static TWords Mul(TWords a, TWords b) { return _mm256_mullo_epi16(a, b); }
    KT_AVX2 static TWords Xor(TWords a, TWords b) { return _mm256_xor_si256(a, b); }
    KT_AVX2 static TWords SignOf(TWords v) { return _mm256_srai_epi16(v, 15); }
    KT_AVX2 static TWords DownEight(TWords v) { return _mm256_srli_epi16(v, 8); }
    // packs interleaves the 128-bit halves; the permutation puts them in order.
    KT_AVX2 static TBytes Narrow(TWords low, TWords high) {
        return _mm256_permute4x64_epi64(_mm256_packs_epi16(low, high), 0xD8);
    }
    KT_AVX2 static void ComposePixels(const std::uint8_t* background, TWords sxLow, TWords sxHigh,
                                      TWords syLow, TWords syHigh, const std::int8_t* heights,
                                      std::uint8_t* out) {
        Compose16(background, sxLow, syLow, heights, out);
        Compose16(background, sxHigh, syHigh, heights + 16, out + 64);
    }

private:
    KT_AVX2 static void Compose16(const std::uint8_t* background, TWords sx, TWords sy,
                                  const std::int8_t* heights, std::uint8_t* out) {
        const int* pixels = reinterpret_cast<const int*>(background);
        const __m256i index = _mm256_shuffle_epi8(
            _mm256_packus_epi16(sx, sy),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(tables::kColumns.interleave)));
        __m256i low, high;
        Fetch16<kFetch>(pixels, index, low, high);
        Shade8(low, heights, out);
        Shade8(high, heights + 8, out + 32);
    }
};

}  // namespace

// The step fetches nothing: either instance of the vectors serves it.
using TStepVectors = TAvx2Vectors<x86::TFetch::kLoads>;

KT_AVX2 void StepWaveAvx2(const THeightField& cur, THeightField& old, float damping,
                          const TObstacleMask& mask) {
    StepRows<TStepVectors>(cur, old, mask, TNext32{_mm256_set1_ps(damping)});
}

KT_AVX2 void AbsorbRowAvx2(const std::int16_t* here, const TObstacleMask& mask, int y,
                           std::int8_t* row) {
    AbsorbRow<TStepVectors>(here, mask, y, row);
}

KT_AVX2 void NextHeightsAvx2(const std::int16_t* sums, const std::int8_t* old, std::int8_t* next,
                             int count, float damping) {
    NextHeightsOf<TStepVectors>(sums, old, next, count, TNext32{_mm256_set1_ps(damping)});
}

KT_AVX2 void ComposeFrameAvx2Gathers(const THeightField& cur, const TPicture& background,
                                     TPixelRows shown) {
    ComposeFrameOf<TAvx2Vectors<x86::TFetch::kGathers>>(cur, background, shown);
}

KT_AVX2 void ComposeFrameAvx2Loads(const THeightField& cur, const TPicture& background,
                                   TPixelRows shown) {
    ComposeFrameOf<TAvx2Vectors<x86::TFetch::kLoads>>(cur, background, shown);
}

}  // namespace kt

#endif  // __x86_64__
