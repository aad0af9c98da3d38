// The pond: everything the program knows about its water and pictures, and
// the operations the window's events and the runner's commands call.
#pragma once

#include <memory>
#include <string>

#include "kernels/kernels.h"
#include "render/picture.h"
#include "sim/height_field.h"

namespace kt {

/// The cell under view position `v`: the view shows each cell as 2 x 2
/// pixels, and halves truncate toward zero (-3 gives -1).
constexpr int CellOfView(int v) {
    return v / 2;
}

/// Start values of the two spin editors.
inline constexpr int kStartStrength = 20;
inline constexpr int kStartDamping = 2;

/// Names of the two background pictures.
inline constexpr const char* kTexturedKey = "s03";
inline constexpr const char* kPlainKey = "s04";

/// Owns both height fields, the settings, the working background and the
/// shown picture. Made as at the window's first showing: the textured
/// background shown, the two control values read, both fields zero. Steps
/// and frames run on `kernels`, the fastest the processor has unless told.
class TPond {
public:
    explicit TPond(int strength = kStartStrength, int damping = kStartDamping,
                   const TKernels& kernels = ActiveKernels());

    /// One tick: the wave step into OldField, then what RenderFrame does, in
    /// one pass where the kernels allow.
    void StepWave();
    /// A tick whose frame nobody will see: the wave step and the exchange of
    /// the fields, without composing. Every frame is composed afresh from the
    /// newest state, so a run of these ending in StepWave shows exactly what
    /// composing each frame would have shown.
    void StepWaveUnseen();
    /// Swaps the fields, composes Shown from Background and CurField, draws the obstacle.
    void RenderFrame();
    /// Stamps a drop of Radius cells into OldField (see StampDrop).
    void DropAt(int x, int y, int amplitude);
    /// Rebuilds Background from the picture BackgroundKey names ("s03" textured,
    /// anything else plain) and shows it without waves.
    void LoadBackground();
    /// Chooses the plain picture or the textured one and loads it.
    void SelectBackground(bool plain);
    /// Takes the strength (1..50) and damping (0..100) control values.
    void ReadSettings(int strength, int damping);
    /// Calm water: shows Background, reads the control values, clears both fields.
    void Reset(int strength, int damping);
    /// Makes the shown picture a fresh copy of Background.
    void ShowBackground();
    /// Sets every cell of both fields to zero.
    void ClearFields();

    std::unique_ptr<THeightField> CurField;  ///< the present state, shown by the frame
    std::unique_ptr<THeightField> OldField;  ///< one step older; drops land here
    float Damping = 0;                       ///< damping control / 1000
    int Radius = 0;                          ///< drop radius in cells
    TPicture Background;                     ///< working copy of the chosen picture
    std::string BackgroundKey = kTexturedKey;
    TObstacleMode ObstacleMode = omNone;  ///< read at each step and frame
    TPicture Shown;                       ///< the picture the view shows

private:
    const TKernels& kernels_;
};

}  // namespace kt
