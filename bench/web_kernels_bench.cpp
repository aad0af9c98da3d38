// The wave step, the frame and the whole tick of every kernel level of the
// WebAssembly build, over a running ripple, with the speed-up over the plain
// reference measured in the same run. Runs under node and in a browser
// (scripts/web.sh --bench runs both).
//
// A page's clock ticks in steps of 100 us or more, so each figure is a batch
// of calls of at least 25 ms, divided out; the levels take turns batch by
// batch, and the fastest of the repetitions counts (machines are shared).
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/ripple.h"
#include "kernels/kernels.h"
#include "pond/controls.h"
#include "pond/pond.h"
#include "render/backgrounds.h"
#include "sim/drop.h"

namespace {

using namespace kt;

constexpr float kDamping = TRipple::kDamping;
// How many ticks the ponds of the tick cases run between two stirs.
constexpr int kStirTicks = 500;

// One piece of work, for one level: the call timed and the state it runs on.
struct TCase {
    std::string work;
    const TKernels* kernels;
    std::function<void()> run;
    double best = 1e300;  // microseconds a call
};

std::vector<TCase> Cases(std::vector<std::unique_ptr<TRipple>>& ripples,
                         std::vector<std::unique_ptr<TPond>>& ponds) {
    std::vector<TCase> cases;
    for (const TKernels& kernels : AllKernels()) {
        if (!Supported(kernels)) continue;
        const TKernels* k = &kernels;
        for (const float damping : {kDamping, 0.0f, 0.1f}) {
            TRipple* r = ripples.emplace_back(std::make_unique<TRipple>(omNone)).get();
            char work[64];
            std::snprintf(work, sizeof work, "step, damping %g", damping);
            // The step kernel alone, the fields exchanged as the pond does:
            // stepping again from the same present state would make the old
            // heights those of the next state and send more cells the slow way.
            cases.push_back({work, k, [k, r, damping] {
                                 k->step(*r->cur, *r->old, damping, MaskOf(omNone));
                                 std::swap(r->cur, r->old);
                             }});
        }
        {
            TRipple* r = ripples.emplace_back(std::make_unique<TRipple>(omNone)).get();
            cases.push_back({"frame (textured)", k,
                             [k, r] { k->frame(*r->cur, TexturedPicture(), r->shown.Rows()); }});
        }
        for (const TObstacleMode mode : {omNone, omSquare, omSlit}) {
            TPond* pond = ponds.emplace_back(RipplingPond(kernels, mode)).get();
            // The pond's own timer tick: step and frame, exchange and
            // obstacle. Fresh drops now and then keep damping from calming
            // the water, which would leave no work.
            cases.push_back(
                {std::string("tick, ") + kObstacles[mode].word, k, [pond, calls = 0]() mutable {
                     pond->StepWave(1);
                     if (++calls % kStirTicks == 0) Stir(*pond);
                 }});
        }
        {
            TPond* pond = ponds.emplace_back(RipplingPond(kernels, omNone, edOpen)).get();
            cases.push_back({"tick, none, open edges", k, [pond, calls = 0]() mutable {
                                 pond->StepWave(1);
                                 if (++calls % kStirTicks == 0) Stir(*pond);
                             }});
        }
    }
    return cases;
}

// Microseconds a call, over a batch of at least `minimum` milliseconds.
double TimeBatch(TCase& c, double minimum) {
    int calls = 0;
    const double start = emscripten_get_now();
    double elapsed = 0;
    do {
        for (int i = 0; i < 10; ++i) c.run();
        calls += 10;
        elapsed = emscripten_get_now() - start;
    } while (elapsed < minimum);
    return 1000.0 * elapsed / calls;
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<std::unique_ptr<TRipple>> ripples;
    std::vector<std::unique_ptr<TPond>> ponds;
    std::vector<TCase> cases = Cases(ripples, ponds);
    for (TCase& c : cases) TimeBatch(c, 5.0);  // warm up
    for (int rep = 0; rep < repetitions; ++rep) {
        for (TCase& c : cases) c.best = std::min(c.best, TimeBatch(c, 25.0));
    }
    std::printf("Fastest of %d batches, microseconds a call, and speed-up over plain:\n",
                repetitions);
    std::printf("  %-22s", "work");
    for (const TKernels& kernels : AllKernels()) std::printf(" %10s", kernels.name);
    std::printf(" %9s\n", "speed-up");
    std::vector<std::string> works;
    for (const TCase& c : cases) {
        if (std::find(works.begin(), works.end(), c.work) == works.end()) works.push_back(c.work);
    }
    for (const std::string& work : works) {
        std::printf("  %-22s", work.c_str());
        double plain = 0, fastest = 0;
        for (const TCase& c : cases) {
            if (c.work != work) continue;
            std::printf(" %10.1f", c.best);
            if (c.kernels->level == TKernelLevel::Plain) plain = c.best;
            fastest = c.best;
        }
        std::printf(" %8.1fx\n", plain / fastest);
    }
    std::printf("done\n");
    return 0;
}
