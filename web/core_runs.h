// Runs of scenarios in pieces, for the page's C functions (pond_api.cpp and
// tools_api.cpp): a scenario is copied in, read a few lines at a time, then
// played a few ticks at a time on a session of its own, so that the page
// stays free between the pieces. A play's session becomes a pond's; a GIF's
// frames go into an encoder in memory (tools_api.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernels/kernels.h"
#include "session/measurement.h"
#include "session/scenario.h"
#include "session/scenario_player.h"
#include "session/session.h"

namespace kt::web {

/// Why the last run failed: in German, as the page shows it, and in the
/// runner's words, with the bad line (0 when the run itself failed).
struct TRunError {
    std::string german;
    std::string runner;
    double line = 0;

    void Clear() { *this = {}; }
};

/// A scenario being read and then played on a session of its own.
struct TRun {
    TRun(const TKernels& kernels, std::size_t size)
        : text(size, '\0'), session(std::make_unique<TSession>(kernels)) {}

    std::string text;  // until it has been read
    std::optional<TScenarioReader> reader;
    std::vector<TCommand> scenario;
    std::unique_ptr<TSession> session;
    // The player's: its probe and screen lines place the session's.
    std::optional<TPlacedInstruments> placed;
    std::optional<TScenarioPlayer> player;  // once read
    // For a run that makes something of its frames: called once the
    // scenario has been read, before it plays, with its commands; returns
    // where its frames go, or refuses the scenario with a TScenarioError.
    std::function<TScenarioPlayer::TFrameSink(const std::vector<TCommand>&)> framesFor;
    // Called when the scenario has played to its end.
    std::function<void()> finish;
    // The pictures its `picture` lines may name: its own, or a pond's.
    TScenarioPictures ownPictures;
    const TScenarioPictures* pictures = &ownPictures;
    // A link's scenario comes without its pictures: those it lacks play as
    // the texture instead of failing.
    bool texturesForMissing = false;
    // The scenario's ticks, once it has been read, and those played so far.
    std::optional<std::uint64_t> ticks;
    std::uint64_t ticksDone = 0;
};

/// A new run of a scenario of `size` bytes, or nullptr without the memory.
std::unique_ptr<TRun> BeginRun(const TKernels& kernels, std::size_t size);

/// Reads or plays `run` on for at most `units` units of work (a tick, a
/// command, or a few dozen lines each). Returns 0 while there is more to
/// do, 1 when it is done, 2 when it failed: `error` says why.
int Resume(TRun& run, std::uint64_t units, TRunError& error);

/// A whole number the page passes as a double, or 0 where it is none that
/// 64 bits hold.
std::uint64_t WholeNumber(double value);

}  // namespace kt::web
