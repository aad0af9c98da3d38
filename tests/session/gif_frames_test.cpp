// The one rule by which the runner, the window and the page choose a GIF's
// frames and refuse a GIF that would get none.
#include "session/gif_frames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "pond/controls.h"

namespace kt {
namespace {

// HasFrame and NoFrameProblem agree with trying every tick of the run.
TEST(GifFrames, HasAFrameExactlyWhenItKeepsATickOfTheRun) {
    // Small ranges tried in full: 9 steps, 30 first ticks and 31 lengths make 8370 runs, among
    // them the empty run and first ticks before, on and after a multiple.
    for (std::uint64_t every = 1; every <= 9; ++every) {
        for (std::uint64_t from = 1; from <= 30; ++from) {
            const TGifFrames frames{every, from};
            for (std::uint64_t ticks = 0; ticks <= 30; ++ticks) {
                bool kept = false;
                // Ticks count from 1, so a run of 0 ticks keeps nothing.
                for (std::uint64_t tick = 1; tick <= ticks; ++tick) kept |= frames.Keeps(tick);
                SCOPED_TRACE("every " + std::to_string(every) + ", from " + std::to_string(from) +
                             ", " + std::to_string(ticks) + " ticks");
                EXPECT_EQ(frames.HasFrame(ticks), kept);
                // An empty problem is how NoFrameProblem says that the run does give a frame.
                EXPECT_EQ(frames.NoFrameProblem(ticks, kRunnerGifWords).empty(), kept);
            }
        }
    }
}

// Tick 7 is a multiple of 7 but comes before 10, so OnEvery holds and Keeps does not; 14 is the
// first tick kept. The last case is 7 times 10 to the 18th, which comes out right only if the tick
// stays 64 bits wide throughout.
TEST(GifFrames, KeepsTheTicksFromItsFirstThatEveryDivides) {
    const TGifFrames frames{7, 10};
    const struct {
        std::uint64_t tick;
        bool onEvery;
        bool kept;
    } cases[] = {
        {1, false, false}, {7, true, false},   {10, false, false},
        {14, true, true},  {15, false, false}, {7'000'000'000'000'000'000, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frames.OnEvery(c.tick), c.onEvery) << c.tick;
        EXPECT_EQ(frames.Keeps(c.tick), c.kept) << c.tick;
    }
}

// Each reason in the runner's and the page's words, the plainest first.
TEST(GifFrames, SaysWhyARunGivesNoFrame) {
    // The cases fix the order of the checks. With {7, 9} and 6 ticks the first tick is past the
    // end too, yet the run being shorter than `every` is what gets reported. With {7, 8} and 13
    // ticks neither holds, but the next multiple is 14; one tick more and the problem is empty, so
    // the last tick counts.
    const struct {
        TGifFrames frames;
        std::uint64_t ticks;
        std::string runner;
        std::string page;
    } cases[] = {
        {{1, 1},
         0,
         "--gif would get no frame: the scenario has 0 ticks, fewer than --every 1",
         "the GIF would get no frame: the scenario has 0 ticks, fewer than every 1"},
        {{7, 9},
         6,
         "--gif would get no frame: the scenario has 6 ticks, fewer than --every 7",
         "the GIF would get no frame: the scenario has 6 ticks, fewer than every 7"},
        {{1, 6},
         5,
         "--gif would get no frame: --gif-from 6 is past the scenario's 5 ticks",
         "the GIF would get no frame: from 6 is past the scenario's 5 ticks"},
        {{7, 8},
         13,
         "--gif would get no frame: no tick from --gif-from 8 to the scenario's last, 13, is a "
         "multiple of --every 7",
         "the GIF would get no frame: no tick from 8 to the scenario's last, 13, is a multiple of "
         "every 7"},
        {{7, 8}, 14, "", ""},
        {{1, TGifFrames::kMaxFrom}, TGifFrames::kMaxFrom, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.frames.NoFrameProblem(c.ticks, kRunnerGifWords), c.runner) << c.runner;
        EXPECT_EQ(c.frames.NoFrameProblem(c.ticks, kPageGifWords), c.page) << c.page;
    }
}

// Both ends of each range are allowed, and a value just outside is refused. NaN compares false
// with everything, so a check that only asks whether the rate is too low or too high would let it
// through; WithinLimits has to refuse it.
TEST(GifFrames, KnowsItsLimits) {
    const struct {
        TGifFrames frames;
        bool within;
    } cases[] = {
        {{}, true},
        {{1, 1, kMinFramesPerSecond}, true},
        {{TGifFrames::kMaxEvery, TGifFrames::kMaxFrom, kMaxFramesPerSecond}, true},
        {{0, 1}, false},
        {{TGifFrames::kMaxEvery + 1, 1}, false},
        {{1, 0}, false},
        {{1, TGifFrames::kMaxFrom + 1}, false},
        {{1, 1, kMinFramesPerSecond / 2}, false},
        {{1, 1, kMaxFramesPerSecond + 0.5}, false},
        {{1, 1, std::numeric_limits<double>::quiet_NaN()}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.frames.WithinLimits(), c.within)
            << c.frames.every << " " << c.frames.from << " " << c.frames.framesPerSecond;
    }
}

// The window's and the page's recorded stretch: every 7th tick at 50 frames
// a second, from the stretch's first tick.
TEST(GifFrames, RecordsAStretchAsTheRecordingControlsSay) {
    // The multiples are counted from the start of the run and not from the stretch: from tick 12
    // the first frame is 14, not 12 or 19, so a stretch ending at 13 has none.
    const TGifFrames frames = RecordingGifFrames(12);
    EXPECT_EQ(frames.every, static_cast<std::uint64_t>(kRecordingEvery));
    EXPECT_EQ(frames.from, 12u);
    EXPECT_EQ(frames.framesPerSecond, kRecordingFramesPerSecond);
    EXPECT_FALSE(frames.HasFrame(13));
    EXPECT_TRUE(frames.HasFrame(14));
}

}  // namespace
}  // namespace kt
