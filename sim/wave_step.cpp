#include "sim/wave_step.h"

namespace kt {

void StepWaveReference(const THeightField& cur, THeightField& old, float damping,
                       TObstacleMode mode) {
    for (int y = 2; y <= kFieldSize - 3; ++y) {
        for (int x = 2; x <= kFieldSize - 3; ++x) {
            if (IsMasked(mode, x, y)) continue;
            SetCell(old, x, y, NextHeight(NeighbourSum(cur, x, y), GetCell(old, x, y), damping));
        }
    }
}

}  // namespace kt
