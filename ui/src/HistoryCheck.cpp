#include "ui/HistoryCheck.h"

#include <QMetaObject>

#include "storage/HistoryIntegrity.h"

namespace zemvalkorta {

HistoryCheck::HistoryCheck(QObject* parent) : QObject(parent) {}

HistoryCheck::~HistoryCheck() { Stop(); }

void HistoryCheck::Start(const std::string& path) {
    Stop();
    stop_.store(false);
    const int generation = generation_.load();
    thread_ = std::thread([this, path, generation] {
        IntegrityReport report;
        QString failure;
        try {
            report = VerifyProjectFile(path, &stop_);
        } catch (const CheckStopped&) {
            return;
        } catch (const std::exception& error) {
            failure = QString::fromStdString(error.what());
        }
        // Handed over as values to the window's thread; a stale result is dropped there.
        QMetaObject::invokeMethod(
            this,
            [this, generation, report = std::move(report), failure] {
                if (generation != generation_.load()) return;
                if (failure.isEmpty())
                    Q_EMIT Finished(report);
                else
                    Q_EMIT Failed(failure);
            },
            Qt::QueuedConnection);
    });
}

void HistoryCheck::Stop() {
    generation_.fetch_add(1);
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
}

}  // namespace zemvalkorta
