/*
 * Maps each scenario command to a call on the TPondEvents it was given, in list order. A step
 * command expands into single ticks; after each one the frame sink, if set, gets the picture, and
 * progress is reported at intervals. The tick count runs on across commands and across calls of
 * Run.
 */
#include "tools/scenario_player.h"

#include <algorithm>

namespace kt {

namespace {
// How many ticks pass between two progress reports.
constexpr std::uint64_t kProgressEvery = 256;
}  // namespace

TScenarioPlayer::TScenarioPlayer(TPondEvents& events, TFrameSink frameSink, TProgress progress,
                                 TSaveSink save)
    : events_(events),
      frameSink_(std::move(frameSink)),
      progress_(std::move(progress)),
      save_(std::move(save)) {}

void TScenarioPlayer::Run(const std::vector<TCommand>& scenario) {
    for (const TCommand& command : scenario) Do(command);
}

void TScenarioPlayer::Do(const TCommand& command) {
    const auto a = static_cast<int>(command.a);
    const auto b = static_cast<int>(command.b);
    const TControls& controls = events_.Controls();
    switch (command.kind) {
        case TCommandKind::Strength:
            // ChangeSettings takes both values, so the one the command does not name is passed on
            // as it stands.
            events_.ChangeSettings(a, controls.damping);
            break;
        case TCommandKind::Damping:
            events_.ChangeSettings(controls.strength, a);
            break;
        case TCommandKind::Background:
            events_.SetPlainBackground(a == 1);
            break;
        case TCommandKind::Obstacle:
            events_.SetObstacle(static_cast<TObstacleMode>(a));
            break;
        case TCommandKind::Drop:
            events_.DropAt(a, b, static_cast<int>(command.c));
            break;
        case TCommandKind::Press:
            events_.Press(a, b);
            break;
        case TCommandKind::Move:
            events_.Move(a, b);
            break;
        case TCommandKind::Release:
            events_.Release();
            break;
        case TCommandKind::Step:
            // Marks the last tick, so that a save after the step finds a composed picture: step 3
            // passes false, false, true. A count of zero or less ticks nothing.
            for (std::int64_t i = 1; i <= command.a; ++i) Tick(i == command.a);
            break;
        case TCommandKind::Reset:
            events_.ResetWater();
            break;
        case TCommandKind::SaveFrame:
        case TCommandKind::SaveFields:
            if (save_) save_(command, events_.Pond());
            break;
    }
}

void TScenarioPlayer::Tick(bool last) {
    // Frames that no output takes and the next tick replaces need no composing.
    if (frameSink_ || last) {
        events_.Tick();
    } else {
        events_.TickUnseen();
    }
    ++ticks_;
    if (frameSink_) frameSink_(ticks_, events_.Pond().Shown());
    // Counts across steps: 200 ticks and then 100 report once, at 256.
    if (progress_ && ticks_ % kProgressEvery == 0) progress_(ticks_);
}

}  // namespace kt
