// Output files that appear under their names only when complete.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace kt {

/// A file could not be written; the message names it and says why.
struct TWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Writes a regular file to a temporary file beside it and renames it into
/// place on Commit, so that no half-written file is ever left under its name.
/// A path that names an existing device or pipe (/dev/stdout, /dev/full) is
/// written directly and never replaced. Throws TWriteError.
class TOutputFile {
public:
    explicit TOutputFile(std::string path);
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    void Write(std::span<const std::uint8_t> bytes);
    /// Finishes the file: flushes, closes, renames into place.
    void Commit();

    const std::string& Path() const { return path_; }

private:
    /// Closes the file and removes the temporary one, if any.
    void Discard();
    /// Discards, then throws a TWriteError that names the path.
    [[noreturn]] void Fail(const char* doing, int error);

    std::string path_;
    std::string temporary_;  ///< empty when writing the path directly
    int fd_ = -1;
};

/// Writes `bytes` as the whole of the file `path`, as TOutputFile does.
void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace kt
