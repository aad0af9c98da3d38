#include "files/session_files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <span>

#include "files/gif_writer.h"
#include "files/output_file.h"
#include "files/scenario_files.h"
#include "pond/controls.h"
#include "render/picture_file.h"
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
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (file) {
        // No more than the parser needs to tell that a scenario is too long.
        text.resize(kMaxScenarioBytes + 1);
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(file.gcount()));
    }
    if (!file && !file.eof()) {
        const int error = errno ? errno : EIO;
        throw TReadError("'" + Escaped(path, 80) + "': " + std::strerror(error),
                         Format(kFileProblemText, {Escaped(path, 80), SystemErrorText(error)}));
    }
    return ParseScenario(text);
}

bool LooksLikePictureFile(const std::string& path) {
    std::array<std::uint8_t, kPictureSignatureBytes> start{};
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(start.data()), start.size());
    return HasPictureSignature(std::span(start).first(static_cast<std::size_t>(file.gcount())));
}

void WriteScenarioFile(const std::string& path, const std::string& scenario) {
    WriteWholeFile(path, Bytes(scenario));
}

void WritePictureFile(const std::string& path, const TPond& pond) {
    TCommand save;
    save.kind = TCommandKind::SaveFrame;
    save.path = path;
    SaveToFile(save, pond);
}

bool HasGifFrames(const TRecording& recording) {
    return RecordingGifFrames(recording.firstTick).HasFrame(recording.lastTick);
}

void WriteGifFile(const std::string& path, const TRecording& recording,
                  const TWriteProgress& progress) {
    const std::vector<TCommand> scenario = ParseScenario(recording.scenario);
    const std::uint64_t total = CountTicks(scenario);
    const auto cancelled = [&] { return progress.cancel != nullptr && progress.cancel->load(); };
    const TGifFrames frames = RecordingGifFrames(recording.firstTick);
    TGifWriter gif(path, frames.framesPerSecond);
    TSession session;
    // Thrown from the player's sinks, the cancellation ends the run, and
    // the writer's temporary file goes with the writer.
    TScenarioPlayer player(
        session,
        [&](std::uint64_t tick, const TPicture& frame) {
            if (cancelled()) throw TWriteCancelled();
            if (frames.Keeps(tick)) gif.AddFrame(frame);
        },
        [&](std::uint64_t ticksDone) {
            if (progress.report) progress.report(ticksDone, total);
        });
    player.UsePictures(recording.pictures);
    player.Run(scenario);
    if (cancelled()) throw TWriteCancelled();
    gif.Finish();
    if (progress.report) progress.report(total, total);
}

}  // namespace kt
