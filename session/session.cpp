#include "session/session.h"

#include <algorithm>

#include "pond/controls.h"
#include "session/language.h"
#include "session/scenario.h"

namespace kt {

namespace {

// The line of a command of `kind` with these numbers, as the language writes it.
std::string Line(TCommandKind kind, std::int64_t a = 0, std::int64_t b = 0, std::int64_t c = 0,
                 std::int64_t d = 0) {
    TCommand command;
    command.kind = kind;
    command.a = a;
    command.b = b;
    command.c = c;
    command.d = d;
    return CommandLine(command);
}

std::string ObstacleLine(TObstacleMode mode) {
    return Line(TCommandKind::Obstacle, mode);
}

std::string BackgroundLine(bool plain) {
    return Line(TCommandKind::Background, plain ? bgPlain : bgTextured);
}

std::string PositionLine(TCommandKind kind, int x, int y) {
    return Line(kind, x, y);
}

}  // namespace

TSession::TSession(const TKernels& kernels) : events_(kernels) {
    // A scenario played elsewhere starts from that program's start values;
    // stating them keeps the session's meaning should those ever change.
    const TSettings& start = events_.Settings();
    Write(Line(TCommandKind::Strength, start.strength));
    Write(Line(TCommandKind::Damping, start.damping));
    Write(BackgroundLine(start.plainBackground));
    Write(ObstacleLine(start.obstacle));
}

void TSession::Press(int x, int y) {
    events_.Press(x, y);
    Write(PositionLine(TCommandKind::Press, x, y));
}

void TSession::Move(int x, int y) {
    // A move with no button held drops nothing.
    if (!events_.MouseHeld()) return;
    events_.Move(x, y);
    Write(PositionLine(TCommandKind::Move, x, y));
}

void TSession::Release() {
    if (!events_.MouseHeld()) return;
    events_.Release();
    Write(Line(TCommandKind::Release));
}

void TSession::ChangeSettings(int strength, int damping) {
    const TSettings before = events_.Settings();
    events_.ChangeSettings(strength, damping);
    // The values as clamped, which a scenario line must hold.
    const TSettings& after = events_.Settings();
    if (after.strength != before.strength) {
        Write(Line(TCommandKind::Strength, after.strength));
    }
    if (after.damping != before.damping) {
        Write(Line(TCommandKind::Damping, after.damping));
    }
}

void TSession::SetPlainBackground(bool plain) {
    if (plain == events_.Settings().plainBackground) return;
    events_.SetPlainBackground(plain);
    Write(BackgroundLine(plain));
}

void TSession::SetObstacle(TObstacleMode mode) {
    if (mode == events_.Settings().obstacle) return;
    events_.SetObstacle(mode);
    Write(ObstacleLine(mode));
}

void TSession::ResetWater() {
    events_.ResetWater();
    Write(Line(TCommandKind::Reset));
}

void TSession::Tick(std::int64_t ticks) {
    if (ticks <= 0) return;
    events_.Tick(ticks);
    ticks_ += static_cast<std::uint64_t>(ticks);
    while (ticks > 0) {
        if (stepLineStart_ == std::string::npos || stepTicks_ == kMaxStepTicks) {
            Write(Line(TCommandKind::Step, 0));
            stepLineStart_ = scenario_.rfind('\n', scenario_.size() - 2) + 1;
            stepTicks_ = 0;
        }
        const std::int64_t added = std::min(ticks, kMaxStepTicks - stepTicks_);
        stepTicks_ += added;
        ticks -= added;
        scenario_.resize(stepLineStart_);
        scenario_ += Line(TCommandKind::Step, stepTicks_) + "\n";
    }
}

void TSession::DropAt(int x, int y, int amplitude) {
    events_.DropAt(x, y, amplitude);
    Write(Line(TCommandKind::Drop, x, y, amplitude));
}

void TSession::Wall(int x0, int y0, int x1, int y1) {
    SetWalls({x0, y0, x1, y1}, true);
}

void TSession::Unwall(int x0, int y0, int x1, int y1) {
    SetWalls({x0, y0, x1, y1}, false);
}

void TSession::SetWalls(const TCellRectangle& rectangle, bool wall) {
    if (!events_.SetWalls(rectangle, wall)) return;
    Write(Line(wall ? TCommandKind::Wall : TCommandKind::Unwall, rectangle.x0, rectangle.y0,
               rectangle.x1, rectangle.y1));
}

void TSession::StrokeWall(int x, int y, bool erase) {
    SetObstacle(omWalls);
    const int cellX = CellOfView(x);
    const int cellY = CellOfView(y);
    // A stroke that switches between drawing and erasing starts afresh.
    if (!strokeCell_ || strokeErases_ != erase) {
        Brush(cellX, cellY, erase);
    } else {
        const auto [fromX, fromY] = *strokeCell_;
        // Cells beyond the brush's reach of the field would change nothing.
        for (const auto& [walkX, walkY] : LineWalk(fromX, fromY, cellX, cellY, kBrushRadius)) {
            if (walkX != fromX || walkY != fromY) Brush(walkX, walkY, erase);
        }
    }
    strokeCell_ = {cellX, cellY};
    strokeErases_ = erase;
}

void TSession::Brush(int x, int y, bool erase) {
    for (const TCellRectangle& rectangle : BrushRectangles(x, y)) SetWalls(rectangle, !erase);
}

void TSession::EndStroke() {
    strokeCell_.reset();
}

void TSession::SetPicture(const std::string& name, const TPicture& picture) {
    events_.SetPicture(picture);
    usedOwnPicture_ = true;
    Write(PictureLine(name));
}

void TSession::SetTexture() {
    if (!Pond().HasOwnPicture()) return;
    events_.SetTexture();
    Write(Line(TCommandKind::Texture));
}

void TSession::Write(const std::string& line) {
    scenario_ += line;
    scenario_ += '\n';
    stepLineStart_ = std::string::npos;
}

}  // namespace kt
