/*
 * Composes a frame by shifting where each pixel is read from by the slope of the water and
 * brightening or darkening it by the height. Obstacles are painted afterwards straight onto the
 * composed rows, black at their borders and white inside. The fourth byte of a pixel is kept
 * throughout.
 */
#include "render/frame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kt {

namespace {

constexpr int kLast = kPictureSize - 1;

// Saturates instead of wrapping: 250 with height 10 gives 255, and 3 with height -5 gives 0.
std::uint8_t Shade(int channel, int height) {
    return static_cast<std::uint8_t>(std::clamp(channel + height, 0, 255));
}

// Sets blue, green and red of the pixels from column `first` to `last` to
// `value`, keeping their fourth bytes. Four pixels at a time where it can:
// the obstacle is drawn at every tick.
void FillPixels(std::uint8_t* row, int first, int last, std::uint8_t value) {
    constexpr std::uint32_t kFourthByte = 0xFF000000u;
    // Repeats the value in the three low bytes, 255 giving 0xFFFFFF, and leaves the top byte zero
    // for the kept one.
    const std::uint32_t colour = value * 0x010101u;
    using TFourPixels = std::uint32_t __attribute__((vector_size(16)));
    int x = first;
    // Columns 0 to 5 take one block of four and then two single pixels; `first` beyond `last`
    // writes nothing.
    for (; x + 3 <= last; x += 4) {
        TFourPixels pixels;
        std::memcpy(&pixels, row + 4 * x, sizeof pixels);
        pixels = (pixels & kFourthByte) | colour;
        std::memcpy(row + 4 * x, &pixels, sizeof pixels);
    }
    for (; x <= last; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        pixel = (pixel & kFourthByte) | colour;
        std::memcpy(row + 4 * x, &pixel, 4);
    }
}

}  // namespace

void ComposeFrameReference(const THeightField& cur, const TPicture& background, TPixelRows shown) {
    for (int y = 0; y <= kLast; ++y) ComposeRowReference(cur, background, shown, y);
}

// `shown` must not share pixels with `background`, as later pixels may read from places already
// written.
void ComposeRowReference(const THeightField& cur, const TPicture& background, TPixelRows shown,
                         int y) {
    std::uint8_t* out = shown.Row(y);
    for (int x = 0; x <= kLast; ++x, out += 4) {
        const int h = GetCell(cur, x, y);
        int sx = x;
        int sy = y;
        // With 5 to the right and -3 to the left, column 10 reads from column 18. Border columns
        // have a neighbour on one side only and are not shifted.
        if (x != 0 && x != kLast) sx += GetCell(cur, x + 1, y) - GetCell(cur, x - 1, y);
        if (y != 0 && y != kLast) sy += GetCell(cur, x, y + 1) - GetCell(cur, x, y - 1);
        const std::uint8_t* in =
            background.Row(std::clamp(sy, 0, kLast)) + 4 * std::clamp(sx, 0, kLast);
        out[kBlue] = Shade(in[kBlue], h);
        out[kGreen] = Shade(in[kGreen], h);
        out[kRed] = Shade(in[kRed], h);
    }
}

// `right` and `bottom` are exclusive.
void DrawRectangle(TPixelRows picture, int left, int top, int right, int bottom) {
    const int firstRow = std::max(top, 0);
    const int lastRow = std::min(bottom - 1, kLast);
    const int firstColumn = std::max(left, 0);
    const int lastColumn = std::min(right - 1, kLast);
    for (int y = firstRow; y <= lastRow; ++y) {
        std::uint8_t* row = picture.Row(y);
        if (y == top || y == bottom - 1) {
            FillPixels(row, firstColumn, lastColumn, 0);
            continue;
        }
        FillPixels(row, firstColumn, lastColumn, 255);
        // A side cut off by the picture's edge gets no black line: with `left` at -2 the white
        // starts at column 0.
        if (left == firstColumn) FillPixels(row, left, left, 0);
        if (right - 1 == lastColumn) FillPixels(row, right - 1, right - 1, 0);
    }
}

void DrawObstacle(const TObstacle& obstacle, TPixelRows picture) {
    for (const TRectangle& r : obstacle.rectangles) {
        DrawRectangle(picture, r.left, r.top, r.right, r.bottom);
    }
}

void DrawMaskedRectangles(std::span<const TRectangle> rectangles, TPixelRows picture) {
    for (const TRectangle& r : rectangles) {
        // Here `right` and `bottom` are drawn too: 10 to 12 covers three columns, where
        // DrawObstacle would cover two.
        DrawRectangle(picture, r.left, r.top, r.right + 1, r.bottom + 1);
    }
}

// Runs are not clipped here, so they must lie within the picture.
void DrawWalls(const TWalls& walls, TPixelRows picture) {
    for (const TWallRun& run : walls.Runs()) {
        FillPixels(picture.Row(run.y), run.first, run.last, run.edge ? 0 : 255);
    }
}

}  // namespace kt
