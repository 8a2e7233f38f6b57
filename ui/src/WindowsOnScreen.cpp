#include "ui/WindowsOnScreen.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace zemvalkorta {
namespace {

// Set from a window's showing until it has been fitted with its frame known.
constexpr const char* FitPending = "zemvalkortaFrameFitPending";

bool IsFramedWindow(const QWidget* widget) {
    if (!widget->isWindow()) return false;
    switch (widget->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Tool:
        case Qt::Sheet:
            return true;
        default:
            return false;  // menus, tool tips and the like place themselves
    }
}

QScreen* ScreenOf(const QWidget* window, const QRect& frame) {
    if (QScreen* screen = QGuiApplication::screenAt(frame.center())) return screen;
    if (QScreen* screen = window->screen()) return screen;
    return QGuiApplication::primaryScreen();
}

// How often, and how long, a shown window is looked at until the window system has framed it: the
// frame may come without a move or resize of the window (the window system keeps the client where it
// was asked to be and puts the title bar above it).
constexpr int FrameCheckInterval = 50;  // ms
constexpr int FrameChecks = 40;

// checksLeft < 0: at a move or resize, which fits only a framed window and leaves the checks to go on.
void FitIfPending(QWidget* window, int checksLeft) {
    if (!window->property(FitPending).toBool() || !window->isVisible()) return;
    // Until the window system has put its frame round the window, the frame is the client area.
    const bool framed = window->frameGeometry() != window->geometry();
    if (!framed && checksLeft < 0) return;
    if (framed || checksLeft == 0) window->setProperty(FitPending, false);
    FitFrameOnScreen(window);
    if (!framed && checksLeft > 0)
        QTimer::singleShot(FrameCheckInterval, window, [window = QPointer<QWidget>(window), checksLeft] {
            if (window) FitIfPending(window, checksLeft - 1);
        });
}

class FrameFitFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::Show:
                if (!IsFramedWindow(widget)) break;
                widget->setProperty(FitPending, true);
                // After the window's own show handlers have given it its size.
                QTimer::singleShot(0, widget, [window = QPointer<QWidget>(widget)] {
                    if (window) FitIfPending(window, FrameChecks);
                });
                break;
            case QEvent::Move:
            case QEvent::Resize:
                if (widget->isWindow()) FitIfPending(widget, -1);
                break;
            case QEvent::Hide:
                if (widget->isWindow()) widget->setProperty(FitPending, false);
                break;
            default:
                break;
        }
        return false;
    }
};

}  // namespace

QRect FrameInside(const QRect& frame, const QRect& available) {
    if (!available.isValid()) return frame;
    const QSize size = frame.size().boundedTo(available.size());
    const int left = std::clamp(frame.left(), available.left(), available.right() - size.width() + 1);
    const int top = std::clamp(frame.top(), available.top(), available.bottom() - size.height() + 1);
    return {QPoint(left, top), size};
}

void FitFrameOnScreen(QWidget* window) {
    if (window->isMaximized() || window->isFullScreen() || window->isMinimized()) return;
    const QRect frame = window->frameGeometry();
    const QScreen* screen = ScreenOf(window, frame);
    if (screen == nullptr) return;
    const QRect target = FrameInside(frame, screen->availableGeometry());
    if (target == frame) return;
    const QRect client = window->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const QSize clientSize = target.size().shrunkBy(margins);
    if (clientSize != client.size()) {
        if (window->minimumSize() == window->maximumSize()) {
            window->setFixedSize(clientSize);
        } else {
            window->setMinimumSize(window->minimumSize().boundedTo(clientSize));
            window->resize(clientSize);
        }
    }
    // A window's position is that of its frame.
    window->move(target.topLeft());
}

void KeepWindowsOnScreen() {
    static const char* const Installed = "zemvalkortaFrameFitFilter";
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || application->property(Installed).toBool()) return;
    application->setProperty(Installed, true);
    application->installEventFilter(new FrameFitFilter(application));
}

}  // namespace zemvalkorta
