// The window's files: scenarios opened and saved, the shown picture, and a
// recorded stretch of the session as a GIF, each written as the runner
// writes the same (files/), so that the window's files and the runner's agree
// byte for byte; and telling a dropped picture from a dropped scenario.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "pond/pond.h"
#include "session/scenario.h"
#include "session/scenario_player.h"

namespace kt {

/// A scenario file that cannot be read; the message names it and says why,
/// German() in German.
struct TReadError : std::runtime_error {
    TReadError(const std::string& what, std::string german)
        : std::runtime_error(what), german_(std::move(german)) {}
    const std::string& German() const { return german_; }

private:
    std::string german_;
};

/// Reads and parses the scenario file `path`. Throws TReadError, or
/// TScenarioError at its first bad line.
std::vector<TCommand> ReadScenarioFile(const std::string& path);

/// True when the file `path` begins as a PNG or a JPEG does, which a
/// scenario, being text, never does.
bool LooksLikePictureFile(const std::string& path);

/// Writes `scenario` as the file `path`. Throws TWriteError.
void WriteScenarioFile(const std::string& path, const std::string& scenario);

/// Writes the pond's shown picture as the PNG the runner's save-frame
/// writes. Throws TWriteError.
void WritePictureFile(const std::string& path, const TPond& pond);

/// A recorded stretch: a session's scenario when the recording ended, its
/// first tick recorded and its last, and the pictures its `picture` lines
/// name, as they were put under the water.
struct TRecording {
    std::string scenario;
    std::uint64_t firstTick = 1;
    std::uint64_t lastTick = 0;
    TScenarioPictures pictures;
};

/// True when the stretch holds a tick whose frame its GIF keeps.
bool HasGifFrames(const TRecording& recording);

/// Writes the stretch's GIF: its scenario played on a fresh session, the
/// frames of every kRecordingEvery-th tick from its first one on, at
/// kRecordingFramesPerSecond, which is what `kieselteich-cli --gif FILE
/// --every 7 --fps 50 --gif-from FIRST` writes for the scenario. Throws
/// TWriteError.
void WriteGifFile(const std::string& path, const TRecording& recording);

}  // namespace kt
