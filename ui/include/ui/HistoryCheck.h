#pragma once

// The check of a project's records against their history, run beside the
// window after an open so that it never delays it: in a thread of its own,
// with an attachment of its own; the result comes back to the window's
// thread as a value. The digests a history's begin entry needs are read the
// same way.

#include <QObject>
#include <QString>
#include <atomic>
#include <string>
#include <thread>

#include "core/HistoryChain.h"

namespace zemvalkorta {

class HistoryCheck : public QObject {
    Q_OBJECT
public:
    explicit HistoryCheck(QObject* parent = nullptr);
    ~HistoryCheck() override;
    HistoryCheck(const HistoryCheck&) = delete;
    HistoryCheck& operator=(const HistoryCheck&) = delete;

    // Stops a check still running first; its result is never delivered.
    void Start(const std::string& path);
    // In the same way, the digests the begin entry of a history started
    // after the open lists: every row as the file holds it.
    void ReadBeginDigests(const std::string& path);
    // Returns once the thread has ended: before the project is closed, so
    // that no attachment of ours outlives it.
    void Stop();

Q_SIGNALS:
    void Finished(const zemvalkorta::IntegrityReport& report);
    void BeginDigestsRead(const zemvalkorta::RowDigestList& digests);
    // The file could not be read for the check.
    void Failed(const QString& reason);

private:
    enum class Job { Check, BeginDigests };
    void Launch(const std::string& path, Job job);

    std::thread thread_;
    std::atomic<bool> stop_{false};
    // Results of a check started before the last Start or Stop are dropped.
    std::atomic<int> generation_{0};
};

}  // namespace zemvalkorta
