// Work that would hold the window up — writing a GIF, reading a scenario and
// its pictures, decoding a picture — done on a thread of its own while the
// water runs on. The window hears how far it is and may cancel it; the work
// itself touches nothing of the window's, only what it was given.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "files/session_files.h"

class QThread;

class TBackgroundJob : public QObject {
    Q_OBJECT

public:
    /// Runs on the job's thread; reports through and stops at `progress`
    /// (see kt::TWriteProgress), and may throw, which the job keeps.
    using TWork = std::function<void(const kt::TWriteProgress& progress)>;

    TBackgroundJob(TWork work, QObject* parent);
    /// Cancels the work and waits for it to end.
    ~TBackgroundJob() override;

    void start();
    /// Asks the work to stop; finished() still follows.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }
    /// Waits until the work has ended.
    void wait();
    /// What the work threw, or null when it ran to its end.
    std::exception_ptr error() const { return error_; }

signals:
    /// On the window's thread, in the order the work reported.
    void progressed(std::uint64_t done, std::uint64_t total);
    /// The work has ended, after all its progressed() signals.
    void finished();

private:
    TWork work_;
    kt::TWriteProgress progress_;
    std::atomic<bool> cancelled_{false};
    std::exception_ptr error_;
    std::unique_ptr<QThread> thread_;
};
