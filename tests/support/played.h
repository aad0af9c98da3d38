// Plays a scenario's text on a session as the runner does, the probes' and
// screens' CSV handed on by the name of the file each would write.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "session/measurement.h"
#include "session/scenario.h"
#include "session/scenario_player.h"
#include "session/session.h"

namespace kt::test {

inline std::vector<TCommand> Played(TSession& session, const std::string& text,
                                    TScenarioPlayer::TFrameSink frames = {},
                                    std::map<std::string, std::string>* csv = nullptr) {
    std::vector<TCommand> scenario = ParseScenario(text);
    TScenarioPlayer player(session, std::move(frames));
    TMeasurements instruments([csv](const TCommand& command, const std::string& text) {
        if (csv) (*csv)[command.path] = text;
    });
    player.UseInstruments(&instruments);
    player.Run(scenario);
    return scenario;
}

}  // namespace kt::test
