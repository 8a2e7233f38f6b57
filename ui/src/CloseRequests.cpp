#include "ui/CloseRequests.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMetaObject>
#include <utility>

#include "ui/MainForm.h"

namespace zemvalkorta {

CloseRequests::CloseRequests(TMainForm& form, std::function<void(int signal)> endAtOnce)
    : QObject(&form), form_(form), endAtOnce_(std::move(endAtOnce)) {
    connect(&form_, &TMainForm::CloseDeclined, this, [this] {
        pending_ = false;
        waitingForDialog_ = false;
    });
    // Idle with no dialog left open: the request waiting for it goes on,
    // from the event loop rather than from inside this notification.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        if (!waitingForDialog_ || QApplication::activeModalWidget() != nullptr) return;
        waitingForDialog_ = false;
        QMetaObject::invokeMethod(this, &CloseRequests::CloseWhenFree, Qt::QueuedConnection);
    });
}

void CloseRequests::Request(int signal) {
    if (pending_) {
        endAtOnce_(signal);
        return;
    }
    pending_ = true;
    CloseWhenFree();
}

void CloseRequests::CloseWhenFree() {
    // The check's progress window is modal too, but the window stops the
    // check itself when asked to close.
    if (!form_.IsOpeningProject() && QApplication::activeModalWidget() != nullptr) {
        waitingForDialog_ = true;
        return;
    }
    // Declined: CloseDeclined makes the next request a first one again.
    form_.close();
}

}  // namespace zemvalkorta
