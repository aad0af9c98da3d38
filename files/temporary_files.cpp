#include "files/temporary_files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
// The handler may only read plain memory, hence fixed slots. It may run on
// any thread, so the flags are lock-free atomics.
struct TSlot {
    std::atomic<int> used;  ///< 0 free, -1 being filled, 1 holding a path
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);
TSlot slots[8];

// Temporary files being created on threads that hold the signals back: a
// handler on another thread waits for them to be remembered, since the
// creating thread cannot be interrupted by it.
std::atomic<int> creating{0};

// The handler's messages, made beforehand: it may only call write(). With
// none, the signal ends the program as it would have without the handler.
char messages[std::size(kEndingSignals)][128];
bool reraise = false;

sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const TSignal& signal : kEndingSignals) sigaddset(&set, signal.number);
    return set;
}

void RemoveAndExit(int number) {
    while (creating.load() > 0) {
        // The creating thread has the signals blocked and finishes soon.
    }
    for (TSlot& slot : slots) {
        if (slot.used.load() == 1) unlink(slot.path);
    }
    if (reraise) {
        signal(number, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, number);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        raise(number);
        _exit(128 + number);  // were it to come back
    }
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (kEndingSignals[i].number != number) continue;
        if (write(STDERR_FILENO, messages[i], std::strlen(messages[i])) < 0) {
            // Nobody to tell.
        }
    }
    _exit(128 + number);
}

void HandleEndingSignals() {
    struct sigaction action {};
    action.sa_handler = RemoveAndExit;
    action.sa_mask = EndingSignals();  // one handler at a time
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        // A signal ignored from the start (nohup, a background job) stays ignored.
        struct sigaction before {};
        sigaction(kEndingSignals[i].number, nullptr, &before);
        if (before.sa_handler != SIG_IGN) sigaction(kEndingSignals[i].number, &action, nullptr);
    }
}

}  // namespace

int CreateTemporary(char* pattern, int* slot) {
    const sigset_t ending = EndingSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    ++creating;
    int fd = mkostemp(pattern, O_CLOEXEC);
    if (fd >= 0) {
        // Claimed with an exchange: two threads may create at once.
        TSlot* empty = std::find_if(std::begin(slots), std::end(slots), [](TSlot& s) {
            int free = 0;
            return s.used.compare_exchange_strong(free, -1);
        });
        const std::size_t length = std::strlen(pattern);
        if (empty != std::end(slots) && length < sizeof empty->path) {
            std::memcpy(empty->path, pattern, length + 1);
            empty->used.store(1);
            *slot = static_cast<int>(empty - slots);
        } else {
            if (empty != std::end(slots)) empty->used.store(0);
            unlink(pattern);
            close(fd);
            fd = -1;
            errno = EMFILE;
        }
    }
    const int error = errno;
    --creating;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return fd;
}

void ForgetTemporary(int slot) {
    slots[slot].used.store(0);
}

void RemoveTemporariesOnSignals(const char* program) {
    // After a ^C or a progress bar on the terminal, the message starts a line.
    const char* start = isatty(STDERR_FILENO) ? "\n" : "";
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        std::snprintf(messages[i], sizeof messages[i], "%s%s: stopped by %s\n", start, program,
                      kEndingSignals[i].name);
    }
    HandleEndingSignals();
}

void RemoveTemporariesOnSignals() {
    reraise = true;
    HandleEndingSignals();
}

}  // namespace kt
