// What the runner's save commands write and its picture commands read.
#pragma once

#include <cstddef>
#include <string>

#include "pond/pond.h"
#include "render/picture_file.h"
#include "session/scenario.h"
#include "session/scenario_player.h"

namespace kt {

/// Writes what a save-frame command (the shown picture as an RGB PNG), a
/// save-fields command (CurField then OldField, as two's-complement bytes in
/// index order) or a save-session command (the session's SavedScenario)
/// asks for, under its path. Throws TWriteError.
void SaveToFile(const TCommand& save, const TSession& session);

/// The save sink that does what SaveToFile does, with the save-frame
/// picture `scale` times as large (kMinPictureScale to kMaxPictureScale).
TScenarioPlayer::TSaveSink FileSaver(int scale);

/// Reads the picture file at `path` (relative to the working directory, as
/// save-frame writes) and decodes it with DecodePictureFile. Throws
/// TPictureFileError, its words following the file's name: "kann nicht
/// gelesen werden (REASON)", "ist größer als 256 MiB", or DecodePictureFile's.
TPicture ReadPictureFile(const std::string& path);

/// The pictures a scenario's `picture` lines name, read with
/// ReadPictureFile before it is played. Throws TScenarioError of the first
/// line whose file cannot be: "„FILE“ ist kein PNG- oder JPEG-Bild".
TScenarioPictures ReadScenarioPictures(const std::vector<TCommand>& scenario);

}  // namespace kt
