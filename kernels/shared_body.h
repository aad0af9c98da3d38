// The wave step and the frame written once, over the vectors of one level.
// sse2.cpp, avx2.cpp and simd128.cpp each include it once, after defining
// KT_LEVEL_TARGET as the target attribute their functions need (or as
// nothing), and instantiate it with their vector type V, which offers:
//
//   TWords, kWords         a vector of kWords 16-bit lanes
//   TBytes                 a vector of the 2 kWords bytes of two TWords
//   LoadWords, StoreWords  unaligned, of 16-bit lanes
//   Add, Sub, And, Splat   on 16-bit lanes
//   Widen(p, low, high)    the 2 kWords bytes from p on, sign-extended
//   LoadBytes, StoreBytes  unaligned, of 2 kWords bytes
//   Select(keep, a, b)     a's bytes where keep's are 0xFF, b's elsewhere
//   Mul, Xor               on 16-bit lanes, the low half of the product
//   SignOf(v)              each lane shifted right by 15, arithmetically
//   DownEight(v)           each lane shifted right by 8, logically
//   Narrow(low, high)      the bytes of two TWords in -128..127, in order
//   ComposePixels(background, sxLow, sxHigh, syLow, syHigh, heights, out)
//                          the 2 kWords pixels whose source columns and rows
//                          are in sx and sy (-255 to 510, clamped there) and
//                          whose heights start at `heights`, shaded into
//                          `out`, their fourth bytes kept
//
// and the step's per-cell arithmetic as a function object, next(sumLow,
// sumHigh, old) -> TBytes: the low eight bits of the next heights of the
// 2 kWords cells whose neighbour sums are in sumLow and sumHigh and whose
// old heights start at `old`. That arithmetic is each level's own.
//
// Everything here is in an unnamed namespace: each level gets its own copy,
// compiled for its own instructions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kernels/tables.h"
#include "render/picture.h"
#include "sim/height_field.h"
#include "sim/obstacle.h"

#if !defined(KT_LEVEL_TARGET)
#error "define KT_LEVEL_TARGET before including kernels/shared_body.h"
#endif

namespace kt {
namespace {

using tables::kRow;

// --- The step ----------------------------------------------------------------

// The five rows a step row reads, widened to 16 bits once each, with zeros
// beside them for the outer columns' neighbours (those columns are never
// stored).
struct TWideRows {
    static constexpr int kPad = 32;
    alignas(64) std::int16_t cells[5][kPad + kRow + kPad] = {};

    std::int16_t* Row(int y) { return cells[y % 5] + kPad; }
};

template <class V>
KT_LEVEL_TARGET inline void WidenRow(const THeightField& cur, TWideRows& rows, int y) {
    std::int16_t* row = rows.Row(y);
    const std::int8_t* from = cur.data() + y * kRow;
    for (int x = 0; x < kRow; x += 2 * V::kWords) {
        typename V::TWords low, high;
        V::Widen(from + x, low, high);
        V::StoreWords(row + x, low);
        V::StoreWords(row + x + V::kWords, high);
    }
}

// The twelve-cell sums of the kWords cells from x on:
//   (two above + two below) + (above + below)
//   + C(x - 1) + C(x + 1)         C = above + here + below
//   + here(x - 2) + here(x + 2).
template <class V>
KT_LEVEL_TARGET inline typename V::TWords NeighbourSum(const std::int16_t* const (&rows)[5],
                                                       int x) {
    const std::int16_t* twoAbove = rows[0] + x;
    const std::int16_t* above = rows[1] + x;
    const std::int16_t* here = rows[2] + x;
    const std::int16_t* below = rows[3] + x;
    const std::int16_t* twoBelow = rows[4] + x;
    const auto straight = V::Add(V::Add(V::LoadWords(twoAbove), V::LoadWords(twoBelow)),
                                 V::Add(V::LoadWords(above), V::LoadWords(below)));
    const auto columns = V::Add(V::Add(V::Add(V::LoadWords(above - 1), V::LoadWords(here - 1)),
                                       V::Add(V::LoadWords(below - 1), V::LoadWords(above + 1))),
                                V::Add(V::LoadWords(here + 1), V::LoadWords(below + 1)));
    const auto sides = V::Add(V::LoadWords(here - 2), V::LoadWords(here + 2));
    return V::Add(V::Add(straight, columns), sides);
}

// The open edges' layer over 16-bit lanes (Absorbed in sim/wave_step.h,
// lane by lane): the move |d| >> 8 with d's sign, d = (next - here) * strength.
template <class V>
KT_LEVEL_TARGET inline typename V::TWords Absorbed(typename V::TWords next, typename V::TWords here,
                                                   typename V::TWords strength) {
    const auto scaled = V::Mul(V::Sub(next, here), strength);
    const auto sign = V::SignOf(scaled);
    const auto move = V::DownEight(V::Sub(V::Xor(scaled, sign), sign));
    return V::Sub(next, V::Sub(V::Xor(move, sign), sign));
}

// The layer over the 2 kWords cells of row `o` from x on, which the step has
// just written; masked cells keep their heights.
template <class V>
KT_LEVEL_TARGET inline void AbsorbChunk(const std::int16_t* here, const std::int16_t* strengths,
                                        const std::uint8_t* written, std::int8_t* o, int x) {
    typename V::TWords low, high;
    V::Widen(o + x, low, high);
    const auto lowAbsorbed = Absorbed<V>(low, V::LoadWords(here + x), V::LoadWords(strengths + x));
    const auto highAbsorbed = Absorbed<V>(high, V::LoadWords(here + x + V::kWords),
                                          V::LoadWords(strengths + x + V::kWords));
    V::StoreBytes(o + x, V::Select(V::LoadBytes(written + x), V::Narrow(lowAbsorbed, highAbsorbed),
                                   V::LoadBytes(o + x)));
}

// The layer over row y, once the step has written it: the chunks within the
// layer's reach from either end, each once.
template <class V>
KT_LEVEL_TARGET inline void AbsorbRow(const std::int16_t* here, const TObstacleMask& mask, int y,
                                      std::int8_t* o) {
    const std::int16_t* strengths = mask.Absorbing(y);
    if (strengths == nullptr) return;
    constexpr int kChunk = 2 * V::kWords;
    const int reach = mask.AbsorbingReach(y);
    const int leftEnd = (reach + kChunk - 1) / kChunk * kChunk;
    const int rightStart = std::max(leftEnd, (kRow - reach) / kChunk * kChunk);
    const std::uint8_t* written = mask.WrittenBytes(y);
    for (int x = 0; x < leftEnd; x += kChunk) AbsorbChunk<V>(here, strengths, written, o, x);
    for (int x = rightStart; x < kRow; x += kChunk) AbsorbChunk<V>(here, strengths, written, o, x);
}

// Steps every row the step writes, computing all 256 columns of each and
// storing only those the mask's row table picks. `next` is taken by value:
// through a reference its constants would be reloaded after every store,
// which could alias them.
template <class V, class TNext>
KT_LEVEL_TARGET void StepRows(const THeightField& cur, THeightField& old, const TObstacleMask& mask,
                              TNext next) {
    TWideRows rows;
    for (int y = tables::kFirstStepRow - 2; y <= tables::kFirstStepRow + 1; ++y) {
        WidenRow<V>(cur, rows, y);
    }
    for (int y = tables::kFirstStepRow; y <= tables::kLastStepRow; ++y) {
        WidenRow<V>(cur, rows, y + 2);
        const std::int16_t* const around[5] = {rows.Row(y - 2), rows.Row(y - 1), rows.Row(y),
                                               rows.Row(y + 1), rows.Row(y + 2)};
        const std::uint8_t* written = mask.WrittenBytes(y);
        std::int8_t* o = old.data() + y * kRow;
        for (int x = 0; x < kRow; x += 2 * V::kWords) {
            const auto sumLow = NeighbourSum<V>(around, x);
            const auto sumHigh = NeighbourSum<V>(around, x + V::kWords);
            const auto before = V::LoadBytes(o + x);
            V::StoreBytes(
                o + x, V::Select(V::LoadBytes(written + x), next(sumLow, sumHigh, o + x), before));
        }
        AbsorbRow<V>(around[2], mask, y, o);
    }
}

// The per-cell arithmetic alone, over `count` cells (a multiple of 2 kWords).
template <class V, class TNext>
KT_LEVEL_TARGET void NextHeightsOf(const std::int16_t* sums, const std::int8_t* old,
                                   std::int8_t* next, int count, TNext nextOf) {
    for (int i = 0; i < count; i += 2 * V::kWords) {
        V::StoreBytes(next + i,
                      nextOf(V::LoadWords(sums + i), V::LoadWords(sums + i + V::kWords), old + i));
    }
}

// --- The frame ---------------------------------------------------------------

// Composes row y from its heights and those of the rows above and below it
// (the row itself at the top and bottom, which are never displaced
// vertically). Reads one height before and one after the row.
template <class V>
KT_LEVEL_TARGET inline void ComposeRowOf(const std::int8_t* here, const std::int8_t* above,
                                         const std::int8_t* below, int y,
                                         const std::uint8_t* background, std::uint8_t* out) {
    using tables::kColumns;
    const auto row = V::Splat(static_cast<std::int16_t>(y));
    for (int x = 0; x < kRow; x += 2 * V::kWords) {
        typename V::TWords leftLow, leftHigh, rightLow, rightHigh, upLow, upHigh, downLow, downHigh;
        V::Widen(here + x - 1, leftLow, leftHigh);
        V::Widen(here + x + 1, rightLow, rightHigh);
        V::Widen(above + x, upLow, upHigh);
        V::Widen(below + x, downLow, downHigh);
        const auto sxLow =
            V::Add(V::LoadWords(kColumns.column16 + x),
                   V::And(V::Sub(rightLow, leftLow), V::LoadWords(kColumns.displaced16 + x)));
        const auto sxHigh = V::Add(V::LoadWords(kColumns.column16 + x + V::kWords),
                                   V::And(V::Sub(rightHigh, leftHigh),
                                          V::LoadWords(kColumns.displaced16 + x + V::kWords)));
        V::ComposePixels(background, sxLow, sxHigh, V::Add(row, V::Sub(downLow, upLow)),
                         V::Add(row, V::Sub(downHigh, upHigh)), here + x, out + 4 * x);
    }
}

// The whole frame. The top and bottom rows are composed from a copy with
// room on both sides, as the others read a height beyond each end.
template <class V>
KT_LEVEL_TARGET void ComposeFrameOf(const THeightField& cur, const TPicture& background,
                                    TPixelRows shown) {
    const std::uint8_t* pixels = background.Row(0);
    for (const int y : {0, kRow - 1}) {
        alignas(64) std::int8_t padded[64 + kRow + 64] = {};
        std::memcpy(padded + 64, cur.data() + y * kRow, kRow);
        const std::int8_t* here = padded + 64;
        ComposeRowOf<V>(here, here, here, y, pixels, shown.Row(y));
    }
    for (int y = 1; y < kRow - 1; ++y) {
        const std::int8_t* here = cur.data() + y * kRow;
        ComposeRowOf<V>(here, here - kRow, here + kRow, y, pixels, shown.Row(y));
    }
}

}  // namespace
}  // namespace kt
