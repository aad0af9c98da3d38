#include "sim/obstacle.h"

#include <algorithm>
#include <cstring>

namespace kt {

TObstacleMask::TObstacleMask() : masked_(kFieldCells, 0) {
    BuildRows();
}

TObstacleMask::TObstacleMask(const TObstacle& obstacle) : TObstacleMask(obstacle.rectangles) {}

TObstacleMask::TObstacleMask(std::span<const TRectangle> rectangles) : masked_(kFieldCells, 0) {
    for (int y = 0; y < kFieldSize; ++y) {
        for (int x = 0; x < kFieldSize; ++x) {
            for (const TRectangle& rectangle : rectangles) {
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

namespace {

// The layer's strengths, a table for each kind of row: the rows within its
// width of the top and of the bottom have one each, the others share one.
struct TAbsorbingLayer {
    struct alignas(64) TRow {
        std::int16_t strengths[kFieldSize];
    };
    static constexpr int kTables = 2 * kAbsorbingWidth + 1;
    static constexpr int kMiddle = kTables - 1;

    std::array<TRow, kTables> rows{};
    std::array<std::uint8_t, kFieldSize> rowTable{};

    TAbsorbingLayer() {
        for (int y = 2; y < kFieldSize - 2; ++y) {
            const int fromTop = y - 2;
            const int fromBottom = kFieldSize - 3 - y;
            const int table = fromTop < kAbsorbingWidth      ? fromTop
                              : fromBottom < kAbsorbingWidth ? kAbsorbingWidth + fromBottom
                                                             : kMiddle;
            rowTable[y] = static_cast<std::uint8_t>(table);
            for (int x = 0; x < kFieldSize; ++x) {
                rows[table].strengths[x] = static_cast<std::int16_t>(AbsorbingStrength(x, y));
            }
        }
    }

    int Reach(int y) const { return rowTable[y] == kMiddle ? 2 + kAbsorbingWidth : kFieldSize / 2; }
};

const TAbsorbingLayer& Layer() {
    static const TAbsorbingLayer layer;
    return layer;
}

}  // namespace

TObstacleMask TObstacleMask::WithOpenEdges() const {
    TObstacleMask open = *this;
    open.openEdges_ = true;
    return open;
}

const std::int16_t* TObstacleMask::Absorbing(int y) const {
    if (!openEdges_) return nullptr;
    const TAbsorbingLayer& layer = Layer();
    return layer.rows[layer.rowTable[y]].strengths;
}

int TObstacleMask::AbsorbingReach(int y) const {
    return openEdges_ ? Layer().Reach(y) : 0;
}

std::vector<TRectangle> BarrierRectangles(const TBarrier& barrier) {
    constexpr int kMiddle = kFieldSize / 2;
    // The slits' centres, upper first; each slit's open rows from its first.
    const int upper = barrier.slits == 1 ? kMiddle : kMiddle - barrier.spacing / 2;
    const int centres[] = {upper, upper + barrier.spacing};
    // The blocks between the openings, running off the field above and
    // below as the slit obstacle's do. The mask reaches its rectangles'
    // right column and bottom row.
    const int left = barrier.x;
    const int right = barrier.x + kBarrierThickness - 1;
    std::vector<TRectangle> blocks;
    int top = -1;
    for (int slit = 0; slit < barrier.slits; ++slit) {
        const int first = centres[slit] - barrier.width / 2;
        if (first - 1 >= top) blocks.push_back({left, top, right, first - 1});
        top = std::max(top, first + barrier.width);
    }
    blocks.push_back({left, top, right, kFieldSize});
    return blocks;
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
