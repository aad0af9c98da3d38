// What the program offers and every front-end shows: its controls with
// their ranges, start values and labels (the labels' words are in
// text/catalogue.h), the obstacles and backgrounds with their scenario
// words, and the constants of its timing and view. The window, the runner's
// scenario language and the page read them here.
#pragma once

#include <cstdint>

#include "sim/drop.h"
#include "sim/obstacle.h"
#include "sim/source.h"
#include "text/catalogue.h"

namespace kt {

/// A spin editor: whole numbers from `minimum` to `maximum` in steps of one.
struct TSpinControl {
    const char* label;  ///< its caption
    const char* word;   ///< the scenario's command that sets it
    int minimum, maximum, start;
};

/// "Stärke": the radius of a drop in cells.
inline constexpr TSpinControl kStrengthControl{kStrengthLabel, "strength", 1, 50, 20};
/// "Dämpfung": the damping in thousandths a step.
inline constexpr TSpinControl kDampingControl{kDampingLabel, "damping", 0, 100, 2};

/// The two backgrounds, chosen by the check box; the scenario's word for each.
enum TBackground : std::uint8_t { bgTextured, bgPlain };
inline constexpr const char* kBackgroundWords[] = {"textured", "plain"};
/// What pressing on the view does: drop pebbles, draw walls with the brush
/// while "Wände zeichnen" is ticked, or, with the tank's tools, place and
/// move its steady sources, its probe or its screen; the scenario's word
/// for each.
enum TTool : std::uint8_t { toolDrops, toolWalls, toolSources, toolProbe, toolScreen };
inline constexpr const char* kToolWords[] = {"drops", "walls", "sources", "probe", "screen"};
inline constexpr int kTools = 5;
/// Whether `tool` is one of the tank's, which go with its controls.
constexpr bool IsTankTool(TTool tool) {
    return tool == toolSources || tool == toolProbe || tool == toolScreen;
}

/// Links longer than browsers keep are refused when made.
inline constexpr int kMaxLinkLength = 2'000'000;

/// A recorded stretch's GIF keeps every kRecordingEvery-th tick's frame and
/// plays at kRecordingFramesPerSecond: seven 3 ms ticks are about one 20 ms
/// frame, so it plays at about the pace the window shows.
inline constexpr int kRecordingEvery = 7;
inline constexpr int kRecordingFramesPerSecond = 50;

/// Slow motion: the timer's ticks come this many times further apart, the
/// first being full speed; one label for each in kSlowMotionLabels.
inline constexpr int kSlowMotions[] = {1, 3, 10, 30, 100};

/// The timer's interval: a tick every 3 ms, as often as the platform allows.
inline constexpr int kTickIntervalMs = 3;
/// The view shows each picture pixel as kViewScale x kViewScale pixels.
inline constexpr int kViewScale = 2;

/// The cell under view position `v`; halves truncate toward zero (-3 gives -1).
constexpr int CellOfView(int v) {
    return v / kViewScale;
}

/// The edges: mirroring, as the program's always have, or open, letting
/// waves leave through an absorbing layer; the scenario's word for each.
enum TEdges : std::uint8_t { edMirroring, edOpen };
inline constexpr const char* kEdgeWords[] = {"mirroring", "open"};

/// The obstacles with an option button among the program's first controls,
/// the first of kObstacles: all but the tank's barrier, whose option button
/// stands in the tank's group with its numbers.
inline constexpr int kObstacleButtons = omBarrier;

/// The ripple tank's settings, beyond the program's first controls: steady
/// sources, a plane wave, the barrier's slits and the edges. None of them
/// does anything until a source is placed, the barrier chosen or the edges
/// opened.
struct TTankSettings {
    TSources sources;
    TPlaneWave wave;
    TBarrier barrier;
    TEdges edges = edMirroring;

    /// True while something drives the water at every tick.
    bool Driven() const { return !sources.empty() || wave.side != sideNone; }

    friend bool operator==(const TTankSettings&, const TTankSettings&) = default;
};

/// What the controls hold: the one copy of every setting.
struct TSettings {
    int strength = kStrengthControl.start;  ///< drop radius in cells
    int damping = kDampingControl.start;    ///< thousandths a step
    bool plainBackground = false;           ///< the check box
    TObstacleMode obstacle = omNone;        ///< the ticked option button
    TTool tool = toolDrops;                 ///< "Wände zeichnen"
    TTankSettings tank;

    friend bool operator==(const TSettings&, const TSettings&) = default;
};

}  // namespace kt
