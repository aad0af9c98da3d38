// Plays a scenario through the pond's events, exactly as the window would
// with the same events.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "pond/pond_events.h"
#include "tools/scenario.h"

namespace kt {

class TScenarioPlayer {
public:
    /// Called with each tick's number (from 1) and its composed frame.
    using TFrameSink = std::function<void(std::uint64_t tick, const TPicture& frame)>;
    /// Called now and then with the number of ticks done so far.
    using TProgress = std::function<void(std::uint64_t ticksDone)>;
    /// Called for each save-frame and save-fields command; without one they are skipped.
    using TSaveSink = std::function<void(const TCommand& save, const TPond& pond)>;

    /// Plays on `events`, which the caller keeps.
    explicit TScenarioPlayer(TPondEvents& events, TFrameSink frameSink = {},
                             TProgress progress = {}, TSaveSink save = {});

    /// Runs the commands in order; whatever a sink throws ends the run.
    void Run(const std::vector<TCommand>& scenario);

private:
    void Do(const TCommand& command);
    /// `count` timer ticks, as one step command asks.
    void Ticks(std::int64_t count);

    TPondEvents& events_;
    TFrameSink frameSink_;
    TProgress progress_;
    TSaveSink save_;
    std::uint64_t ticks_ = 0;
};

}  // namespace kt
