// The session: the one object every front-end talks to. The window, the page
// and the runner's player hand it raw input (pointers with their button and
// Shift, the view's keys, the controls' new values, pictures by name, the
// timer's ticks); what each one means — a drop, a wall, an erased wall, a
// cursor step — is decided here, once. It keeps what was done as a scenario
// in the runner's language, which played back from a fresh session gives
// exactly the fields and picture the session had at the same tick.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kernels/kernels.h"
#include "pond/controls.h"
#include "pond/pond.h"
#include "render/picture.h"
#include "session/instruments.h"
#include "session/session_state.h"
#include "sim/obstacle.h"
#include "sim/walls.h"

namespace kt {

/// Pictures of one's own by the names their `picture` lines give them.
using TScenarioPictures = std::map<std::string, TPicture, std::less<>>;

/// A pointer's button: the primary one (any but the right one), or the
/// secondary one, which erases where the primary one draws walls.
enum class TButton : std::uint8_t { Primary, Secondary };

/// A point of a session to go on from: its state then, and where its
/// scenario stood.
struct TCheckpoint {
    TSessionState state;
    std::size_t scenarioBytes = 0;
};

/// Sessions of at most this many ticks are saved as what was done in them,
/// which replays at once; longer ones as their state.
inline constexpr std::uint64_t kMostTicksSavedAsDone = 3'000;

/// The keys the view takes: the arrows move its cursor cell, Space and Enter
/// press there as a pointer does, held while the cursor moves.
enum class TViewKey : std::uint8_t { Left, Right, Up, Down, Space, Enter };

/// Pointer ids: the front-ends' pointers (the window's mouse, the page's
/// fingers and pens) are any ids but this one, the view's keyboard cursor's.
inline constexpr int kKeyboardPointer = -1;
/// The pointer of a scenario's `press`, `move` and `release` and the window's mouse.
inline constexpr int kMousePointer = 0;

/// The tank's tools grab a source within this many cells of the press.
inline constexpr int kGrabRadius = 4;

/// Shift and an arrow move the cursor by this many cells.
inline constexpr int kCursorStride = 16;

/// How many steps back Undo reaches; older ones are forgotten.
inline constexpr std::size_t kUndoSteps = 100;

class TSession {
public:
    /// A fresh pond; the scenario begins with the settings it starts with.
    explicit TSession(const TKernels& kernels = ActiveKernels());

    // --- Raw input on the view, in view positions ----------------------------
    /// A pointer goes down. With the drops tool it drops at the cell under
    /// it and is held, dropping at each move, until it comes up. With the
    /// walls tool it begins a stroke of the wall brush, erasing with the
    /// secondary button or Shift; one pointer strokes at a time, and others
    /// going down meanwhile are left alone. The tank's tools take the same
    /// gestures: the sources tool grabs the source within kGrabRadius cells
    /// or places a new one (with Oscillation()) and drags it, one undo step
    /// from press to release, and removes the nearest one with the secondary
    /// button or Shift; the probe tool places and drags the probe, the
    /// screen tool draws the screen from the press to where the pointer is;
    /// with the secondary button or Shift each removes its instrument.
    void PointerDown(int pointer, int x, int y, TButton button = TButton::Primary,
                     bool shift = false);
    /// A pointer moves: a held one drops or strokes there; any other does nothing.
    void PointerMove(int pointer, int x, int y);
    /// A pointer comes up: its stroke ends; the last held one releases.
    void PointerUp(int pointer);
    /// A key goes down on the view; returns whether the view takes it. The
    /// arrows move the cursor cell (with Shift, kCursorStride cells),
    /// Space or Enter press at it as the keyboard's pointer (Shift as a
    /// pointer's), and moving while one is held drags. A held key's repeats
    /// and a second press key while one is held do nothing.
    bool KeyDown(TViewKey key, bool shift = false);
    /// A key comes up; returns whether it was one the view held.
    bool KeyUp(TViewKey key);
    /// The view lost the keyboard: keys lifted elsewhere never come back.
    void LoseKeys();
    /// The keyboard's cursor cell, which the view shows.
    std::array<int, 2> Cursor() const { return cursor_; }
    /// Puts the cursor on `cell`, clamped to the field: where a view that
    /// takes a new session had it, so that it stays where the user left it.
    void PlaceCursor(std::array<int, 2> cell);

    // --- The controls --------------------------------------------------------
    /// The spin editors' values, clamped to their ranges.
    void ChangeSettings(int strength, int damping);
    /// The check box is now `plain`: the background follows at once.
    void SetPlainBackground(bool plain);
    /// An option button is ticked; the obstacle takes effect at the next tick.
    void SetObstacle(TObstacleMode mode);
    /// What pressing on the view does ("Wände zeichnen" ticked or clear).
    void SetTool(TTool tool);
    /// The reset button: calm water over the background.
    void ResetWater();
    /// `picture` takes the textured picture's place (see TPond::SetPicture),
    /// written as the line `picture NAME` and kept under the name that line
    /// gives back, `name` being the picture's file or the name the page keeps
    /// it under. Returns the name it is kept under.
    const std::string& SetPicture(const std::string& name, const TPicture& picture);
    /// The textured picture again, written as `picture texture`.
    void SetTexture();
    /// "Wände löschen": no drawn wall left, written as one `unwall` line of
    /// the whole field; nothing when there is none.
    void ClearWalls();

    // --- The ripple tank -----------------------------------------------------
    /// The tank's settings become `tank`: written as the `unsource`,
    /// `source`, `wave`, `edges` and `barrier` lines of what changed, and an
    /// undo step as the other settings are.
    void SetTank(const TTankSettings& tank);
    /// A source at its cell, in place of one there; false when
    /// kMostSources stand elsewhere already.
    bool PlaceSource(const TPointSource& source);
    /// Takes the source at cell (x, y) away; nothing when none stands there.
    void RemoveSource(int x, int y);
    void SetPlaneWave(const TPlaneWave& wave);
    void SetBarrier(const TBarrier& barrier);
    void SetEdges(TEdges edges);
    /// What the tank's controls set for its sources: the period and the
    /// amplitude drive every point source and the plane wave alike, as one
    /// motor drives all the dippers of a real tank, and are written as
    /// their lines; the phase is that of the sources placed from now on.
    /// Whenever the tank changes otherwise (a scenario's lines, undo, a
    /// state), the period and amplitude become those of its first source,
    /// or of the plane wave when there is none.
    void SetOscillation(const TOscillation& oscillation);
    const TOscillation& Oscillation() const { return oscillation_; }

    // --- The tank's instruments ----------------------------------------------
    // A probe and a screen, placed by their tools or by these calls, record
    // at every tick from the next on, for the front-ends' graphs. They change
    // nothing in the water; their places are written (`place-probe`,
    // `place-screen`, `remove-…`; a drag's places as one line), so that a
    // saved session or a link opens with them. The screen's mean starts
    // afresh whenever what shapes the waves changes: the tank, the obstacle
    // or its walls, the damping, a reset.

    /// The probe at cell (x, y), clamped to the field, recording afresh.
    void PlaceProbe(int x, int y);
    void RemoveProbe();
    /// The screen along the line of cells from (x0, y0) to (x1, y1), clamped.
    void PlaceScreen(int x0, int y0, int x1, int y1);
    void RemoveScreen();
    const std::optional<TProbe>& Probe() const { return probe_; }
    const std::optional<TScreen>& Screen() const { return screen_; }

    // --- Undo and redo -------------------------------------------------------
    // What the user does to the drawn walls (a stroke, press to release, is
    // one step; so is ClearWalls), the obstacle, the settings (strength,
    // damping, plain background) and the picture is kept as steps to undo;
    // drops, ticks, reset and the tool are not: the water is no one's work.
    // An undo or redo is written as the ordinary lines that make the change,
    // so that the scenario plays it back as any other. A new step forgets
    // the steps undone; at most kUndoSteps are kept.

    /// True when there is a step to undo and no stroke of the wall brush is held.
    bool CanUndo() const { return CanStep(done_); }
    /// True when there is an undone step to do again and no stroke is held.
    bool CanRedo() const { return CanStep(undone_); }
    /// Brings back what was before the last step; nothing when !CanUndo().
    void Undo();
    /// Does the last undone step again; nothing when !CanRedo().
    void Redo();

    /// While one lives, changes to the session make no undo step: those of a
    /// played scenario, which are its own and not the user's work.
    class TNotUndoable {
    public:
        explicit TNotUndoable(TSession& session) : session_(session) { ++session_.notUndoable_; }
        ~TNotUndoable() { --session_.notUndoable_; }
        TNotUndoable(const TNotUndoable&) = delete;
        TNotUndoable& operator=(const TNotUndoable&) = delete;

    private:
        TSession& session_;
    };

    // --- The picture while the timer stands ----------------------------------
    /// Shows the frame of the water as it stands, as the next tick would
    /// compose it but without a tick: a change made while the timer stands
    /// (an obstacle, the background, walls, a picture, a reset) shows at
    /// once. Written as `redraw`; nothing when that frame already shows.
    /// A drop lands in OldField, so its rings show from the next tick on.
    void Redraw();

    // --- The timer -----------------------------------------------------------
    /// `ticks` timer ticks; only the last one's frame is composed.
    void Tick(std::int64_t ticks = 1);

    // --- What a script asks for, as no control can ---------------------------
    /// A drop at cell (x, y) of the given amplitude, with the strength in effect.
    void DropAt(int x, int y, int amplitude);
    /// Makes the cells of the rectangle with corners (x0, y0) and (x1, y1),
    /// inclusive, in any order, wall; the parts outside the field are left out.
    void Wall(int x0, int y0, int x1, int y1);
    /// Makes the cells of the rectangle water again, as Wall takes it.
    void Unwall(int x0, int y0, int x1, int y1);

    // --- Its whole state -----------------------------------------------------
    /// Everything the session's future and its shown picture depend on.
    TSessionState State() const;
    /// Goes on from `state` as if it had run to it, its own picture being
    /// `picture` (nullptr when the state names none). Its scenario is then
    /// the `state` line alone; keys held are let go and pointers held become
    /// the mouse.
    void Restore(const TSessionState& state, const TPicture* picture);
    /// The state now, from which ScenarioSince tells what follows: taken at
    /// a recording's start, so that its GIF needs no replay of what came before.
    TCheckpoint Checkpoint();
    /// The scenario from `checkpoint` on: its `state` line, then the lines
    /// written since. For a checkpoint of this session since its last Restore.
    std::string ScenarioSince(const TCheckpoint& checkpoint) const;
    /// What saving the session writes: a scenario that opens at once in the
    /// state the session is in. That is what was done in it while that is
    /// at most kMostTicksSavedAsDone ticks and no longer than its `state`
    /// line, else the `state` line.
    std::string SavedScenario() const;

    // --- What it holds -------------------------------------------------------
    /// The session so far as scenario text, one command a line, each line
    /// ending in a newline.
    const std::string& Scenario() const { return scenario_; }
    /// Ticks run since the session began: the sum of its `step` lines.
    std::uint64_t Ticks() const { return ticks_; }
    /// Every picture put under the water in this session, by the name its
    /// `picture` line gives, for replaying the scenario.
    const TScenarioPictures& Pictures() const { return pictures_; }
    /// True once a picture of one's own was put under the water: the
    /// scenario names it, but a link made of it cannot hold it.
    bool UsedOwnPicture() const { return !pictures_.empty(); }
    /// True while a pointer or key holds the "mouse" down and drops.
    bool Held() const { return !held_.empty(); }
    /// True while a stroke of the wall brush erases.
    bool Erasing() const { return stroke_ && stroke_->erase; }
    /// True while a pointer drags a source, the probe or the screen.
    bool Grabbing() const { return grab_.has_value(); }
    /// True just after a press of the sources tool that would have placed a
    /// source but kMostSources stood already, until the pointer's next
    /// event: the front-ends say so.
    bool SourceRefused() const { return sourceRefused_; }
    /// How many pebbles input and DropAt have dropped, and the cell of the
    /// last: a front-end that tells others of each drop compares the count.
    std::uint64_t Drops() const { return drops_; }
    std::array<int, 2> LastDropCell() const { return lastDrop_; }

    const TPond& Pond() const { return pond_; }
    const TSettings& Settings() const { return pond_.Settings(); }

private:
    void Write(const std::string& line);
    /// ChangeSettings, as part of whatever step is being made.
    void ChangeSettingsNow(int strength, int damping);
    /// SetTank, as part of whatever step is being made.
    void SetTankNow(const TTankSettings& tank);
    /// The brush at view position (x, y): a round brush of radius kBrushRadius
    /// at the cell under it and, from the stroke's previous cell, at every
    /// cell of the line walk between, so that a quick drag leaves no gaps.
    /// Ticks "eigene Wände". Each dab is written as its `wall` or `unwall` lines.
    void StrokeWall(int x, int y);
    /// The brush at a cell, its rectangles written.
    void Brush(int x, int y, bool erase);
    /// Walls or clears the rectangle and writes it when it changed a cell.
    void SetWalls(const TCellRectangle& rectangle, bool wall);
    /// A drop at cell (x, y), counted.
    void Drop(int x, int y, int amplitude);
    /// The view position of the cursor cell, as a click on it gives.
    int CursorPosition(int axis) const { return cursor_[axis] * kViewScale; }

    /// What an undo step changes, before and after it: the settings but
    /// the tool, the own picture's name (empty for the texture), and the
    /// cells that became wall and water (indices x + 256 * y, ascending).
    struct TUndoStep {
        TSettings before, after;
        std::string pictureBefore, pictureAfter;
        std::vector<std::uint16_t> walled, watered;
    };
    /// A step being made: what was before it, and each wall cell it changed
    /// with its value before.
    struct TOpenStep {
        TSettings settings;
        std::string picture;
        std::vector<std::pair<std::uint16_t, bool>> cells;
        bool stroke = false;  // ends with the stroke, not with its call
    };
    /// Makes `change` an undo step of its own, or part of the open one.
    template <typename TChange>
    void Undoable(TChange&& change);
    /// Opens a step, unless one is open or changes make none.
    void OpenStep(bool stroke);
    /// Keeps the open step when it changed anything, forgetting the undone ones.
    void CloseStep();
    /// Makes the settings, the picture and the walls `step`'s after or before.
    void Apply(const TUndoStep& step, bool after);
    /// Whether `steps`' last one may be taken now.
    bool CanStep(const std::vector<TUndoStep>& steps) const {
        return !steps.empty() && !stroke_ && !grab_;
    }
    /// A tank's tool pressed at `cell`: grabs, places or removes what it sets.
    void Grab(int pointer, std::array<int, 2> cell, bool remove);
    /// The grabbed source, probe or screen's end follows the pointer to `cell`.
    void Drag(std::array<int, 2> cell);
    /// The source nearest to `cell` within kGrabRadius, or nullptr.
    const TPointSource* NearestSource(std::array<int, 2> cell) const;
    /// The screen's mean from now on, when there is one.
    void RestartScreen();
    /// The oscillation's period and amplitude those of the tank's first driver.
    void FollowDrivers();
    /// The instruments' record of the tick the pond just ran.
    void Record(const TPond& pond, std::int64_t ticks);
    /// The lines that place the instruments there are.
    std::string InstrumentLines() const;
    /// The probe at cell (x, y), or the screen from (x0, y0) to (x1, y1),
    /// clamped and recording afresh; returns its line, unwritten.
    std::string SetProbe(int x, int y);
    std::string SetScreen(int x0, int y0, int x1, int y1);
    /// Writes `line`, an instrument's place, in place of the one this drag
    /// wrote last while that is the last line: an instrument dragged is
    /// written where it ends. A line of an earlier press, or one before a
    /// checkpoint, recorded or saved, stays.
    void WriteDragLine(const std::string& line);
    /// The own picture's name, empty while the texture is in use.
    std::string PictureInUse() const { return pond_.HasOwnPicture() ? pictureName_ : ""; }
    /// Puts the kept picture of `name` under the water and writes its line.
    void ShowKeptPicture(const std::string& name);

    /// A source, the probe or the screen held by a pointer; `cell` is the
    /// source's or the probe's, or the screen's first end.
    struct TGrab {
        int pointer;
        std::array<int, 2> cell;
    };

    struct TStroke {
        int pointer;
        bool erase;
        std::optional<std::array<int, 2>> cell;  // the stroke's last brush
    };

    TPond pond_;
    std::string scenario_;
    std::uint64_t ticks_ = 0;
    std::size_t stepLineStart_ = std::string::npos;  // of a last line that is a step
    std::int64_t stepTicks_ = 0;                     // the ticks that line holds
    std::size_t dragLineStart_ = std::string::npos;  // of a last line a drag wrote
    std::vector<int> held_;                          // pointers down that drop
    std::optional<TStroke> stroke_;
    std::optional<TGrab> grab_;
    bool sourceRefused_ = false;
    TOscillation oscillation_;
    std::optional<TProbe> probe_;
    std::optional<TScreen> screen_;
    std::array<int, 2> cursor_{kPictureSize / 2, kPictureSize / 2};
    std::uint64_t drops_ = 0;
    std::array<int, 2> lastDrop_{0, 0};
    std::vector<TViewKey> heldKeys_;  // press keys down, in order
    TScenarioPictures pictures_;
    std::string pictureName_;        // of the own picture under the water, if any
    std::vector<TUndoStep> done_;    // oldest first
    std::vector<TUndoStep> undone_;  // the last undone last
    std::optional<TOpenStep> openStep_;
    int notUndoable_ = 0;  // TNotUndoable alive
};

}  // namespace kt
