// What the x86-64 kernels above the baseline share: the target attributes,
// the choice of row loops for the integer path, and the saturating shade.
// Private to kernels/: include it only from avx2.cpp and avx512.cpp, and call
// a level's functions only where the processor has every extension its
// attribute names. The tables of every level are in tables.h.
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include <type_traits>

#include "kernels/damping_path.h"

#define KT_AVX2 __attribute__((target("avx2,fma")))
#define KT_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,fma")))

namespace kt::x86 {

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

// --- Fetching background pixels -------------------------------------------

// How a frame fetches the background pixels its indices name: by the vector
// gather instructions, or by one scalar load per pixel inserted into the
// vector lanes. Which is faster depends on the processor: gathers cost little
// on some and several times as much as the loads on others.
enum class TFetch { kGathers, kLoads };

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
