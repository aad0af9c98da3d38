/*
 * Steps the water and composes its new frame in one pass over the rows. TickAvx512 picks the row
 * loop's instance from the damping; the loop then widens a row of cur, steps a row of old in place
 * and composes the frame row two above it, chunk by chunk. That lag must stay, since composing
 * reads heights the step has already finished.
 */
#if defined(__x86_64__)

#include "kernels/frame_x86.h"
#include "kernels/levels.h"
#include "kernels/step_x86.h"
#include "kernels/tick.h"

namespace kt {

namespace {

template <bool kIntegerPath>
KT_AVX512 void TickRowsAvx512(const THeightField& cur, THeightField& old, float damping,
                              step_x86::TDampingPath path, TObstacleMode mode,
                              const TPicture& background, TPixelRows shown) {
    using namespace step_x86;
    using frame_x86::ComposeChunkAvx512, frame_x86::ComposeRowAvx512;
    const int* pixels = reinterpret_cast<const int*>(background.Row(0));
    const TCellArithmetic arithmetic = CellArithmeticAvx512(damping, path);
    TWideRows rows;
    for (int y = kFirstStepRow - 2; y <= kFirstStepRow + 1; ++y) WidenRowAvx512(cur, rows, y);
    // Rows 0 and 1 are border, the same in the new state as in the old.
    ComposeRowAvx512(old, background, shown, 0);
    for (int y = kFirstStepRow; y <= kLastStepRow; ++y) {
        WidenRowAvx512(cur, rows, y + 2);
        TStepRowAvx512 row(rows, y, old, mode);
        // Frame row y - 2 reads new rows y - 3 to y - 1, all stepped by now.
        const int frameRow = y - 2;
        const std::int8_t* heights = old.data() + frameRow * kRow;
        std::uint8_t* out = shown.Row(frameRow);
#pragma GCC unroll 8
        for (int x = 0; x < kRow; x += 32) {
            row.Step<kIntegerPath>(x, arithmetic);
            // Frame row 0 was composed before the loop, so the first pass, at y = 2, only steps.
            if (frameRow >= 1) ComposeChunkAvx512<false>(heights, pixels, out, frameRow, x);
        }
    }
    // The loop ends with frame row 251, at y = 253; rows 252 to 255 follow once all stepping is
    // done.
    for (int y = kLastStepRow - 1; y < kRow; ++y) ComposeRowAvx512(old, background, shown, y);
}

}  // namespace

KT_AVX512 void TickAvx512(const THeightField& cur, THeightField& old, float damping,
                          TObstacleMode mode, const TPicture& background, TPixelRows shown) {
    const step_x86::TDampingPath path = step_x86::DampingPathOf(damping);
    if (path.limit > 0) {
        TickRowsAvx512<true>(cur, old, damping, path, mode, background, shown);
    } else {
        TickRowsAvx512<false>(cur, old, damping, path, mode, background, shown);
    }
}

}  // namespace kt

#endif  // __x86_64__
