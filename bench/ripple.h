// The water the kernel benchmarks run on: two rings after a few hundred
// ticks, realistic work for the step and the frame.
#pragma once

#include <memory>

#include "kernels/kernels.h"
#include "pond/pond.h"
#include "render/backgrounds.h"
#include "render/picture.h"
#include "sim/drop.h"
#include "sim/height_field.h"
#include "sim/obstacle.h"

namespace kt {

/// The ripple's two drops, of radius 20 and 35; the pond's strength stays.
inline void Stir(TPond& pond) {
    const TSettings settings = pond.Settings();
    pond.ChangeSettings(20, settings.damping);
    pond.DropAt(70, 80, kDropAmplitude);
    pond.ChangeSettings(35, settings.damping);
    pond.DropAt(190, 170, kDropAmplitude);
    pond.ChangeSettings(settings.strength, settings.damping);
}

/// A pond on `kernels` with two rings running around the obstacle `mode`:
/// the ripple's drops, then 300 ticks at the start damping.
inline std::unique_ptr<TPond> RipplingPond(const TKernels& kernels, TObstacleMode mode,
                                           TEdges edges = edMirroring) {
    auto pond = std::make_unique<TPond>(kernels);
    pond->SetObstacle(mode);
    TTankSettings tank;
    tank.edges = edges;
    pond->SetTank(tank);
    Stir(*pond);
    pond->StepWave(300);
    return pond;
}

/// The rippling pond's two fields, for the kernels to run on alone, and a
/// picture for them to compose into.
struct TRipple {
    static constexpr float kDamping = 0.002f;  // the control's start value, 2

    std::unique_ptr<THeightField> cur = std::make_unique<THeightField>();
    std::unique_ptr<THeightField> old = std::make_unique<THeightField>();
    TPicture shown;

    explicit TRipple(TObstacleMode mode) {
        const std::unique_ptr<TPond> pond = RipplingPond(ChooseKernels("plain"), mode);
        *cur = pond->CurField();
        *old = pond->OldField();
        shown.CopyFrom(TexturedPicture());
    }
};

}  // namespace kt
