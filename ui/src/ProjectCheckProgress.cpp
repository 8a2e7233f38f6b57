#include "ui/ProjectCheckProgress.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QMetaObject>
#include <QProgressDialog>
#include <QTimer>
#include <thread>

#include "storage/ProjectProbe.h"
#include "ui/MessageBoxes.h"

namespace zemvalkorta {

std::string RunCheckWithProgress(QWidget* parent, const QString& label, std::atomic<bool>& cancel,
                                 const std::function<std::string(const std::atomic<bool>& cancel)>& check) {
    std::string result;
    std::atomic<bool> finished{false};
    QEventLoop loop;
    QProgressDialog progress(label, QStringLiteral("Отмена"), 0, 0, parent);
    progress.setWindowTitle(QString::fromUtf8(ApplicationTitle));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // The dialog's own minimum duration only counts from a value equal to its
    // minimum, which a busy indicator (range 0..0) never takes: it would come
    // up after its default four seconds. A timer of our own shows it.
    QTimer showing;
    showing.setSingleShot(true);
    QObject::connect(&showing, &QTimer::timeout, &progress, [&progress] {
        if (!progress.wasCanceled()) progress.show();
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&cancel] { cancel.store(true); });
    std::thread worker([&] {
        result = check(cancel);
        finished.store(true);
        // Queued: delivered once the loop runs, even when the check was quicker.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    showing.start(CheckProgressDelay);
    loop.exec();
    if (!finished.load()) cancel.store(true);
    worker.join();
    return result;
}

std::string CheckProjectWithProgress(QWidget* parent, const std::string& path, std::chrono::milliseconds limit,
                                     std::atomic<bool>& cancel) {
    const QString name = QFileInfo(QString::fromStdString(path)).fileName();
    return RunCheckWithProgress(parent, QStringLiteral("Проверка файла проекта %1...").arg(name), cancel,
                                [&](const std::atomic<bool>& stop) { return CheckBeforeOpening(path, limit, &stop); });
}

}  // namespace zemvalkorta
