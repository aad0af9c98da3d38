#include "files/scenario_files.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "files/input_file.h"
#include "files/output_file.h"
#include "render/png_file.h"
#include "text/catalogue.h"
#include "text/escaped.h"
#include "text/format.h"

namespace kt {

namespace {

std::span<const std::uint8_t> CellBytes(const THeightField& field) {
    return {reinterpret_cast<const std::uint8_t*>(field.data()), field.size()};
}

void SaveAtScale(const TCommand& save, const TSession& session, int scale) {
    const TPond& pond = session.Pond();
    if (save.kind == TCommandKind::SaveSession) {
        const std::string scenario = session.SavedScenario();
        WriteWholeFile(save.path,
                       {reinterpret_cast<const std::uint8_t*>(scenario.data()), scenario.size()});
        return;
    }
    if (save.kind == TCommandKind::SaveFrame) {
        WriteWholeFile(save.path, EncodePng(pond.Shown(), scale));
        return;
    }
    TOutputFile file(save.path);
    file.Write(CellBytes(pond.CurField()));
    file.Write(CellBytes(pond.OldField()));
    file.Commit();
}

}  // namespace

void SaveToFile(const TCommand& save, const TSession& session) {
    SaveAtScale(save, session, 1);
}

TScenarioPlayer::TSaveSink FileSaver(int scale) {
    return [scale](const TCommand& save, const TSession& session) {
        SaveAtScale(save, session, scale);
    };
}

TPicture ReadPictureFile(const std::string& path) {
    const auto tooLong = [] {
        return TPictureFileError(
            Format(kPictureFileTooLongText, {std::to_string(kMaxPictureFileBytes >> 20)}));
    };
    std::vector<std::uint8_t> bytes;
    try {
        TInputFile file(path);
        if (file.Size() > kMaxPictureFileBytes) throw tooLong();
        // A file that grew since it was opened is read no further either.
        bytes = file.Read(kMaxPictureFileBytes + 1);
    } catch (const TInputFileError& error) {
        throw TPictureFileError(Format(kPictureUnreadableText, {error.Words()}),
                                Format(kPictureUnreadableText, {error.German()}));
    }
    if (bytes.size() > kMaxPictureFileBytes) throw tooLong();
    return DecodePictureFile(bytes);
}

TScenarioPictures ReadScenarioPictures(const std::vector<TCommand>& scenario) {
    return LoadScenarioPictures(scenario, [](const std::string& path) {
        try {
            return ReadPictureFile(path);
        } catch (const TPictureFileError& error) {
            const std::string name = Format(kQuotedText, {Escaped(path)}) + " ";
            throw TPictureFileError(name + error.what(), name + error.German());
        }
    });
}

}  // namespace kt
