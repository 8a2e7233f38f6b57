// The settings file: read once at start-up, written once when the window closes.

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "storage/RecentProjects.h"
#include "storage/Settings.h"
#include "storage/WindowPlacement.h"
#include "ui/CommandErrors.h"
#include "ui/MainForm.h"

namespace zemvalkorta {

void TMainForm::LoadSettings() {
    const std::string file = QFile::encodeName(settingsPath_).toStdString();
    currentSettings_ = zemvalkorta::LoadSettings(file);
    currentSettings_.NewProcessing = true;
    storedPlacement_ = LoadWindowPlacement(file);
    recentProjects_ = LoadRecentProjects(file);
}

void TMainForm::SaveSettings() {
    // A settings file that cannot be written must not keep the program from closing.
    RunCommand(this, [this] {
        const std::string file = QFile::encodeName(settingsPath_).toStdString();
        zemvalkorta::SaveSettings(file, currentSettings_);
        SaveWindowPlacement(file, CurrentPlacement());
    });
}

WindowPlacement TMainForm::CurrentPlacement() const {
    const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    WindowPlacement placement;
    placement.Left = normal.x();
    placement.Top = normal.y();
    placement.Width = normal.width();
    placement.Height = normal.height();
    placement.Maximized = isMaximized();
    // The right part the window has at its normal size with the left part it has now: a maximised
    // window's charts are wider by what maximising added, and the left part keeps its width.
    const int left = MainSplitter->sizes().value(0);
    const int around = width() - MainSplitter->width();
    placement.RightPartWidth = MainSplitter->isVisible() || !storedPlacement_
                                   ? std::max(0, normal.width() - around - MainSplitter->handleWidth() - left)
                                   : storedPlacement_->RightPartWidth;
    placement.CommentPanelHeight = CommentSplitter->sizes().value(1);
    placement.ListHeight = listWanted_;
    return placement;
}

namespace {

// Runs `apply` at the splitter's first resize to a real size, and again at each later resize
// while the window keeps the size it had then: the layout may settle in more than one step,
// and a settling step must not pass for the operator's choice. A resize of the window or a
// move of the splitter ends it.
class FirstLayout : public QObject {
public:
    FirstLayout(QSplitter* splitter, std::function<void(QSplitter*)> apply)
        : QObject(splitter), apply_(std::move(apply)) {
        connect(splitter, &QSplitter::splitterMoved, this, [this] { apply_ = nullptr; });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* splitter = static_cast<QSplitter*>(watched);
        if (event->type() != QEvent::Resize || !apply_ || splitter->width() <= 0 || splitter->height() <= 0)
            return false;
        const QSize window = splitter->window()->size();
        if (windowSize_.isValid() && window != windowSize_) {
            apply_ = nullptr;
            return false;
        }
        windowSize_ = window;
        apply_(splitter);
        return false;
    }

private:
    std::function<void(QSplitter*)> apply_;
    QSize windowSize_;
};

void WhenFirstLaidOut(QSplitter* splitter, std::function<void(QSplitter*)> apply) {
    splitter->installEventFilter(new FirstLayout(splitter, std::move(apply)));
}

}  // namespace

void TMainForm::RestorePlacement() {
    listWanted_ = storedPlacement_ ? storedPlacement_->ListHeight : 0;
    if (!storedPlacement_) {
        // First start: centred on the desktop (the frame is brought inside the screen once shown).
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        return;
    }
    const WindowPlacement& placement = *storedPlacement_;
    QRect wanted(placement.Left, placement.Top, std::max(placement.Width, minimumWidth()),
                 std::max(placement.Height, minimumHeight()));
    // A window saved on a screen that is gone, or larger than the screen now, comes back inside it.
    const QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        wanted.setSize(wanted.size().boundedTo(available.size()).expandedTo(minimumSize()));
        wanted.moveLeft(std::clamp(wanted.left(), available.left(),
                                   std::max(available.left(), available.right() - wanted.width() + 1)));
        wanted.moveTop(std::clamp(wanted.top(), available.top(),
                                  std::max(available.top(), available.bottom() - wanted.height() + 1)));
    }
    setGeometry(wanted);
    // The data page is laid out only when a project opens; the splitters take their parts then.
    // The left part as it was kept (the window's width then, less the right part): in a window of
    // that width the right part comes back as kept, and a wider one (maximised) widens the charts.
    const int right = std::max(placement.RightPartWidth, RightPartMinimumWidth());
    const int keptWidth = wanted.width();
    WhenFirstLaidOut(MainSplitter, [this, right, keptWidth](QSplitter* splitter) {
        const int around = width() - splitter->width();
        const int left = std::max(0, keptWidth - around - splitter->handleWidth() - right);
        splitter->setSizes({left, std::max(0, splitter->width() - splitter->handleWidth() - left)});
    });
    if (placement.CommentPanelHeight >= 50) {
        const int comment = placement.CommentPanelHeight;
        WhenFirstLaidOut(CommentSplitter, [comment](QSplitter* splitter) {
            splitter->setSizes({std::max(50, splitter->height() - splitter->handleWidth() - comment), comment});
        });
    }
    if (placement.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

}  // namespace zemvalkorta
