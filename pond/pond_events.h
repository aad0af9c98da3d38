// The one set of event rules: what the mouse holds, and which pond
// operations each event of the controls, the mouse and the timer calls, in
// which order. The window, the headless runner and the web page only
// forward events here.
#pragma once

#include <cstdint>

#include "kernels/kernels.h"
#include "pond/controls.h"
#include "pond/pond.h"
#include "sim/obstacle.h"

namespace kt {

/// The pond and the mouse, changed by events. Made as the window is at its
/// first showing.
class TPondEvents {
public:
    explicit TPondEvents(const TKernels& kernels = ActiveKernels());

    /// A mouse button goes down on the view at view position (x, y):
    /// the button is held, and a drop falls at the cell under it.
    void Press(int x, int y);
    /// The mouse moves on the view: with a button held, a drop at the cell under it.
    void Move(int x, int y);
    /// The mouse button comes up.
    void Release();
    /// A spin editor changed: both values are taken, clamped to their ranges.
    void ChangeSettings(int strength, int damping);
    /// The check box is now `plain`: the background follows at once. A box
    /// already in that state changes nothing.
    void SetPlainBackground(bool plain);
    /// An option button is ticked; the obstacle takes effect at the next tick.
    void SetObstacle(TObstacleMode mode);
    /// Makes the cells of the rectangle wall (`wall`) or water, clipped to
    /// the field; see TPond::SetWalls. Returns whether any cell changed.
    bool SetWalls(const TCellRectangle& rectangle, bool wall);
    /// A picture of the user's own takes the textured picture's place.
    void SetPicture(const TPicture& picture);
    /// The textured picture the program carries again.
    void SetTexture();
    /// The reset button: calm water over the background.
    void ResetWater();
    /// `ticks` timer ticks at once; only the last one's frame is composed,
    /// since only it will be seen.
    void Tick(std::int64_t ticks = 1);
    /// A drop at cell (x, y) of the given amplitude, with the strength in
    /// effect: what a script asks for, as no control can.
    void DropAt(int x, int y, int amplitude);

    const TPond& Pond() const { return pond_; }
    const TSettings& Settings() const { return pond_.Settings(); }
    bool MouseHeld() const { return mouseHeld_; }

private:
    bool mouseHeld_ = false;
    TPond pond_;
};

}  // namespace kt
