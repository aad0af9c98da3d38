// Files read by name: pictures and scenarios, which a user names and may
// name wrongly. A FIFO, a device or a folder is refused before it is read,
// so that nothing waits for a writer or reads on without end, and no more
// is read of a file than its reader's limit and one byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kt {

/// Why a file cannot be read: an errno value, or kNotRegularFile for a
/// FIFO, device or socket (a folder is EISDIR).
struct TInputFileError {
    static constexpr int kNotRegularFile = -1;
    int error = 0;

    /// Why, in the C library's words (the runner's): "No such file or
    /// directory", "not a regular file", …
    std::string Words() const;
    /// Why, in a German sentence (SystemErrorText, or kSystemErrorNotRegularFileText).
    std::string German() const;
};

/// A regular file opened for reading. Opening never blocks: the file is
/// opened without waiting, checked to be a regular file, and only then read
/// as usual. Throws TInputFileError.
class TInputFile {
public:
    explicit TInputFile(const std::string& path);
    ~TInputFile();
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    /// Its size when it was opened.
    std::uint64_t Size() const { return size_; }
    /// Reads from where it stands up to `most` bytes, fewer at its end.
    std::vector<std::uint8_t> Read(std::size_t most);

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

/// Reads up to `most` bytes from the open descriptor `fd`, of any kind
/// (standard input), fewer at its end. Throws TInputFileError.
std::vector<std::uint8_t> ReadAtMost(int fd, std::size_t most);

}  // namespace kt
