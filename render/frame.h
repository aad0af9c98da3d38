// Frame composition: the background seen through the water, and the
// obstacle drawn over it.
#pragma once

#include <span>

#include "render/picture.h"
#include "sim/height_field.h"
#include "sim/obstacle.h"
#include "sim/walls.h"

namespace kt {

/// Composes every pixel of `shown` from `background`, displaced by the slope
/// of `cur` and lightened or darkened by its height. The fourth byte of each
/// shown pixel is left as it is. The plain reference for the fast kernels.
void ComposeFrameReference(const THeightField& cur, const TPicture& background, TPixelRows shown);

/// Composes row `y` alone, as ComposeFrameReference does.
void ComposeRowReference(const THeightField& cur, const TPicture& background, TPixelRows shown,
                         int y);

/// A frame composition kernel: ComposeFrameReference or a fast one like it.
using TFrameKernel = void (*)(const THeightField& cur, const TPicture& background,
                              TPixelRows shown);

/// Draws a rectangle covering columns left..right-1 and rows top..bottom-1:
/// edge pixels black, inside white, clipped at the picture's edge.
void DrawRectangle(TPixelRows picture, int left, int top, int right, int bottom);

/// Draws the obstacle's rectangles, each white edged in black.
void DrawObstacle(const TObstacle& obstacle, TPixelRows picture);

/// Draws rectangles as an obstacle's mask covers them, right column and
/// bottom row included: the barrier, whose drawing shows its cells exactly.
void DrawMaskedRectangles(std::span<const TRectangle> rectangles, TPixelRows picture);

/// Draws the drawn walls over the picture: each wall cell's pixel white,
/// black where the cell borders (4-neighbour) a cell that is no wall or lies
/// outside the field.
void DrawWalls(const TWalls& walls, TPixelRows picture);

}  // namespace kt
