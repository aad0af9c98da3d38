// The headless runner over a 5,000-tick scenario, against a straightforward
// scalar program doing the same: plain kernels, every frame composed.
#include <benchmark/benchmark.h>

#include <string>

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

}  // namespace

BENCHMARK(Runner)->Unit(benchmark::kMillisecond);
BENCHMARK(Straightforward)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
