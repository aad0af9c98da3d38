// Scenarios: scripted events for the headless runner, one command a line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "session/scenario_error.h"
#include "session/session_state.h"

namespace kt {

enum class TCommandKind {
    Strength,    ///< a: the strength control's new value, 1..50
    Damping,     ///< a: the damping control's new value, 0..100
    Background,  ///< a: the TBackground
    Obstacle,    ///< a: the TObstacleMode
    Drop,        ///< a, b: the centre cell; c: the amplitude
    Press,       ///< a, b: the view position
    Move,        ///< a, b: the view position
    Release,
    Step,  ///< a: how many ticks
    Reset,
    SaveFrame,    ///< path
    SaveFields,   ///< path
    Wall,         ///< a, b, c, d: the corner cells x0, y0, x1, y1, inclusive, in any order
    Unwall,       ///< a, b, c, d: as Wall
    Picture,      ///< path: the picture's name, a file's for the runner
    Texture,      ///< the textured picture the program carries
    Tool,         ///< a: the TTool, what pressing on the view does
    State,        ///< state: the whole session's; path: its word
    SaveSession,  ///< path
    Redraw,       ///< the frame of the water as it stands, without a tick
    Source,       ///< a, b: the cell; c: the period; d: the amplitude; e: the phase
    Unsource,     ///< a, b: the cell of the source taken away
    Wave,         ///< a: the TSide; b: the period; c: the amplitude
    Barrier,      ///< a: the column; b: the slits; c: their width; d: their spacing
    Probe,        ///< a, b: the cell; c: the ticks; path
    Screen,       ///< a, b, c, d: the line's ends x0, y0, x1, y1; e: the ticks; path
    Edges,        ///< a: the TEdges
    PlaceProbe,   ///< a, b: the probe's cell, shown and recorded by the front-ends
    PlaceScreen,  ///< a, b, c, d: the screen's ends x0, y0, x1, y1
    RemoveProbe,
    RemoveScreen,
};

struct TCommand {
    TCommandKind kind = TCommandKind::Reset;
    std::int64_t a = 0, b = 0, c = 0, d = 0, e = 0;
    std::string path;
    std::uint64_t line = 0;  ///< where it stands in the scenario, from 1
    std::shared_ptr<const TSessionState> state;
};

/// Limits far beyond any written or generated scenario, so that endless or
/// wrong input (/dev/zero, a picture) ends in an error instead of taking all
/// memory. A reader needs no more than kMaxScenarioBytes + 1 bytes to know.
constexpr std::size_t kMaxScenarioBytes = 16 << 20;
constexpr std::size_t kMaxLineBytes = 8 << 10;
// A `state` line may be longer: up to kMaxStateLineBytes.

/// The most ticks one step command may ask for.
constexpr std::int64_t kMaxStepTicks = 1'000'000'000;

/// What is wrong with a scenario longer than kMaxScenarioBytes.
TScenarioMessage ScenarioTooLongMessage();

/// Reads a whole scenario; throws TScenarioError at the first bad line. A
/// leading UTF-8 byte-order mark is skipped; the messages quote only a short,
/// escaped excerpt of what they object to.
std::vector<TCommand> ParseScenario(std::string_view text);

/// Reads a scenario as ParseScenario does, some lines at a time, for a
/// caller that must not wait for a whole one (the page).
class TScenarioReader {
public:
    /// Reads from `text`, which must stay alive until all is read; throws
    /// TScenarioError when it is too long.
    explicit TScenarioReader(std::string_view text);
    /// Reads up to `lines` more lines, or all that are left when 0; throws
    /// TScenarioError at the first bad line. Returns true when all is read.
    bool Read(std::uint64_t lines = 0);
    /// The commands read so far, to be taken when all is read.
    std::vector<TCommand>& Commands() { return scenario_; }

private:
    std::string_view rest_;
    std::uint64_t number_ = 0;  // of the last line read
    std::vector<TCommand> scenario_;
};

/// The word of `picture texture`, which no picture's name can be.
inline constexpr const char* kTextureWord = "texture";

/// The line `picture NAME` that puts the picture of `name` under the water,
/// which reads back as exactly that name (see PictureArgument in
/// session/language.h): as it is where it can be, else in quotes with
/// escapes, `picture "texture"` for a picture named so.
std::string PictureLine(std::string_view name);

/// The name PictureLine(name) reads back as: `name`, but for a NUL byte,
/// which no file's name holds and no line does, written as `_`.
std::string WrittenPictureName(std::string_view name);

/// The ticks a scenario's step commands add up to: the work of playing it,
/// whatever `state` lines it goes on from.
std::uint64_t CountStepTicks(const std::vector<TCommand>& scenario);

/// The line `state WORD` that restores `state`.
std::string StateLine(const TSessionState& state);

/// The ticks a scenario's run ends at: its last `state` line's and the
/// steps after it.
std::uint64_t CountTicks(const std::vector<TCommand>& scenario);

}  // namespace kt
