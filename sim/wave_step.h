// One step of the wave: the next state of every open cell from the present
// state, the state before it, the damping and the obstacle.
#pragma once

#include <cmath>
#include <cstdint>

#include "sim/height_field.h"

namespace kt {

/// Sum of the twelve cells at a city-block distance of 1 or 2 from (x, y).
inline int NeighbourSum(const THeightField& cur, int x, int y) {
    return GetCell(cur, x, y - 2) + GetCell(cur, x - 1, y - 1) + GetCell(cur, x, y - 1) +
           GetCell(cur, x + 1, y - 1) + GetCell(cur, x - 2, y) + GetCell(cur, x - 1, y) +
           GetCell(cur, x + 1, y) + GetCell(cur, x + 2, y) + GetCell(cur, x - 1, y + 1) +
           GetCell(cur, x, y + 1) + GetCell(cur, x + 1, y + 1) + GetCell(cur, x, y + 2);
}

/// The new height of one cell, before it is cut to eight bits:
/// (sum / 6 - old) * (1 - damping), rounded the way every fast kernel must
/// match: the quotient and the difference to single precision, the damped
/// value once from its exact form, then to the nearest integer, halves even.
inline int NextHeight(int sum, int old, float damping) {
    const float a = static_cast<float>(sum) / 6.0f;
    const float b = a - static_cast<float>(old);
    const float c = std::fma(-b, damping, b);
    return static_cast<int>(std::nearbyint(c));
}

/// The plain wave step: writes the next state into `old`, leaving the border
/// band and the cells under the obstacle as they are. The reference that
/// every fast kernel is compared against.
void StepWaveReference(const THeightField& cur, THeightField& old, float damping,
                       TObstacleMode mode);

/// A wave step kernel: StepWaveReference or a fast one like it.
using TStepKernel = void (*)(const THeightField& cur, THeightField& old, float damping,
                             TObstacleMode mode);

/// True for the dampings the damping control offers: k / 1000 in single
/// precision, k = 0 to 100.
bool IsControlDamping(float damping);

}  // namespace kt
