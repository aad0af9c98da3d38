// The headless runner over a 5,000-tick scenario, against a straightforward
// scalar program doing the same: plain kernels, every frame composed. And
// the window's saves, which it does on its own thread only when they can
// take long: a GIF (with the bytes a frame takes, for the window's estimate,
// and at twice the size), a scenario of the longest length and the shown
// picture.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "files/session_files.h"

#include "session/scenario.h"
#include "session/scenario_player.h"
#include "session/session.h"
#include "sim/drop.h"

namespace {

using namespace kt;

// Fifty drops over the slit, a hundred ticks apart.
std::string RainScenario() {
    std::string text = "obstacle slit\ndamping 3\n";
    for (int i = 0; i < 50; ++i) {
        text += "strength " + std::to_string(5 + i % 30) + "\n";
        text += "drop " + std::to_string((i * 97) % 256) + " " + std::to_string((i * 61) % 256) +
                "\nstep 100\n";
    }
    return text;
}

void Runner(benchmark::State& state) {
    const std::vector<TCommand> scenario = ParseScenario(RainScenario());
    for (auto _ : state) {
        TSession session;
        TScenarioPlayer(session).Run(scenario);
        benchmark::DoNotOptimize(session.Pond().Shown().Row(0));
    }
    state.counters["ticks"] = static_cast<double>(CountTicks(scenario));
}

void Straightforward(benchmark::State& state) {
    for (auto _ : state) {
        TPond pond(ChooseKernels("plain"));
        pond.SetObstacle(omSlit);
        for (int i = 0; i < 50; ++i) {
            pond.ChangeSettings(5 + i % 30, 3);
            pond.DropAt((i * 97) % 256, (i * 61) % 256, kDropAmplitude);
            for (int tick = 0; tick < 100; ++tick) pond.StepWave();
        }
        benchmark::DoNotOptimize(pond.Shown().Row(0));
    }
}

std::string SavedPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("kieselteich-bench-") + std::to_string(getpid()) + "-" + name))
        .string();
}

// A recorded stretch of rings spreading over the textured or the plain
// background, `state.range(0)` being 1 for the plain one.
void GifFile(benchmark::State& state) {
    const bool plain = state.range(0) != 0;
    const std::string scenario =
        std::string(plain ? "background plain\n" : "") + "drop 100 100\ndrop 200 150\nstep 700\n";
    const TRecording recording{scenario, 1, 700, {}};
    const std::string path = SavedPath("a.gif");
    for (auto _ : state) WriteGifFile(path, recording);
    const double frames = 700.0 / 7;
    state.counters["bytes_per_frame"] =
        static_cast<double>(std::filesystem::file_size(path)) / frames;
    state.counters["frames"] = frames;
    std::filesystem::remove(path);
}

// The textured stretch's GIF written `state.range(0)` times as large: the
// frames' palettes are the picture's, so the cost over GifFile/0 is the
// scaled rows' LZW.
void ScaledGifFile(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const TRecording recording{"drop 100 100\ndrop 200 150\nstep 700\n", 1, 700, {}};
    const std::string path = SavedPath("scaled.gif");
    for (auto _ : state) WriteGifFile(path, recording, {}, scale);
    state.counters["bytes_per_frame"] =
        static_cast<double>(std::filesystem::file_size(path)) / (700.0 / 7);
    std::filesystem::remove(path);
}

void LongestScenarioFile(benchmark::State& state) {
    std::string scenario;
    while (scenario.size() < kMaxScenarioBytes - 32) scenario += "wall 10 20 30 40\n";
    const std::string path = SavedPath("s.txt");
    for (auto _ : state) WriteScenarioFile(path, scenario);
    std::filesystem::remove(path);
}

void PictureFile(benchmark::State& state) {
    TSession session;
    session.DropAt(100, 100, 16);
    session.Tick(30);
    const std::string path = SavedPath("p.png");
    for (auto _ : state) WritePictureFile(path, session.Pond());
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(GifFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ScaledGifFile)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(LongestScenarioFile)->Unit(benchmark::kMillisecond);
BENCHMARK(PictureFile)->Unit(benchmark::kMillisecond);
BENCHMARK(Runner)->Unit(benchmark::kMillisecond);
BENCHMARK(Straightforward)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
