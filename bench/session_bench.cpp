// What keeping and opening a long session costs: the GIF of a two-second
// recording after a short and after a long session, made from the state at
// the recording's start and, as it once was, by replaying the whole session;
// saving a session and opening what was saved.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "files/session_files.h"
#include "pond/controls.h"
#include "session/scenario.h"
#include "session/scenario_player.h"
#include "session/session.h"

namespace {

using namespace kt;

// Two seconds of the window's timer.
constexpr std::int64_t kRecordingTicks = 2000 / kTickIntervalMs;

// A session of `ticks` ticks after one drop; the water never comes to rest.
TSession LongSession(std::int64_t ticks) {
    TSession session;
    session.DropAt(128, 100, kDropAmplitude);
    session.Tick(ticks);
    return session;
}

const char* GifPath() {
    static const std::string path =
        "/tmp/kieselteich-session-bench-" + std::to_string(getpid()) + ".gif";
    return path.c_str();
}

// The recording's GIF from the state at its start, as the window makes it.
void RecordingGif(benchmark::State& state) {
    TSession session = LongSession(state.range(0));
    const TCheckpoint start = session.Checkpoint();
    session.Tick(kRecordingTicks);
    const TRecording recording{session.ScenarioSince(start), start.state.ticks + 1, session.Ticks(),
                               session.Pictures()};
    for (auto _ : state) WriteGifFile(GifPath(), recording);
    std::remove(GifPath());
}

// The same GIF by replaying the whole session, as it was made before.
void RecordingGifByReplay(benchmark::State& state) {
    TSession session = LongSession(state.range(0));
    const std::uint64_t first = session.Ticks() + 1;
    session.Tick(kRecordingTicks);
    const TRecording recording{session.Scenario(), first, session.Ticks(), session.Pictures()};
    for (auto _ : state) WriteGifFile(GifPath(), recording);
    std::remove(GifPath());
}

void SaveSession(benchmark::State& state) {
    const TSession session = LongSession(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) bytes = session.SavedScenario().size();
    state.counters["bytes"] = static_cast<double>(bytes);
}

// Reading and playing what was saved, as opening a file or a link does.
void OpenSavedSession(benchmark::State& state) {
    const std::string saved = LongSession(state.range(0)).SavedScenario();
    for (auto _ : state) {
        TSession opened;
        TScenarioPlayer(opened).Run(ParseScenario(saved));
        benchmark::DoNotOptimize(opened.Pond().Shown().Row(0));
    }
}

}  // namespace

BENCHMARK(RecordingGif)->Arg(1'000)->Arg(250'000)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordingGifByReplay)
    ->Arg(1'000)
    ->Arg(250'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(SaveSession)->Arg(1'000)->Arg(250'000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSavedSession)->Arg(1'000)->Arg(250'000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
