// Plays a scenario on a pond exactly as the window would have done with the
// same events.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "pond/pond.h"
#include "tools/scenario.h"

namespace kt {

class TScenarioPlayer {
public:
    /// Called with each tick's number (from 1) and its composed frame.
    using TFrameSink = std::function<void(std::uint64_t tick, const TPicture& frame)>;
    /// Called now and then with the number of ticks done so far.
    using TProgress = std::function<void(std::uint64_t ticksDone)>;

    explicit TScenarioPlayer(TFrameSink frameSink = {}, TProgress progress = {},
                             const TKernels& kernels = ActiveKernels());

    /// Runs the commands in order. Throws TWriteError when an output fails.
    void Run(const std::vector<TCommand>& scenario);

    const TPond& Pond() const { return pond_; }

private:
    void Do(const TCommand& command);
    /// One timer tick; `last` when it ends a step command.
    void Tick(bool last);

    TFrameSink frameSink_;
    TProgress progress_;
    // What the window's controls and mouse would hold.
    int strength_ = kStartStrength;
    int damping_ = kStartDamping;
    TObstacleMode obstacle_ = omNone;
    bool mouseHeld_ = false;
    std::uint64_t ticks_ = 0;
    TPond pond_;
};

}  // namespace kt
