// A session: the pond and its events, together with what was done to it
// kept as a scenario in the runner's language. Played back from a fresh pond
// by kieselteich-cli, the page's play() or the window, the scenario gives
// exactly the fields and picture the session had at the same tick.
#pragma once

#include <cstdint>
#include <string>

#include "kernels/kernels.h"
#include "pond/pond_events.h"
#include "sim/obstacle.h"

namespace kt {

/// The pond's events (as TPondEvents takes them), each done and then
/// written down as the scenario line that does the same: settings and
/// control changes as `strength`, `damping`, `background`, `obstacle`; the
/// mouse as `press`, `move`, `release`; `drop`, `reset`; the ticks between
/// them as one `step N` (consecutive ticks merged, so that hours of running
/// water take one line). A change that changes nothing writes nothing.
class TSession {
public:
    /// A fresh pond; the scenario begins with the settings it starts with.
    explicit TSession(const TKernels& kernels = ActiveKernels());

    void Press(int x, int y);
    void Move(int x, int y);
    void Release();
    void ChangeSettings(int strength, int damping);
    void SetPlainBackground(bool plain);
    void SetObstacle(TObstacleMode mode);
    void ResetWater();
    void Tick(std::int64_t ticks = 1);
    void DropAt(int x, int y, int amplitude);

    /// The session so far as scenario text, one command a line, each line
    /// ending in a newline.
    const std::string& Scenario() const { return scenario_; }
    /// Ticks run since the session began: the sum of its `step` lines.
    std::uint64_t Ticks() const { return ticks_; }

    const TPondEvents& Events() const { return events_; }
    const TPond& Pond() const { return events_.Pond(); }
    const TSettings& Settings() const { return events_.Settings(); }

private:
    void Write(const std::string& line);

    TPondEvents events_;
    std::string scenario_;
    std::uint64_t ticks_ = 0;
    std::size_t stepLineStart_ = std::string::npos;  // of a last line that is a step
    std::int64_t stepTicks_ = 0;                     // the ticks that line holds
};

}  // namespace kt
