#include "session/language.h"

#include <array>
#include <climits>

#include "pond/controls.h"
#include "session/instruments.h"
#include "sim/drop.h"
#include "sim/obstacle.h"
#include "sim/source.h"
#include "text/escaped.h"

namespace kt {

namespace {

// The obstacles' words, in the order of their modes.
constexpr auto kObstacleWords = [] {
    std::array<const char*, kObstacleModes> words{};
    for (int i = 0; i < kObstacleModes; ++i) words[i] = kObstacles[i].word;
    return words;
}();

constexpr const char* kPictureKeywords[] = {kTextureWord};

// Positions and cells: any 32-bit integer, clipped where it is used.
constexpr TArgument Coordinate(const char* name) {
    return {.name = name, .kind = TArgumentKind::Number, .least = INT_MIN, .most = INT_MAX};
}

constexpr TArgument Setting(const TSpinControl& control) {
    return {.name = "N",
            .kind = TArgumentKind::Number,
            .least = control.minimum,
            .most = control.maximum};
}

constexpr TArgument kStrengthArguments[] = {Setting(kStrengthControl)};
constexpr TArgument kDampingArguments[] = {Setting(kDampingControl)};
constexpr TArgument kBackgroundArguments[] = {
    {.name = "BACKGROUND", .kind = TArgumentKind::Choice, .choices = kBackgroundWords}};
constexpr TArgument kObstacleArguments[] = {
    {.name = "OBSTACLE", .kind = TArgumentKind::Choice, .choices = kObstacleWords}};
constexpr TArgument kToolArguments[] = {
    {.name = "TOOL", .kind = TArgumentKind::Choice, .choices = kToolWords}};
constexpr TArgument kRectangleArguments[] = {Coordinate("X0"), Coordinate("Y0"), Coordinate("X1"),
                                             Coordinate("Y1")};
constexpr TArgument kPictureArguments[] = {
    {.name = "FILE", .kind = TArgumentKind::PictureName, .choices = kPictureKeywords}};
constexpr TArgument kDropArguments[] = {Coordinate("X"),
                                        Coordinate("Y"),
                                        {.name = "A",
                                         .kind = TArgumentKind::Number,
                                         .least = INT_MIN,
                                         .most = INT_MAX,
                                         .optional = true,
                                         .fallback = kDropAmplitude}};
constexpr TArgument kPositionArguments[] = {Coordinate("X"), Coordinate("Y")};
constexpr TArgument kStepArguments[] = {{.name = "N",
                                         .kind = TArgumentKind::Number,
                                         .least = 0,
                                         .most = kMaxStepTicks,
                                         .optional = true,
                                         .fallback = 1,
                                         .writtenAlways = true}};
constexpr TArgument kFileArguments[] = {{.name = "FILE", .kind = TArgumentKind::FileName}};
constexpr TArgument kStateArguments[] = {{.name = "STATE", .kind = TArgumentKind::State}};

constexpr TArgument Ranged(const char* name, std::int64_t least, std::int64_t most) {
    return {.name = name, .kind = TArgumentKind::Number, .least = least, .most = most};
}
// A cell an instrument or a source stands on: within the field.
constexpr TArgument Cell(const char* name) {
    return Ranged(name, 0, kFieldSize - 1);
}
constexpr TArgument kPeriod = Ranged("PERIOD", kLeastPeriod, kMostPeriod);
constexpr TArgument kAmplitude = Ranged("A", 1, kMostAmplitude);
constexpr TArgument kMeasuredTicks = Ranged("TICKS", 1, kMaxStepTicks);
// A probe's file holds no more ticks than a probe keeps.
constexpr TArgument kProbedTicks = Ranged("TICKS", 1, static_cast<std::int64_t>(kProbeTicks));
constexpr TArgument kSourceArguments[] = {Cell("X"),
                                          Cell("Y"),
                                          kPeriod,
                                          kAmplitude,
                                          {.name = "PHASE",
                                           .kind = TArgumentKind::Number,
                                           .least = 0,
                                           .most = kMostPhase,
                                           .optional = true,
                                           .fallback = 0}};
constexpr TArgument kCellArguments[] = {Cell("X"), Cell("Y")};
constexpr TArgument kEdgeArguments[] = {
    {.name = "EDGES", .kind = TArgumentKind::Choice, .choices = kEdgeWords}};
constexpr TArgument kWaveArguments[] = {
    {.name = "SIDE", .kind = TArgumentKind::Choice, .choices = kSideWords}, kPeriod, kAmplitude};
constexpr TArgument kBarrierArguments[] = {
    Ranged("X", kLeastBarrierColumn, kMostBarrierColumn), Ranged("SLITS", 1, kMostSlits),
    Ranged("WIDTH", 1, kMostSlitWidth), Ranged("SPACING", 0, kMostSlitSpacing)};
constexpr TArgument kProbeArguments[] = {
    Cell("X"), Cell("Y"), kProbedTicks, {.name = "FILE", .kind = TArgumentKind::FileName}};
constexpr TArgument kLineArguments[] = {Cell("X0"), Cell("Y0"), Cell("X1"), Cell("Y1")};
constexpr TArgument kScreenArguments[] = {
    Cell("X0"), Cell("Y0"),     Cell("X1"),
    Cell("Y1"), kMeasuredTicks, {.name = "FILE", .kind = TArgumentKind::FileName}};

constexpr TWord kWords[] = {
    // sets the strength control
    {kStrengthControl.word, TCommandKind::Strength, kStrengthArguments},
    // sets the damping control
    {kDampingControl.word, TCommandKind::Damping, kDampingArguments},
    // clears or ticks the plain background
    {"background", TCommandKind::Background, kBackgroundArguments},
    // ticks an obstacle's option button
    {"obstacle", TCommandKind::Obstacle, kObstacleArguments},
    // makes the cells of a rectangle, corners included, wall
    {"wall", TCommandKind::Wall, kRectangleArguments},
    // makes the cells of a rectangle, corners included, water again
    {"unwall", TCommandKind::Unwall, kRectangleArguments},
    // puts a PNG or JPEG file under the water, or the built-in texture again
    {"picture", TCommandKind::Picture, kPictureArguments, TCommandKind::Texture},
    // a drop at a cell, of amplitude A
    {"drop", TCommandKind::Drop, kDropArguments},
    // presses the mouse on the view
    {"press", TCommandKind::Press, kPositionArguments},
    // moves the mouse on the view
    {"move", TCommandKind::Move, kPositionArguments},
    // releases the mouse
    {"release", TCommandKind::Release, {}},
    // what a press on the view does: drops, or walls drawn while "Wände zeichnen" is ticked
    {"tool", TCommandKind::Tool, kToolArguments},
    // N timer ticks
    {"step", TCommandKind::Step, kStepArguments},
    // calms the water, as the reset button
    {"reset", TCommandKind::Reset, {}},
    // shows the frame of the water as it stands, as the next tick would, without one
    {"redraw", TCommandKind::Redraw, {}},
    // writes the shown picture as a 256 x 256 RGB PNG
    {"save-frame", TCommandKind::SaveFrame, kFileArguments},
    // writes CurField then OldField, 65,536 signed bytes each
    {"save-fields", TCommandKind::SaveFields, kFileArguments},
    // goes on from a whole session's state, as save-session writes it
    {"state", TCommandKind::State, kStateArguments},
    // writes the session so far as a scenario that opens at once in its state
    {"save-session", TCommandKind::SaveSession, kFileArguments},
    // a steady source at a cell: a sine of PERIOD ticks, amplitude A and PHASE degrees, in place of
    // one there
    {"source", TCommandKind::Source, kSourceArguments},
    // takes away the source at a cell
    {"unsource", TCommandKind::Unsource, kCellArguments},
    // a plane wave entering from an edge, or none: a sine of PERIOD ticks and amplitude A
    {"wave", TCommandKind::Wave, kWaveArguments},
    // the edges mirror waves, as always, or let them leave through an absorbing layer
    {"edges", TCommandKind::Edges, kEdgeArguments},
    // the barrier's column and its one or two slits' width and spacing, in cells
    {"barrier", TCommandKind::Barrier, kBarrierArguments},
    // writes the height at a cell for each of the next TICKS ticks as CSV
    {"probe", TCommandKind::Probe, kProbeArguments},
    // writes the mean squared height along a line over the next TICKS ticks as CSV
    {"screen", TCommandKind::Screen, kScreenArguments},
    // places the probe whose graph the window and the page show, at a cell
    {"place-probe", TCommandKind::PlaceProbe, kCellArguments},
    // places the screen whose graph the window and the page show, along a line of cells
    {"place-screen", TCommandKind::PlaceScreen, kLineArguments},
    // takes the probe away
    {"remove-probe", TCommandKind::RemoveProbe, {}},
    // takes the screen away
    {"remove-screen", TCommandKind::RemoveScreen, {}},
};

// Each kind's entry, by the kind's number.
constexpr std::size_t kKinds = static_cast<std::size_t>(TCommandKind::RemoveScreen) + 1;
constexpr auto kWordOfKind = [] {
    std::array<const TWord*, kKinds> words{};
    for (const TWord& word : kWords) {
        words[static_cast<std::size_t>(word.kind)] = &word;
        words[static_cast<std::size_t>(word.keywordKind)] = &word;
    }
    return words;
}();
static_assert(
    [] {
        for (const TWord* word : kWordOfKind) {
            if (word == nullptr) return false;
        }
        return true;
    }(),
    "a kind of command has no word");

// Whether the unquoted rule reads `name` back as it is.
bool ReadsBackUnquoted(std::string_view name) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !name.empty() && !blank(name.front()) && !blank(name.back()) && name.front() != '"' &&
           name.find_first_of("#\n\r") == std::string_view::npos && name != kTextureWord;
}

}  // namespace

std::span<const TWord> ScenarioWords() {
    return kWords;
}

const TWord& WordOf(TCommandKind kind) {
    return *kWordOfKind[static_cast<std::size_t>(kind)];
}

const TWord* FindWord(std::string_view word) {
    for (const TWord& each : kWords) {
        if (word == each.word) return &each;
    }
    return nullptr;
}

std::string Usage(const TWord& word) {
    std::string usage = word.word;
    for (const TArgument& argument : word.arguments) {
        usage += ' ';
        if (argument.optional) usage += '[';
        if (argument.kind == TArgumentKind::Choice) {
            for (std::size_t i = 0; i < argument.choices.size(); ++i) {
                usage.append(i ? "|" : "").append(argument.choices[i]);
            }
        } else {
            usage += argument.name;
            for (const char* keyword : argument.choices) usage.append("|").append(keyword);
        }
        if (argument.optional) usage += ']';
    }
    return usage;
}

std::string CommandLine(const TCommand& command) {
    const TWord& word = WordOf(command.kind);
    std::string line = word.word;
    const std::int64_t values[] = {command.a, command.b, command.c, command.d, command.e};
    std::size_t next = 0;  // the value the next number or choice takes
    for (const TArgument& argument : word.arguments) {
        switch (argument.kind) {
            case TArgumentKind::Number: {
                const std::int64_t value = values[next++];
                if (argument.optional && !argument.writtenAlways && value == argument.fallback) {
                    break;
                }
                line.append(" ").append(std::to_string(value));
                break;
            }
            case TArgumentKind::Choice:
                line.append(" ").append(argument.choices[static_cast<std::size_t>(values[next++])]);
                break;
            case TArgumentKind::FileName:
            case TArgumentKind::State:
                line.append(" ").append(command.path);
                break;
            case TArgumentKind::PictureName:
                line.append(" ").append(command.kind == word.keywordKind
                                            ? std::string(argument.choices.front())
                                            : PictureArgument(command.path));
                break;
        }
    }
    return line;
}

std::string PictureArgument(std::string_view name) {
    std::string written = WrittenPictureName(name);
    if (ReadsBackUnquoted(written)) return written;
    // Escaped leaves '"' and '#' as they are, and writes them in no escape
    // of its own.
    std::string quoted = "\"";
    for (const char c : Escaped(written)) {
        if (c == '"') {
            quoted += "\\\"";
        } else if (c == '#') {
            quoted += "\\x23";
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

}  // namespace kt
