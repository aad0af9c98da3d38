// Walls the user draws: any set of cells, changed a rectangle at a time,
// that stands in the water as the obstacle "eigene Wände" while that is
// the one in effect.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "sim/height_field.h"
#include "sim/obstacle.h"

namespace kt {

/// A rectangle of cells with corners (x0, y0) and (x1, y1), both inclusive,
/// in any order; it may reach outside the field, where it covers nothing.
struct TCellRectangle {
    int x0, y0, x1, y1;

    friend bool operator==(const TCellRectangle&, const TCellRectangle&) = default;
};

/// A stretch of wall cells in one row that are drawn alike: the cells of a
/// wall's edge (black) or of its inside (white).
struct TWallRun {
    std::uint8_t y, first, last;
    bool edge;  ///< a 4-neighbour of each cell is no wall or lies outside the field
};

/// The drawn wall cells, none at first. The mask the step uses and the runs
/// the picture draws are made from the cells when first asked for after a
/// change, so that a stroke of many rectangles costs one rebuild a tick.
class TWalls {
public:
    TWalls();

    /// Makes the cells of `rectangle` that lie in the field wall (`wall`) or
    /// water. Returns whether any cell changed.
    bool Set(const TCellRectangle& rectangle, bool wall);
    /// Makes exactly the cells that are true in `cells` wall.
    void Assign(std::span<const bool, kFieldCells> cells);

    /// True where cell (x, y), inside the field, is wall.
    bool Wall(int x, int y) const { return (*cells_)[x + kFieldSize * y]; }
    /// Every cell, x + 256 * y: true a wall.
    std::span<const bool, kFieldCells> Cells() const { return *cells_; }

    /// The wall cells as the mask the step leaves alone.
    const TObstacleMask& Mask() const;
    /// The wall cells row by row from the top, each row's runs from the left.
    const std::vector<TWallRun>& Runs() const;

private:
    std::unique_ptr<std::array<bool, kFieldCells>> cells_;
    mutable std::optional<TObstacleMask> mask_;
    mutable std::optional<std::vector<TWallRun>> runs_;
};

/// How far the brush of drawn walls reaches from its centre, in cells.
inline constexpr int kBrushRadius = 2;

/// The round brush of drawn walls: the cells within a radius of 2 cells of
/// its centre (dx² + dy² <= 5), as rectangles of rows of equal span, top to
/// bottom.
std::array<TCellRectangle, 3> BrushRectangles(int x, int y);

/// The cells of a line walk from (x0, y0) to (x1, y1), both ends included:
/// for k = 0 to n, n the longer axis's distance, the cell
/// (x0 + k * dx / n, y0 + k * dy / n), each rounded to the nearest cell with
/// halves up. Of those, only the cells within `margin` cells of the field are
/// given, so that a walk between ends far outside stays short.
std::vector<std::array<int, 2>> LineWalk(int x0, int y0, int x1, int y1, int margin);

/// Few rectangles that cover exactly `cells` (indices x + 256 * y, ascending):
/// each row's runs, a run joined to the rectangle above it when that spans
/// the same columns. In the order of their top-left cells.
std::vector<TCellRectangle> CoveringRectangles(std::span<const std::uint16_t> cells);

}  // namespace kt
