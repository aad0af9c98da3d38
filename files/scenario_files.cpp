/*
 * Carries out save commands and turns the picture names of a scenario into decoded pictures. Both
 * save sinks end in one helper that picks the bytes by the command's kind, so they differ in
 * nothing but the picture scale. On the way in, a name is resolved against the scenario's folder,
 * read under a size limit and decoded, and a failure is thrown again with the name in front. On
 * the way out, a scenario's text is walked line by line and the picture names below the target
 * folder are shortened.
 */
#include "files/scenario_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "files/input_file.h"
#include "files/output_file.h"
#include "render/png_file.h"
#include "text/catalogue.h"
#include "text/escaped.h"
#include "text/format.h"

namespace kt {

namespace {

// The count of cells is passed on as a count of bytes, which holds only while a cell is one byte
// wide.
std::span<const std::uint8_t> CellBytes(const THeightField& field) {
    return {reinterpret_cast<const std::uint8_t*>(field.data()), field.size()};
}

// A kind that is neither a session nor a frame falls through to the two fields, so a new kind of
// save needs its own branch above them. The scale matters to the frame alone.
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
    // Both fields go into one file with nothing between them. If a Write throws, Commit is not
    // reached.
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

TMeasurements::TSink MeasurementWriter() {
    return [](const TCommand& command, const std::string& csv) {
        WriteWholeFile(command.path,
                       {reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size()});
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
        // Turns away a file already too long before any of it is read.
        if (file.Size() > kMaxPictureFileBytes) throw tooLong();
        // A file that grew since it was opened is read no further either.
        bytes = file.Read(kMaxPictureFileBytes + 1);
    } catch (const TInputFileError& error) {
        throw TPictureFileError(Format(kPictureUnreadableText, {error.Words()}),
                                Format(kSystemErrorPictureUnreadableText, {error.German()}));
    }
    // One byte past the limit was asked for, so a file of exactly the limit passes while one that
    // grew beyond it shows here.
    if (bytes.size() > kMaxPictureFileBytes) throw tooLong();
    return DecodePictureFile(bytes);
}

std::string ScenarioFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "/home/a/pond.txt" gives "/home/a" and "pond.txt" gives ".". "/pond.txt" needs its own case:
    // cutting at slash 0 would give "", which PicturePath takes as no folder at all.
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string PicturePath(const std::string& name, const std::string& folder) {
    // An empty name must leave here: joined to the folder it would name the folder itself, which
    // stat would find.
    if (folder.empty() || name.empty() || name.starts_with('/')) return name;
    std::string beside = folder;
    if (!beside.ends_with('/')) beside += '/';
    beside += name;
    // Anything of that name there is the picture, even one that cannot be
    // read: a damaged picture beside the scenario is not passed over for
    // another of the same name.
    struct stat info {};
    return stat(beside.c_str(), &info) == 0 ? beside : name;
}

namespace {

// `path` relative to `folder` (without a slash at its end, "" for the
// root) when it lies in it or below it, else empty.
std::string RelativeName(const std::string& path, const std::string& folder) {
    // The slash belongs to the comparison: without it "/home/ab/x.png" would count as lying in
    // "/home/a".
    return path.starts_with(folder + '/') ? path.substr(folder.size() + 1) : std::string();
}

// `line` with its picture's name relative to `folder`, or empty when it
// names none there.
std::string RelativeLine(std::string_view line, const std::string& folder) {
    std::vector<TCommand> commands;
    try {
        // The line goes through the parser and is written anew, so the name is compared as the
        // parser reads it. An empty result tells the caller to keep the line, as for one that does
        // not parse by itself.
        commands = ParseScenario(line);
    } catch (const TScenarioError&) {
        return {};
    }
    if (commands.size() != 1) return {};
    const TCommand& command = commands.front();
    if (command.kind == TCommandKind::Picture) {
        const std::string relative = RelativeName(command.path, folder);
        return relative.empty() ? std::string() : PictureLine(relative);
    }
    if (command.kind == TCommandKind::State && command.state) {
        const std::string relative = RelativeName(command.state->pictureName, folder);
        if (relative.empty()) return {};
        // A copy with just the name exchanged, so the rest of the state is written back as parsed.
        TSessionState state = *command.state;
        state.pictureName = relative;
        return StateLine(state);
    }
    return {};
}

// A cheap test that spares other lines the parser. It looks at the prefix only, so a longer word
// may pass, and RelativeLine then decides.
bool NamesPicture(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return false;
    const std::string_view rest = line.substr(start);
    return rest.starts_with("picture") || rest.starts_with("state");
}

}  // namespace

std::string WithPicturesRelativeTo(const std::string& scenario, const std::string& folder) {
    // RelativeName adds the slash itself, so "/home/a/" becomes "/home/a" and "/" becomes "".
    std::string root = folder;
    while (root.ends_with('/')) root.pop_back();
    std::string rewritten;
    rewritten.reserve(scenario.size());
    std::size_t start = 0;
    while (start < scenario.size()) {
        std::size_t end = scenario.find('\n', start);
        if (end == std::string::npos) end = scenario.size();
        const std::string_view line = std::string_view(scenario).substr(start, end - start);
        const std::string relative = NamesPicture(line) ? RelativeLine(line, root) : std::string();
        rewritten += relative.empty() ? line : std::string_view(relative);
        // A last line without a newline stays without one; end is then the size, and start steps
        // past it to end the loop.
        if (end < scenario.size()) rewritten += '\n';
        start = end + 1;
    }
    return rewritten;
}

TScenarioPictures ReadScenarioPictures(const std::vector<TCommand>& scenario,
                                       const std::string& folder) {
    return LoadScenarioPictures(scenario, [&folder](const std::string& path) {
        try {
            return ReadPictureFile(PicturePath(path, folder));
        } catch (const TPictureFileError& error) {
            // The message quotes the name as the scenario has it, not the path it was resolved to.
            const std::string name = Format(kQuotedText, {Escaped(path)}) + " ";
            throw TPictureFileError(name + error.what(), name + error.German());
        }
    });
}

}  // namespace kt
