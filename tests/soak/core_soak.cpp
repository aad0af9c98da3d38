// A long run of random events through the fast kernels, checked at the end
// against the same events through the plain reference kernels.
//   core_soak [TICKS] [SEED]      (defaults: 1,000,000 ticks, seed 1)
// Exit status 0 when every byte of both fields, Background and the shown
// picture agree; 1 otherwise.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "kernels/kernels.h"
#include "session/scenario.h"
#include "session/scenario_player.h"
#include "sim/obstacle.h"

namespace {

using namespace kt;

// Random commands worth `ticks` timer ticks: drops anywhere, presses and
// drags also beyond the view, settings, backgrounds, obstacles, drawn walls
// and resets.
std::vector<TCommand> RandomEvents(std::uint64_t ticks, std::mt19937_64& random) {
    // Both bounds are included. Every draw comes from the one engine passed in, so within one
    // build the seed alone fixes the whole run, and a mismatch can be repeated from the seed
    // printed at the end.
    auto pick = [&](std::int64_t least, std::int64_t most) {
        return std::uniform_int_distribution<std::int64_t>(least, most)(random);
    };
    auto command = [](TCommandKind kind, std::int64_t a = 0, std::int64_t b = 0,
                      std::int64_t c = 0) {
        TCommand made;
        made.kind = kind;
        made.a = a;
        made.b = b;
        made.c = c;
        return made;
    };
    // Nine draws in ten lie between -60 and 320, which covers columns and rows 0 to 255 and a
    // margin on both sides; the tenth may be any int at all.
    auto anywhere = [&] { return pick(0, 9) == 0 ? pick(INT_MIN, INT_MAX) : pick(-60, 320); };
    std::vector<TCommand> events;
    // Only Step commands advance `done`, so whatever is drawn between two steps happens within the
    // same tick. With `ticks` zero the list stays empty.
    for (std::uint64_t done = 0; done < ticks;) {
        // Of the twelve values, 9, 10 and 11 have no case and fall to the default, so about a
        // quarter of the draws let time pass.
        switch (pick(0, 11)) {
            case 0:
                events.push_back(command(TCommandKind::Strength, pick(1, 50)));
                break;
            case 1:
                events.push_back(command(TCommandKind::Damping, pick(0, 100)));
                break;
            case 2:
                events.push_back(command(TCommandKind::Background, pick(0, 1)));
                break;
            case 3:
                events.push_back(command(TCommandKind::Obstacle, pick(0, kObstacleModes - 1)));
                break;
            case 4:
                events.push_back(command(TCommandKind::Drop, anywhere(), anywhere(),
                                         pick(0, 5) == 0 ? pick(INT_MIN, INT_MAX) : pick(-40, 40)));
                break;
            case 5: {  // a drag, sometimes out of the view
                // The press lies inside the 512 by 512 view and up to eight moves may leave it by
                // 100. The release always follows, so the lone Move of the next case comes with no
                // press open.
                events.push_back(command(TCommandKind::Press, pick(0, 511), pick(0, 511)));
                for (std::int64_t i = pick(0, 8); i > 0; --i) {
                    events.push_back(command(TCommandKind::Move, pick(-100, 611), pick(-100, 611)));
                }
                events.push_back(command(TCommandKind::Release));
                break;
            }
            case 6:
                // The doubling is done in 64 bits: INT_MIN gives -4294967296 without overflow, a
                // position no int can hold.
                events.push_back(command(TCommandKind::Move, 2 * anywhere(), 2 * anywhere()));
                break;
            case 7:
                // One in 21 of these draws resets, about one in 252 of all draws, so the water has
                // long stretches in which to build up.
                if (pick(0, 20) == 0) events.push_back(command(TCommandKind::Reset));
                break;
            case 8: {  // a wall drawn or cleared, sometimes reaching off the field
                // The second corner mostly lies within 30 cells of the first, which keeps walls
                // small. The clamp matters when the first corner is extreme: INT_MAX + 30 becomes
                // INT_MAX.
                auto near = [&](std::int64_t corner) {
                    return pick(0, 9) == 0
                               ? anywhere()
                               : std::clamp<std::int64_t>(corner + pick(-30, 30), INT_MIN, INT_MAX);
                };
                const std::int64_t x = anywhere(), y = anywhere();
                TCommand wall = command(pick(0, 3) == 0 ? TCommandKind::Unwall : TCommandKind::Wall,
                                        x, y, near(x));
                // The fourth value is set by hand because `command` takes only three.
                wall.d = near(y);
                events.push_back(wall);
                break;
            }
            default: {
                // The last step is cut to what remains: with 10 ticks left and 45 drawn it becomes
                // 10, so the steps add up to exactly `ticks`.
                const std::uint64_t step = std::min<std::uint64_t>(pick(1, 60), ticks - done);
                events.push_back(command(TCommandKind::Step, static_cast<std::int64_t>(step)));
                done += step;
            }
        }
    }
    return events;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::uint64_t ticks = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    std::mt19937_64 random(seed);
    // The list is built once, before the clock starts: both sessions replay the very same
    // commands, and the time drawing them is not measured.
    const std::vector<TCommand> events = RandomEvents(ticks, random);

    const auto start = std::chrono::steady_clock::now();
    // The fast player composes every frame, so that the frame kernel runs at every tick.
    TSession fastSession, plainSession(ChooseKernels("plain"));
    TScenarioPlayer(fastSession, [](std::uint64_t, const TPicture&) {}).Run(events);
    TScenarioPlayer(plainSession).Run(events);
    // The time spans both runs, the plain one included, so it is not the speed of the fast kernels
    // alone.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const TPond& a = fastSession.Pond();
    const TPond& b = plainSession.Pond();
    const bool same[] = {a.CurField() == b.CurField(), a.OldField() == b.OldField(),
                         a.Background() == b.Background(), a.Shown() == b.Shown()};
    // Entry i names the comparison in `same[i]`; a further comparison needs an entry in both
    // arrays and a higher count in the loop and in the summary.
    const char* names[] = {"CurField", "OldField", "Background", "the shown picture"};
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%llu ticks, %zu events, seed %llu, kernels %s: %.1f s, peak memory %ld KiB\n",
                static_cast<unsigned long long>(ticks), events.size(),
                static_cast<unsigned long long>(seed), ActiveKernels().name, seconds,
                usage.ru_maxrss);
    int failures = 0;
    for (int i = 0; i < 4; ++i) {
        if (!same[i]) {
            std::printf("MISMATCH: %s differs from the plain kernels'\n", names[i]);
            ++failures;
        }
    }
    std::printf("core soak: %d passed, %d failed\n", 4 - failures, failures);
    return failures == 0 ? 0 : 1;
}
