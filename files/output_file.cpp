/*
 * Finds out what a path leads to and writes it accordingly: through a copy of an open descriptor,
 * directly into a device or pipe, or into a temporary file beside the target. The constructor
 * makes that choice, Write passes the bytes on, and Commit closes the file and renames a temporary
 * one into place. System errors on the way go through Fail, which discards the output before it
 * throws; the destructor discards what was not committed.
 */
#include "files/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "files/temporary_files.h"
#include "session/output_name.h"
#include "text/catalogue.h"
#include "text/escaped.h"
#include "text/format.h"

namespace kt {

namespace {

// Symbolic links followed before giving up, as the kernel does.
constexpr int kMaxLinks = 40;

// The permissions a new file gets from open(): 0666 less the umask.
mode_t NewFileMode() {
    // The mask can only be read by setting it, so it is put back at once, and the result is kept.
    // A umask of 022 gives 0644.
    static const mode_t mode = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return 0666 & ~mask;
    }();
    return mode;
}

std::string Folder(const std::string& path) {
    // "a.gif" gives ".", "/a.gif" gives "/" and "out/a.gif" gives "out".
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

enum class TDescriptorTable { kNone, kOwn, kOther };

// Whether `folder` is a process's table of open descriptors (/dev/fd,
// /proc/self/fd, /proc/PID/fd, /proc/PID/task/TID/fd), and whose. Its entries
// look like symbolic links but name open files, pipes and sockets.
TDescriptorTable DescriptorTable(const std::string& folder) {
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(folder.c_str(), nullptr),
                                                           &std::free);
    // Without /proc mounted, only the names themselves tell.
    const std::string_view where = real ? std::string_view(real.get()) : folder;
    if (where == "/dev/fd" || where == "/proc/self/fd" || where == "/proc/thread-self/fd") {
        return TDescriptorTable::kOwn;
    }
    if (!where.starts_with("/proc/") || !where.ends_with("/fd")) return TDescriptorTable::kNone;
    // Cuts off the 6 characters of "/proc/" and the 3 of "/fd". "/proc/123/task/45/fd" has 20, so
    // 11 remain: "123/task/45", split into process "123" and task "/task/45".
    const std::string_view inside = where.substr(6, where.size() - 9);  // PID or PID/task/TID
    const std::string_view process = inside.substr(0, inside.find('/'));
    const std::string_view task = inside.substr(process.size());
    if (!AllDigits(process) ||
        !(task.empty() || (task.starts_with("/task/") && AllDigits(task.substr(6))))) {
        return TDescriptorTable::kNone;
    }
    return process == std::to_string(getpid()) ? TDescriptorTable::kOwn : TDescriptorTable::kOther;
}

std::string LinkTarget(const std::string& link) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(link.c_str(), target.data(), target.size());
    // Empty means failure, with errno left for the caller to report.
    if (length < 0) return {};
    target.resize(static_cast<std::size_t>(length));
    if (target.starts_with('/')) return target;
    // A relative target counts from the link's own folder: "a.gif" in the link "out/latest" means
    // "out/a.gif".
    return Folder(link) + "/" + target;
}

}  // namespace

TOutputFile::TOutputFile(std::string path) : name_(Escaped(path)) {
    if (const std::string problem = OutputNameProblem(path); !problem.empty()) {
        throw TWriteError(name_ + ": " + problem, OutputNameProblemGerman(path));
    }
    std::string target = std::move(path);
    // Each round takes one symbolic link. The descriptor table is looked for anew every time, as a
    // link may lead into it.
    for (int links = 0;; ++links) {
        const TDescriptorTable table = DescriptorTable(Folder(target));
        const std::string_view last = LastName(target);
        if (table == TDescriptorTable::kOwn && AllDigits(last)) {
            int fd = -1;
            const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), fd);
            // A number too large for an int becomes -1, which UseDescriptor refuses with EBADF.
            UseDescriptor(error == std::errc() ? fd : -1);
            return;
        }
        struct stat info {};
        if (table == TDescriptorTable::kOther) {
            // open() follows another process's entry to its file, pipe or device.
        } else if (lstat(target.c_str(), &info) != 0) {
            // ENOENT is a name still free, also at the end of a dangling link.
            if (errno != ENOENT) Fail("cannot open", errno);
            CreateBeside(target, nullptr);
            return;
        } else if (S_ISLNK(info.st_mode)) {
            if (links == kMaxLinks) Fail("cannot open", ELOOP);
            target = LinkTarget(target);
            if (target.empty()) Fail("cannot open", errno);
            continue;
        } else if (S_ISREG(info.st_mode)) {
            CreateBeside(target, &info);
            return;
        } else if (S_ISDIR(info.st_mode)) {
            Fail("cannot write", EISDIR);
        }
        fd_ = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) Fail("cannot open", errno);
        return;
    }
}

TOutputFile::TOutputFile(int fd, std::string name) : name_(std::move(name)) {
    UseDescriptor(fd);
}

void TOutputFile::UseDescriptor(int fd) {
    const int flags = fd < 0 ? -1 : fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) Fail("cannot write", EBADF);
    // A copy, so that closing the output leaves the descriptor open.
    fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) Fail("cannot write", errno);
}

void TOutputFile::CreateBeside(const std::string& target, const struct stat* existing) {
    const std::string folder = Folder(target);
    const std::string_view name = LastName(target);
    // ".NAME.XXXXXX" must fit the file system's limit on names too.
    const std::string_view suffix = ".XXXXXX";
    const long most = pathconf(folder.c_str(), _PC_NAME_MAX);
    // With a limit of 255, 255 - 1 - 7 leaves 247 characters of the name.
    const std::size_t room =
        (most > 0 ? static_cast<std::size_t>(most) : NAME_MAX) - 1 - suffix.size();
    const std::size_t slash = target.rfind('/');  // npos + 1 is 0: no folder part
    std::string pattern =
        target.substr(0, slash + 1) + "." + std::string(name.substr(0, room)) + std::string(suffix);
    fd_ = CreateTemporary(pattern.data(), &slot_);
    if (fd_ < 0) Fail("cannot create", errno);
    // Set only once the file exists, because Discard removes whatever temporary_ names.
    target_ = target;
    temporary_ = pattern;
    if (existing != nullptr) {
        // Only root may give a file away; for anyone else it stays theirs.
        if (fchown(fd_, existing->st_uid, existing->st_gid) != 0 && errno != EPERM) {
            Fail("cannot create", errno);
        }
    }
    // Comes after fchown, since a change of owner can clear the set-user-ID and set-group-ID bits.
    const mode_t mode = existing != nullptr ? existing->st_mode & 07777 : NewFileMode();
    if (fchmod(fd_, mode) != 0) Fail("cannot create", errno);
}

TOutputFile::~TOutputFile() {
    Discard();
}

// Leaves nothing to do for a second call, such as the destructor's after a failed Write. The file
// is forgotten only after it is removed.
void TOutputFile::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        ForgetTemporary(slot_);
    }
    temporary_.clear();
}

void TOutputFile::Write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // A write that takes nothing counts as a full device; otherwise the loop might not end.
        if (written <= 0) Fail("cannot write", written < 0 ? errno : ENOSPC);
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void TOutputFile::Commit() {
    const int fd = fd_;
    // Cleared first, so that Discard does not close the same number again if close fails.
    fd_ = -1;
    // Some write errors show up only here, so the rename has to wait for it.
    if (close(fd) != 0) Fail("cannot write", errno);
    if (temporary_.empty()) return;
    if (rename(temporary_.c_str(), target_.c_str()) != 0) Fail("cannot write", errno);
    ForgetTemporary(slot_);
    temporary_.clear();
}

// `error` is passed by value because Discard's own calls may change errno.
void TOutputFile::Fail(const char* doing, int error) {
    Discard();
    throw TWriteError(name_ + ": " + doing + ": " + std::strerror(error),
                      Format(kFileProblemText, {name_, SystemErrorText(error)}));
}

std::string FrameFileName(const std::string& folder, std::uint64_t tick, std::uint64_t lastTick) {
    // A last tick of 1234567 needs 7 digits, so tick 42 becomes "frame-0000042.png".
    const int digits = std::max(6, static_cast<int>(std::to_string(lastTick).size()));
    char name[48];
    std::snprintf(name, sizeof name, "frame-%0*llu.png", digits,
                  static_cast<unsigned long long>(tick));
    return folder + "/" + name;
}

void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    TOutputFile file(path);
    file.Write(bytes);
    file.Commit();
}

}  // namespace kt
