// Which dampings may take the step's integer path, for every level that has
// one (avx512.cpp, simd128.cpp): plain integer arithmetic, no instructions.
#pragma once

#include <cmath>
#include <cstdint>

#include "sim/wave_step.h"

namespace kt {

// For each damping k / 1000 the control offers, the least |T| (T = S - 6 old)
// at which T (1000 - k) / 6000 is halfway between integers (2305, beyond
// every reachable T, where it never is). Below it the step's result is that
// quotient rounded to the nearest (see the comment at the top of avx512.cpp).
struct TIntegerPathLimits {
    static constexpr int kBeyondReach = 2305;
    std::int16_t limit[101];

    constexpr TIntegerPathLimits() : limit{} {
        for (int k = 0; k <= 100; ++k) {
            int t = 0;
            while (t < kBeyondReach && (t * (1000 - k)) % 6000 != 3000) ++t;
            limit[k] = static_cast<std::int16_t>(t);
        }
    }
};

inline constexpr TIntegerPathLimits kIntegerPathLimits;

// Below this bound, a running ripple's cells fall on both sides of it in
// most chunks, and a chunk that takes both paths costs more than the float
// path alone; such dampings take the float path everywhere.
inline constexpr int kWorthwhileLimit = 250;

// How the step treats one damping: k where it is the control's k / 1000 (0
// for any other), and the bound on |T| below which cells take the integer
// path (0 where none does).
struct TDampingPath {
    int k = 0;
    int limit = 0;
};

inline TDampingPath DampingPathOf(float damping) {
    if (!IsControlDamping(damping)) return {};
    const int k = static_cast<int>(std::nearbyint(damping * 1000.0f));
    const int limit = kIntegerPathLimits.limit[k];
    return {k, limit >= kWorthwhileLimit ? limit : 0};
}

}  // namespace kt
