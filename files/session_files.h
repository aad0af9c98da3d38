// The window's files: scenarios opened and saved, the shown picture, and a
// recorded stretch of the session as a GIF, each written as the runner
// writes the same (files/), so that the window's files and the runner's agree
// byte for byte; and telling a dropped picture from a dropped scenario.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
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
/// writes, `scale` times as large as `kieselteich-cli --scale` writes it
/// (kMinPictureScale to kMaxPictureScale). Throws TWriteError.
void WritePictureFile(const std::string& path, const TPond& pond, int scale = 1);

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

/// How a long write goes, for a front-end that writes on a thread of its
/// own: `report`, when given, is called now and then on the writing thread
/// with the work done so far and the work in all; once `cancel` is set, the
/// write stops soon with TWriteCancelled.
struct TWriteProgress {
    std::function<void(std::uint64_t done, std::uint64_t total)> report;
    const std::atomic<bool>* cancel = nullptr;
};

/// A write stopped by its TWriteProgress::cancel; it left no file.
struct TWriteCancelled : std::exception {
    const char* what() const noexcept override { return "the write was cancelled"; }
};

/// Writes the stretch's GIF: its scenario played on a fresh session, the
/// frames of every kRecordingEvery-th tick from its first one on, at
/// kRecordingFramesPerSecond, `scale` times as large, which is what
/// `kieselteich-cli --gif FILE --every 7 --fps 50 --gif-from FIRST --scale
/// SCALE` writes for the scenario. The work `progress` reports is the
/// scenario's ticks played. Throws TWriteError or TWriteCancelled.
void WriteGifFile(const std::string& path, const TRecording& recording,
                  const TWriteProgress& progress = {}, int scale = 1);

}  // namespace kt
