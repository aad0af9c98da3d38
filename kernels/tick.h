// One tick of the water: the wave step, then the frame of the new state.
#pragma once

#include "render/frame.h"
#include "render/picture.h"
#include "sim/height_field.h"
#include "sim/obstacle.h"
#include "sim/wave_step.h"

namespace kt {

/// A tick kernel: steps `cur` into `old`, which then holds the new state,
/// and composes `shown` from `background` and that new state, as the step
/// kernel and then the frame kernel of its level would.
using TTickKernel = void (*)(const THeightField& cur, THeightField& old, float damping,
                             const TObstacleMask& mask, const TPicture& background,
                             TPixelRows shown);

/// The tick as two passes: `Step`, then `Frame` over the new state.
template <TStepKernel Step, TFrameKernel Frame>
void StepThenCompose(const THeightField& cur, THeightField& old, float damping,
                     const TObstacleMask& mask, const TPicture& background, TPixelRows shown) {
    Step(cur, old, damping, mask);
    Frame(old, background, shown);
}

}  // namespace kt
