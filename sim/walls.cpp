/*
 * Keeps an editable grid of wall cells and converts between cells and rectangles. Set and Assign
 * write the cells, while Mask and Runs build their views from them on demand and keep the result.
 * A change drops both views together, so a reference got from either holds only until then. The
 * free functions touch no grid: they compute brush and line shapes, or turn a sorted cell list
 * back into rectangles.
 */
#include "sim/walls.h"

#include <algorithm>

namespace kt {

namespace {

constexpr int kLast = kFieldSize - 1;

// The nearest whole number to numerator / denominator, halves up; the
// denominator is positive.
std::int64_t RoundedQuotient(__int128 numerator, __int128 denominator) {
    const __int128 twice = 2 * numerator + denominator;
    const __int128 divisor = 2 * denominator;
    __int128 quotient = twice / divisor;
    // For -5 / 3, twice is -7 and divisor 6: division gives -1, lowered here to -2, the nearest to
    // -1.67.
    if (twice % divisor != 0 && twice < 0) --quotient;  // floor, not toward zero
    return static_cast<std::int64_t>(quotient);
}

}  // namespace

// make_unique value-initialises the array, so every cell starts false.
TWalls::TWalls() : cells_(std::make_unique<std::array<bool, kFieldCells>>()) {}

void TWalls::Assign(std::span<const bool, kFieldCells> cells) {
    std::copy(cells.begin(), cells.end(), cells_->begin());
    mask_.reset();
    runs_.reset();
}

bool TWalls::Set(const TCellRectangle& rectangle, bool wall) {
    // Sorting the corners before clipping lets a rectangle outside the field come out empty: x
    // from 300 to 260 gives left 260 and right 255, and the loop never runs.
    const int left = std::max(std::min(rectangle.x0, rectangle.x1), 0);
    const int right = std::min(std::max(rectangle.x0, rectangle.x1), kLast);
    const int top = std::max(std::min(rectangle.y0, rectangle.y1), 0);
    const int bottom = std::min(std::max(rectangle.y0, rectangle.y1), kLast);
    bool changed = false;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            bool& cell = (*cells_)[x + kFieldSize * y];
            changed |= cell != wall;
            cell = wall;
        }
    }
    // Drawing over cells that already have the value keeps both views, so it costs no rebuild.
    if (changed) {
        mask_.reset();
        runs_.reset();
    }
    return changed;
}

const TObstacleMask& TWalls::Mask() const {
    if (!mask_) mask_.emplace(Cells());
    return *mask_;
}

const std::vector<TWallRun>& TWalls::Runs() const {
    if (runs_) return *runs_;
    runs_.emplace();
    // Wall does not check its indices, so this does; outside counts as no wall, which makes wall
    // cells on the field's border edge cells.
    const auto wall = [&](int x, int y) {
        return x >= 0 && x <= kLast && y >= 0 && y <= kLast && Wall(x, y);
    };
    for (int y = 0; y <= kLast; ++y) {
        for (int x = 0; x <= kLast; ++x) {
            if (!Wall(x, y)) continue;
            const bool edge =
                !wall(x - 1, y) || !wall(x + 1, y) || !wall(x, y - 1) || !wall(x, y + 1);
            TWallRun* last = runs_->empty() ? nullptr : &runs_->back();
            // The row must match too, or a run ending at column 4 would swallow a cell at column 5
            // of a later row. The middle row of a 3 x 3 block gives three runs: edge, inside,
            // edge.
            if (last && last->y == y && last->last == x - 1 && last->edge == edge) {
                last->last = static_cast<std::uint8_t>(x);
            } else {
                runs_->push_back({static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x),
                                  static_cast<std::uint8_t>(x), edge});
            }
        }
    }
    return *runs_;
}

std::array<TCellRectangle, 3> BrushRectangles(int x, int y) {
    // Rows -2 and 2 reach one cell either side, rows -1 to 1 two. The sums
    // are taken in 64 bits and brought back within reach of the field, where
    // a brush so far out covers nothing either way.
    const auto at = [](int centre, int offset) {
        return static_cast<int>(
            std::clamp<std::int64_t>(std::int64_t{centre} + offset, -kFieldSize, 2 * kFieldSize));
    };
    // The three do not overlap and cover 3 + 15 + 3 = 21 cells.
    return {{
        {at(x, -1), at(y, -2), at(x, 1), at(y, -2)},
        {at(x, -2), at(y, -1), at(x, 2), at(y, 1)},
        {at(x, -1), at(y, 2), at(x, 1), at(y, 2)},
    }};
}

std::vector<std::array<int, 2>> LineWalk(int x0, int y0, int x1, int y1, int margin) {
    // In 64 bits, as the difference of two ints can overflow an int.
    const std::int64_t dx = std::int64_t{x1} - x0;
    const std::int64_t dy = std::int64_t{y1} - y0;
    const std::int64_t n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    const std::int64_t low = -margin;
    const std::int64_t high = kLast + margin;
    std::vector<std::array<int, 2>> cells;
    const auto take = [&](std::int64_t x, std::int64_t y) {
        if (x >= low && x <= high && y >= low && y <= high) {
            cells.push_back({static_cast<int>(x), static_cast<int>(y)});
        }
    };
    // A single point has no longer axis, and n divides below.
    if (n == 0) {
        take(x0, y0);
        return cells;
    }
    // Only the steps whose cell lies within reach along the longer axis can
    // be taken; that axis moves one cell a step.
    const bool alongX = (dx < 0 ? -dx : dx) == n;
    const std::int64_t start = alongX ? x0 : y0;
    const std::int64_t direction = (alongX ? dx : dy) < 0 ? -1 : 1;
    // Solves low <= start + direction * k <= high for k. From x = -1000 to 1000 with margin 2, k
    // runs from 998 to 1257, not from 0 to 2000. A walk that misses the range leaves first > last.
    std::int64_t first = direction > 0 ? low - start : start - high;
    std::int64_t last = direction > 0 ? high - start : start - low;
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, n);
    for (std::int64_t k = first; k <= last; ++k) {
        // k and dx can each near 2^32, so their product needs more than 64 bits. The shorter axis
        // may still be out of reach, which take checks.
        take(x0 + RoundedQuotient(__int128{k} * dx, n), y0 + RoundedQuotient(__int128{k} * dy, n));
    }
    return cells;
}

std::vector<TCellRectangle> CoveringRectangles(std::span<const std::uint16_t> cells) {
    std::vector<TCellRectangle> rectangles;
    // Indices, not pointers, since `rectangles` may reallocate as it grows.
    std::vector<std::size_t> above;  // the rectangles that reach the row before
    std::vector<std::size_t> reaching;
    int row = -1;
    for (std::size_t i = 0; i < cells.size();) {
        const int y = cells[i] / kFieldSize;
        const int first = cells[i] % kFieldSize;
        std::size_t end = i + 1;
        // Indices run on across rows: 255 and 256 are consecutive but lie in rows 0 and 1, so the
        // row is compared as well.
        while (end < cells.size() && cells[end] == cells[end - 1] + 1 &&
               cells[end] / kFieldSize == y) {
            ++end;
        }
        const int last = first + static_cast<int>(end - i) - 1;
        i = end;
        if (y != row) {
            // After a skipped row nothing can be extended, so the list starts empty.
            above = y == row + 1 ? std::move(reaching) : std::vector<std::size_t>{};
            reaching.clear();
            row = y;
        }
        const auto same = std::find_if(above.begin(), above.end(), [&](std::size_t r) {
            return rectangles[r].x0 == first && rectangles[r].x1 == last;
        });
        // Cells 5, 6, 261, 262 and 517 give columns 5 to 6 over rows 0 to 1, then column 5 of row
        // 2 alone, as its span differs.
        if (same != above.end()) {
            rectangles[*same].y1 = y;
            reaching.push_back(*same);
        } else {
            reaching.push_back(rectangles.size());
            rectangles.push_back({first, y, last, y});
        }
    }
    return rectangles;
}

}  // namespace kt
