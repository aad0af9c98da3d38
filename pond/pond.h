// The pond: everything the program knows about its water and pictures, read
// through const accessors and changed only through the operations that the
// session calls (see session/session.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "kernels/kernels.h"
#include "pond/controls.h"
#include "render/picture.h"
#include "sim/height_field.h"
#include "sim/obstacle.h"
#include "sim/walls.h"

namespace kt {

/// Owns both height fields, the settings, the drawn walls, the user's own
/// picture, the working background and the shown picture. Made as at the
/// window's first showing: the settings at their start values, the textured
/// background shown, both fields zero, no wall drawn and no picture of one's own.
/// Steps and frames run on `kernels`, the fastest the processor has unless told.
class TPond {
public:
    explicit TPond(const TKernels& kernels = ActiveKernels());

    /// `ticks` timer ticks. A tick is the wave step into OldField and the
    /// exchange of the fields; the last tick's frame is composed into Shown
    /// from the new state, the obstacle drawn over it. The frames before it
    /// are not composed: each frame is composed afresh from the newest state,
    /// so nobody could see them. Calm water stays calm, so ticks of a Still
    /// pond are skipped: they would change nothing. `afterEach`, when given,
    /// sees the pond after every tick with `ticks` 1, and once after the
    /// skipped ones with their number, all alike: an instrument's record.
    void StepWave(std::int64_t ticks = 1,
                  const std::function<void(const TPond&, std::int64_t ticks)>& afterEach = nullptr);
    /// Stamps a drop of Radius cells into OldField (see StampDrop).
    void DropAt(int x, int y, int amplitude);
    /// Takes the strength and damping controls' values, clamped to their ranges.
    void ChangeSettings(int strength, int damping);
    /// Chooses the plain picture or the textured one as Background and shows
    /// it without waves; the waves stay and show over it from the next frame.
    void SelectBackground(bool plain);
    /// Puts the obstacle in effect from the next tick.
    void SetObstacle(TObstacleMode mode);
    /// Takes the ripple tank's settings: its sources drive the water from
    /// the next tick on, and a new barrier takes effect as a newly chosen
    /// obstacle does.
    void SetTank(const TTankSettings& tank);
    /// Keeps what pressing on the view does, as it keeps every setting; the
    /// water does not depend on it.
    void SetTool(TTool tool) { settings_.tool = tool; }
    /// Makes the cells of `rectangle` within the field wall (`wall`) or
    /// water; with omWalls in effect they take effect from the next tick, as
    /// a newly chosen obstacle does. Returns whether any cell changed.
    bool SetWalls(const TCellRectangle& rectangle, bool wall);
    /// Takes `picture` in place of the textured picture: shown at once
    /// without waves, as SelectBackground shows one, unless the plain picture
    /// is chosen, which stays.
    void SetPicture(const TPicture& picture);
    /// Goes back to the textured picture the program carries, as SetPicture would.
    void SetTexture();
    /// Calm water: shows Background without the obstacle, clears both fields.
    /// The drawn walls and the picture stay, as the settings do.
    void Reset();

    /// Takes the state of another pond: its settings, both fields, the drawn
    /// walls, the own picture (none for nullptr) and its ticks. Shows the background as
    /// SelectBackground does; ShowFrame, then ShowDifference where it
    /// differs, show what that pond showed.
    void Restore(const TSettings& settings, const THeightField& cur, const THeightField& old,
                 std::span<const bool, kFieldCells> walls, const TPicture* ownPicture,
                 std::uint64_t ticks = 0);
    /// Shows the frame of CurField with the obstacle in effect, as a tick does.
    void ShowFrame() { Compose(); }
    /// The frame ShowFrame would show, composed aside.
    TPicture Frame() const;
    /// Adds `bgr` to the shown picture: for each pixel, row by row, a
    /// difference of its blue, green and red (modulo 256). The next tick
    /// shows its frame.
    void ShowDifference(std::span<const std::uint8_t> bgr);

    /// True while a tick would change nothing: both fields are zero and
    /// Shown is their frame. Found out at most 64 ticks after it comes true.
    bool Still() const { return calm_ && composed_; }
    /// True while Shown is the frame of CurField with the obstacle in
    /// effect drawn over it, as a tick left it.
    bool ShowsFrame() const { return composed_; }

    const TSettings& Settings() const { return settings_; }  ///< what the controls hold
    /// Ticks run since the pond was made or restored: the steady sources'
    /// clock, whose heights follow it.
    std::uint64_t Ticks() const { return ticks_; }
    const THeightField& CurField() const { return *cur_; }  ///< the present state
    const THeightField& OldField() const { return *old_; }  ///< one step older; drops land here
    /// The damping factor: the damping control's thousandths in single precision.
    float Damping() const { return DampingOfControl(settings_.damping); }
    int Radius() const { return settings_.strength; }           ///< drop radius in cells
    const TPicture& Background() const { return background_; }  ///< the chosen picture
    const TWalls& Walls() const { return walls_; }              ///< drawn, in effect or not
    /// The mask of the obstacle in effect: its rectangles', the drawn walls'
    /// or the barrier's; with the open edges' layer while they are open.
    const TObstacleMask& Mask() const;
    /// True while a picture of the user's own takes the textured one's place.
    bool HasOwnPicture() const { return ownPicture_ != nullptr; }
    /// The picture the view shows; its pixels stay where they are for the
    /// pond's whole life, so a view may show them in place.
    const TPicture& Shown() const { return shown_; }

private:
    /// Rebuilds Background from the chosen picture and shows it.
    void LoadBackground();
    /// Composes Shown from CurField and draws the obstacle over it.
    void Compose();
    /// Draws the obstacle in effect over `rows`.
    void DrawObstacleOver(TPixelRows rows) const;
    /// Checks, every so many ticks, whether the water has become calm.
    void NoteTick();
    /// The barrier's rectangles and mask from its settings.
    void BuildBarrier();
    /// The mask in effect with the open edges' layer, while they are open.
    void BuildOpenMask();
    /// The mask of the obstacle in effect, without the edges' layer.
    const TObstacleMask& ObstacleMask() const;

    TSettings settings_;
    std::unique_ptr<THeightField> cur_ = std::make_unique<THeightField>();
    std::unique_ptr<THeightField> old_ = std::make_unique<THeightField>();
    TWalls walls_;
    std::vector<TRectangle> barrierRectangles_;
    std::unique_ptr<TObstacleMask> barrierMask_;
    std::unique_ptr<TObstacleMask> openMask_;  // while the edges are open
    std::unique_ptr<TPicture> ownPicture_;     // in place of the textured picture
    TPicture background_;
    TPicture shown_;
    const TKernels& kernels_;
    bool calm_ = true;       // both fields are known to be all zero
    bool composed_ = false;  // Shown is the frame of CurField with the settings in effect
    int ticksUnchecked_ = 0;
    std::uint64_t ticks_ = 0;
};

}  // namespace kt
