/*
 * Opens a destination, takes bytes through Write and publishes them with Commit. The constructor
 * picks one of two routes, and an empty temporary_ marks the direct one for the later calls.
 * Failed opens, writes, closes and renames go through Fail, which cleans up before it throws.
 */
#include "tools/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kt {

namespace {

// The permissions a new file gets from open(): 0666 less the umask.
mode_t NewFileMode() {
    // umask can only be read by setting it, so the old value goes straight back. A mask of 022
    // gives 0644.
    static const mode_t mode = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return 0666 & ~mask;
    }();
    return mode;
}

}  // namespace

TOutputFile::TOutputFile(std::string path) : path_(std::move(path)) {
    struct stat existing {};
    if (stat(path_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (S_ISDIR(existing.st_mode)) Fail("cannot write", EISDIR);
        fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) Fail("cannot open", errno);
        return;
    }
    const std::size_t slash = path_.rfind('/');
    // out/a.png gives the pattern out/.a.png.XXXXXX; the same folder keeps the rename within one
    // file system.
    const std::string folder = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    std::vector<char> pattern(folder.begin(), folder.end());
    const std::string tail = "." + name + ".XXXXXX";
    pattern.insert(pattern.end(), tail.begin(), tail.end());
    pattern.push_back('\0');
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) Fail("cannot create", errno);
    temporary_ = pattern.data();
    if (fchmod(fd_, NewFileMode()) != 0) Fail("cannot create", errno);
}

TOutputFile::~TOutputFile() {
    Discard();
}

void TOutputFile::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

void TOutputFile::Write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) Fail("cannot write", written < 0 ? errno : ENOSPC);
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void TOutputFile::Commit() {
    const int fd = fd_;
    // Cleared before close, so that after a failing close Discard does not close the same
    // descriptor again.
    fd_ = -1;
    if (close(fd) != 0) Fail("cannot write", errno);
    if (temporary_.empty()) return;
    if (rename(temporary_.c_str(), path_.c_str()) != 0) Fail("cannot write", errno);
    temporary_.clear();
}

// A constructor that throws gets no destructor call, so the cleanup has to happen here. `error` is
// a copy, since Discard may change errno.
void TOutputFile::Fail(const char* doing, int error) {
    Discard();
    throw TWriteError(path_ + ": " + doing + ": " + std::strerror(error));
}

void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    TOutputFile file(path);
    file.Write(bytes);
    file.Commit();
}

}  // namespace kt
