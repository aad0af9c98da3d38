#include "sim/drop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kt {

namespace {
// Drops never reach column 255 or row 255.
constexpr std::int64_t kClipLast = kFieldSize - 2;
}  // namespace

int DistSqr(int x1, int y1, int x2, int y2) {
    return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
}

void StampDrop(THeightField& field, int x, int y, int radius, int amplitude) {
    // The disc's rows run from y - R to y + R - 1 and its columns from x - R to
    // x + R; clipping those ranges first keeps every difference below small,
    // wherever the centre lies.
    const std::int64_t r = radius;
    const std::int64_t top = std::max<std::int64_t>(y - r, 0);
    const std::int64_t bottom = std::min<std::int64_t>(y + r - 1, kClipLast);
    const std::int64_t left = std::max<std::int64_t>(x - r, 0);
    const std::int64_t right = std::min<std::int64_t>(x + r, kClipLast);
    if (top > bottom || left > right) return;  // the disc misses the field
    const int radiusSqr = radius * radius;
    for (int v = static_cast<int>(top); v <= bottom; ++v) {
        for (int u = static_cast<int>(left); u <= right; ++u) {
            const int d = DistSqr(x, y, u, v);
            if (d >= radiusSqr) continue;
            const double h = (radius - std::sqrt(static_cast<double>(d))) * amplitude / radius;
            SetCell(field, u, v, static_cast<int>(std::clamp(std::nearbyint(h), -127.0, 127.0)));
        }
    }
}

}  // namespace kt
