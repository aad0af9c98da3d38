/*
 * Works the wave step out plainly, cell by cell, as the yardstick for the fast kernels, and tells
 * which dampings the control can set.
 */
#include "sim/wave_step.h"

namespace kt {

void StepWaveReference(const THeightField& cur, THeightField& old, float damping,
                       const TObstacleMask& mask) {
    for (int y = 2; y <= kFieldSize - 3; ++y) {
        for (int x = 2; x <= kFieldSize - 3; ++x) {
            if (mask.Masked(x, y)) continue;
            // The sum reads only `cur`, so overwriting `old` in place cannot disturb a later cell.
            SetCell(old, x, y, NextHeight(NeighbourSum(cur, x, y), GetCell(old, x, y), damping));
        }
        const std::int16_t* absorbing = mask.Absorbing(y);
        if (absorbing == nullptr) continue;
        for (int x = 2; x <= kFieldSize - 3; ++x) {
            if (mask.Masked(x, y) || absorbing[x] == 0) continue;
            // By now `old` holds the next height: 10 against a present 2 at strength 96 moves back
            // 3, to 7.
            SetCell(old, x, y, Absorbed(GetCell(old, x, y), GetCell(cur, x, y), absorbing[x]));
        }
    }
}

void NextHeightsReference(const std::int16_t* sums, const std::int8_t* old, std::int8_t* next,
                          int count, float damping) {
    for (int i = 0; i < count; ++i) {
        // Keeps the low eight bits, so 130 wraps to -126.
        next[i] = static_cast<std::int8_t>(
            static_cast<std::uint8_t>(NextHeight(sums[i], old[i], damping)));
    }
}

bool IsControlDamping(float damping) {
    // Put as a negation so that NaN is turned away too, before the cast to int.
    if (!(damping >= 0.0f && damping <= 0.1f)) return false;
    // A single times 1000 is exact in double: k is the nearest thousandth.
    const double k = std::nearbyint(static_cast<double>(damping) * 1000.0);
    return damping == DampingOfControl(static_cast<int>(k));
}

}  // namespace kt
