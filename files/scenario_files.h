// What the runner's save commands write and its picture commands read.
#pragma once

#include <cstddef>
#include <string>

#include "pond/pond.h"
#include "render/picture_file.h"
#include "session/measurement.h"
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

/// Writes each `probe` and `screen` command's CSV to its file.
TMeasurements::TSink MeasurementWriter();

/// Reads the picture file at `path` (relative to the working directory, as
/// save-frame writes) and decodes it with DecodePictureFile. Throws
/// TPictureFileError, its words following the file's name: "kann nicht
/// gelesen werden (REASON)", "ist größer als 256 MiB", or DecodePictureFile's.
TPicture ReadPictureFile(const std::string& path);

/// The pictures a scenario's `picture` lines (and `state` lines) name, read
/// with ReadPictureFile before it is played. A relative name is looked for
/// first in `folder`, the scenario file's (when given), then relative to the
/// working directory; an absolute one as it is. Throws TScenarioError of the
/// first line whose file cannot be read: "„FILE“ ist kein PNG- oder
/// JPEG-Bild", FILE the line's name.
TScenarioPictures ReadScenarioPictures(const std::vector<TCommand>& scenario,
                                       const std::string& folder = {});

/// The folder of the scenario file `path`, in which its pictures are looked
/// for first: "." for a name without one.
std::string ScenarioFolder(const std::string& path);

/// Where `name`, a picture of a scenario in `folder`, is read from: in the
/// folder when a file of that name is there, else as it is.
std::string PicturePath(const std::string& name, const std::string& folder);

/// A saved scenario (TSession::SavedScenario) to be written into `folder`,
/// an absolute path, with every picture it names in that folder or below it
/// named relative to it: `picture /home/a/See/b.png` saved into /home/a
/// reads `picture See/b.png`, and a `state` line's picture likewise. So the
/// scenario and its pictures may move together. Other lines stay as they are.
std::string WithPicturesRelativeTo(const std::string& scenario, const std::string& folder);

}  // namespace kt
