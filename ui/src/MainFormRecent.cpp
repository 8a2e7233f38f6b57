// The window's title, what the last command did, "Последние проекты" and the
// Delete key of the measurement list.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>

#include "storage/MainDataModuleUnit.h"
#include "storage/RecentProjects.h"
#include "ui/CommandErrors.h"
#include "ui/MainForm.h"
#include "ui/MessageBoxes.h"
#include "ui/RecordNavigator.h"

namespace zemvalkorta {

void TMainForm::UpdateTitle() {
    QString title = QString::fromUtf8(ApplicationTitle);
    if (!projectFileName_.isEmpty()) {
        title += QStringLiteral(" - [") + QFileInfo(projectFileName_).fileName() + QLatin1Char(']');
        if (data_.IsProjectOpen() && data_.IsReadOnly())
            title += QStringLiteral(" (только чтение)");
        else if (data_.IsProjectOpen() && data_.IsModified())
            title += QLatin1Char('*');
    }
    if (windowTitle() != title) setWindowTitle(title);
}

void TMainForm::ShowCommandResult(const QString& what, const QString& file) {
    commandResultWhat_ = what + QStringLiteral(" → ");
    commandResultFile_ = QDir::toNativeSeparators(file);
    commandResult_ = commandResultWhat_ + commandResultFile_;
    HintPanel->setToolTip(commandResult_);
    ShowFittedCommandResult();
}

void TMainForm::ShowFittedCommandResult() {
    shownCommandResult_ = FittedCommandResult();
    HintPanel->setText(shownCommandResult_);
}

QString TMainForm::FittedCommandResult() const {
    if (commandResult_.isEmpty()) return {};
    const QFontMetrics metrics = HintPanel->fontMetrics();
    // The panel's width as laid out; before the first layout, the most it may take.
    const int width = HintPanel->width() > 0 && HintPanel->isVisible()
                          ? HintPanel->width()
                          : std::min(HintPanel->maximumWidth(), statusBar()->width());
    const int room = width - HintPanel->contentsMargins().left() - HintPanel->contentsMargins().right() - 4;
    if (metrics.horizontalAdvance(commandResult_) <= room) return commandResult_;
    // The folder gives way first; the file's name stays whole as long as it can.
    const QString name = QFileInfo(commandResultFile_).fileName();
    const QString folder = commandResultFile_.left(commandResultFile_.size() - name.size());
    const int folderRoom = room - metrics.horizontalAdvance(commandResultWhat_ + name);
    if (folderRoom > metrics.horizontalAdvance(QStringLiteral("…/")))
        return commandResultWhat_ + metrics.elidedText(folder, Qt::ElideMiddle, folderRoom) + name;
    return metrics.elidedText(commandResult_, Qt::ElideMiddle, room);
}

void TMainForm::RememberProject(const QString& path) {
    recentProjects_ = WithRecentProject(recentProjects_, QFile::encodeName(path).toStdString());
    SaveRecentProjects();
}

void TMainForm::ForgetProject(const QString& path) {
    recentProjects_ = WithoutRecentProject(recentProjects_, QFile::encodeName(path).toStdString());
    SaveRecentProjects();
}

void TMainForm::SaveRecentProjects() {
    FillRecentProjectsMenu();
    // A settings file that cannot be written costs the list, not the command.
    RunCommand(this, [this] {
        zemvalkorta::SaveRecentProjects(QFile::encodeName(settingsPath_).toStdString(), recentProjects_);
    });
}

void TMainForm::FillRecentProjectsMenu() {
    if (RecentProjectsMenu == nullptr) return;
    RecentProjectsMenu->clear();
    int number = 0;
    for (const std::string& entry : recentProjects_) {
        const QString path = QFile::decodeName(QByteArray::fromStdString(entry));
        // "&1 name.fdb": the digit is the item's key; the folder is in the status bar's hint.
        QString name = QFileInfo(path).fileName();
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = RecentProjectsMenu->addAction(QStringLiteral("&%1 %2").arg(++number).arg(name));
        action->setStatusTip(path);
        action->setToolTip(path);
        ConnectCommand(action, &QAction::triggered, this, [this, path] { OpenRecentProject(path); });
    }
    RecentProjectsMenu->setEnabled(!recentProjects_.empty());
}

void TMainForm::OpenRecentProject(const QString& path) {
    if (openingProject_) return;
    if (!QFileInfo::exists(path)) {
        // Said once; the entry goes, so the next look at the menu does not offer it again.
        ForgetProject(path);
        ShowMessage(this, QStringLiteral("Проект не найден:\n%1\nОн убран из списка последних проектов.").arg(path),
                    MessageIcon::Warning);
        return;
    }
    if (!CloseCurrentProjectFirst()) return;
    if (!OpenProjectFile(path)) return;
    ShowOpenedProject(path);
}

void TMainForm::DeleteMeasureActionExecute() {
    QToolButton* button = Navigator->ButtonAt(TRecordNavigator::Delete);
    Navigator->UpdateButtons();
    if (button->isEnabled()) button->click();
}

}  // namespace zemvalkorta
