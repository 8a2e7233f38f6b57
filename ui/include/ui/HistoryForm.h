#pragma once

// "История изменений": a read-only list of the entries of one measurement or
// of the whole project, newest first, with the current entry whole in a pane
// under it; and the commands that open it.

#include <QDialog>
#include <vector>

#include "ui/HistoryTexts.h"

class QPlainTextEdit;
class QTableView;
class QTableWidget;
class QWidget;

namespace zemvalkorta {

class TMainDataModule;

class HistoryForm : public QDialog {
    Q_OBJECT
public:
    // wholeProject adds the column of the measurement each entry belongs to.
    HistoryForm(const std::vector<HistoryRow>& rows, bool wholeProject, QWidget* parent = nullptr);

    QTableWidget* HistoryGrid() const { return grid_; }

    // The pane under the list: the current entry's text, then room for more
    // lines about the entry (added to the pane's layout after the text).
    QWidget* DetailPane;
    QPlainTextEdit* DetailText;

private:
    void ShowEntry(int row);

    std::vector<HistoryRow> rows_;
    QTableWidget* grid_;
};

// What the pane under the list shows of an entry: when, what, who, and every change a line.
QString HistoryEntryText(const HistoryRow& row);

// The history commands of the main window: the current measurement's history
// in the "Вид" menu and in the measurement list's context menu, the
// project's history, and the operator's name (kept in the settings file and
// recorded with every saved change).
void InstallHistoryCommands(QWidget* window, TMainDataModule& data, const QString& settingsPath, QTableView* list);

}  // namespace zemvalkorta
