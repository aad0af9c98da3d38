// What the SIMD128 level claims beyond the other levels: its per-cell
// arithmetic is the reference's for every reachable neighbour sum and old
// height at any damping, not only at the control's.
#include <gtest/gtest.h>

#include <vector>

#include "kernels/kernels.h"
#include "tests/support/fields.h"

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
    const TKernels& simd128 = ChooseKernels("simd128");
    ASSERT_EQ(simd128.level, TKernelLevel::Simd128);
    int mismatches = 0;
    for (const float damping : Dampings()) {
        mismatches += test::CellMismatches(simd128.nextHeights, damping);
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace kt
