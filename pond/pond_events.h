// The one set of event rules: what the window's controls and mouse hold, and
// which pond operations each of their events calls, in which order. The
// window, the headless runner and the web page only forward events here.
#pragma once

#include "kernels/kernels.h"
#include "pond/pond.h"
#include "sim/height_field.h"

namespace kt {

/// Start values and ranges of the two spin editors.
inline constexpr int kStartStrength = 20;
inline constexpr int kStartDamping = 2;
inline constexpr int kMinStrength = 1, kMaxStrength = 50;
inline constexpr int kMinDamping = 0, kMaxDamping = 100;

/// The cell under view position `v`: the view shows each cell as 2 x 2
/// pixels, and halves truncate toward zero (-3 gives -1).
constexpr int CellOfView(int v) {
    return v / 2;
}

/// What the controls show.
struct TControls {
    int strength = kStartStrength;    ///< "Stärke": drop radius in cells
    int damping = kStartDamping;      ///< "Dämpfung": thousandths a step
    bool plainBackground = false;     ///< "einfarbiger Grund"
    TObstacleMode obstacle = omNone;  ///< the ticked option button
};

/// The pond and the state of the controls and the mouse, changed by events.
/// Made as the window is at its first showing.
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
    /// The reset button: calm water over the background.
    void ResetWater();
    /// A timer tick: the wave step and the frame of the new state.
    void Tick();
    /// A timer tick whose frame nobody will see (the next tick replaces it).
    void TickUnseen();
    /// A drop at cell (x, y) of the given amplitude, with the strength in
    /// effect: what a script asks for, as no control can.
    void DropAt(int x, int y, int amplitude);

    const TPond& Pond() const { return pond_; }
    const TControls& Controls() const { return controls_; }
    bool MouseHeld() const { return mouseHeld_; }

private:
    TControls controls_;
    bool mouseHeld_ = false;
    TPond pond_;
};

}  // namespace kt
