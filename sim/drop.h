// Drops: the cone-shaped disturbances that start the waves.
#pragma once

#include "sim/height_field.h"

namespace kt {

/// The height at the centre of every drop the mouse makes.
inline constexpr int kDropAmplitude = 16;

/// The largest radius a drop may have: beyond it the squared distances of a
/// disc no longer fit in 32 bits. The strength control offers 1 to 50.
inline constexpr int kMaxDropRadius = 32767;

/// (x2 - x1)^2 + (y2 - y1)^2.
int DistSqr(int x1, int y1, int x2, int y2);

/// Writes a cone of `radius` cells, `amplitude` high at (x, y), into `field`,
/// replacing what was there. The centre may lie anywhere, also far outside the
/// field; only cells with 0 <= x, y <= 254 are written. Heights are rounded
/// halves-even and clamped to -127..127. Expects radius <= kMaxDropRadius.
void StampDrop(THeightField& field, int x, int y, int radius, int amplitude);

}  // namespace kt
