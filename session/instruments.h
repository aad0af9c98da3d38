// A ripple tank's instruments: a probe, the height at one cell tick by
// tick, and a screen, the time-averaged intensity (the mean of the squared
// height) along a line of cells. Each is written as CSV, in whole numbers
// and fixed decimals worked out in integers, so that every front-end and
// the runner write the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim/height_field.h"

namespace kt {

/// The heights at one cell, one a tick from the tick after it was placed,
/// the newest kProbeTicks of them: a probe left in for hours, or through a
/// scenario's billion calm ticks, keeps as much as a spreadsheet takes.
class TProbe {
public:
    TProbe(int x, int y);

    /// Takes the height of the cell from `field` for `ticks` ticks, through
    /// which it stood the same, the last of them `lastTick`.
    void Record(const THeightField& field, std::uint64_t lastTick, std::uint64_t ticks = 1);
    /// "tick,height" and a line for each tick kept.
    std::string Csv() const;

    int X() const { return x_; }
    int Y() const { return y_; }
    /// The heights kept, the oldest first.
    std::span<const std::int8_t> Heights() const;

private:
    int x_, y_;
    // The tick of heights_'s first; it holds up to twice the ticks kept, so
    // that the oldest go a block at a time.
    std::uint64_t firstTick_ = 0;
    std::vector<std::int8_t> heights_;
};

/// How many of a probe's newest ticks its graph shows, the newest at the
/// right edge: several periods of any source but the slowest. Heights
/// smaller than kLeastGraphHeight show no larger than it, so that calm
/// water looks calm.
constexpr std::size_t kProbeGraphTicks = 300;
constexpr int kLeastGraphHeight = 8;

/// How many ticks a probe keeps: a million lines, and the CSV of them fits a
/// spreadsheet's sheet.
constexpr std::size_t kProbeTicks = 1'000'000;

/// The cells of the line from (x0, y0) to (x1, y1), both ends included, one
/// in each column or row of its longer extent (Bresenham's walk), those
/// outside the field left out. The walk takes a step a cell: its ends
/// belong near the field.
std::vector<std::array<int, 2>> LineCells(int x0, int y0, int x1, int y1);

/// The squared heights along a line of cells, summed over the ticks recorded.
class TScreen {
public:
    TScreen(int x0, int y0, int x1, int y1);

    /// Adds the squared heights of `field` for `ticks` ticks.
    void Record(const THeightField& field, std::uint64_t ticks = 1);
    /// "cell,x,y,intensity": for each cell of the line, its place along it
    /// (from 0), its cell, and the mean squared height over the ticks
    /// recorded to three decimals, rounded half up.
    std::string Csv() const;

    const std::vector<std::array<int, 2>>& Cells() const { return cells_; }
    /// The summed squares, cell by cell, and how many ticks they sum.
    const std::vector<std::uint64_t>& Sums() const { return sums_; }
    std::uint64_t Ticks() const { return ticks_; }

private:
    std::vector<std::array<int, 2>> cells_;
    std::vector<std::uint64_t> sums_;
    std::uint64_t ticks_ = 0;
};

}  // namespace kt
