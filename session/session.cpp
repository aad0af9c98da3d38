/*
 * Turns pointer, key and control events into changes of the pond and writes them down as lines of
 * scenario text, from which the same run can be played again. A change usually goes to pond_ first
 * and is then written with the values that took effect; Write also ends any step or drag line that
 * was still being rewritten in place. Undoable changes run between OpenStep and CloseStep, which
 * keep the difference between before and after, and Undo and Redo apply that difference through
 * the same setters, so they too leave lines. Restore replaces the whole session by a saved state
 * and begins the text anew with that state's line.
 */
#include "session/session.h"

#include <algorithm>

#include "sim/drop.h"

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

// Whether two settings differ in what an undo step brings back: all but the tool.
bool DifferUndoably(const TSettings& a, const TSettings& b) {
    return a.strength != b.strength || a.damping != b.damping ||
           a.plainBackground != b.plainBackground || a.obstacle != b.obstacle || a.tank != b.tank;
}

// A source needs a fifth number, its phase, which Line does not take.
std::string SourceLine(const TPointSource& source) {
    TCommand command;
    command.kind = TCommandKind::Source;
    command.a = source.x;
    command.b = source.y;
    command.c = source.oscillation.period;
    command.d = source.oscillation.amplitude;
    command.e = source.oscillation.phase;
    return CommandLine(command);
}

constexpr int kLastCell = kFieldSize - 1;

// The cell under view position (x, y), within the field: a drag may leave the view.
std::array<int, 2> FieldCell(int x, int y) {
    return {std::clamp(CellOfView(x), 0, kLastCell), std::clamp(CellOfView(y), 0, kLastCell)};
}

}  // namespace

TSession::TSession(const TKernels& kernels) : pond_(kernels) {
    // A scenario played elsewhere starts from that program's start values;
    // stating them keeps the session's meaning should those ever change.
    const TSettings& start = pond_.Settings();
    Write(Line(TCommandKind::Strength, start.strength));
    Write(Line(TCommandKind::Damping, start.damping));
    Write(Line(TCommandKind::Background, start.plainBackground ? bgPlain : bgTextured));
    Write(Line(TCommandKind::Obstacle, start.obstacle));
}

void TSession::PointerDown(int pointer, int x, int y, TButton button, bool shift) {
    const bool secondary = button == TButton::Secondary || shift;
    sourceRefused_ = false;
    switch (Settings().tool) {
        case toolDrops:
            break;
        case toolWalls:
            // One wall stroke runs at a time; a second pointer pressed meanwhile is ignored.
            if (stroke_) return;
            // The step opens before the first brush, because StrokeWall may switch the obstacle to
            // walls and the step must hold the settings from before that.
            OpenStep(true);
            stroke_ = TStroke{pointer, secondary, std::nullopt};
            StrokeWall(x, y);
            return;
        case toolSources:
        case toolProbe:
        case toolScreen:
            Grab(pointer, FieldCell(x, y), secondary);
            return;
    }
    // A pointer is listed once even if pressed twice, since PointerUp takes out a single entry and
    // a second would stay held.
    if (std::find(held_.begin(), held_.end(), pointer) == held_.end()) held_.push_back(pointer);
    Drop(CellOfView(x), CellOfView(y), kDropAmplitude);
    // Press and move lines hold the view position, not the cell, because a replay comes back
    // through this method and converts it again.
    Write(Line(TCommandKind::Press, x, y));
}

void TSession::PointerMove(int pointer, int x, int y) {
    sourceRefused_ = false;
    // A stroke or grab is followed by its own pointer only. Other pointers go on to the test for
    // held ones, and those not held are ignored.
    if (stroke_ && stroke_->pointer == pointer) {
        StrokeWall(x, y);
        return;
    }
    if (grab_ && grab_->pointer == pointer) {
        Drag(FieldCell(x, y));
        return;
    }
    if (std::find(held_.begin(), held_.end(), pointer) == held_.end()) return;
    Drop(CellOfView(x), CellOfView(y), kDropAmplitude);
    Write(Line(TCommandKind::Move, x, y));
}

void TSession::PointerUp(int pointer) {
    sourceRefused_ = false;
    if ((stroke_ && stroke_->pointer == pointer) || (grab_ && grab_->pointer == pointer)) {
        stroke_.reset();
        grab_.reset();
        // A step need not be open here: dragging a probe or screen opens none, and neither does
        // anything done while undo is switched off.
        if (openStep_ && openStep_->stroke) CloseStep();
        return;
    }
    const auto held = std::find(held_.begin(), held_.end(), pointer);
    if (held == held_.end()) return;
    held_.erase(held);
    // Every finger's trail is one mouse's: it comes up with the last one.
    if (held_.empty()) Write(Line(TCommandKind::Release));
}

bool TSession::KeyDown(TViewKey key, bool shift) {
    if (key == TViewKey::Space || key == TViewKey::Enter) {
        // A repeat of a key already down is taken but does nothing, so holding a key does not
        // press again.
        if (std::find(heldKeys_.begin(), heldKeys_.end(), key) != heldKeys_.end()) return true;
        heldKeys_.push_back(key);
        // Space and Enter share one pointer: the first of them down presses it, and KeyUp lifts it
        // when the last is released.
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
    // While Space or Enter is held the arrow keys drag, so walls, sources and trails can be drawn
    // by keyboard.
    if (!heldKeys_.empty()) PointerMove(kKeyboardPointer, CursorPosition(0), CursorPosition(1));
    return true;
}

void TSession::PlaceCursor(std::array<int, 2> cell) {
    for (int axis : {0, 1}) cursor_[axis] = std::clamp(cell[axis], 0, kPictureSize - 1);
}

// Returns false for a key that was not held, which includes the arrow keys, as KeyDown never lists
// them.
bool TSession::KeyUp(TViewKey key) {
    const auto held = std::find(heldKeys_.begin(), heldKeys_.end(), key);
    if (held == heldKeys_.end()) return false;
    heldKeys_.erase(held);
    if (heldKeys_.empty()) PointerUp(kKeyboardPointer);
    return true;
}

void TSession::LoseKeys() {
    if (heldKeys_.empty()) return;
    // The keys go first and the pointer is lifted once for them all. Without the lift, a stroke or
    // grab begun by keyboard would stay open.
    heldKeys_.clear();
    PointerUp(kKeyboardPointer);
}

void TSession::ChangeSettings(int strength, int damping) {
    Undoable([&] { ChangeSettingsNow(strength, damping); });
}

void TSession::ChangeSettingsNow(int strength, int damping) {
    // A copy, so that the old values are still there to compare once the pond has changed.
    const TSettings before = pond_.Settings();
    pond_.ChangeSettings(strength, damping);
    // The values as clamped, which a scenario line must hold.
    const TSettings& after = pond_.Settings();
    if (after.strength != before.strength) {
        Write(Line(TCommandKind::Strength, after.strength));
    }
    if (after.damping != before.damping) {
        // New damping makes the screen start its record afresh; new strength leaves it running.
        RestartScreen();
        Write(Line(TCommandKind::Damping, after.damping));
    }
}

void TSession::SetPlainBackground(bool plain) {
    if (plain == pond_.Settings().plainBackground) return;
    Undoable([&] {
        pond_.SelectBackground(plain);
        Write(Line(TCommandKind::Background, plain ? bgPlain : bgTextured));
    });
}

void TSession::SetObstacle(TObstacleMode mode) {
    if (mode == pond_.Settings().obstacle) return;
    Undoable([&] {
        pond_.SetObstacle(mode);
        RestartScreen();
        Write(Line(TCommandKind::Obstacle, mode));
    });
}

void TSession::SetTank(const TTankSettings& tank) {
    // A plane wave's line and state hold no phase: it starts at 0.
    TTankSettings wanted = tank;
    wanted.wave.oscillation.phase = 0;
    // Compared after the phase is cleared, so a wave that differs in phase alone changes nothing,
    // writes no line and makes no undo step.
    if (wanted == Settings().tank) return;
    Undoable([&] { SetTankNow(wanted); });
}

// Writes one line for each part that differs. Moving a source from (10, 10) to (12, 10) gives an
// unsource line for the first cell and a source line for the second.
void TSession::SetTankNow(const TTankSettings& tank) {
    const TTankSettings before = Settings().tank;
    if (tank == before) return;
    pond_.SetTank(tank);
    FollowDrivers();
    RestartScreen();
    // Removals are written before additions, so that a replay does not hold a moved source twice
    // on the way.
    for (const TPointSource& old : before.sources) {
        if (!tank.sources.At(old.x, old.y)) Write(Line(TCommandKind::Unsource, old.x, old.y));
    }
    for (const TPointSource& source : tank.sources) {
        // A source still in its place is written again only if it differs, for instance in its
        // amplitude.
        const TPointSource* was = before.sources.At(source.x, source.y);
        if (!was || !(*was == source)) Write(SourceLine(source));
    }
    if (tank.wave != before.wave) {
        Write(Line(TCommandKind::Wave, tank.wave.side, tank.wave.oscillation.period,
                   tank.wave.oscillation.amplitude));
    }
    if (tank.edges != before.edges) Write(Line(TCommandKind::Edges, tank.edges));
    if (tank.barrier != before.barrier) {
        const TBarrier& barrier = tank.barrier;
        Write(
            Line(TCommandKind::Barrier, barrier.x, barrier.slits, barrier.width, barrier.spacing));
    }
}

bool TSession::PlaceSource(const TPointSource& source) {
    TTankSettings tank = Settings().tank;
    // Tried on a copy, so a refused source leaves the session, its text and its undo steps as they
    // were.
    if (!tank.sources.Place(source)) return false;
    SetTank(tank);
    return true;
}

void TSession::RemoveSource(int x, int y) {
    TTankSettings tank = Settings().tank;
    if (tank.sources.Remove(x, y)) SetTank(tank);
}

// Like the barrier and the edges, the wave is changed in a copy of the tank; SetTank does the
// comparing, the undo step and the lines.
void TSession::SetPlaneWave(const TPlaneWave& wave) {
    TTankSettings tank = Settings().tank;
    tank.wave = wave;
    SetTank(tank);
}

void TSession::SetBarrier(const TBarrier& barrier) {
    TTankSettings tank = Settings().tank;
    tank.barrier = barrier;
    SetTank(tank);
}

void TSession::SetEdges(TEdges edges) {
    TTankSettings tank = Settings().tank;
    tank.edges = edges;
    SetTank(tank);
}

// Gives the standing sources and the wave the new period and amplitude. The sources keep their
// phases, so their offsets against each other stay.
void TSession::SetOscillation(const TOscillation& oscillation) {
    oscillation_ = oscillation;
    TTankSettings tank = Settings().tank;
    TSources sources;
    for (TPointSource source : tank.sources) {
        source.oscillation.period = oscillation.period;
        source.oscillation.amplitude = oscillation.amplitude;
        sources.Place(source);
    }
    tank.sources = sources;
    // With no wave there is nothing to drive; changing its numbers anyway would write a wave line
    // for a wave that is off.
    if (tank.wave.side != sideNone) {
        tank.wave.oscillation.period = oscillation.period;
        tank.wave.oscillation.amplitude = oscillation.amplitude;
    }
    SetTank(tank);
}

void TSession::FollowDrivers() {
    // After a change that did not come from the controls (a scenario's
    // lines, undo, a state) they show what drives the water, so that a
    // source placed next, or a new phase, keeps in step with those standing.
    const TTankSettings& tank = Settings().tank;
    const TOscillation* driver = nullptr;
    // The first source wins over the wave. The phase is not taken over, as it belongs to a single
    // source.
    if (!tank.sources.empty()) {
        driver = &tank.sources.begin()->oscillation;
    } else if (tank.wave.side != sideNone) {
        driver = &tank.wave.oscillation;
    }
    if (driver == nullptr) return;
    oscillation_.period = driver->period;
    oscillation_.amplitude = driver->amplitude;
}

const TPointSource* TSession::NearestSource(std::array<int, 2> cell) const {
    const TPointSource* nearest = nullptr;
    // Distances are compared squared, so a source 3 cells across and 4 down counts as 25. One
    // exactly on the radius still counts, and of two equally near the later in the list is taken.
    int nearestDistance = kGrabRadius * kGrabRadius;
    for (const TPointSource& source : Settings().tank.sources) {
        const int dx = source.x - cell[0];
        const int dy = source.y - cell[1];
        if (dx * dx + dy * dy <= nearestDistance) {
            nearest = &source;
            nearestDistance = dx * dx + dy * dy;
        }
    }
    return nearest;
}

void TSession::Grab(int pointer, std::array<int, 2> cell, bool remove) {
    // A single pointer can hold something at a time, and not during a wall stroke.
    if (stroke_ || grab_) return;
    const auto [x, y] = cell;
    switch (Settings().tool) {
        case toolSources: {
            const TPointSource* nearest = NearestSource(cell);
            if (remove) {
                if (nearest) RemoveSource(nearest->x, nearest->y);
                return;
            }
            if (nearest) {
                // The grab remembers the source's own cell, not the one pressed, because Drag
                // finds the source again by it.
                cell = {nearest->x, nearest->y};
            } else {
                TTankSettings tank = Settings().tank;
                // Tried before a step is opened, so a refusal leaves none behind.
                if (!tank.sources.Place({x, y, oscillation_})) {
                    sourceRefused_ = true;
                    return;
                }
                // Placing the source and dragging it on before release make one undo step.
                OpenStep(true);
                SetTankNow(tank);
                grab_ = TGrab{pointer, cell};
                return;
            }
            // If the source is then never moved, CloseStep finds no difference and drops the step.
            OpenStep(true);
            break;
        }
        case toolProbe:
            if (remove) {
                RemoveProbe();
                return;
            }
            WriteDragLine(SetProbe(x, y));
            break;
        case toolScreen:
            if (remove) {
                RemoveScreen();
                return;
            }
            // A screen begins with both ends in the pressed cell; dragging moves the second end.
            WriteDragLine(SetScreen(x, y, x, y));
            break;
        case toolDrops:
        case toolWalls:
            return;
    }
    // Set after the line is written: WriteDragLine takes a set grab_ as a sign that an earlier
    // line may be overwritten.
    grab_ = TGrab{pointer, cell};
}

void TSession::Drag(std::array<int, 2> cell) {
    const auto [x, y] = cell;
    switch (Settings().tool) {
        case toolSources: {
            TTankSettings tank = Settings().tank;
            const TPointSource* grabbed = tank.sources.At(grab_->cell[0], grab_->cell[1]);
            // A source does not push another aside: it waits where it is.
            if (cell == grab_->cell || !grabbed || tank.sources.At(x, y)) return;
            // Copied out before the removal, since the pointer leads into the very set that is
            // about to change.
            TPointSource moved = *grabbed;
            tank.sources.Remove(moved.x, moved.y);
            moved.x = x;
            moved.y = y;
            tank.sources.Place(moved);
            SetTankNow(tank);
            grab_->cell = cell;
            break;
        }
        case toolProbe:
            // Setting the probe again in the same cell would throw away what it has recorded.
            if (cell == grab_->cell) return;
            WriteDragLine(SetProbe(x, y));
            grab_->cell = cell;
            break;
        case toolScreen:
            // The grab's cell is not moved along here: it stays the fixed end of the screen.
            WriteDragLine(SetScreen(grab_->cell[0], grab_->cell[1], x, y));
            break;
        case toolDrops:
        case toolWalls:
            break;
    }
}

void TSession::PlaceProbe(int x, int y) {
    Write(SetProbe(x, y));
}

void TSession::PlaceScreen(int x0, int y0, int x1, int y1) {
    Write(SetScreen(x0, y0, x1, y1));
}

std::string TSession::SetProbe(int x, int y) {
    x = std::clamp(x, 0, kLastCell);
    y = std::clamp(y, 0, kLastCell);
    // This makes a new probe, with nothing recorded, in place of any old one. The line returned
    // holds the clamped cell, and the caller decides whether it is added or overwrites a drag's
    // last line.
    probe_.emplace(x, y);
    return Line(TCommandKind::PlaceProbe, x, y);
}

std::string TSession::SetScreen(int x0, int y0, int x1, int y1) {
    const auto clamped = [](int v) { return std::clamp(v, 0, kLastCell); };
    screen_.emplace(clamped(x0), clamped(y0), clamped(x1), clamped(y1));
    return Line(TCommandKind::PlaceScreen, clamped(x0), clamped(y0), clamped(x1), clamped(y1));
}

void TSession::RemoveProbe() {
    if (!probe_) return;
    probe_.reset();
    Write(Line(TCommandKind::RemoveProbe));
}

void TSession::RemoveScreen() {
    if (!screen_) return;
    screen_.reset();
    Write(Line(TCommandKind::RemoveScreen));
}

// Keeps a drag to one line by cutting the text back to where its last line began. If the press
// wrote at byte 120, the next move cuts back to 120 and writes there again. A tick or other line
// in between resets dragLineStart_, so the drag then goes on in a new line and nothing else is cut
// off.
void TSession::WriteDragLine(const std::string& line) {
    // The press that began the drag wrote its line before grab_ was set.
    const bool again = grab_ && dragLineStart_ != std::string::npos;
    const std::size_t start = again ? dragLineStart_ : scenario_.size();
    scenario_.resize(start);
    Write(line);
    // Set after Write, which clears it.
    dragLineStart_ = start;
}

// A state holds no instruments, so these lines go after a state line to put them back. A screen is
// given by its first and last cell.
std::string TSession::InstrumentLines() const {
    std::string lines;
    if (probe_) lines += Line(TCommandKind::PlaceProbe, probe_->X(), probe_->Y()) + "\n";
    if (screen_) {
        const auto& cells = screen_->Cells();
        lines += Line(TCommandKind::PlaceScreen, cells.front()[0], cells.front()[1],
                      cells.back()[0], cells.back()[1]) +
                 "\n";
    }
    return lines;
}

void TSession::RestartScreen() {
    if (!screen_) return;
    // Copied first: emplace ends the old screen before it makes the new one.
    const std::array<int, 2> from = screen_->Cells().front();
    const std::array<int, 2> to = screen_->Cells().back();
    screen_.emplace(from[0], from[1], to[0], to[1]);
}

void TSession::Record(const TPond& pond, std::int64_t ticks) {
    const auto count = static_cast<std::uint64_t>(ticks);
    // A call can stand for several ticks; the count tells the instruments how many.
    if (probe_) probe_->Record(pond.CurField(), pond.Ticks(), count);
    if (screen_) screen_->Record(pond.CurField(), count);
}

void TSession::SetTool(TTool tool) {
    if (tool == pond_.Settings().tool) return;
    // What a tool holds is its own: another tool lets it go where it is.
    if (grab_) {
        grab_.reset();
        if (openStep_ && openStep_->stroke) CloseStep();
    }
    pond_.SetTool(tool);
    Write(Line(TCommandKind::Tool, tool));
}

void TSession::ResetWater() {
    pond_.Reset();
    // The screen begins anew with the calm water, while the session's own tick count runs on.
    RestartScreen();
    Write(Line(TCommandKind::Reset));
}

// Ticks in a row share one step line: three calls of 1 tick leave a single line of 3. The line is
// rewritten until another line is written after it or it reaches kMaxStepTicks; with room for 10
// more, 25 ticks fill it up and put 15 in a new line.
void TSession::Tick(std::int64_t ticks) {
    if (ticks <= 0) return;
    if (probe_ || screen_) {
        pond_.StepWave(ticks, [this](const TPond& pond, std::int64_t n) { Record(pond, n); });
    } else {
        pond_.StepWave(ticks);
    }
    ticks_ += static_cast<std::uint64_t>(ticks);
    while (ticks > 0) {
        if (stepLineStart_ == std::string::npos || stepTicks_ == kMaxStepTicks) {
            // A placeholder whose start is looked up next; the count is filled in below.
            Write(Line(TCommandKind::Step, 0));
            // The search begins before the final newline, so it finds the end of the line before.
            // For the very first line it finds nothing, and npos + 1 wraps to 0, the start of the
            // text.
            stepLineStart_ = scenario_.rfind('\n', scenario_.size() - 2) + 1;
            stepTicks_ = 0;
        }
        const std::int64_t added = std::min(ticks, kMaxStepTicks - stepTicks_);
        stepTicks_ += added;
        ticks -= added;
        scenario_.resize(stepLineStart_);
        // Added directly, because Write would forget where the step line starts.
        scenario_ += Line(TCommandKind::Step, stepTicks_) + "\n";
    }
}

void TSession::DropAt(int x, int y, int amplitude) {
    Drop(x, y, amplitude);
    Write(Line(TCommandKind::Drop, x, y, amplitude));
}

// Changes the water but writes nothing: a press, a move and a drop command each have a line of
// their own, which the caller writes.
void TSession::Drop(int x, int y, int amplitude) {
    pond_.DropAt(x, y, amplitude);
    ++drops_;
    lastDrop_ = {x, y};
}

void TSession::Wall(int x0, int y0, int x1, int y1) {
    SetWalls({x0, y0, x1, y1}, true);
}

void TSession::Unwall(int x0, int y0, int x1, int y1) {
    SetWalls({x0, y0, x1, y1}, false);
}

void TSession::SetWalls(const TCellRectangle& rectangle, bool wall) {
    // Noted before the pond changes, while the old cells can still be read. A stroke may note one
    // cell several times; CloseStep sorts that out.
    if (openStep_ && notUndoable_ == 0) {
        // The cells that change, with what they were, for the step to bring back.
        const TWalls& walls = pond_.Walls();
        // The corners may come in either order and lie outside the field, so they are sorted and
        // cut to it before the cells are visited.
        const int left = std::max(std::min(rectangle.x0, rectangle.x1), 0);
        const int right = std::min(std::max(rectangle.x0, rectangle.x1), kLastCell);
        const int top = std::max(std::min(rectangle.y0, rectangle.y1), 0);
        const int bottom = std::min(std::max(rectangle.y0, rectangle.y1), kLastCell);
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                if (walls.Wall(x, y) != wall) {
                    openStep_->cells.emplace_back(x + kFieldSize * y, !wall);
                }
            }
        }
    }
    // Brushing over cells that are already so changes nothing, and then neither writes a line nor
    // restarts the screen.
    if (!pond_.SetWalls(rectangle, wall)) return;
    RestartScreen();
    Write(Line(wall ? TCommandKind::Wall : TCommandKind::Unwall, rectangle.x0, rectangle.y0,
               rectangle.x1, rectangle.y1));
}

void TSession::StrokeWall(int x, int y) {
    // Walls show only in this mode, so drawing selects it; with a step open, the switch becomes
    // part of the stroke's undo.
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
    Undoable([&] {
        pond_.SetPicture(picture);
        Write(PictureLine(name));
        // Kept under the name its line gives back, by which a replay finds it.
        pictureName_ = WrittenPictureName(name);
        pictures_.insert_or_assign(pictureName_, picture);
    });
    // Refers to the name kept as the map's key, which lasts until Restore clears the pictures.
    return pictures_.find(pictureName_)->first;
}

void TSession::SetTexture() {
    if (!pond_.HasOwnPicture()) return;
    Undoable([&] {
        pond_.SetTexture();
        pictureName_.clear();
        Write(Line(TCommandKind::Texture));
    });
}

void TSession::ShowKeptPicture(const std::string& name) {
    // The picture must have been kept under this name. Names in undo steps are, because pictures
    // are dropped only in Restore, which drops the steps too.
    pond_.SetPicture(pictures_.at(name));
    Write(PictureLine(name));
    pictureName_ = name;
}

void TSession::ClearWalls() {
    Undoable([&] { SetWalls({0, 0, kLastCell, kLastCell}, false); });
}

void TSession::Redraw() {
    if (pond_.ShowsFrame()) return;
    pond_.ShowFrame();
    Write(Line(TCommandKind::Redraw));
}

template <typename TChange>
void TSession::Undoable(TChange&& change) {
    // Inside an open step the change joins it: the first brush that also switches the obstacle is
    // undone together with its stroke. With undo switched off the change runs without any step.
    if (openStep_ || notUndoable_ > 0) {
        change();
        return;
    }
    OpenStep(false);
    change();
    CloseStep();
}

void TSession::OpenStep(bool stroke) {
    // A step already open stays, so it keeps the earliest settings as its before.
    if (openStep_ || notUndoable_ > 0) return;
    openStep_ = TOpenStep{Settings(), PictureInUse(), {}, stroke};
}

void TSession::CloseStep() {
    // Taken out first, so that no step is open any more while this one is worked out. Callers make
    // sure there is one.
    TOpenStep open = std::move(*openStep_);
    openStep_.reset();
    TUndoStep step{open.settings, Settings(), open.picture, PictureInUse(), {}, {}};
    // Each cell by what it was before its first change and is now.
    std::stable_sort(open.cells.begin(), open.cells.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Equal cells now stand together in the order of their changes, and the first holds the
    // original. Cell 500 turned from water to wall and back is noted as water, then wall; the
    // first entry matches what is there now, so the cell is left out.
    for (std::size_t i = 0; i < open.cells.size(); ++i) {
        const auto [cell, before] = open.cells[i];
        if (i > 0 && open.cells[i - 1].first == cell) continue;
        const bool now = pond_.Walls().Cells()[cell];
        if (now != before) (now ? step.walled : step.watered).push_back(cell);
    }
    // A step without effect returns before undone_ is cleared, so an idle press does not cost the
    // user what could be redone.
    if (!DifferUndoably(step.before, step.after) && step.pictureBefore == step.pictureAfter &&
        step.walled.empty() && step.watered.empty()) {
        return;
    }
    // What was undone no longer fits on top of a new change.
    undone_.clear();
    done_.push_back(std::move(step));
    if (done_.size() > kUndoSteps) done_.erase(done_.begin());
}

void TSession::Undo() {
    if (!CanUndo()) return;
    // Moved out of its list before it is applied, then handed to the other list, so a step is in
    // one of them at most.
    TUndoStep step = std::move(done_.back());
    done_.pop_back();
    Apply(step, false);
    undone_.push_back(std::move(step));
}

void TSession::Redo() {
    if (!CanRedo()) return;
    TUndoStep step = std::move(undone_.back());
    undone_.pop_back();
    Apply(step, true);
    done_.push_back(std::move(step));
}

// Goes through the ordinary setters, so undoing writes lines and a replay repeats it. The guard
// keeps those setters from recording the undo as a step of its own.
void TSession::Apply(const TUndoStep& step, bool after) {
    const TNotUndoable applying(*this);
    const TSettings& settings = after ? step.after : step.before;
    ChangeSettingsNow(settings.strength, settings.damping);
    SetPlainBackground(settings.plainBackground);
    const std::string& picture = after ? step.pictureAfter : step.pictureBefore;
    if (picture.empty()) {
        SetTexture();
    } else if (picture != PictureInUse()) {
        ShowKeptPicture(picture);
    }
    SetObstacle(settings.obstacle);
    SetTankNow(settings.tank);
    // Cells that became wall are water again, and the other way round.
    const auto& walls = after ? step.walled : step.watered;
    const auto& waters = after ? step.watered : step.walled;
    // Neighbouring cells are joined into rectangles, so that one line can cover many of them.
    for (const TCellRectangle& rectangle : CoveringRectangles(walls)) SetWalls(rectangle, true);
    for (const TCellRectangle& rectangle : CoveringRectangles(waters)) SetWalls(rectangle, false);
}

TSessionState TSession::State() const {
    TSessionState state;
    state.ticks = ticks_;
    state.settings = Settings();
    if (pond_.HasOwnPicture()) state.pictureName = pictureName_;
    // Pointers held are reduced to a yes or no, as their trails are written as one mouse's.
    state.held = !held_.empty();
    if (stroke_) state.stroke = TStrokeState{stroke_->erase, stroke_->cell};
    state.cur = pond_.CurField();
    state.old = pond_.OldField();
    const auto walls = pond_.Walls().Cells();
    std::copy(walls.begin(), walls.end(), state.walls.begin());
    if (pond_.ShowsFrame()) {
        state.shown = TShownKind::Frame;
    } else if (pond_.Shown() == pond_.Background()) {
        state.shown = TShownKind::Background;
    } else {
        // An obstacle or walls changed since the last tick, which drew the
        // ones before over its frame: kept as the difference from the frame
        // with those in effect, nothing but where they differ.
        state.shown = TShownKind::Pixels;
        const TPicture frame = pond_.Frame();
        state.shownPixels.reserve(3 * kFieldCells);
        for (int y = 0; y < kPictureSize; ++y) {
            const std::uint8_t* shown = pond_.Shown().Row(y);
            const std::uint8_t* framed = frame.Row(y);
            for (int i = 0; i < 4 * kPictureSize; ++i) {
                // The fourth byte of each pixel is left out, which gives three per pixel.
                if (i % 4 != 3) {
                    // The difference wraps at 256, and adding it back the same way restores the
                    // byte: shown 10 over framed 250 gives 16, and 250 + 16 = 266 wraps to 10.
                    state.shownPixels.push_back(static_cast<std::uint8_t>(shown[i] - framed[i]));
                }
            }
        }
    }
    return state;
}

void TSession::Restore(const TSessionState& state, const TPicture* picture) {
    pond_.Restore(state.settings, state.cur, state.old, state.walls, picture, state.ticks);
    // The frame is shown first because the pixels are kept as a difference from it.
    if (state.shown != TShownKind::Background) pond_.ShowFrame();
    if (state.shown == TShownKind::Pixels) pond_.ShowDifference(state.shownPixels);
    ticks_ = state.ticks;
    held_.clear();
    // Whichever pointer held or drew before, the mouse goes on with it, since replayed lines come
    // in as the mouse.
    if (state.held) held_.push_back(kMousePointer);
    stroke_.reset();
    if (state.stroke) stroke_ = TStroke{kMousePointer, state.stroke->erase, state.stroke->cell};
    grab_.reset();
    heldKeys_.clear();
    FollowDrivers();
    // The instruments stay where they stand and record the new water afresh.
    if (probe_) probe_.emplace(probe_->X(), probe_->Y());
    RestartScreen();
    pictures_.clear();
    pictureName_.clear();
    if (picture != nullptr) {
        pictureName_ = state.pictureName;
        pictures_.emplace(pictureName_, *picture);
    }
    // The old steps describe changes to other water and name pictures just dropped, so they cannot
    // be applied any more.
    done_.clear();
    undone_.clear();
    openStep_.reset();
    scenario_.clear();
    if (picture != nullptr || state.pictureName.empty()) {
        Write(StateLine(state));
    } else {
        // Its picture missing, the session goes on over the texture.
        TSessionState without = state;
        without.pictureName.clear();
        Write(StateLine(without));
    }
    // Added after the state's line, so that a replay of this text sets up the instruments too.
    scenario_ += InstrumentLines();
}

TCheckpoint TSession::Checkpoint() {
    // The next tick begins a step line of its own, so that what follows
    // the checkpoint is whole lines.
    stepLineStart_ = std::string::npos;
    // A drag still going on must also start a new line. Rewriting its old one would cut the text
    // back to before the checkpoint's byte count.
    dragLineStart_ = std::string::npos;
    return {State(), scenario_.size()};
}

std::string TSession::ScenarioSince(const TCheckpoint& checkpoint) const {
    // Restore starts the text anew, which can leave it shorter than at the checkpoint; without the
    // limit substr would throw.
    const std::size_t from = std::min(checkpoint.scenarioBytes, scenario_.size());
    return StateLine(checkpoint.state) + "\n" + scenario_.substr(from);
}

// Gives the full text, with its history, while the ticks to replay are few and it is no longer
// than the state; otherwise the state stands in for the history.
std::string TSession::SavedScenario() const {
    std::string state = StateLine(State()) + "\n" + InstrumentLines();
    if (ticks_ <= kMostTicksSavedAsDone && scenario_.size() <= state.size()) return scenario_;
    return state;
}

void TSession::Write(const std::string& line) {
    scenario_ += line;
    scenario_ += '\n';
    // Any new line ends the ones being rewritten, so Tick and WriteDragLine set their start again
    // after calling this.
    stepLineStart_ = std::string::npos;
    dragLineStart_ = std::string::npos;
}

}  // namespace kt
