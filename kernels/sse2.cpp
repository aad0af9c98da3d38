// The baseline level, SSE2, which every x86-64 processor has: the wave step
// and the frame. Its tick is the two in turn (kernels.cpp).
//
// The step loads the twelve neighbours of 16 cells at a time, sign-extended
// to 16 bits, computes all 256 columns of a row (the neighbours of the outer
// columns lie in the rows beside, inside the field) and stores only the
// columns the row mask picks. Without a fused multiply-add it damps in double
// precision: b * damping is exact there, and b - b * damping rounded to double
// and then to single is what the reference's one rounding gives for every
// damping the control offers (the exhaustive cell test shows it). For other
// dampings the two roundings can differ, so those step plainly.
//
// The frame works out the source index of four pixels at a time in 32-bit
// lanes, fetches the background pixels by plain loads into a row buffer, and
// shades with unsigned saturation: raise by max(h, 0), lower by max(-h, 0).
// The top and bottom rows, never displaced vertically, take the plain path.
#if defined(__x86_64__)

#include <cstdint>
#include <cstring>

#include "kernels/levels.h"
#include "kernels/x86_shared.h"
#include "render/frame.h"
#include "sim/wave_step.h"

namespace kt {

namespace {

using x86::kRow;

// --- The step ----------------------------------------------------------------

// Sign-extends 16 bytes into two vectors of eight 16-bit lanes.
inline void Widen16(const std::int8_t* p, __m128i& low, __m128i& high) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    low = _mm_srai_epi16(_mm_unpacklo_epi8(bytes, bytes), 8);
    high = _mm_srai_epi16(_mm_unpackhi_epi8(bytes, bytes), 8);
}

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
inline __m128i Next16(__m128i sumLow, __m128i sumHigh, const std::int8_t* o, __m128d damping) {
    __m128i oldLow, oldHigh;
    Widen16(o, oldLow, oldHigh);
    const __m128i n0 = Next4(Low32(sumLow), Low32(oldLow), damping);
    const __m128i n1 = Next4(High32(sumLow), High32(oldLow), damping);
    const __m128i n2 = Next4(Low32(sumHigh), Low32(oldHigh), damping);
    const __m128i n3 = Next4(High32(sumHigh), High32(oldHigh), damping);
    const __m128i low8 = _mm_set1_epi16(0xFF);
    return _mm_packus_epi16(_mm_and_si128(_mm_packs_epi32(n0, n1), low8),
                            _mm_and_si128(_mm_packs_epi32(n2, n3), low8));
}

// --- The frame ---------------------------------------------------------------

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

void StepWaveSse2(const THeightField& curField, THeightField& oldField, float damping,
                  const TObstacleMask& mask) {
    if (!IsControlDamping(damping)) {
        StepWaveReference(curField, oldField, damping, mask);
        return;
    }
    const __m128d dampingWide = _mm_set1_pd(damping);
    for (int y = x86::kFirstStepRow; y <= x86::kLastStepRow; ++y) {
        const std::uint8_t* written = mask.WrittenBytes(y);
        for (int x = 0; x < kRow; x += 16) {
            const std::int8_t* c = curField.data() + y * kRow + x;
            std::int8_t* o = oldField.data() + y * kRow + x;
            __m128i sumLow = _mm_setzero_si128(), sumHigh = _mm_setzero_si128();
            for (const int offset : x86::kNeighbourOffsets) {
                __m128i low, high;
                Widen16(c + offset, low, high);
                sumLow = _mm_add_epi16(sumLow, low);
                sumHigh = _mm_add_epi16(sumHigh, high);
            }
            const __m128i next = Next16(sumLow, sumHigh, o, dampingWide);
            const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(written + x));
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                             _mm_or_si128(_mm_and_si128(keep, next), _mm_andnot_si128(keep, old)));
        }
    }
}

void NextHeightsSse2(const std::int16_t* sums, const std::int8_t* old, std::int8_t* next, int count,
                     float damping) {
    const __m128d dampingWide = _mm_set1_pd(damping);
    for (int i = 0; i < count; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(next + i),
                         Next16(low, high, old + i, dampingWide));
    }
}

void ComposeFrameSse2(const THeightField& cur, const TPicture& background, TPixelRows shown) {
    using x86::kColumns;
    ComposeRowReference(cur, background, shown, 0);
    const __m128i fourthByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    TRowBuffer row;
    for (int y = 1; y < kRow - 1; ++y) {
        const std::int8_t* h = cur.data() + y * kRow;
        const __m128i rowIndex = _mm_set1_epi32(y);
        for (int x = 0; x < kRow; x += 4) {
            const __m128i dx = _mm_and_si128(
                _mm_sub_epi32(Load4Heights(h + x + 1), Load4Heights(h + x - 1)),
                _mm_load_si128(reinterpret_cast<const __m128i*>(kColumns.displaced32 + x)));
            const __m128i dy =
                _mm_sub_epi32(Load4Heights(h + x + kRow), Load4Heights(h + x - kRow));
            const __m128i sx = Clamp255(_mm_add_epi32(
                _mm_load_si128(reinterpret_cast<const __m128i*>(kColumns.column32 + x)), dx));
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

}  // namespace kt

#endif  // __x86_64__
