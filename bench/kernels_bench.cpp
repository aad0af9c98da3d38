// Wave step, frame and whole tick for every kernel level this processor runs,
// over a running ripple, with the speed-up over the plain reference measured
// in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/ripple.h"
#include "kernels/kernels.h"
#include "pond/pond.h"
#include "render/backgrounds.h"
#include "sim/drop.h"

namespace {

using namespace kt;

void Step(benchmark::State& state, const TKernels* kernels, TObstacleMode mode) {
    TRipple ripple(mode);
    for (auto _ : state) {
        // The fields are exchanged as the pond does: stepping again from the
        // same present state would make the old heights those of the next
        // state, far from a ripple's, and send more cells the slow way.
        kernels->step(*ripple.cur, *ripple.old, TRipple::kDamping, MaskOf(mode));
        std::swap(ripple.cur, ripple.old);
        benchmark::DoNotOptimize(ripple.cur->data());
    }
}

void Frame(benchmark::State& state, const TKernels* kernels) {
    TRipple ripple(omNone);
    for (auto _ : state) {
        kernels->frame(*ripple.cur, TexturedPicture(), ripple.shown.Rows());
        benchmark::DoNotOptimize(ripple.shown.Row(0));
    }
}

void Obstacle(benchmark::State& state, TObstacleMode mode) {
    TPicture shown;
    shown.CopyFrom(TexturedPicture());
    for (auto _ : state) {
        DrawObstacle(kObstacles[mode], shown.Rows());
        benchmark::DoNotOptimize(shown.Row(0));
    }
}

// The work of one timer tick: the pond's StepWave on the same two rings.
void Tick(benchmark::State& state, const TKernels* kernels, TObstacleMode mode, TEdges edges) {
    const std::unique_ptr<TPond> pond = RipplingPond(*kernels, mode, edges);
    for (auto _ : state) {
        pond->StepWave();
        benchmark::DoNotOptimize(pond->Shown().Row(0));
    }
}

// Prints each benchmark's speed-up over the plain one of the same name, from
// the fastest repetition of each (this machine is shared, so the minimum is
// the steadiest figure).
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.run_name.function_name;
            const double time = run.GetAdjustedCPUTime();
            auto [entry, added] = times_.try_emplace(name, time);
            if (!added && time < entry->second) entry->second = time;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nFastest repetition, and speed-up over the plain reference:\n");
        for (const auto& [name, time] : times_) {
            // Names are kind/level/case; the reference is kind/plain/case.
            const std::size_t first = name.find('/');
            const std::size_t second = name.find('/', first + 1);
            const auto reference =
                second == std::string::npos
                    ? times_.end()
                    : times_.find(name.substr(0, first + 1) + "plain" + name.substr(second));
            std::printf("  %-24s %8.1f us", name.c_str(), time);
            if (reference != times_.end()) std::printf("  %6.1fx", reference->second / time);
            std::printf("\n");
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    for (const TKernels& kernels : AllKernels()) {
        if (!Supported(kernels)) continue;
        const std::string level = kernels.name;
        for (TObstacleMode mode : {omNone, omSquare, omSlit}) {
            benchmark::RegisterBenchmark(("step/" + level + "/" + kObstacles[mode].word).c_str(),
                                         Step, &kernels, mode)
                ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark(("frame/" + level + "/textured").c_str(), Frame, &kernels)
            ->Unit(benchmark::kMicrosecond);
        for (TObstacleMode mode : {omNone, omSquare, omSlit}) {
            benchmark::RegisterBenchmark(("tick/" + level + "/" + kObstacles[mode].word).c_str(),
                                         Tick, &kernels, mode, edMirroring)
                ->Unit(benchmark::kMicrosecond);
        }
        // The open edges' layer beside the mirroring edges' tick.
        benchmark::RegisterBenchmark(("tick/" + level + "/none-open-edges").c_str(), Tick, &kernels,
                                     omNone, edOpen)
            ->Unit(benchmark::kMicrosecond);
    }
    for (TObstacleMode mode : {omSquare, omSlit}) {
        benchmark::RegisterBenchmark((std::string("obstacle/") + kObstacles[mode].word).c_str(),
                                     Obstacle, mode)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
