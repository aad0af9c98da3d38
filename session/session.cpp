#include "session/session.h"

#include <algorithm>

#include "pond/controls.h"
#include "session/scenario.h"

namespace kt {

namespace {

std::string ObstacleLine(TObstacleMode mode) {
    return std::string("obstacle ") + kObstacles[mode].word;
}

std::string BackgroundLine(bool plain) {
    return std::string("background ") + kBackgroundWords[plain ? bgPlain : bgTextured];
}

std::string PositionLine(const char* command, int x, int y) {
    return std::string(command) + " " + std::to_string(x) + " " + std::to_string(y);
}

}  // namespace

TSession::TSession(const TKernels& kernels) : events_(kernels) {
    // A scenario played elsewhere starts from that program's start values;
    // stating them keeps the session's meaning should those ever change.
    const TSettings& start = events_.Settings();
    Write(std::string(kStrengthControl.word) + " " + std::to_string(start.strength));
    Write(std::string(kDampingControl.word) + " " + std::to_string(start.damping));
    Write(BackgroundLine(start.plainBackground));
    Write(ObstacleLine(start.obstacle));
}

void TSession::Press(int x, int y) {
    events_.Press(x, y);
    Write(PositionLine("press", x, y));
}

void TSession::Move(int x, int y) {
    // A move with no button held drops nothing.
    if (!events_.MouseHeld()) return;
    events_.Move(x, y);
    Write(PositionLine("move", x, y));
}

void TSession::Release() {
    if (!events_.MouseHeld()) return;
    events_.Release();
    Write("release");
}

void TSession::ChangeSettings(int strength, int damping) {
    const TSettings before = events_.Settings();
    events_.ChangeSettings(strength, damping);
    // The values as clamped, which a scenario line must hold.
    const TSettings& after = events_.Settings();
    if (after.strength != before.strength) {
        Write(std::string(kStrengthControl.word) + " " + std::to_string(after.strength));
    }
    if (after.damping != before.damping) {
        Write(std::string(kDampingControl.word) + " " + std::to_string(after.damping));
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
    Write("reset");
}

void TSession::Tick(std::int64_t ticks) {
    if (ticks <= 0) return;
    events_.Tick(ticks);
    ticks_ += static_cast<std::uint64_t>(ticks);
    while (ticks > 0) {
        if (stepLineStart_ == std::string::npos || stepTicks_ == kMaxStepTicks) {
            Write("step 0");
            stepLineStart_ = scenario_.rfind('\n', scenario_.size() - 2) + 1;
            stepTicks_ = 0;
        }
        const std::int64_t added = std::min(ticks, kMaxStepTicks - stepTicks_);
        stepTicks_ += added;
        ticks -= added;
        scenario_.resize(stepLineStart_);
        scenario_ += "step " + std::to_string(stepTicks_) + "\n";
    }
}

void TSession::DropAt(int x, int y, int amplitude) {
    events_.DropAt(x, y, amplitude);
    std::string line = PositionLine("drop", x, y);
    if (amplitude != kDropAmplitude) line.append(" ").append(std::to_string(amplitude));
    Write(line);
}

void TSession::Wall(int x0, int y0, int x1, int y1) {
    SetWalls({x0, y0, x1, y1}, true);
}

void TSession::Unwall(int x0, int y0, int x1, int y1) {
    SetWalls({x0, y0, x1, y1}, false);
}

void TSession::SetWalls(const TCellRectangle& rectangle, bool wall) {
    if (!events_.SetWalls(rectangle, wall)) return;
    Write(std::string(wall ? "wall " : "unwall ") + std::to_string(rectangle.x0) + " " +
          std::to_string(rectangle.y0) + " " + std::to_string(rectangle.x1) + " " +
          std::to_string(rectangle.y1));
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
    Write(std::string("picture ") + kTextureWord);
}

void TSession::Write(const std::string& line) {
    scenario_ += line;
    scenario_ += '\n';
    stepLineStart_ = std::string::npos;
}

}  // namespace kt
