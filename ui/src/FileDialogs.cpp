/*
 * Shows the program's file dialogs for a new project, opening a project, a text export and a
 * summary export, and returns the one chosen path or an empty string on cancel. A process-wide
 * responder can stand in for the dialog: when one is set, ChooseFile returns whatever it gives for
 * the kind and start folder and opens no window. SetFileDialogResponder installs a responder and
 * hands back the previous one, so a caller can put it back afterwards.
 */
#include "ui/FileDialogs.h"

#include <QFileDialog>
#include <utility>

#include "report/FileDialogColumns.h"

namespace zemvalkorta {
namespace {

// Function-local static, so the responder exists on first use and is shared by every call; it
// starts empty, which means real dialogs are shown.
FileDialogResponder& Responder() {
    static FileDialogResponder responder;
    return responder;
}

}  // namespace

QString ChooseFile(QWidget* parent, FileDialogKind kind, const QString& startFolder) {
    // With a responder set, no dialog is built and parent is unused.
    if (Responder()) return Responder()(kind, startFolder);

    QFileDialog dialog(parent);
    switch (kind) {
        case FileDialogKind::NewProject:
            dialog.setWindowTitle(QStringLiteral("Новый проект"));
            dialog.setNameFilter(QStringLiteral("Файлы проектов (*.fdb)"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("fdb"));
            break;
        case FileDialogKind::OpenProject:
            dialog.setWindowTitle(QStringLiteral("Открыть проект"));
            // The list shows "Файлы проектов (.fdb)"; the pattern behind it stays hidden.
            dialog.setNameFilter(QStringLiteral("Файлы проектов (.fdb) (*.fdb)"));
            dialog.setOption(QFileDialog::HideNameFilterDetails);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        case FileDialogKind::ExportText:
            dialog.setWindowTitle(QStringLiteral("Экспорт данных в .txt"));
            dialog.setNameFilter(QStringLiteral("Файлы (.txt) (*.txt)"));
            dialog.setOption(QFileDialog::HideNameFilterDetails);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("txt"));
            break;
        case FileDialogKind::ExportSummary: {
            dialog.setWindowTitle(QStringLiteral("Экспорт сводки"));
            const QStringList filters{QStringLiteral("Файлы CSV (.csv) (*.csv)"),
                                      QStringLiteral("Книги Excel (.xlsx) (*.xlsx)")};
            dialog.setNameFilters(filters);
            dialog.setOption(QFileDialog::HideNameFilterDetails);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // Qt appends the default suffix only to a name typed without an extension, so "report"
            // is saved as "report.csv" until another filter is picked.
            dialog.setDefaultSuffix(QStringLiteral("csv"));
            // The file type chosen is the one written: a name typed without
            // extension gets the chosen type's.
            // (The filter comes as shown, without its pattern.)
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
                // Any filter text containing ".xlsx" switches the suffix to xlsx, every other
                // filter back to csv.
                dialog.setDefaultSuffix(filter.contains(QStringLiteral(".xlsx")) ? QStringLiteral("xlsx")
                                                                                 : QStringLiteral("csv"));
            });
            break;
        }
    }
    // An empty start folder leaves Qt's default directory.
    if (!startFolder.isEmpty()) dialog.setDirectory(startFolder);
    // Adds hidden entries to whatever the dialog already lists, rather than replacing its filter.
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    FitFileDialogColumns(dialog);
    // A cancelled dialog and an accepted one with nothing selected both give an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

FileDialogResponder SetFileDialogResponder(FileDialogResponder responder) {
    return std::exchange(Responder(), std::move(responder));
}

}  // namespace zemvalkorta
