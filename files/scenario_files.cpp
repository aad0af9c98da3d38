#include "files/scenario_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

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
}  // namespace

void SaveToFile(const TCommand& save, const TSession& session) {
    const TPond& pond = session.Pond();
    if (save.kind == TCommandKind::SaveSession) {
        const std::string scenario = session.SavedScenario();
        WriteWholeFile(save.path,
                       {reinterpret_cast<const std::uint8_t*>(scenario.data()), scenario.size()});
        return;
    }
    if (save.kind == TCommandKind::SaveFrame) {
        WriteWholeFile(save.path, EncodePng(pond.Shown()));
        return;
    }
    TOutputFile file(save.path);
    file.Write(CellBytes(pond.CurField()));
    file.Write(CellBytes(pond.OldField()));
    file.Commit();
}

TPicture ReadPictureFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    int error = fd < 0 ? errno : 0;
    std::vector<std::uint8_t> bytes;
    while (error == 0 && bytes.size() <= kMaxPictureFileBytes) {
        std::uint8_t buffer[1 << 16];
        const std::size_t wanted = std::min(sizeof buffer, kMaxPictureFileBytes + 1 - bytes.size());
        const ssize_t got = read(fd, buffer, wanted);
        if (got == 0) break;
        if (got > 0) {
            bytes.insert(bytes.end(), buffer, buffer + got);
        } else if (errno != EINTR) {
            error = errno;
        }
    }
    if (fd >= 0) close(fd);
    if (error != 0) {
        throw TPictureFileError(Format(kPictureUnreadableText, {std::strerror(error)}),
                                Format(kPictureUnreadableText, {SystemErrorText(error)}));
    }
    if (bytes.size() > kMaxPictureFileBytes) {
        throw TPictureFileError(
            Format(kPictureFileTooLongText, {std::to_string(kMaxPictureFileBytes >> 20)}));
    }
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
