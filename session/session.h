// A session: the pond and its events, together with what was done to it
// kept as a scenario in the runner's language. Played back from a fresh pond
// by kieselteich-cli, the page's play() or the window, the scenario gives
// exactly the fields and picture the session had at the same tick.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "kernels/kernels.h"
#include "pond/pond_events.h"
#include "sim/obstacle.h"
#include "sim/walls.h"

namespace kt {

/// The pond's events (as TPondEvents takes them), each done and then
/// written down as the scenario line that does the same: settings and
/// control changes as `strength`, `damping`, `background`, `obstacle`; the
/// mouse as `press`, `move`, `release`; `drop`, `reset`; drawn walls as
/// `wall` and `unwall`; pictures as `picture`; the ticks between them as one
/// `step N` (consecutive ticks merged, so that hours of running water take
/// one line). A change that changes nothing writes nothing.
class TSession {
public:
    /// A fresh pond; the scenario begins with the settings it starts with.
    explicit TSession(const TKernels& kernels = ActiveKernels());

    void Press(int x, int y);
    void Move(int x, int y);
    void Release();
    void ChangeSettings(int strength, int damping);
    void SetPlainBackground(bool plain);
    void SetObstacle(TObstacleMode mode);
    void ResetWater();
    void Tick(std::int64_t ticks = 1);
    void DropAt(int x, int y, int amplitude);

    /// Makes the cells of the rectangle with corners (x0, y0) and (x1, y1),
    /// inclusive, in any order, wall; the parts outside the field are left out.
    void Wall(int x0, int y0, int x1, int y1);
    /// Makes the cells of the rectangle water again, as Wall takes it.
    void Unwall(int x0, int y0, int x1, int y1);
    /// The brush at view position (x, y), as Press takes positions: draws
    /// (or with `erase`, clears) a round brush of radius 2 cells at the cell
    /// under it, and from the previous position of the same stroke a brush
    /// at every cell of the line walk between, so that a quick drag leaves no
    /// gaps. Ticks "eigene Wände" if it is not. Each brush is written as the
    /// `wall` or `unwall` lines of its rectangles that change a cell, so that
    /// playing them gives the same walls.
    void StrokeWall(int x, int y, bool erase);
    /// The stroke ends: the next StrokeWall begins a new one.
    void EndStroke();
    /// `picture` takes the textured picture's place (see TPond::SetPicture),
    /// written as the line `picture NAME` (see PictureLine), `name` being the
    /// picture's file or the name the page keeps it under.
    void SetPicture(const std::string& name, const TPicture& picture);
    /// The textured picture again, written as `picture texture`.
    void SetTexture();
    /// True once a picture of one's own was put under the water: the
    /// scenario names it, but a link made of it cannot hold it.
    bool UsedOwnPicture() const { return usedOwnPicture_; }

    /// The session so far as scenario text, one command a line, each line
    /// ending in a newline.
    const std::string& Scenario() const { return scenario_; }
    /// Ticks run since the session began: the sum of its `step` lines.
    std::uint64_t Ticks() const { return ticks_; }

    const TPondEvents& Events() const { return events_; }
    const TPond& Pond() const { return events_.Pond(); }
    const TSettings& Settings() const { return events_.Settings(); }

private:
    void Write(const std::string& line);
    /// The brush at a cell, its rectangles written.
    void Brush(int x, int y, bool erase);
    /// Walls or clears the rectangle and writes it when it changed a cell.
    void SetWalls(const TCellRectangle& rectangle, bool wall);

    TPondEvents events_;
    std::string scenario_;
    std::uint64_t ticks_ = 0;
    std::size_t stepLineStart_ = std::string::npos;  // of a last line that is a step
    std::int64_t stepTicks_ = 0;                     // the ticks that line holds
    std::optional<std::array<int, 2>> strokeCell_;   // the last brush of the stroke
    bool strokeErases_ = false;
    bool usedOwnPicture_ = false;
};

}  // namespace kt
