#include "files/temporary_files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace kt {

namespace {

struct TSignal {
    int number;
    const char* name;
};
constexpr TSignal kEndingSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

// A run has at most a GIF and one other output open; the rest is headroom.
// The handler may only read plain memory, hence fixed slots.
struct TSlot {
    volatile sig_atomic_t used;
    char path[PATH_MAX];
};
TSlot slots[8];

// The handler's messages, made beforehand: it may only call write().
char messages[std::size(kEndingSignals)][128];

sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const TSignal& signal : kEndingSignals) sigaddset(&set, signal.number);
    return set;
}

void RemoveAndExit(int number) {
    for (TSlot& slot : slots) {
        if (slot.used) unlink(slot.path);
    }
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (kEndingSignals[i].number != number) continue;
        if (write(STDERR_FILENO, messages[i], std::strlen(messages[i])) < 0) {
            // Nobody to tell.
        }
    }
    _exit(128 + number);
}

}  // namespace

int CreateTemporary(char* pattern, int* slot) {
    const sigset_t ending = EndingSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    int fd = mkostemp(pattern, O_CLOEXEC);
    if (fd >= 0) {
        TSlot* empty = std::find_if(std::begin(slots), std::end(slots),
                                    [](const TSlot& s) { return !s.used; });
        const std::size_t length = std::strlen(pattern);
        if (empty != std::end(slots) && length < sizeof empty->path) {
            std::memcpy(empty->path, pattern, length + 1);
            empty->used = 1;
            *slot = static_cast<int>(empty - slots);
        } else {
            unlink(pattern);
            close(fd);
            fd = -1;
            errno = EMFILE;
        }
    }
    const int error = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return fd;
}

void ForgetTemporary(int slot) {
    slots[slot].used = 0;
}

void RemoveTemporariesOnSignals(const char* program) {
    // After a ^C or a progress bar on the terminal, the message starts a line.
    const char* start = isatty(STDERR_FILENO) ? "\n" : "";
    struct sigaction action {};
    action.sa_handler = RemoveAndExit;
    action.sa_mask = EndingSignals();  // one handler at a time
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        std::snprintf(messages[i], sizeof messages[i], "%s%s: stopped by %s\n", start, program,
                      kEndingSignals[i].name);
        // A signal ignored from the start (nohup, a background job) stays ignored.
        struct sigaction before {};
        sigaction(kEndingSignals[i].number, nullptr, &before);
        if (before.sa_handler != SIG_IGN) sigaction(kEndingSignals[i].number, &action, nullptr);
    }
}

}  // namespace kt
