#include "pond/pond.h"

#include <utility>

#include "render/backgrounds.h"
#include "render/frame.h"
#include "sim/drop.h"

namespace kt {

TPond::TPond(int strength, int damping, const TKernels& kernels) : kernels_(kernels) {
    LoadBackground();
    ReadSettings(strength, damping);
    // Both fields start zero: THeightField value-initialises its cells.
}

void TPond::StepWave(TObstacleMode mode) {
    Tick(mode, true);
}

void TPond::StepWaveUnseen(TObstacleMode mode) {
    Tick(mode, false);
}

void TPond::Tick(TObstacleMode mode, bool composed) {
    // The tick kernel steps into OldField and composes Shown from that new
    // state, in one pass where the level allows; the exchange then makes the
    // new state CurField, as composing after the exchange would have.
    if (composed) {
        kernels_.tick(*cur_, *old_, damping_, mode, background_, shown_.Rows());
    } else {
        kernels_.step(*cur_, *old_, damping_, mode);
    }
    std::swap(cur_, old_);
    if (composed) DrawObstacle(mode, shown_.Rows());
}

void TPond::DropAt(int x, int y, int amplitude) {
    StampDrop(*old_, x, y, radius_, amplitude);
}

void TPond::SelectBackground(bool plain) {
    backgroundKey_ = plain ? kPlainKey : kTexturedKey;
    LoadBackground();
}

void TPond::LoadBackground() {
    background_.CopyFrom(backgroundKey_ == kTexturedKey ? TexturedPicture() : PlainPicture());
    shown_.CopyFrom(background_);
}

void TPond::ReadSettings(int strength, int damping) {
    radius_ = strength;
    // The quotient is formed in extended precision, then stored in single.
    damping_ = static_cast<float>(static_cast<long double>(damping) / 1000.0L);
}

void TPond::Reset(int strength, int damping) {
    shown_.CopyFrom(background_);
    ReadSettings(strength, damping);
    cur_->fill(0);
    old_->fill(0);
}

}  // namespace kt
