/*
 * Reads and writes files for a front-end, and turns failures to read a scenario file into one
 * error type that carries the quoted path in both wordings. A GIF is not made from stored frames:
 * the recorded scenario is played again on a new session, whose player hands each frame and the
 * ticks done to callbacks. These pass the kept frames to the writer, report progress and notice a
 * cancellation.
 */
#include "files/session_files.h"

#include <algorithm>
#include <span>

#include "files/gif_writer.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "files/scenario_files.h"
#include "pond/controls.h"
#include "render/picture_file.h"
#include "render/png_file.h"
#include "session/gif_frames.h"
#include "session/scenario_player.h"
#include "session/session.h"
#include "text/catalogue.h"
#include "text/escaped.h"
#include "text/format.h"

namespace kt {

namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::vector<TCommand> ReadScenarioFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    try {
        // No more than the parser needs to tell that a scenario is too long.
        bytes = TInputFile(path).Read(kMaxScenarioBytes + 1);
    } catch (const TInputFileError& error) {
        throw TReadError("'" + Escaped(path, 80) + "': " + error.Words(),
                         Format(kFileProblemText, {Escaped(path, 80), error.German()}));
    }
    // Outside the try block, so the parser's own errors reach the caller unchanged.
    return ParseScenario({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

bool LooksLikePictureFile(const std::string& path) {
    try {
        return HasPictureSignature(TInputFile(path).Read(kPictureSignatureBytes));
    } catch (const TInputFileError&) {
        return false;  // opened as a scenario, which says what is wrong
    }
}

void WriteScenarioFile(const std::string& path, const std::string& scenario) {
    WriteWholeFile(path, Bytes(scenario));
}

void WritePictureFile(const std::string& path, const TPond& pond, int scale) {
    WriteWholeFile(path, EncodePng(pond.Shown(), scale));
}

bool HasGifFrames(const TRecording& recording) {
    // Built from the same first tick as in WriteGifFile, so both agree on which ticks are kept.
    return RecordingGifFrames(recording.firstTick).HasFrame(recording.lastTick);
}

void WriteGifFile(const std::string& path, const TRecording& recording,
                  const TWriteProgress& progress, int scale) {
    const std::vector<TCommand> scenario = ParseScenario(recording.scenario);
    const std::uint64_t total = CountStepTicks(scenario);
    const auto cancelled = [&] { return progress.cancel != nullptr && progress.cancel->load(); };
    const TGifFrames frames = RecordingGifFrames(recording.firstTick);
    TGifWriter gif(path, frames.framesPerSecond, scale);
    TSession session;
    // Thrown from the player's sinks, the cancellation ends the run, and
    // the writer's temporary file goes with the writer.
    TScenarioPlayer player(
        session,
        [&](std::uint64_t tick, const TPicture& frame) {
            // Asked before the test for a kept frame, so a cancellation also takes effect on ticks
            // the GIF leaves out.
            if (cancelled()) throw TWriteCancelled();
            if (frames.Keeps(tick)) gif.AddFrame(frame);
        },
        [&](std::uint64_t ticksDone) {
            if (progress.report) progress.report(ticksDone, total);
        });
    // Has to come before Run, which plays the picture lines with the recording's own pictures.
    player.UsePictures(recording.pictures);
    player.Run(scenario);
    // Catches a cancellation set after the last frame was handed over; once Finish begins, it is
    // no longer looked at.
    if (cancelled()) throw TWriteCancelled();
    gif.Finish();
    // Ends the progress at the full total, and only after Finish has returned without throwing.
    if (progress.report) progress.report(total, total);
}

}  // namespace kt
