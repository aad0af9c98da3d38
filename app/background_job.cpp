/*
 * Runs a given function on a thread of its own and passes its reports, end and exception back
 * through the job object.
 */
#include "background_job.h"

#include <QThread>

TBackgroundJob::TBackgroundJob(TWork work, QObject* parent)
    : QObject(parent), work_(std::move(work)) {
    progress_.cancel = &cancelled_;
    progress_.report = [this](std::uint64_t done, std::uint64_t total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { emit progressed(done, total); }, Qt::QueuedConnection);
    };
    thread_.reset(QThread::create([this] {
        try {
            work_(progress_);
        } catch (...) {
            // An exception leaving the thread's function would end the program; caught here, it
            // waits for error().
            error_ = std::current_exception();
        }
    }));
    // Emitted on the job's thread, and so queued behind its reports.
    connect(thread_.get(), &QThread::finished, this, &TBackgroundJob::finished,
            Qt::QueuedConnection);
}

TBackgroundJob::~TBackgroundJob() {
    // The thread uses this object's members, so it must end before they go.
    cancel();
    wait();
}

void TBackgroundJob::start() {
    thread_->start();
}

void TBackgroundJob::wait() {
    thread_->wait();
}
