// The faster of a level's variants on the processor at hand, by measuring.
// Private to kernels/: kernels.cpp asks it once for each level it picks.
#pragma once

#include <span>

#include "kernels/kernels.h"

namespace kt {

/// The variant whose tick ran fastest here: a few ticks of each on a rippled
/// field, turn about, after one each to warm the caches, the best time of
/// each compared. Takes about ten ticks' time.
const TKernels& Fastest(std::span<const TKernels* const> variants);

}  // namespace kt
