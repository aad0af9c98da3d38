// Parses arbitrary text as a scenario and plays what parses, with the ticks
// bounded so that one input stays fast, every output going to /dev/null and
// the built-in pictures standing in for the files of picture lines.
// Every error names a line and quotes the input only escaped and short, in
// the runner's words and in German; every save path that parses is one the
// runner may try to write.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/output_file.h"
#include "files/scenario_files.h"
#include "render/backgrounds.h"
#include "session/scenario.h"
#include "session/scenario_player.h"

namespace {
constexpr std::int64_t kTicksPerInput = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<kt::TCommand> scenario;
    try {
        scenario = kt::ParseScenario(text);
    } catch (const kt::TScenarioError& error) {
        if (error.line < 1) __builtin_trap();
        // The runner's words and the front-ends' German alike.
        for (const std::string& message : {std::string(error.what()), error.German()}) {
            if (message.size() > 250) __builtin_trap();
            for (const char c : message) {
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
            }
        }
        if (std::string_view(error.what()).size() > 200) __builtin_trap();
        return 0;
    }
    std::int64_t ticksLeft = kTicksPerInput;
    for (kt::TCommand& command : scenario) {
        if (command.kind == kt::TCommandKind::Step) {
            command.a = std::min(command.a, ticksLeft);
            ticksLeft -= command.a;
        }
        // A picture's name is written down as a line that reads back as it.
        if (command.kind == kt::TCommandKind::Picture) {
            const std::string line = kt::PictureLine(command.path);
            if (line.size() <= kt::kMaxLineBytes &&
                kt::ParseScenario(line).front().path != command.path) {
                __builtin_trap();
            }
        }
        if (command.kind == kt::TCommandKind::SaveFrame ||
            command.kind == kt::TCommandKind::SaveFields ||
            command.kind == kt::TCommandKind::SaveSession) {
            if (!kt::OutputNameProblem(command.path).empty()) __builtin_trap();
            command.path = "/dev/null";
        }
    }
    // Pictures stand in for the files the picture lines name: the runner's
    // files are not the fuzzer's to read.
    kt::TSession session;
    kt::TScenarioPlayer player(session, {}, {}, kt::SaveToFile);
    player.UsePictures(kt::LoadScenarioPictures(scenario, [](const std::string& name) {
        return name.size() % 2 == 0 ? kt::PlainPicture() : kt::TexturedPicture();
    }));
    player.Run(scenario);
    return 0;
}
