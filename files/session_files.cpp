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
    static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static constexpr std::uint8_t kJpegSignature[] = {0xff, 0xd8, 0xff};
    std::array<std::uint8_t, std::size(kPngSignature)> start{};
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(start.data()), start.size());
    const auto read = start.begin() + file.gcount();
    const auto beginsWith = [&](std::span<const std::uint8_t> signature) {
        return read - start.begin() >= static_cast<std::ptrdiff_t>(signature.size()) &&
               std::equal(signature.begin(), signature.end(), start.begin());
    };
    return beginsWith(kPngSignature) || beginsWith(kJpegSignature);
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
    return recording.lastTick / kRecordingEvery > (recording.firstTick - 1) / kRecordingEvery;
}

void WriteGifFile(const std::string& path, const TRecording& recording) {
    TGifWriter gif(path, kRecordingFramesPerSecond);
    TSession session;
    TScenarioPlayer player(session, [&](std::uint64_t tick, const TPicture& frame) {
        if (tick >= recording.firstTick && tick % kRecordingEvery == 0) gif.AddFrame(frame);
    });
    player.UsePictures(recording.pictures);
    player.Run(ParseScenario(recording.scenario));
    gif.Finish();
}

}  // namespace kt
