/*
 * Opens a named file without waiting, refuses it unless it is a regular one, and reads it up to a
 * limit the caller sets. The checks are made on the open descriptor, so they hold for the very
 * file that is read later. Failures are thrown as a number and put into words only when asked.
 */
#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text/catalogue.h"

namespace kt {

std::string TInputFileError::Words() const {
    return error == kNotRegularFile ? "not a regular file" : std::strerror(error);
}

std::string TInputFileError::German() const {
    return error == kNotRegularFile ? kSystemErrorNotRegularFileText : SystemErrorText(error);
}

namespace {

// Why the open file `fd` may not be read, or 0; clears O_NONBLOCK on a
// regular file, for reads as usual.
int ReadProblem(int fd, struct stat& info) {
    if (fstat(fd, &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return TInputFileError::kNotRegularFile;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
    return 0;
}

}  // namespace

TInputFile::TInputFile(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) throw TInputFileError{errno};
    struct stat info {};
    if (const int error = ReadProblem(fd_, info); error != 0) {
        // The destructor does not run when a constructor throws, so the descriptor has to be
        // closed here.
        close(fd_);
        throw TInputFileError{error};
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
}

TInputFile::~TInputFile() {
    close(fd_);
}

std::vector<std::uint8_t> TInputFile::Read(std::size_t most) {
    return ReadAtMost(fd_, most);
}

std::vector<std::uint8_t> ReadAtMost(int fd, std::size_t most) {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < most) {
        std::uint8_t buffer[1 << 16];
        const std::size_t wanted = std::min(sizeof buffer, most - bytes.size());
        // A pipe or terminal may give fewer bytes than wanted. Only 0 marks the end, so a short
        // read goes round again, as does one interrupted by a signal.
        const ssize_t got = read(fd, buffer, wanted);
        if (got == 0) break;
        if (got > 0) {
            bytes.insert(bytes.end(), buffer, buffer + got);
        } else if (errno != EINTR) {
            throw TInputFileError{errno};
        }
    }
    return bytes;
}

}  // namespace kt
