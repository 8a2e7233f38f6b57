/*
 * Sets up the application object: it names the application, keeps every window on its screen, and
 * loads Qt's own Russian texts when their translation files are found.
 */
#include "ui/Application.h"

#include <QLibraryInfo>
#include <QTranslator>

#include "ui/MessageBoxes.h"
#include "ui/WindowsOnScreen.h"

namespace zemvalkorta {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(ApplicationTitle);
    KeepWindowsOnScreen();
}

void Application::InstallRussianTranslations() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_ru", "qt_ru"}) {
        auto* translator = new QTranslator(this);
        // A translation file not found in Qt's translations folder is deleted rather than
        // installed empty.
        if (translator->load(QString::fromLatin1(name), folder))
            installTranslator(translator);
        else
            delete translator;
    }
}

void ShowErrorMessage(const QString& text) { ShowMessage(QApplication::activeWindow(), text, MessageIcon::Error); }

}  // namespace zemvalkorta
