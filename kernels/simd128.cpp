// The wave step and the frame of shared_body.h with WebAssembly's 128-bit
// vectors (SIMD128). Written with the native intrinsics: emscripten's
// emulation of the SSE ones converts floats lane by lane and ran several
// times slower.
//
// WebAssembly has no fused multiply-add, so the per-cell arithmetic reaches
// the reference's results by other exact means, one of four paths chosen
// once a step from the damping:
//
// - The integer path, for most dampings the control offers (k / 1000): with
//   T = S - 6 * old, the reference's damped value lies within 4e-5 of
//   v = T (1000 - k) / 6000, a whole multiple of 1/6000; where v is not
//   halfway between integers, the result is v rounded to the nearest. Single
//   precision computes T * ((1000 - k) / 6000) to within 5e-5 of v, so adding
//   1.5 * 2^23 rounds it to the same integer. As on x86, the cells where |T|
//   is below the least |T| at which v can be halfway take this path; the
//   others take the float path. Dampings whose bound is small go the float
//   path everywhere.
// - The float path, as the reference: S / 6 by division (correctly rounded),
//   the difference in single precision, and b - b * damping rounded once,
//   from double precision. The product b * damping is exact in double; the
//   difference is rounded to double and then to single, which for the
//   control's dampings gives the once-rounded value for every reachable
//   (S, old) (the cell test checks every one).
// - For any other damping from 0 to 1 the same, but the difference is
//   rounded to odd in double (its exact error from the Fast2Sum step decides
//   the last bit): rounding that to single is the once-rounded value for
//   every damping, which plain double rounding is not for some tiny ones.
// - Damping 0 leaves b as it is.
//
// Integers become floats by the magic-number trick (the integer in the low
// mantissa bits of 1.5 * 2^23 + 2^15, then a subtraction), which is exact
// here, where the conversion instruction came out lane by lane; floats become
// integers by adding 1.5 * 2^23, which rounds to the nearest, halves even,
// and leaves the low eight bits of the result in the low byte.
//
// The frame fetches the background pixels one by one into vector lanes and
// shades with saturating unsigned byte arithmetic.
#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

#include <cstdint>

#include "kernels/damping_path.h"
#include "kernels/levels.h"
#include "kernels/tables.h"
#include "render/frame.h"
#include "sim/wave_step.h"

#define KT_LEVEL_TARGET
#include "kernels/shared_body.h"

namespace kt {

namespace {

// --- The per-cell arithmetic -------------------------------------------------

// 1.5 * 2^23: a float whose unit in the last place is 1, with room for
// integers of either sign below 2^22 in its low mantissa bits.
constexpr float kRoundingMagic = 12582912.0f;
// The same plus 2^15, for 16-bit integers stored with their sign bit flipped.
constexpr float kWordMagic = 12582912.0f + 32768.0f;
constexpr std::int16_t kWordMagicHigh = 0x4B40;  // the upper half of kRoundingMagic's bits

// Four 16-bit lanes of `v` (the lower four, or the upper four) as floats.
template <bool kUpper>
v128_t WordsToFloats(v128_t v) {
    const v128_t biased = wasm_v128_xor(v, wasm_i16x8_splat(static_cast<std::int16_t>(0x8000)));
    const v128_t high = wasm_i16x8_splat(kWordMagicHigh);
    v128_t bits;
    // Interleavings, which engines turn into single unpack instructions.
    if constexpr (kUpper) {
        bits = wasm_i16x8_shuffle(biased, high, 4, 12, 5, 13, 6, 14, 7, 15);
    } else {
        bits = wasm_i16x8_shuffle(biased, high, 0, 8, 1, 9, 2, 10, 3, 11);
    }
    return wasm_f32x4_sub(bits, wasm_f32x4_splat(kWordMagic));
}

// The nearest integers, halves even, in the low bits of each lane (|c| < 2^22).
v128_t RoundToLowBits(v128_t c) {
    return wasm_f32x4_add(c, wasm_f32x4_splat(kRoundingMagic));
}

// Low bytes of the 32-bit lanes of four vectors, in order.
v128_t LowBytes(v128_t n0, v128_t n1, v128_t n2, v128_t n3) {
    const v128_t low8 = wasm_i32x4_splat(0xFF);
    const v128_t w0 = wasm_u16x8_narrow_i32x4(wasm_v128_and(n0, low8), wasm_v128_and(n1, low8));
    const v128_t w1 = wasm_u16x8_narrow_i32x4(wasm_v128_and(n2, low8), wasm_v128_and(n3, low8));
    return wasm_u8x16_narrow_i16x8(w0, w1);
}

// How b - b * damping is rounded to single precision once.
enum class TDamping {
    kNone,     // damping 0: b itself
    kControl,  // k / 1000: double rounding, exact for these dampings
    kAny,      // any damping from 0 to 1: rounding to odd in double
};

template <TDamping kDamping>
v128_t DampedPair(v128_t b, v128_t damping) {
    const v128_t product = wasm_f64x2_mul(b, damping);  // exact: 24 + 24 bits
    const v128_t difference = wasm_f64x2_sub(b, product);
    if constexpr (kDamping == TDamping::kAny) {
        // Fast2Sum (|b| >= |product| as damping <= 1): the exact error.
        const v128_t error = wasm_f64x2_sub(wasm_f64x2_neg(product), wasm_f64x2_sub(difference, b));
        const v128_t one = wasm_i64x2_splat(1);
        const v128_t even = wasm_i64x2_eq(wasm_v128_and(difference, one), wasm_i64x2_splat(0));
        const v128_t inexact = wasm_f64x2_ne(error, wasm_f64x2_splat(0.0));
        // Away from zero where the error has the difference's sign, else towards it.
        const v128_t step =
            wasm_v128_or(wasm_i64x2_lt(wasm_v128_xor(difference, error), wasm_i64x2_splat(0)), one);
        return wasm_i64x2_add(difference, wasm_v128_and(step, wasm_v128_and(even, inexact)));
    }
    return difference;
}

// The next heights of four cells by the float path, in the low bits of each lane.
template <TDamping kDamping>
v128_t FloatNext4(v128_t sum, v128_t old, v128_t damping) {
    const v128_t a = wasm_f32x4_div(sum, wasm_f32x4_splat(6.0f));
    const v128_t b = wasm_f32x4_sub(a, old);
    if constexpr (kDamping == TDamping::kNone) {
        return RoundToLowBits(b);
    } else {
        const v128_t low = DampedPair<kDamping>(wasm_f64x2_promote_low_f32x4(b), damping);
        const v128_t high = DampedPair<kDamping>(
            wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(b, b, 2, 3, 2, 3)), damping);
        return RoundToLowBits(wasm_i32x4_shuffle(wasm_f32x4_demote_f64x2_zero(low),
                                                 wasm_f32x4_demote_f64x2_zero(high), 0, 1, 4, 5));
    }
}

// The integer path of four cells, from T in 16-bit lanes.
template <bool kUpper>
v128_t IntegerNext4(v128_t t, v128_t scale) {
    return RoundToLowBits(wasm_f32x4_mul(WordsToFloats<kUpper>(t), scale));
}

// The constants of the per-cell arithmetic for one damping.
struct TCellArithmetic {
    v128_t damping;  // in double precision, both lanes
    v128_t scale;    // (1000 - k) / 6000 in single precision, for the integer path
    v128_t limit;    // |T| below this goes the integer path
};

// The low eight bits of the next heights of 16 cells, from their sums in two
// vectors of 16-bit lanes and their old heights.
template <TDamping kDamping, bool kIntegerPath>
v128_t Next16(v128_t sumLow, v128_t sumHigh, v128_t old8, const TCellArithmetic& arithmetic) {
    const v128_t oldLow = wasm_i16x8_extend_low_i8x16(old8);
    const v128_t oldHigh = wasm_i16x8_extend_high_i8x16(old8);
    v128_t integer = wasm_i32x4_splat(0);
    v128_t integerLanes = wasm_i32x4_splat(0);
    if constexpr (kIntegerPath) {
        const v128_t six = wasm_i16x8_splat(6);
        const v128_t tLow = wasm_i16x8_sub(sumLow, wasm_i16x8_mul(oldLow, six));
        const v128_t tHigh = wasm_i16x8_sub(sumHigh, wasm_i16x8_mul(oldHigh, six));
        integer = LowBytes(IntegerNext4<false>(tLow, arithmetic.scale),
                           IntegerNext4<true>(tLow, arithmetic.scale),
                           IntegerNext4<false>(tHigh, arithmetic.scale),
                           IntegerNext4<true>(tHigh, arithmetic.scale));
        // |T| <= 2304: signed comparisons, which are single instructions.
        const v128_t sizeLow = wasm_i16x8_abs(tLow);
        const v128_t sizeHigh = wasm_i16x8_abs(tHigh);
        if (wasm_i16x8_all_true(
                wasm_i16x8_gt(arithmetic.limit, wasm_i16x8_max(sizeLow, sizeHigh)))) {
            return integer;
        }
        integerLanes = wasm_i8x16_narrow_i16x8(wasm_i16x8_gt(arithmetic.limit, sizeLow),
                                               wasm_i16x8_gt(arithmetic.limit, sizeHigh));
    }
    const v128_t floats =
        LowBytes(FloatNext4<kDamping>(WordsToFloats<false>(sumLow), WordsToFloats<false>(oldLow),
                                      arithmetic.damping),
                 FloatNext4<kDamping>(WordsToFloats<true>(sumLow), WordsToFloats<true>(oldLow),
                                      arithmetic.damping),
                 FloatNext4<kDamping>(WordsToFloats<false>(sumHigh), WordsToFloats<false>(oldHigh),
                                      arithmetic.damping),
                 FloatNext4<kDamping>(WordsToFloats<true>(sumHigh), WordsToFloats<true>(oldHigh),
                                      arithmetic.damping));
    if constexpr (kIntegerPath) return wasm_v128_bitselect(integer, floats, integerLanes);
    return floats;
}

enum class TPath { kNone, kFloat, kInteger, kAny, kReference };

struct TDampingPlan {
    TPath path = TPath::kReference;
    TCellArithmetic arithmetic{};
};

TDampingPlan PlanFor(float damping) {
    TDampingPlan plan;
    plan.arithmetic.damping = wasm_f64x2_splat(damping);
    if (damping == 0.0f) {
        plan.path = TPath::kNone;
    } else if (IsControlDamping(damping)) {
        const TDampingPath path = DampingPathOf(damping);
        plan.path = path.limit > 0 ? TPath::kInteger : TPath::kFloat;
        plan.arithmetic.scale = wasm_f32x4_splat(static_cast<float>((1000 - path.k) / 6000.0));
        plan.arithmetic.limit = wasm_i16x8_splat(static_cast<std::int16_t>(path.limit));
    } else if (damping > 0.0f && damping <= 1.0f) {
        plan.path = TPath::kAny;
    }
    return plan;
}

// The low eight bits of the next heights of 16 cells by the path of
// kDamping and kIntegerPath.
template <TDamping kDamping, bool kIntegerPath>
struct TNext16 {
    TCellArithmetic arithmetic;

    v128_t operator()(v128_t sumLow, v128_t sumHigh, const std::int8_t* old) const {
        return Next16<kDamping, kIntegerPath>(sumLow, sumHigh, wasm_v128_load(old), arithmetic);
    }
};

// Calls run(TNext16<...>{...}) with the path of the plan, or returns false
// where the plan is to step plainly.
template <class TRun>
bool WithNext16(const TDampingPlan& plan, TRun&& run) {
    switch (plan.path) {
        case TPath::kNone:
            run(TNext16<TDamping::kNone, false>{plan.arithmetic});
            return true;
        case TPath::kFloat:
            run(TNext16<TDamping::kControl, false>{plan.arithmetic});
            return true;
        case TPath::kInteger:
            run(TNext16<TDamping::kControl, true>{plan.arithmetic});
            return true;
        case TPath::kAny:
            run(TNext16<TDamping::kAny, false>{plan.arithmetic});
            return true;
        case TPath::kReference:
            break;
    }
    return false;
}

// --- The vectors ---------------------------------------------------------------

// Four background pixels, at the four 16-bit indices of `four`.
v128_t Fetch4(const std::uint8_t* background, std::uint64_t four) {
    const auto at = [&](int shift) {
        return background + 4 * static_cast<std::uint32_t>((four >> shift) & 0xFFFF);
    };
    v128_t pixels = wasm_v128_load32_zero(at(0));
    pixels = wasm_v128_load32_lane(at(16), pixels, 1);
    pixels = wasm_v128_load32_lane(at(32), pixels, 2);
    return wasm_v128_load32_lane(at(48), pixels, 3);
}

// Heights 4 J..4 J + 3 of a vector repeated over the four bytes of their pixels.
template <int J>
v128_t Spread(v128_t heights) {
    return wasm_i8x16_shuffle(heights, heights, 4 * J, 4 * J, 4 * J, 4 * J, 4 * J + 1, 4 * J + 1,
                              4 * J + 1, 4 * J + 1, 4 * J + 2, 4 * J + 2, 4 * J + 2, 4 * J + 2,
                              4 * J + 3, 4 * J + 3, 4 * J + 3, 4 * J + 3);
}

// Shades four fetched pixels and stores their colour bytes, keeping the
// fourth bytes already in `out`.
template <int J>
void Shade4(v128_t pixels, v128_t raise, v128_t lower, std::uint8_t* out) {
    const v128_t shaded =
        wasm_u8x16_sub_sat(wasm_u8x16_add_sat(pixels, Spread<J>(raise)), Spread<J>(lower));
    std::uint8_t* target = out + 16 * J;
    const v128_t colour = wasm_i32x4_splat(0x00FFFFFF);
    wasm_v128_store(target, wasm_v128_bitselect(shaded, wasm_v128_load(target), colour));
}

struct TSimd128Vectors {
    using TWords = v128_t;
    using TBytes = v128_t;
    static constexpr int kWords = 8;

    static TWords LoadWords(const std::int16_t* p) { return wasm_v128_load(p); }
    static void StoreWords(std::int16_t* p, TWords v) { wasm_v128_store(p, v); }
    static TWords Add(TWords a, TWords b) { return wasm_i16x8_add(a, b); }
    static TWords Sub(TWords a, TWords b) { return wasm_i16x8_sub(a, b); }
    static TWords And(TWords a, TWords b) { return wasm_v128_and(a, b); }
    static TWords Splat(std::int16_t v) { return wasm_i16x8_splat(v); }
    static void Widen(const std::int8_t* p, TWords& low, TWords& high) {
        const v128_t bytes = wasm_v128_load(p);
        low = wasm_i16x8_extend_low_i8x16(bytes);
        high = wasm_i16x8_extend_high_i8x16(bytes);
    }
    static TBytes LoadBytes(const void* p) { return wasm_v128_load(p); }
    static void StoreBytes(void* p, TBytes v) { wasm_v128_store(p, v); }
    static TBytes Select(TBytes keep, TBytes a, TBytes b) {
        return wasm_v128_bitselect(a, b, keep);
    }
    static TWords Mul(TWords a, TWords b) { return wasm_i16x8_mul(a, b); }
    static TWords Xor(TWords a, TWords b) { return wasm_v128_xor(a, b); }
    static TWords SignOf(TWords v) { return wasm_i16x8_shr(v, 15); }
    static TWords DownEight(TWords v) { return wasm_u16x8_shr(v, 8); }
    static TBytes Narrow(TWords low, TWords high) { return wasm_i8x16_narrow_i16x8(low, high); }
    static void ComposePixels(const std::uint8_t* background, TWords sxLow, TWords sxHigh,
                              TWords syLow, TWords syHigh, const std::int8_t* heights,
                              std::uint8_t* out) {
        // An unsigned narrowing clamps to 0..255; 256 sy + sx in 16-bit lanes.
        const v128_t sx = wasm_u8x16_narrow_i16x8(sxLow, sxHigh);
        const v128_t sy = wasm_u8x16_narrow_i16x8(syLow, syHigh);
        const v128_t sourcesLow =
            wasm_i8x16_shuffle(sx, sy, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const v128_t sourcesHigh = wasm_i8x16_shuffle(sx, sy, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                                      13, 29, 14, 30, 15, 31);
        // A height adds to the colour bytes, or takes its magnitude from them.
        const v128_t cells = wasm_v128_load(heights);
        const v128_t raise = wasm_i8x16_max(cells, wasm_i8x16_splat(0));
        const v128_t lower = wasm_i8x16_sub(raise, cells);
        // The indices are read back four at a time, cheaper than lane by lane.
        alignas(16) std::uint64_t fours[4];
        wasm_v128_store(fours, sourcesLow);
        wasm_v128_store(fours + 2, sourcesHigh);
        Shade4<0>(Fetch4(background, fours[0]), raise, lower, out);
        Shade4<1>(Fetch4(background, fours[1]), raise, lower, out);
        Shade4<2>(Fetch4(background, fours[2]), raise, lower, out);
        Shade4<3>(Fetch4(background, fours[3]), raise, lower, out);
    }
};

}  // namespace

void StepWaveSimd128(const THeightField& cur, THeightField& old, float damping,
                     const TObstacleMask& mask) {
    const bool stepped = WithNext16(
        PlanFor(damping), [&](auto next) { StepRows<TSimd128Vectors>(cur, old, mask, next); });
    if (!stepped) StepWaveReference(cur, old, damping, mask);
}

void NextHeightsSimd128(const std::int16_t* sums, const std::int8_t* old, std::int8_t* next,
                        int count, float damping) {
    const bool done = WithNext16(PlanFor(damping), [&](auto nextOf) {
        NextHeightsOf<TSimd128Vectors>(sums, old, next, count, nextOf);
    });
    if (done) return;
    for (int i = 0; i < count; ++i) {
        next[i] = static_cast<std::int8_t>(NextHeight(sums[i], old[i], damping));
    }
}

void ComposeFrameSimd128(const THeightField& cur, const TPicture& background, TPixelRows shown) {
    ComposeFrameOf<TSimd128Vectors>(cur, background, shown);
}

}  // namespace kt

#endif  // __wasm_simd128__
