#include "pond/pond.h"

#include <utility>

#include "render/backgrounds.h"
#include "render/frame.h"
#include "sim/drop.h"

namespace kt {

TPond::TPond(int strength, int damping, const TKernels& kernels)
    : CurField(std::make_unique<THeightField>()),
      OldField(std::make_unique<THeightField>()),
      kernels_(kernels) {
    LoadBackground();
    ReadSettings(strength, damping);
    ClearFields();
}

void TPond::StepWave() {
    kernels_.tick(*CurField, *OldField, Damping, ObstacleMode, Background, Shown.Rows());
    std::swap(CurField, OldField);
    DrawObstacle(ObstacleMode, Shown.Rows());
}

void TPond::StepWaveUnseen() {
    kernels_.step(*CurField, *OldField, Damping, ObstacleMode);
    std::swap(CurField, OldField);
}

void TPond::RenderFrame() {
    std::swap(CurField, OldField);
    kernels_.frame(*CurField, Background, Shown.Rows());
    DrawObstacle(ObstacleMode, Shown.Rows());
}

void TPond::DropAt(int x, int y, int amplitude) {
    StampDrop(*OldField, x, y, Radius, amplitude);
}

void TPond::LoadBackground() {
    Background.CopyFrom(BackgroundKey == kTexturedKey ? TexturedPicture() : PlainPicture());
    ShowBackground();
}

void TPond::SelectBackground(bool plain) {
    BackgroundKey = plain ? kPlainKey : kTexturedKey;
    LoadBackground();
}

void TPond::ReadSettings(int strength, int damping) {
    Radius = strength;
    // The quotient is formed in extended precision, then stored in single.
    Damping = static_cast<float>(static_cast<long double>(damping) / 1000.0L);
}

void TPond::Reset(int strength, int damping) {
    ShowBackground();
    ReadSettings(strength, damping);
    ClearFields();
}

void TPond::ShowBackground() {
    Shown.CopyFrom(Background);
}

void TPond::ClearFields() {
    CurField->fill(0);
    OldField->fill(0);
}

}  // namespace kt
