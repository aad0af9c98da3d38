// Parses arbitrary text as a scenario and plays what parses, with the ticks
// bounded so that one input stays fast and every output going to /dev/null.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/scenario.h"
#include "tools/scenario_files.h"
#include "tools/scenario_player.h"

namespace {
constexpr std::int64_t kTicksPerInput = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<kt::TCommand> scenario;
    try {
        scenario = kt::ParseScenario(text);
    } catch (const kt::TScenarioError& error) {
        if (error.line < 1) __builtin_trap();  // every error names a line
        return 0;
    }
    std::int64_t ticksLeft = kTicksPerInput;
    for (kt::TCommand& command : scenario) {
        if (command.kind == kt::TCommandKind::Step) {
            command.a = std::min(command.a, ticksLeft);
            ticksLeft -= command.a;
        }
        if (command.kind == kt::TCommandKind::SaveFrame ||
            command.kind == kt::TCommandKind::SaveFields) {
            command.path = "/dev/null";
        }
    }
    kt::TPondEvents events;
    kt::TScenarioPlayer(events, {}, {}, kt::SaveToFile).Run(scenario);
    return 0;
}
