// The baseline level, SSE2, which every x86-64 processor has: the wave step
// and the frame of shared_body.h over 128-bit vectors. Its tick is the two in
// turn (kernels.cpp).
//
// Without a fused multiply-add the step damps in double precision: b * damping
// is exact there, and b - b * damping rounded to double and then to single is
// what the reference's one rounding gives for every damping the control
// offers (the exhaustive cell test shows it). For other dampings the two
// roundings can differ, so those step plainly.
//
// Without a gather the frame fetches the background pixels one by one into
// vector lanes; the shade is the saturating signed one of the wider levels.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "kernels/levels.h"
#include "kernels/tables.h"
#include "render/frame.h"
#include "sim/wave_step.h"

#define KT_LEVEL_TARGET
#include "kernels/shared_body.h"

namespace kt {

namespace {

// --- The per-cell arithmetic -------------------------------------------------

inline __m128i Low32(__m128i v16) {
    return _mm_srai_epi32(_mm_unpacklo_epi16(v16, v16), 16);
}
inline __m128i High32(__m128i v16) {
    return _mm_srai_epi32(_mm_unpackhi_epi16(v16, v16), 16);
}

inline __m128i Next4(__m128i sum, __m128i old, __m128d damping) {
    const __m128 a = _mm_div_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(6.0f));
    const __m128 b = _mm_sub_ps(a, _mm_cvtepi32_ps(old));
    const __m128d bLow = _mm_cvtps_pd(b);
    const __m128d bHigh = _mm_cvtps_pd(_mm_movehl_ps(b, b));
    const __m128 cLow = _mm_cvtpd_ps(_mm_sub_pd(bLow, _mm_mul_pd(bLow, damping)));
    const __m128 cHigh = _mm_cvtpd_ps(_mm_sub_pd(bHigh, _mm_mul_pd(bHigh, damping)));
    return _mm_cvtps_epi32(_mm_movelh_ps(cLow, cHigh));
}

// The low eight bits of the next heights of 16 cells from their sums.
struct TNext16 {
    __m128d damping;

    __m128i operator()(__m128i sumLow, __m128i sumHigh, const std::int8_t* o) const {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o));
        const __m128i oldLow = _mm_srai_epi16(_mm_unpacklo_epi8(bytes, bytes), 8);
        const __m128i oldHigh = _mm_srai_epi16(_mm_unpackhi_epi8(bytes, bytes), 8);
        const __m128i n0 = Next4(Low32(sumLow), Low32(oldLow), damping);
        const __m128i n1 = Next4(High32(sumLow), High32(oldLow), damping);
        const __m128i n2 = Next4(Low32(sumHigh), Low32(oldHigh), damping);
        const __m128i n3 = Next4(High32(sumHigh), High32(oldHigh), damping);
        const __m128i low8 = _mm_set1_epi16(0xFF);
        return _mm_packus_epi16(_mm_and_si128(_mm_packs_epi32(n0, n1), low8),
                                _mm_and_si128(_mm_packs_epi32(n2, n3), low8));
    }
};

// --- The vectors ---------------------------------------------------------------

// The background pixel at index `source`, in the lowest lane.
inline __m128i Fetch(const std::uint8_t* background, int source) {
    std::int32_t pixel;
    std::memcpy(&pixel, background + 4 * static_cast<std::ptrdiff_t>(source), 4);
    return _mm_cvtsi32_si128(pixel);
}

// The background pixels at the four 16-bit indices of `four`.
inline __m128i Fetch4(const std::uint8_t* background, std::uint64_t four) {
    const __m128i p0 = Fetch(background, static_cast<int>(four & 0xFFFF));
    const __m128i p1 = Fetch(background, static_cast<int>((four >> 16) & 0xFFFF));
    const __m128i p2 = Fetch(background, static_cast<int>((four >> 32) & 0xFFFF));
    const __m128i p3 = Fetch(background, static_cast<int>(four >> 48));
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(p0, p1), _mm_unpacklo_epi32(p2, p3));
}

// Shades four pixels by the heights spread over their bytes and stores their
// colour bytes; the fourth bytes stay as they are. clamp(c + h) to 0..255 is
// clamp((c - 128) + h) to -128..127, plus 128.
inline void Shade4(__m128i source, __m128i heights, std::uint8_t* out) {
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i shaded = _mm_xor_si128(_mm_adds_epi8(_mm_xor_si128(source, flip), heights), flip);
    const __m128i fourthByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i* target = reinterpret_cast<__m128i*>(out);
    const __m128i kept = _mm_and_si128(_mm_loadu_si128(target), fourthByte);
    _mm_storeu_si128(target, _mm_or_si128(_mm_andnot_si128(fourthByte, shaded), kept));
}

struct TSse2Vectors {
    using TWords = __m128i;
    using TBytes = __m128i;
    static constexpr int kWords = 8;

    static TWords LoadWords(const std::int16_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static void StoreWords(std::int16_t* p, TWords v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
    static TWords Add(TWords a, TWords b) { return _mm_add_epi16(a, b); }
    static TWords Sub(TWords a, TWords b) { return _mm_sub_epi16(a, b); }
    static TWords And(TWords a, TWords b) { return _mm_and_si128(a, b); }
    static TWords Splat(std::int16_t v) { return _mm_set1_epi16(v); }
    static void Widen(const std::int8_t* p, TWords& low, TWords& high) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        low = _mm_srai_epi16(_mm_unpacklo_epi8(bytes, bytes), 8);
        high = _mm_srai_epi16(_mm_unpackhi_epi8(bytes, bytes), 8);
    }
    static TBytes LoadBytes(const void* p) {
        return _mm_loadu_si128(static_cast<const __m128i*>(p));
    }
    static void StoreBytes(void* p, TBytes v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    static TBytes Select(TBytes keep, TBytes a, TBytes b) {
        return _mm_or_si128(_mm_and_si128(keep, a), _mm_andnot_si128(keep, b));
    }
    static TWords Mul(TWords a, TWords b) { return _mm_mullo_epi16(a, b); }
    static TWords Xor(TWords a, TWords b) { return _mm_xor_si128(a, b); }
    static TWords SignOf(TWords v) { return _mm_srai_epi16(v, 15); }
    static TWords DownEight(TWords v) { return _mm_srli_epi16(v, 8); }
    static TBytes Narrow(TWords low, TWords high) { return _mm_packs_epi16(low, high); }
    static void ComposePixels(const std::uint8_t* background, TWords sxLow, TWords sxHigh,
                              TWords syLow, TWords syHigh, const std::int8_t* heights,
                              std::uint8_t* out) {
        // Columns and rows clamped to 0..255, interleaved into 256 sy + sx.
        const __m128i sx = _mm_packus_epi16(sxLow, sxHigh);
        const __m128i sy = _mm_packus_epi16(syLow, syHigh);
        const __m128i sourcesLow = _mm_unpacklo_epi8(sx, sy);
        const __m128i sourcesHigh = _mm_unpackhi_epi8(sx, sy);
        const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(heights));
        const __m128i pairsLow = _mm_unpacklo_epi8(cells, cells);
        const __m128i pairsHigh = _mm_unpackhi_epi8(cells, cells);
        // The indices are read back four at a time: cheaper than taking
        // them out of the vectors lane by lane.
        alignas(16) std::uint64_t fours[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(fours), sourcesLow);
        _mm_store_si128(reinterpret_cast<__m128i*>(fours + 2), sourcesHigh);
        Shade4(Fetch4(background, fours[0]), _mm_unpacklo_epi16(pairsLow, pairsLow), out);
        Shade4(Fetch4(background, fours[1]), _mm_unpackhi_epi16(pairsLow, pairsLow), out + 16);
        Shade4(Fetch4(background, fours[2]), _mm_unpacklo_epi16(pairsHigh, pairsHigh), out + 32);
        Shade4(Fetch4(background, fours[3]), _mm_unpackhi_epi16(pairsHigh, pairsHigh), out + 48);
    }
};

}  // namespace

void StepWaveSse2(const THeightField& cur, THeightField& old, float damping,
                  const TObstacleMask& mask) {
    if (!IsControlDamping(damping)) {
        StepWaveReference(cur, old, damping, mask);
        return;
    }
    StepRows<TSse2Vectors>(cur, old, mask, TNext16{_mm_set1_pd(damping)});
}

void NextHeightsSse2(const std::int16_t* sums, const std::int8_t* old, std::int8_t* next, int count,
                     float damping) {
    NextHeightsOf<TSse2Vectors>(sums, old, next, count, TNext16{_mm_set1_pd(damping)});
}

void ComposeFrameSse2(const THeightField& cur, const TPicture& background, TPixelRows shown) {
    ComposeFrameOf<TSse2Vectors>(cur, background, shown);
}

}  // namespace kt

#endif  // __x86_64__
