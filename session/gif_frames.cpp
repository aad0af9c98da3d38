/*
 * Checks a GIF's choice of frames and words the reason when a run yields none. The limits must
 * hold first: the header's tests divide by `every` and take 1 from the unsigned `from`.
 */
#include "session/gif_frames.h"

#include "pond/controls.h"

namespace kt {

bool TGifFrames::WithinLimits() const {
    // A NaN rate fails these comparisons and so counts as outside the limits.
    return every >= 1 && every <= kMaxEvery && from >= 1 && from <= kMaxFrom &&
           framesPerSecond >= kMinFramesPerSecond && framesPerSecond <= kMaxFramesPerSecond;
}

std::string TGifFrames::NoFrameProblem(std::uint64_t ticks, const TGifWords& words) const {
    if (HasFrame(ticks)) return {};
    std::string problem(words.gif);
    problem += " would get no frame: ";
    // From the plainest reason to the subtlest.
    if (ticks < every) {
        problem += "the scenario has " + std::to_string(ticks) + " ticks, fewer than ";
        problem += words.every;
        problem += ' ' + std::to_string(every);
    } else if (from > ticks) {
        problem += words.from;
        problem += ' ' + std::to_string(from) + " is past the scenario's " + std::to_string(ticks) +
                   " ticks";
    } else {
        // Here both numbers fit the run, but no multiple falls between them: with every 4, from 6
        // and 7 ticks, 7 / 4 and 5 / 4 are both 1.
        problem += "no tick from ";
        problem += words.rangeFrom;
        problem += std::to_string(from) + " to the scenario's last, " + std::to_string(ticks) +
                   ", is a multiple of ";
        problem += words.every;
        problem += ' ' + std::to_string(every);
    }
    return problem;
}

TGifFrames RecordingGifFrames(std::uint64_t firstTick) {
    return {kRecordingEvery, firstTick, kRecordingFramesPerSecond};
}

}  // namespace kt
