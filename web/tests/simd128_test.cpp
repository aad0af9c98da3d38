// What the SIMD128 level claims beyond the other levels: its per-cell
// arithmetic is the reference's for every reachable neighbour sum and old
// height at any damping, not only at the control's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernels/levels.h"
#include "sim/wave_step.h"

namespace kt {
namespace {

// The control's dampings are checked for every level in kernels_test.cpp.
std::vector<float> Dampings() {
    return {// Rounding b - b * damping to double and then to single gets these
            // wrong for some cells (sum -1533, old -44 for the first).
            0x1.35dce6p-25f, 0x1.b2bba6p-25f, 0x1.7fd006p-25f,
            // Tiny, subnormal, between the control's steps, beyond them, the top
            // of the range, and outside it (taken plainly).
            1e-30f, 1e-45f, 0.0123456f, 0.0025f, 0.2f, 0.75f, 1.0f, -0.01f, 1.5f};
}

TEST(Simd128, CellArithmeticMatchesForEverySumOldHeightAndAnyDamping) {
    constexpr int kLowest = -1536, kHighest = 1524;
    constexpr int kCount = 3072;  // the 3061 sums, padded to a multiple of 32
    std::vector<std::int16_t> sums(kCount);
    for (int i = 0; i < kCount; ++i)
        sums[i] = static_cast<std::int16_t>(std::min(kLowest + i, kHighest));
    std::vector<std::int8_t> old(kCount), next(kCount);
    int mismatches = 0;
    for (const float damping : Dampings()) {
        for (int o = -128; o <= 127; ++o) {
            std::fill(old.begin(), old.end(), static_cast<std::int8_t>(o));
            NextHeightsSimd128(sums.data(), old.data(), next.data(), kCount, damping);
            for (int i = 0; i < kCount; ++i) {
                const auto expected = static_cast<std::int8_t>(NextHeight(sums[i], o, damping));
                if (next[i] != expected && ++mismatches <= 5) {
                    ADD_FAILURE() << "sum " << sums[i] << " old " << o << " damping "
                                  << std::hexfloat << damping << std::defaultfloat << " gave "
                                  << int(next[i]) << " not " << int(expected);
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace kt
