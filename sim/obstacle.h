// Obstacles: what stands in the water. Each is described once, as
// rectangles; the cells the wave step leaves alone, the picture's drawing of
// it, its scenario word and its option button all come from that entry.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/height_field.h"
#include "text/catalogue.h"

namespace kt {

/// A rectangle as the drawing surface takes it: left, top, right, bottom.
///
/// The drawing covers columns left..right-1 and rows top..bottom-1, but the
/// water it stands in is masked one column and one row further, to `right`
/// and `bottom` inclusive: the square's mask reaches column and row 156,
/// its drawing 155. That difference is the program's, kept as it is. Edges
/// may lie outside the field (the slit's wall runs off the top and bottom).
struct TRectangle {
    int left, top, right, bottom;

    /// True where the rectangle masks cell (x, y).
    constexpr bool Masks(int x, int y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

/// One obstacle the program offers.
struct TObstacle {
    const char* label;  ///< the option button's text, from text/catalogue.h
    const char* word;   ///< the scenario's word: `obstacle square`
    std::span<const TRectangle> rectangles;
};

inline constexpr TRectangle kSquareRectangles[] = {{100, 100, 156, 156}};
// Two blocks, open only at rows 119 to 137; their outer edges (rows -1 and
// 256) fall outside the picture, so the wall looks open at its ends.
inline constexpr TRectangle kSlitRectangles[] = {{118, -1, 138, 118}, {118, 138, 138, 257}};

/// A barrier across the water, kBarrierThickness columns thick from column
/// x on, open at one or two slits of `width` cells; two slits' centres stand
/// `spacing` cells apart, about the middle row.
struct TBarrier {
    int x = 96;
    int slits = 2;
    int width = 6;
    int spacing = 30;

    friend bool operator==(const TBarrier&, const TBarrier&) = default;
};
/// A barrier thinner than the step's reach, two cells, would let the wave
/// through where the step reads past it.
inline constexpr int kBarrierThickness = 3;
/// The limits of a barrier's numbers, as the scenario's word takes them.
inline constexpr int kLeastBarrierColumn = 2;
inline constexpr int kMostBarrierColumn = kFieldSize - 3 - kBarrierThickness;
inline constexpr int kMostSlits = 2;
inline constexpr int kMostSlitWidth = 100;
inline constexpr int kMostSlitSpacing = 200;

/// The barrier's blocks: above, between and below its slits. Slits that
/// overlap are one opening; a slit's width is its open rows, centred on the
/// middle row (128) or on 128 -+ spacing / 2, the upper one rounded down.
std::vector<TRectangle> BarrierRectangles(const TBarrier& barrier);

/// Which obstacle stands in the water: an index into kObstacles.
enum TObstacleMode : std::uint8_t { omNone, omSquare, omSlit, omWalls, omBarrier };

/// Every obstacle, in the order of the option buttons. A new obstacle is one
/// entry here (and its rectangles above, its label in text/catalogue.h); the
/// mask, the drawing, the scenario word and the buttons of the window and
/// the page follow from it.
/// The walls the user draws have no rectangles: their cells are the pond's
/// (TWalls in sim/walls.h), and the pond takes their mask and drawing from
/// there while omWalls is in effect. The barrier's rectangles follow its
/// settings, which the pond holds (BarrierRectangles).
inline constexpr TObstacle kObstacles[] = {
    {kNoObstacleLabel, "none", {}},
    {kSquareObstacleLabel, "square", kSquareRectangles},
    {kSlitObstacleLabel, "slit", kSlitRectangles},
    {kDrawnWallsLabel, "walls", {}},
    {kBarrierLabel, "barrier", {}},
};

inline constexpr int kObstacleModes = static_cast<int>(std::size(kObstacles));

/// True where the rectangles of obstacle `mode` cover cell (x, y), so that
/// the step leaves it alone; never for omWalls, whose cells the pond holds.
constexpr bool IsMasked(TObstacleMode mode, int x, int y) {
    for (const TRectangle& rectangle : kObstacles[mode].rectangles) {
        if (rectangle.Masks(x, y)) return true;
    }
    return false;
}

/// The cells the wave step leaves alone, any set of them, with the tables
/// the fast kernels store by: for each row, the columns the step writes,
/// which leave out the border band too. Rows that are masked alike share
/// one table, so a mask of a few kinds of row costs what the obstacles of
/// full-height column bands cost.
class TObstacleMask {
public:
    /// No cell is masked.
    TObstacleMask();
    /// The cells of the obstacle's rectangles.
    explicit TObstacleMask(const TObstacle& obstacle);
    /// The cells of `rectangles`.
    explicit TObstacleMask(std::span<const TRectangle> rectangles);
    /// The cells whose entry in `masked` (x + 256 * y) is true.
    explicit TObstacleMask(std::span<const bool, kFieldCells> masked);

    /// True where the step leaves cell (x, y) alone because the mask covers it.
    bool Masked(int x, int y) const { return masked_[x + kFieldSize * y] != 0; }

    /// The columns the step writes in row y (2..253): 0xFF each, 0 elsewhere;
    /// 64-byte aligned.
    const std::uint8_t* WrittenBytes(int y) const { return rows_[rowTable_[y]].bytes; }
    /// The same as a bit a column, in eight 32-bit words.
    const std::uint32_t* WrittenBits(int y) const { return rows_[rowTable_[y]].bits; }

    /// How many different tables the rows share.
    int DistinctRows() const { return static_cast<int>(rows_.size()); }

    /// The same cells, with the open edges' absorbing layer in effect.
    TObstacleMask WithOpenEdges() const;
    /// The open edges' layer in row y (2..253): each column's strength in
    /// 256ths (0 to kMostAbsorbing, 0 outside the layer), 64-byte aligned;
    /// nullptr while the edges mirror.
    const std::int16_t* Absorbing(int y) const;
    /// How many columns from either end of row y the layer reaches: half
    /// the field or more where it covers the whole row.
    int AbsorbingReach(int y) const;

private:
    struct alignas(64) TRow {
        std::uint8_t bytes[kFieldSize];
        std::uint32_t bits[kFieldSize / 32];
    };

    void BuildRows();

    std::vector<std::uint8_t> masked_;  // 1 a masked cell, x + 256 * y
    bool openEdges_ = false;
    std::array<std::uint8_t, kFieldSize> rowTable_{};
    std::vector<TRow> rows_;
};

/// The open edges' absorbing layer: the written cells within kAbsorbingWidth
/// of the outermost written ones. Where the step has made a cell's next
/// height, the layer moves it back toward the cell's present height by a
/// strength that grows from 0 inside to kMostAbsorbing at the edge, in
/// 256ths, the move rounded toward the present height (see Absorbed in
/// sim/wave_step.h): damping the water's motion, not its height, so that
/// long waves enter the layer instead of being turned back at it.
inline constexpr int kAbsorbingWidth = 48;
inline constexpr int kMostAbsorbing = 96;

/// The layer's strength at cell (x, y), in 256ths.
constexpr int AbsorbingStrength(int x, int y) {
    const int fromEdge =
        std::min(std::min(x - 2, kFieldSize - 3 - x), std::min(y - 2, kFieldSize - 3 - y));
    if (fromEdge < 0 || fromEdge >= kAbsorbingWidth) return 0;
    const int inward = kAbsorbingWidth - fromEdge;
    constexpr int kSquare = kAbsorbingWidth * kAbsorbingWidth;
    return (kMostAbsorbing * inward * inward + kSquare / 2) / kSquare;
}

/// The mask of each obstacle's rectangles in kObstacles, built once; for
/// omWalls and omBarrier no cell (the pond masks their cells instead).
const TObstacleMask& MaskOf(TObstacleMode mode);

}  // namespace kt
