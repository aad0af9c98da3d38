/*
 * Samples a height field tick by tick and writes the results as CSV. A probe appends one cell's
 * height to a history trimmed in blocks, and its CSV covers the newest ticks of it. A screen fixes
 * its cells once, at construction, then adds to running sums that are divided only when the CSV is
 * written.
 */
#include "session/instruments.h"

#include <algorithm>
#include <cstdlib>

namespace kt {

namespace {

bool InField(int x, int y) {
    return x >= 0 && y >= 0 && x < kFieldSize && y < kFieldSize;
}

// `sum / count` to three decimals, halves up.
std::string Decimal(std::uint64_t sum, std::uint64_t count) {
    if (count == 0) return "0.000";
    // Adding half the divisor before dividing rounds to nearest: 1 / 16 gives (2000 + 16) / 32 =
    // 63, padded below to "0.063".
    const std::uint64_t thousandths = (sum * 2000 + count) / (2 * count);
    std::string fraction = std::to_string(thousandths % 1000);
    fraction.insert(0, 3 - fraction.size(), '0');
    return std::to_string(thousandths / 1000) + "." + fraction;
}

}  // namespace

TProbe::TProbe(int x, int y) : x_(x), y_(y) {}

void TProbe::Record(const THeightField& field, std::uint64_t lastTick, std::uint64_t ticks) {
    if (ticks == 0) return;
    const std::int8_t height = InField(x_, y_) ? field[x_ + kFieldSize * y_] : std::int8_t{0};
    if (ticks >= kProbeTicks) {
        heights_.assign(kProbeTicks, height);
        firstTick_ = lastTick + 1 - kProbeTicks;
        return;
    }
    // Later runs are dated by position alone, so each must begin right after the one before. With
    // lastTick 10 and ticks 3, the first tick is 8.
    if (heights_.empty()) firstTick_ = lastTick + 1 - ticks;
    heights_.insert(heights_.end(), ticks, height);
    // Erasing from the front shifts all that stays, so it waits until at least kProbeTicks heights
    // can go at once.
    if (heights_.size() >= 2 * kProbeTicks) {
        const std::size_t gone = heights_.size() - kProbeTicks;
        heights_.erase(heights_.begin(), heights_.begin() + static_cast<std::ptrdiff_t>(gone));
        firstTick_ += gone;
    }
}

std::span<const std::int8_t> TProbe::Heights() const {
    const std::size_t kept = std::min(heights_.size(), kProbeTicks);
    return std::span(heights_).last(kept);
}

std::string TProbe::Csv() const {
    const std::span<const std::int8_t> kept = Heights();
    const std::uint64_t first = firstTick_ + (heights_.size() - kept.size());
    std::string csv = "tick,height\n";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        csv += std::to_string(first + i) + "," + std::to_string(kept[i]) + "\n";
    }
    return csv;
}

std::vector<std::array<int, 2>> LineCells(int x0, int y0, int x1, int y1) {
    std::vector<std::array<int, 2>> cells;
    const std::int64_t dx = std::llabs(std::int64_t{x1} - x0);
    // Negative, so that dx - dy below adds both extents, a bound the walk's steps never exceed.
    const std::int64_t dy = -std::llabs(std::int64_t{y1} - y0);
    const int stepX = x0 < x1 ? 1 : -1;
    const int stepY = y0 < y1 ? 1 : -1;
    std::int64_t error = dx + dy;
    std::int64_t x = x0;
    std::int64_t y = y0;
    for (std::int64_t i = 0; i <= dx - dy; ++i) {
        if (InField(static_cast<int>(x), static_cast<int>(y))) {
            cells.push_back({static_cast<int>(x), static_cast<int>(y)});
        }
        if (x == x1 && y == y1) break;
        // Both tests use the error from before either step, so one pass can move diagonally: (0,
        // 0) to (2, 1) goes through (1, 1).
        const std::int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
    return cells;
}

TScreen::TScreen(int x0, int y0, int x1, int y1)
    : cells_(LineCells(x0, y0, x1, y1)), sums_(cells_.size(), 0) {}

void TScreen::Record(const THeightField& field, std::uint64_t ticks) {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const int height = GetCell(field, cells_[i][0], cells_[i][1]);
        // A run of equal ticks adds the same as that many single calls would.
        sums_[i] += static_cast<std::uint64_t>(height * height) * ticks;
    }
    ticks_ += ticks;
}

std::string TScreen::Csv() const {
    std::string csv = "cell,x,y,intensity\n";
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        csv += std::to_string(i) + "," + std::to_string(cells_[i][0]) + "," +
               std::to_string(cells_[i][1]) + "," + Decimal(sums_[i], ticks_) + "\n";
    }
    return csv;
}

}  // namespace kt
