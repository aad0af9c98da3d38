/*
 * Turns view positions into cells and passes events on to the pond, holding just the mouse
 * button's state itself: Press sets it, Move drops while it is set, and Release clears it.
 */
#include "pond/pond_events.h"

#include "sim/drop.h"

namespace kt {

TPondEvents::TPondEvents(const TKernels& kernels) : pond_(kernels) {}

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
    pond_.ChangeSettings(strength, damping);
}

void TPondEvents::SetPlainBackground(bool plain) {
    // Selecting a background shows it without waves, so repeating the present choice would blank
    // them until the next frame.
    if (plain != pond_.Settings().plainBackground) pond_.SelectBackground(plain);
}

void TPondEvents::SetObstacle(TObstacleMode mode) {
    pond_.SetObstacle(mode);
}

bool TPondEvents::SetWalls(const TCellRectangle& rectangle, bool wall) {
    return pond_.SetWalls(rectangle, wall);
}

void TPondEvents::SetPicture(const TPicture& picture) {
    pond_.SetPicture(picture);
}

void TPondEvents::SetTexture() {
    pond_.SetTexture();
}

void TPondEvents::ResetWater() {
    pond_.Reset();
}

void TPondEvents::Tick(std::int64_t ticks) {
    pond_.StepWave(ticks);
}

// Takes cells, not view positions, and leaves the mouse state alone.
void TPondEvents::DropAt(int x, int y, int amplitude) {
    pond_.DropAt(x, y, amplitude);
}

}  // namespace kt
