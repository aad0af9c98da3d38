#include "session/session.h"

#include <algorithm>

#include "sim/drop.h"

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

std::string ToolLine(TTool tool) {
    return std::string("tool ") + kToolWords[tool];
}

std::string PositionLine(const char* command, int x, int y) {
    return std::string(command) + " " + std::to_string(x) + " " + std::to_string(y);
}

}  // namespace

TSession::TSession(const TKernels& kernels) : pond_(kernels) {
    // A scenario played elsewhere starts from that program's start values;
    // stating them keeps the session's meaning should those ever change.
    const TSettings& start = pond_.Settings();
    Write(std::string(kStrengthControl.word) + " " + std::to_string(start.strength));
    Write(std::string(kDampingControl.word) + " " + std::to_string(start.damping));
    Write(BackgroundLine(start.plainBackground));
    Write(ObstacleLine(start.obstacle));
}

void TSession::PointerDown(int pointer, int x, int y, TButton button, bool shift) {
    if (Settings().tool == toolWalls) {
        if (stroke_) return;
        stroke_ = TStroke{pointer, button == TButton::Secondary || shift, std::nullopt};
        StrokeWall(x, y);
        return;
    }
    if (std::find(held_.begin(), held_.end(), pointer) == held_.end()) held_.push_back(pointer);
    pond_.DropAt(CellOfView(x), CellOfView(y), kDropAmplitude);
    Write(PositionLine("press", x, y));
}

void TSession::PointerMove(int pointer, int x, int y) {
    if (stroke_ && stroke_->pointer == pointer) {
        StrokeWall(x, y);
        return;
    }
    if (std::find(held_.begin(), held_.end(), pointer) == held_.end()) return;
    pond_.DropAt(CellOfView(x), CellOfView(y), kDropAmplitude);
    Write(PositionLine("move", x, y));
}

void TSession::PointerUp(int pointer) {
    if (stroke_ && stroke_->pointer == pointer) {
        stroke_.reset();
        return;
    }
    const auto held = std::find(held_.begin(), held_.end(), pointer);
    if (held == held_.end()) return;
    held_.erase(held);
    // Every finger's trail is one mouse's: it comes up with the last one.
    if (held_.empty()) Write("release");
}

bool TSession::KeyDown(TViewKey key, bool shift) {
    if (key == TViewKey::Space || key == TViewKey::Enter) {
        if (std::find(heldKeys_.begin(), heldKeys_.end(), key) != heldKeys_.end()) return true;
        heldKeys_.push_back(key);
        if (heldKeys_.size() == 1) {
            PointerDown(kKeyboardPointer, CursorPosition(0), CursorPosition(1), TButton::Primary,
                        shift);
        }
        return true;
    }
    const int step = shift ? kCursorStride : 1;
    const int axis = key == TViewKey::Left || key == TViewKey::Right ? 0 : 1;
    const int sign = key == TViewKey::Left || key == TViewKey::Up ? -1 : 1;
    cursor_[axis] = std::clamp(cursor_[axis] + sign * step, 0, kPictureSize - 1);
    if (!heldKeys_.empty()) PointerMove(kKeyboardPointer, CursorPosition(0), CursorPosition(1));
    return true;
}

bool TSession::KeyUp(TViewKey key) {
    const auto held = std::find(heldKeys_.begin(), heldKeys_.end(), key);
    if (held == heldKeys_.end()) return false;
    heldKeys_.erase(held);
    if (heldKeys_.empty()) PointerUp(kKeyboardPointer);
    return true;
}

void TSession::LoseKeys() {
    if (heldKeys_.empty()) return;
    heldKeys_.clear();
    PointerUp(kKeyboardPointer);
}

void TSession::ChangeSettings(int strength, int damping) {
    const TSettings before = pond_.Settings();
    pond_.ChangeSettings(strength, damping);
    // The values as clamped, which a scenario line must hold.
    const TSettings& after = pond_.Settings();
    if (after.strength != before.strength) {
        Write(std::string(kStrengthControl.word) + " " + std::to_string(after.strength));
    }
    if (after.damping != before.damping) {
        Write(std::string(kDampingControl.word) + " " + std::to_string(after.damping));
    }
}

void TSession::SetPlainBackground(bool plain) {
    if (plain == pond_.Settings().plainBackground) return;
    pond_.SelectBackground(plain);
    Write(BackgroundLine(plain));
}

void TSession::SetObstacle(TObstacleMode mode) {
    if (mode == pond_.Settings().obstacle) return;
    pond_.SetObstacle(mode);
    Write(ObstacleLine(mode));
}

void TSession::SetTool(TTool tool) {
    if (tool == pond_.Settings().tool) return;
    pond_.SetTool(tool);
    Write(ToolLine(tool));
}

void TSession::ResetWater() {
    pond_.Reset();
    Write("reset");
}

void TSession::Tick(std::int64_t ticks) {
    if (ticks <= 0) return;
    pond_.StepWave(ticks);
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
    pond_.DropAt(x, y, amplitude);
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
    if (!pond_.SetWalls(rectangle, wall)) return;
    Write(std::string(wall ? "wall " : "unwall ") + std::to_string(rectangle.x0) + " " +
          std::to_string(rectangle.y0) + " " + std::to_string(rectangle.x1) + " " +
          std::to_string(rectangle.y1));
}

void TSession::StrokeWall(int x, int y) {
    SetObstacle(omWalls);
    const int cellX = CellOfView(x);
    const int cellY = CellOfView(y);
    const bool erase = stroke_->erase;
    if (!stroke_->cell) {
        Brush(cellX, cellY, erase);
    } else {
        const auto [fromX, fromY] = *stroke_->cell;
        // Cells beyond the brush's reach of the field would change nothing.
        for (const auto& [walkX, walkY] : LineWalk(fromX, fromY, cellX, cellY, kBrushRadius)) {
            if (walkX != fromX || walkY != fromY) Brush(walkX, walkY, erase);
        }
    }
    stroke_->cell = {cellX, cellY};
}

void TSession::Brush(int x, int y, bool erase) {
    for (const TCellRectangle& rectangle : BrushRectangles(x, y)) SetWalls(rectangle, !erase);
}

const std::string& TSession::SetPicture(const std::string& name, const TPicture& picture) {
    pond_.SetPicture(picture);
    const std::string line = PictureLine(name);
    Write(line);
    // Kept under the name its line gives back, by which a replay finds it.
    const std::vector<TCommand> read = ParseScenario(line);
    return pictures_.insert_or_assign(read.front().path, picture).first->first;
}

void TSession::SetTexture() {
    if (!pond_.HasOwnPicture()) return;
    pond_.SetTexture();
    Write(std::string("picture ") + kTextureWord);
}

void TSession::Write(const std::string& line) {
    scenario_ += line;
    scenario_ += '\n';
    stepLineStart_ = std::string::npos;
}

}  // namespace kt
