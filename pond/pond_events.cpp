#include "pond/pond_events.h"

#include <algorithm>

#include "sim/drop.h"

namespace kt {

TPondEvents::TPondEvents(const TKernels& kernels)
    : pond_(controls_.strength, controls_.damping, kernels) {}

void TPondEvents::Press(int x, int y) {
    mouseHeld_ = true;
    pond_.DropAt(CellOfView(x), CellOfView(y), kDropAmplitude);
}

void TPondEvents::Move(int x, int y) {
    if (mouseHeld_) pond_.DropAt(CellOfView(x), CellOfView(y), kDropAmplitude);
}

void TPondEvents::Release() {
    mouseHeld_ = false;
}

void TPondEvents::ChangeSettings(int strength, int damping) {
    controls_.strength = std::clamp(strength, kMinStrength, kMaxStrength);
    controls_.damping = std::clamp(damping, kMinDamping, kMaxDamping);
    pond_.ReadSettings(controls_.strength, controls_.damping);
}

void TPondEvents::SetPlainBackground(bool plain) {
    if (plain == controls_.plainBackground) return;
    controls_.plainBackground = plain;
    pond_.SelectBackground(plain);
    pond_.ReadSettings(controls_.strength, controls_.damping);
}

void TPondEvents::SetObstacle(TObstacleMode mode) {
    controls_.obstacle = mode;
}

void TPondEvents::ResetWater() {
    pond_.Reset(controls_.strength, controls_.damping);
}

void TPondEvents::Tick() {
    pond_.StepWave(controls_.obstacle);
}

void TPondEvents::TickUnseen() {
    pond_.StepWaveUnseen(controls_.obstacle);
}

void TPondEvents::DropAt(int x, int y, int amplitude) {
    pond_.DropAt(x, y, amplitude);
}

}  // namespace kt
