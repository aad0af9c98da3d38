// Which of a run's composed frames go into its GIF, and at what rate: one
// rule for the runner's --every, --gif-from and --fps, the page's gif() and
// the recorded stretch of the window and the page, so that they choose the
// same frames and refuse the same choices.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "session/gif_encoder.h"

namespace kt {

/// How a front-end names the GIF and its choices in a message. `rangeFrom`
/// stands before the first tick in "no tick from … to the scenario's last".
struct TGifWords {
    std::string_view gif;
    std::string_view every;
    std::string_view from;
    std::string_view rangeFrom;
};

/// The runner's words: its options.
inline constexpr TGifWords kRunnerGifWords{"--gif", "--every", "--gif-from", "--gif-from "};
/// The page's words: gif()'s choices.
inline constexpr TGifWords kPageGifWords{"the GIF", "every", "from", ""};

/// The frames of the ticks from `from` on whose number `every` divides, at
/// `framesPerSecond`.
struct TGifFrames {
    /// `every` runs from 1 to kMaxEvery, `from` from 1 to kMaxFrom (far more
    /// ticks than a scenario of the longest length holds), `framesPerSecond`
    /// from kMinFramesPerSecond to kMaxFramesPerSecond.
    static constexpr std::uint64_t kMaxEvery = 1'000'000'000;
    static constexpr std::uint64_t kMaxFrom = 1'000'000'000'000'000'000;

    std::uint64_t every = 1;
    std::uint64_t from = 1;
    double framesPerSecond = kMaxFramesPerSecond;

    /// Whether each choice lies within its limits.
    bool WithinLimits() const;

    /// Whether `every` divides `tick`: the frames --frames writes too.
    bool OnEvery(std::uint64_t tick) const { return tick % every == 0; }

    /// Whether the GIF takes the frame of `tick`.
    bool Keeps(std::uint64_t tick) const { return tick >= from && OnEvery(tick); }

    /// Whether a run of `ticks` ticks gives the GIF a frame: the kept ticks
    /// up to the last outnumber those before `from`.
    bool HasFrame(std::uint64_t ticks) const { return ticks / every > (from - 1) / every; }

    /// Why a run of `ticks` ticks gives the GIF no frame, in `words` ("--gif
    /// would get no frame: the scenario has 3 ticks, fewer than --every 4"),
    /// or "" when it gives one.
    std::string NoFrameProblem(std::uint64_t ticks, const TGifWords& words) const;
};

/// The GIF of a stretch recorded from tick `firstTick` on: every
/// kRecordingEvery-th tick at kRecordingFramesPerSecond.
TGifFrames RecordingGifFrames(std::uint64_t firstTick);

}  // namespace kt
