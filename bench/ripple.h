// The water the kernel benchmarks run on: two rings after a few hundred
// ticks, realistic work for the step and the frame.
#pragma once

#include <memory>
#include <utility>

#include "render/backgrounds.h"
#include "render/picture.h"
#include "sim/drop.h"
#include "sim/height_field.h"
#include "sim/wave_step.h"

namespace kt {

struct TRipple {
    static constexpr float kDamping = 0.002f;  // the control's start value, 2

    std::unique_ptr<THeightField> cur = std::make_unique<THeightField>();
    std::unique_ptr<THeightField> old = std::make_unique<THeightField>();
    TPicture shown;

    explicit TRipple(TObstacleMode mode) {
        StampDrop(*old, 70, 80, 20, kDropAmplitude);
        StampDrop(*old, 190, 170, 35, kDropAmplitude);
        for (int i = 0; i < 300; ++i) {
            StepWaveReference(*cur, *old, kDamping, MaskOf(mode));
            std::swap(cur, old);
        }
        shown.CopyFrom(TexturedPicture());
    }
};

inline const char* ModeName(TObstacleMode mode) {
    return mode == omNone ? "none" : mode == omSquare ? "square" : "slit";
}

}  // namespace kt
