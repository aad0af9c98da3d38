// The pond: everything the program knows about its water and pictures, read
// through const accessors and changed only through the operations that the
// events call (see pond/pond_events.h).
#pragma once

#include <memory>
#include <string>

#include "kernels/kernels.h"
#include "render/picture.h"
#include "sim/height_field.h"

namespace kt {

/// Names of the two background pictures.
inline constexpr const char* kTexturedKey = "s03";
inline constexpr const char* kPlainKey = "s04";

/// Owns both height fields, the settings, the working background and the
/// shown picture. Made as at the window's first showing: the textured
/// background shown, the two control values read, both fields zero. Steps
/// and frames run on `kernels`, the fastest the processor has unless told.
class TPond {
public:
    TPond(int strength, int damping, const TKernels& kernels = ActiveKernels());

    /// One timer tick: the wave step into OldField, the exchange of the
    /// fields, the frame of the new state composed into Shown, the obstacle
    /// drawn over it.
    void StepWave(TObstacleMode mode);
    /// A tick whose frame nobody will see: the step and the exchange alone.
    /// Every frame is composed afresh from the newest state, so a run of
    /// these ending in StepWave shows exactly what composing each would have.
    void StepWaveUnseen(TObstacleMode mode);
    /// Stamps a drop of Radius cells into OldField (see StampDrop).
    void DropAt(int x, int y, int amplitude);
    /// Chooses the plain picture or the textured one as Background and shows
    /// it without waves; the waves stay and show over it from the next frame.
    void SelectBackground(bool plain);
    /// Takes the strength (1..50) and damping (0..100) control values.
    void ReadSettings(int strength, int damping);
    /// Calm water: shows Background, reads the control values, clears both fields.
    void Reset(int strength, int damping);

    const THeightField& CurField() const { return *cur_; }      ///< the present state
    const THeightField& OldField() const { return *old_; }      ///< one step older; drops land here
    float Damping() const { return damping_; }                  ///< damping control / 1000
    int Radius() const { return radius_; }                      ///< drop radius in cells
    const TPicture& Background() const { return background_; }  ///< the chosen picture
    const std::string& BackgroundKey() const { return backgroundKey_; }  ///< "s03" or "s04"
    /// The picture the view shows; its pixels stay where they are for the
    /// pond's whole life, so a view may show them in place.
    const TPicture& Shown() const { return shown_; }

private:
    /// The tick, composed or unseen: the one place that orders its work.
    void Tick(TObstacleMode mode, bool composed);
    /// Rebuilds Background from the picture BackgroundKey names and shows it.
    void LoadBackground();

    std::unique_ptr<THeightField> cur_ = std::make_unique<THeightField>();
    std::unique_ptr<THeightField> old_ = std::make_unique<THeightField>();
    float damping_ = 0;
    int radius_ = 0;
    TPicture background_;
    std::string backgroundKey_ = kTexturedKey;
    TPicture shown_;
    const TKernels& kernels_;
};

}  // namespace kt
