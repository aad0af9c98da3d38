#include "sim/obstacle.h"

#include <algorithm>
#include <cstring>

namespace kt {

TObstacleMask::TObstacleMask() : masked_(kFieldCells, 0) {
    BuildRows();
}

TObstacleMask::TObstacleMask(const TObstacle& obstacle) : masked_(kFieldCells, 0) {
    for (int y = 0; y < kFieldSize; ++y) {
        for (int x = 0; x < kFieldSize; ++x) {
            for (const TRectangle& rectangle : obstacle.rectangles) {
                if (rectangle.Masks(x, y)) masked_[x + kFieldSize * y] = 1;
            }
        }
    }
    BuildRows();
}

TObstacleMask::TObstacleMask(std::span<const bool, kFieldCells> masked)
    : masked_(masked.begin(), masked.end()) {
    BuildRows();
}

void TObstacleMask::BuildRows() {
    // Rows the step never writes (the border band's) share an empty table.
    rows_.push_back(TRow{});
    for (int y = 2; y < kFieldSize - 2; ++y) {
        TRow row{};
        for (int x = 0; x < kFieldSize; ++x) {
            if (IsBorder(x, y) || Masked(x, y)) continue;
            row.bytes[x] = 0xFF;
            row.bits[x / 32] |= 1u << (x % 32);
        }
        // The bits say all the bytes say, in an eighth of the bytes: drawn
        // walls can give every row a table of its own, and are rebuilt as
        // they are drawn.
        const auto same = std::find_if(rows_.begin(), rows_.end(), [&](const TRow& other) {
            return std::memcmp(other.bits, row.bits, sizeof row.bits) == 0;
        });
        rowTable_[y] = static_cast<std::uint8_t>(same - rows_.begin());
        if (same == rows_.end()) rows_.push_back(row);
    }
}

const TObstacleMask& MaskOf(TObstacleMode mode) {
    static const auto masks = [] {
        std::vector<TObstacleMask> built;
        for (const TObstacle& obstacle : kObstacles) built.emplace_back(obstacle);
        return built;
    }();
    return masks[mode];
}

}  // namespace kt
