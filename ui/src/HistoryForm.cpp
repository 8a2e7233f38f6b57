/*
 * Builds a read-only dialog that lists change-history rows in a five-column grid, above a text
 * pane that shows the selected row in full, and installs the menu commands that open it.
 * InstallHistoryCommands first gives the history its operator: the login plus the saved name. It
 * then adds three actions to the View menu and, when a list view is given, a context menu on it.
 * Both history actions go through ShowHistory, which finishes the history's start, reads its
 * entries, turns them into rows with HistoryRows and runs the dialog modally. The grid's
 * current-cell signal drives ShowEntry, which formats the chosen row with HistoryEntryText.
 */
#include "ui/HistoryForm.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

#include "storage/MainDataModuleUnit.h"
#include "storage/OperatorSettings.h"
#include "ui/CommandErrors.h"
#include "ui/MessageBoxes.h"
#include "ui/OperatorNameDialog.h"
#include "ui/ViewMenu.h"

namespace zemvalkorta {

// ShowEntry looks rows up in rows_ by grid row number, so grid row i must stay entry i of rows_;
// the grid is never sorted, and that keeps the two aligned.
HistoryForm::HistoryForm(const std::vector<HistoryRow>& rows, bool wholeProject, QWidget* parent)
    : QDialog(parent), rows_(rows), grid_(new QTableWidget(this)) {
    setWindowTitle(wholeProject ? QStringLiteral("История изменений проекта") : QStringLiteral("История изменений"));
    const QStringList headers{QStringLiteral("Время"), QStringLiteral("Измерение"), QStringLiteral("Оператор"),
                              QStringLiteral("Действие"), QStringLiteral("Изменения")};
    grid_->setColumnCount(static_cast<int>(headers.size()));
    grid_->setHorizontalHeaderLabels(headers);
    // Rows are created before the loop so that each setItem call lands in an existing row.
    grid_->setRowCount(static_cast<int>(rows.size()));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->hide();
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const HistoryRow& entry = rows[std::size_t(row)];
        // The order here must match the headers; index 1 is Measure, the column hidden below when
        // only one measure is shown.
        const QString cells[] = {entry.Time, entry.Measure, entry.Operator, entry.Action, entry.Changes};
        for (int column = 0; column < 5; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Leaving out ItemIsEditable makes every cell read-only on its own, in addition to
            // NoEditTriggers.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            grid_->setItem(row, column, item);
        }
    }
    // In a single-measure history every row carries the same measure, so that column is shown only
    // for the whole project.
    grid_->setColumnHidden(1, !wholeProject);
    // Each column as wide as its texts: a long list of changes scrolls, and the pane below shows it whole.
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->resizeColumnsToContents();
    grid_->resizeRowsToContents();

    DetailPane = new QWidget(this);
    auto* detailLayout = new QVBoxLayout(DetailPane);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    DetailText = new QPlainTextEdit(DetailPane);
    DetailText->setReadOnly(true);
    DetailText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    detailLayout->addWidget(DetailText, 1);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(grid_);
    splitter->addWidget(DetailPane);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    // The lambda takes only the signal's first argument, the new current row; a cleared selection
    // gives -1, which ShowEntry turns into an empty pane.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) { ShowEntry(row); });
    // Setting cell (0,0) emits currentCellChanged, which already fills the pane.
    if (!rows.empty()) grid_->setCurrentCell(0, 0);
    // This explicit call covers an empty list: currentRow() is then -1 and the pane is cleared.
    ShowEntry(grid_->currentRow());
    // A small screen shrinks it further (WindowsOnScreen.h).
    resize(760, 480);
}

// For example, "time — action, запись 42", then "Оператор: name", then the body. Details is
// preferred over Changes because Details holds one line per field, while an edit's Changes is all
// of them joined on a single line. The digests follow after a blank line, only when there are any.
QString HistoryEntryText(const HistoryRow& row) {
    QString head = row.Time + QStringLiteral(" — ") + row.Action;
    if (!row.Measure.isEmpty()) head += QStringLiteral(", запись ") + row.Measure;
    const QString body = row.Details.isEmpty() ? row.Changes : row.Details;
    QString text = head + QLatin1Char('\n') + QStringLiteral("Оператор: ") + row.Operator + QLatin1Char('\n') + body;
    if (!row.Digests.isEmpty()) text += QStringLiteral("\n\n") + row.Digests;
    return text;
}

// The range check keeps -1, or a row past the end, from indexing rows_; either one shows an empty
// pane.
void HistoryForm::ShowEntry(int row) {
    DetailText->setPlainText(
        row >= 0 && row < static_cast<int>(rows_.size()) ? HistoryEntryText(rows_[std::size_t(row)]) : QString());
}

namespace {

// Gives the primary key of the result set's current row. It yields nothing when no project is
// open, when the set is empty or when the key is null, so callers can use it both to enable the
// command and to run it.
std::optional<std::int64_t> CurrentMeasure(TMainDataModule& data) {
    CachedDataSet& rows = data.ResultDataSet();
    if (!data.IsProjectOpen() || rows.IsEmpty()) return std::nullopt;
    const FieldValue key = rows.Value(MeasureResultTablePk);
    if (IsNull(key)) return std::nullopt;
    return AsInteger(key);
}

// A measure key shows that measure's history; nullopt shows the whole project's. When RunCommand
// returns false, no dialog opens.
void ShowHistory(QWidget* window, TMainDataModule& data, std::optional<std::int64_t> measure) {
    std::vector<MeasureAmendment> entries;
    if (!RunCommand(window, [&] {
            // Asked for before the window's own start of the history came back.
            data.History().CompleteStart();
            entries = data.History().Entries(measure);
        }))
        return;
    // With no measure the dialog is the project-wide one, with its Measure column shown.
    HistoryForm form(HistoryRows(entries), !measure.has_value(), window);
    form.exec();
}

}  // namespace

void InstallHistoryCommands(QWidget* window, TMainDataModule& data, const QString& settingsPath, QTableView* list) {
    // QFile::encodeName converts the path to the local 8-bit file-name encoding expected by the
    // std::string settings API.
    const std::string settingsFile = QFile::encodeName(settingsPath).toStdString();
    // The operator is set here, when the commands are installed, so changes recorded before anyone
    // opens the operator dialog still carry the login and the saved name.
    data.History().SetOperator({CurrentLoginName(), LoadOperatorName(settingsFile)});

    auto* measureHistory = new QAction(QStringLiteral("&История изменений"), window);
    measureHistory->setStatusTip(QStringLiteral("Изменения текущего измерения: кто, когда и что изменил"));
    // The current measure is checked again when the action fires, because its enabled state is
    // refreshed only when the View menu opens.
    ConnectCommand(measureHistory, &QAction::triggered, window, [window, &data] {
        if (auto measure = CurrentMeasure(data)) ShowHistory(window, data, measure);
    });
    auto* projectHistory = new QAction(QStringLiteral("История изменений &проекта"), window);
    projectHistory->setStatusTip(QStringLiteral("Изменения всех измерений проекта, также удалённых"));
    ConnectCommand(projectHistory, &QAction::triggered, window, [window, &data] {
        if (data.IsProjectOpen()) ShowHistory(window, data, std::nullopt);
    });
    auto* operatorName = new QAction(QStringLiteral("&Оператор..."), window);
    operatorName->setStatusTip(QStringLiteral("Имя оператора, записываемое в историю изменений"));
    // settingsFile is captured by value because it is a local of this function; data is captured
    // by reference and must outlive the actions.
    ConnectCommand(operatorName, &QAction::triggered, window, [window, &data, settingsFile] {
        const std::optional<QString> typed =
            AskOperatorName(window, QString::fromStdString(data.History().Operator().Name));
        // A cancelled dialog leaves both the saved name and the history's operator as they were.
        if (!typed) return;
        const QString& name = *typed;
        // The name still goes into this session's history when the file cannot keep it.
        RunCommand(window, [&] { SaveOperatorName(settingsFile, name.toStdString()); });
        data.History().SetOperator({CurrentLoginName(), name.toStdString()});
    });

    if (QMenu* view = ViewMenu(window)) {
        view->addSeparator();
        view->addActions({measureHistory, projectHistory, operatorName});
        // The enabled states are recomputed each time the View menu is about to open, from the
        // project and selection at that moment.
        ConnectCommand(view, &QMenu::aboutToShow, window, [&data, measureHistory, projectHistory] {
            measureHistory->setEnabled(CurrentMeasure(data).has_value());
            projectHistory->setEnabled(data.IsProjectOpen());
        });
    }
    if (list != nullptr) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // The context menu opens only when a measure is current. It re-enables the shared action
        // because the View menu may have left it disabled at its last opening.
        ConnectCommand(list, &QWidget::customContextMenuRequested, list, [list, &data, measureHistory](QPoint at) {
            if (!CurrentMeasure(data)) return;
            QMenu menu(list);
            measureHistory->setEnabled(true);
            menu.addAction(measureHistory);
            menu.exec(list->viewport()->mapToGlobal(at));
        });
    }
}

}  // namespace zemvalkorta
