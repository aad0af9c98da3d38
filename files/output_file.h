// Output files that appear under their names only when complete.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "session/output_name.h"

namespace kt {

/// A file could not be written; the message names it and says why,
/// German() in German (the message's where none is given).
struct TWriteError : std::runtime_error {
    explicit TWriteError(const std::string& what, std::string german = {})
        : std::runtime_error(what), german_(std::move(german)) {}
    std::string German() const { return german_.empty() ? what() : german_; }

private:
    std::string german_;
};

/// An output, written as what its path names:
/// - a descriptor of this process (/dev/stdout, /dev/fd/N, /proc/self/fd/N)
///   is written through that descriptor;
/// - a device, FIFO or socket, or another process's descriptor, is opened
///   and written directly;
/// - a regular file, or a name that does not exist yet, is written to a
///   temporary file beside it and renamed into place on Commit, so that no
///   half-written file is ever left under its name. Symbolic links are
///   followed: the file at the end of them is replaced and the links stay.
///   A replaced file keeps its permission bits (and its owner, when the
///   program may give it away).
/// Nothing is created, renamed or removed anywhere else. Throws TWriteError.
class TOutputFile {
public:
    explicit TOutputFile(std::string path);
    /// Writes to a copy of this process's descriptor `fd`; `name` is for messages.
    TOutputFile(int fd, std::string name);
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    void Write(std::span<const std::uint8_t> bytes);
    /// Finishes the file: closes it and renames it into place.
    void Commit();

    /// The path as given, escaped for messages.
    const std::string& Name() const { return name_; }

private:
    void UseDescriptor(int fd);
    void CreateBeside(const std::string& target, const struct stat* existing);
    /// Closes the file and removes the temporary one, if any.
    void Discard();
    /// Discards, then throws a TWriteError that names the path.
    [[noreturn]] void Fail(const char* doing, int error);

    std::string name_;
    std::string target_;     ///< the regular file to replace; empty when writing directly
    std::string temporary_;  ///< its temporary file beside it
    int slot_ = -1;          ///< where the temporary file is remembered for signals
    int fd_ = -1;
};

/// DIR/frame-000001.png and on: tick `tick`'s frame in `folder`, numbered with
/// as many digits as `lastTick` needs (at least six), so that the names of a
/// run sort in the order of its ticks.
std::string FrameFileName(const std::string& folder, std::uint64_t tick, std::uint64_t lastTick);

/// Writes `bytes` as the whole of the file `path`, as TOutputFile does.
void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace kt
