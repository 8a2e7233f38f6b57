/*
 * Runs a project file's integrity check, or the reading of its begin digests, on one worker thread
 * and reports back as Qt signals on this object's thread. Each Launch first stops and joins any
 * earlier run, so at most one worker exists at a time. A generation counter, advanced by every
 * Stop, lets a result that was queued before a Stop be dropped instead of emitted.
 */
#include "ui/HistoryCheck.h"

#include <QMetaObject>

#include "storage/HistoryIntegrity.h"

namespace zemvalkorta {

HistoryCheck::HistoryCheck(QObject* parent) : QObject(parent) {}

// Joining here keeps the worker from outliving the object it posts to.
HistoryCheck::~HistoryCheck() { Stop(); }

void HistoryCheck::Start(const std::string& path) { Launch(path, Job::Check); }

void HistoryCheck::ReadBeginDigests(const std::string& path) { Launch(path, Job::BeginDigests); }

void HistoryCheck::Launch(const std::string& path, Job job) {
    Stop();
    stop_.store(false);
    // Read after Stop has advanced the counter, so only this run's results match it.
    const int generation = generation_.load();
    // The path is captured by value, so the caller's string may go away once Start returns.
    thread_ = std::thread([this, path, job, generation] {
        IntegrityReport report;
        RowDigestList digests;
        QString failure;
        try {
            if (job == Job::Check)
                report = VerifyProjectFile(path, &stop_);
            else
                digests = ReadRowDigestListOfFile(path, &stop_);
        } catch (const CheckStopped&) {
            // A stopped run posts nothing, not even a failure.
            return;
        } catch (const std::exception& error) {
            failure = QString::fromStdString(error.what());
        }
        // Handed over as values to the window's thread; a stale result is dropped there.
        QMetaObject::invokeMethod(
            this,
            [this, generation, job, report = std::move(report), digests = std::move(digests), failure] {
                // Any Stop or newer Launch since this run began has changed the counter, so the
                // stale result is not emitted.
                if (generation != generation_.load()) return;
                if (!failure.isEmpty())
                    Q_EMIT Failed(failure);
                else if (job == Job::Check)
                    Q_EMIT Finished(report);
                else
                    Q_EMIT BeginDigestsRead(digests);
            },
            Qt::QueuedConnection);
    });
}

void HistoryCheck::Stop() {
    // Bumped before joining, so results already queued by the finishing worker are dropped too.
    generation_.fetch_add(1);
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
}

}  // namespace zemvalkorta
