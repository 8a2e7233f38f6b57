/*
 * Returns a main window's menu-bar menu titled "Вид", ignoring accelerator ampersands, or appends
 * a new one. It returns null when the widget is not a QMainWindow.
 */
#include "ui/ViewMenu.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace zemvalkorta {

QMenu* ViewMenu(QWidget* window) {
    auto* main = qobject_cast<QMainWindow*>(window);
    if (main == nullptr) return nullptr;
    for (QAction* action : main->menuBar()->actions())
        if (action->menu() != nullptr && QString(action->text()).remove(QLatin1Char('&')) == QStringLiteral("Вид"))
            return action->menu();
    return main->menuBar()->addMenu(QStringLiteral("&Вид"));
}

}  // namespace zemvalkorta
