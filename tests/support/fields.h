// What the core tests share: pairs of height fields, random fields and
// pictures, and the per-cell check over every input.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "render/picture.h"
#include "sim/height_field.h"
#include "sim/wave_step.h"

namespace kt::test {

/// CurField and OldField, calm at first, on the heap as the pond keeps them.
struct TFieldPair {
    std::unique_ptr<THeightField> cur = std::make_unique<THeightField>();
    std::unique_ptr<THeightField> old = std::make_unique<THeightField>();

    TFieldPair() = default;
    TFieldPair(const TFieldPair& other)
        : cur(std::make_unique<THeightField>(*other.cur)),
          old(std::make_unique<THeightField>(*other.old)) {}
    TFieldPair& operator=(const TFieldPair&) = delete;

    /// One step as the program takes it: into the old field, then exchanged.
    void Step(TStepKernel step, float damping, const TObstacleMask& mask) {
        step(*cur, *old, damping, mask);
        std::swap(cur, old);
    }
};

inline void FillRandom(THeightField& field, std::mt19937& random) {
    for (std::int8_t& cell : field) cell = static_cast<std::int8_t>(random());
}

/// Random bytes in every pixel, the fourth bytes too.
inline void FillRandom(TPicture& picture, std::mt19937& random) {
    for (int y = 0; y < kPictureSize; ++y) {
        for (int i = 0; i < TPicture::kBytesPerLine; ++i) {
            picture.Row(y)[i] = static_cast<std::uint8_t>(random());
        }
    }
}

/// Runs `nextHeights` over every reachable neighbour sum (-1536 to 1524) and
/// old height at `damping`, reports the first few cells that differ from
/// NextHeight as test failures, and returns how many did.
inline int CellMismatches(TNextHeightsKernel nextHeights, float damping) {
    constexpr int kLowest = -1536, kHighest = 1524;
    constexpr int kCount = 3072;  // the 3061 sums, padded to a multiple of 32
    std::vector<std::int16_t> sums(kCount);
    for (int i = 0; i < kCount; ++i) {
        sums[i] = static_cast<std::int16_t>(std::min(kLowest + i, kHighest));
    }
    std::vector<std::int8_t> old(kCount), next(kCount);
    int mismatches = 0;
    for (int o = -128; o <= 127; ++o) {
        std::fill(old.begin(), old.end(), static_cast<std::int8_t>(o));
        nextHeights(sums.data(), old.data(), next.data(), kCount, damping);
        for (int i = 0; i < kCount; ++i) {
            const auto expected = static_cast<std::int8_t>(NextHeight(sums[i], o, damping));
            if (next[i] != expected && ++mismatches <= 5) {
                ADD_FAILURE() << "sum " << sums[i] << " old " << o << " damping " << std::hexfloat
                              << damping << std::defaultfloat << " gave " << int(next[i]) << " not "
                              << int(expected);
            }
        }
    }
    return mismatches;
}

}  // namespace kt::test
