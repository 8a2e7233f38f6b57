// The history window: its rows (newest first, local time, what changed) made
// without a window, the read-only list, and the commands of the main window
// that open it for the current measurement and for the whole project.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

#include "UiTestSupport.h"
#include "core/Catalogue.h"
#include "core/MeasureResult.h"
#include "storage/MainDataModuleUnit.h"
#include "storage/OperatorSettings.h"
#include "ui/HistoryForm.h"
#include "ui/MainForm.h"

using namespace zemvalkorta;

namespace {

// Every entry gets the same login and operator name, so the operator column can be compared with
// one fixed string, name first and login in parentheses. The changes are moved in rather than
// copied.
MeasureAmendment Entry(AmendmentAction action, std::optional<std::int64_t> pk, double timeUtc, FieldChanges changes) {
    MeasureAmendment entry;
    entry.Action = action;
    entry.MeasurePk = pk;
    entry.TimeUtc = timeUtc;
    entry.Login = "lab1";
    entry.OperatorName = "Иванова";
    entry.Changes = std::move(changes);
    return entry;
}

// Searches only the top-level menus of the bar and then their direct actions. Both titles are
// compared with '&' removed, so a mnemonic marker in either never stops a match. Returns nullptr
// when either the menu or the action is missing.
QAction* FindAction(QMenuBar* bar, const QString& menu, const QString& text) {
    for (QAction* item : bar->actions())
        if (item->menu() != nullptr && QString(item->text()).remove(QLatin1Char('&')) == menu)
            for (QAction* action : item->menu()->actions())
                if (QString(action->text()).remove(QLatin1Char('&')) == text) return action;
    return nullptr;
}

// A minimal measurement with one active channel and two curves of four points each. Only the
// number differs between calls, so two inserted measurements can be told apart in the history by
// that number.
TMeasureResult Measure(std::int32_t number) {
    TMeasureResult measure;
    measure.MeasureDate = 45356.5;
    measure.MeasureNumber = number;
    measure.ActiveChannels = 1;
    measure.StandardPattern = 1;
    measure.PointCount = 4;
    measure.Period = 60;
    measure.Curves = {Curve(4, 1.0f), Curve(4, 20.0f)};
    return measure;
}

}  // namespace

class HistoryFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before any test, so every local time that HistoryRows formats is three hours ahead
    // of UTC.
    void initTestCase() {
        // UTC+3 all year, written as a POSIX rule: a fixed local time to
        // compare with that needs no time-zone database on the machine.
        qputenv("TZ", "MSK-3");
        // The C library reads TZ again only on tzset; without it, local time could keep the zone
        // the process started with.
        tzset();
    }

    // The entries are given oldest first, one hour apart (1.0 / 24 of a day each). HistoryRows
    // must reverse them. The Delete, three hours after noon UTC, becomes row 0 and shows as 18:00
    // local (12:00 + 3 h + 3 h offset). The Begin row at noon shows as 15:00. Insert and Delete
    // rows sum up the record by its number and date. Edit rows name each field by its display
    // label: a zero weight shows as "?", a null comment shows as "—", and numbers use a decimal
    // comma.
    void rowsAreNewestFirstInLocalTimeAndSayWhatChanged() {
        const double noonUtc = 45356.5;  // 2024-03-05 12:00 UTC
        const std::vector<MeasureAmendment> entries{
            Entry(AmendmentAction::Begin, std::nullopt, noonUtc, {}),
            Entry(AmendmentAction::Insert, 4, noonUtc + 1.0 / 24,
                  {{"MeasureDate", "null", "\"2024-02-12T09:30:00\""}, {"MeasureNumber", "null", "7"}}),
            Entry(AmendmentAction::Edit, 4, noonUtc + 2.0 / 24,
                  {{"PatternPrimaryWeight[1]", "0", "2391.5"}, {"MEASURE_COMMENT", "null", "\"партия\""}}),
            Entry(AmendmentAction::Delete, 4, noonUtc + 3.0 / 24,
                  {{"MeasureDate", "\"2024-02-12T09:30:00\"", "null"}, {"MeasureNumber", "7", "null"}}),
        };
        const std::vector<HistoryRow> rows = HistoryRows(entries);
        QCOMPARE(rows.size(), std::size_t(4));
        QCOMPARE(rows[0].Action, QStringLiteral("Удаление"));
        QCOMPARE(rows[0].Time, QStringLiteral("05.03.2024 18:00:00"));
        QCOMPARE(rows[0].Changes,
                 QStringLiteral("измерение № 7 от 12.02.2024 09:30:00: удалённая запись сохранена в истории"));
        // Details puts each field on a line of its own, while Changes joins the same parts with ";
        // ".
        QCOMPARE(rows[0].Details, QStringLiteral("Дата, время: 12.02.2024 09:30:00\n№ измерения: 7"));
        QCOMPARE(rows[1].Action, QStringLiteral("Изменение"));
        // The index in PatternPrimaryWeight[1] shows unchanged as the channel number, "канал 1".
        QCOMPARE(rows[1].Changes, QStringLiteral("Мисх, г — канал 1: ? → 2391,5; Комментарий: — → партия"));
        QCOMPARE(rows[1].Details, QStringLiteral("Мисх, г — канал 1: ? → 2391,5\nКомментарий: — → партия"));
        QCOMPARE(rows[1].Operator, QStringLiteral("Иванова (lab1)"));
        QCOMPARE(rows[1].Measure, QStringLiteral("4"));
        QCOMPARE(rows[2].Action, QStringLiteral("Добавление"));
        QCOMPARE(rows[2].Changes, QStringLiteral("измерение № 7 от 12.02.2024 09:30:00: исходная запись сохранена"));
        QCOMPARE(rows[3].Action, QStringLiteral("Начало истории"));
        QCOMPARE(rows[3].Time, QStringLiteral("05.03.2024 15:00:00"));
        // A Begin entry has no measure key, so its Measure column stays empty rather than showing
        // a number.
        QCOMPARE(rows[3].Measure, QString());
        QVERIFY(rows[3].Changes.contains(QStringLiteral("более ранние изменения неизвестны")));
    }

    // The second constructor argument chooses the single-measurement window (false) or the project
    // window (true). Column 1 is the measure column, hidden in the first and shown in the second.
    // Column 4 holds the change summary.
    void listIsReadOnlyAndShowsTheMeasureColumnForTheProjectOnly() {
        const std::vector<HistoryRow> rows =
            HistoryRows({Entry(AmendmentAction::Edit, 9, 45356.5, {{"ConcreteKind", "1", "2"}})});
        HistoryForm single(rows, false);
        QCOMPARE(single.windowTitle(), QStringLiteral("История изменений"));
        QTableWidget* grid = single.HistoryGrid();
        QCOMPARE(grid->rowCount(), 1);
        // Concrete kinds appear by the names from ConcreteKindName, not as the stored numbers 1
        // and 2.
        QCOMPARE(grid->item(0, 4)->text(),
                 QStringLiteral("Вид: %1 → %2")
                     .arg(QString::fromStdString(ConcreteKindName(1)), QString::fromStdString(ConcreteKindName(2))));
        QVERIFY(grid->isColumnHidden(1));
        // Both the item flags and the view's edit triggers are checked, so neither an item nor the
        // view as a whole allows editing.
        QVERIFY(!(grid->item(0, 4)->flags() & Qt::ItemIsEditable));
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        HistoryForm project(rows, true);
        QCOMPARE(project.windowTitle(), QStringLiteral("История изменений проекта"));
        QVERIFY(!project.HistoryGrid()->isColumnHidden(1));
        QCOMPARE(project.HistoryGrid()->item(0, 1)->text(), QStringLiteral("9"));
    }

    // Two edits of measure 9: the second is later (45356.6 against 45356.5), so it becomes row 0
    // and is current when the form opens. The detail pane follows the current row and shows every
    // change of that entry in full, one per line, with no shortening of long comments.
    void detailPaneShowsTheCurrentEntryWhole() {
        MeasureAmendment chained = Entry(AmendmentAction::Edit, 9, 45356.5, {{"Tetta[2]", "0.0016", "0.00548"}});
        // Each digest differs from its filler only at one end. This shows which end the pane
        // keeps: the record digest shows as sixteen b's, and the entry digest shows as its first
        // sixteen digits.
        chained.RecordDigest = std::string(48, 'b') + "0123456789abcdef";
        chained.EntryDigest = "fedcba9876543210" + std::string(48, 'c');
        const std::vector<HistoryRow> rows = HistoryRows(
            {chained,
             Entry(AmendmentAction::Edit, 9, 45356.6,
                   {{"MEASURE_COMMENT", "null", "\"Образец с трещиной в углу, проба повторена после второго цикла\""},
                    {"PatternPrimaryWeight[1]", "0", "2395"}})});
        HistoryForm form(rows, true);
        QTableWidget* grid = form.HistoryGrid();
        QCOMPARE(grid->currentRow(), 0);
        const QString newest = form.DetailText->toPlainText();
        QVERIFY2(newest.contains(QStringLiteral("Комментарий: — → Образец с трещиной в углу, проба повторена после "
                                                "второго цикла\nМисх, г — канал 1: ? → 2395,0")),
                 qPrintable(newest));
        QVERIFY(newest.contains(QStringLiteral("Иванова (lab1)")));
        // Moving to the older entry must rewrite the pane with that entry's text.
        grid->setCurrentCell(1, 0);
        // Tetta values appear multiplied by 1000 with two decimals: 0.0016 becomes 1,60 and
        // 0.00548 becomes 5,48. The index 2 is shown as channel 2.
        QVERIFY(form.DetailText->toPlainText().contains(QStringLiteral("Θx10³ — канал 2: 1,60 → 5,48")));
        // The digests as a printed report names them: their first 16 digits.
        QVERIFY2(
            form.DetailText->toPlainText().contains(QStringLiteral(
                "Контрольная сумма измерения: bbbbbbbbbbbbbbbb\nКонтрольная сумма записи журнала: fedcba9876543210")),
            qPrintable(form.DetailText->toPlainText()));
        // The newest entry was built without digests, and its text carries no checksum lines at
        // all.
        QVERIFY(!newest.contains(QStringLiteral("Контрольная сумма")));
        QVERIFY(form.DetailText->isReadOnly());
        // The pane lies under the list.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Both points are mapped into form coordinates, so the pane's top edge is compared with
        // the grid's bottom edge.
        QVERIFY(form.DetailPane->mapTo(&form, QPoint(0, 0)).y() >= grid->mapTo(&form, QPoint(0, grid->height())).y());
    }

    // The operator name is written to the settings file before the main window is built. The
    // window must hand it to the history at construction, before any project is open. The later
    // checks then read rows back through the two View menu commands.
    void mainWindowOpensTheHistoryAndRecordsItsOperator() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString settings = folder.filePath(QStringLiteral("zemvalkorta.ini"));
        SaveOperatorName(settings.toStdString(), "Петров");
        const std::string project = folder.filePath(QStringLiteral("p.fdb")).toStdString();
        TMainDataModule data;
        QVERIFY(data.CreateProject(project));
        TMainForm form(data, settings);
        // Checked before a project is opened, so the name comes from the settings file and not
        // from the project.
        QCOMPARE(QString::fromStdString(data.History().Operator().Name), QStringLiteral("Петров"));
        QVERIFY(data.OpenProject(project));
        data.InsertMeasure(Measure(1));
        data.InsertMeasure(Measure(2));
        data.SaveChanges();
        // After saving, First selects measure 1. Deleting it leaves measure 2, which the second
        // First makes current for the per-measurement history.
        data.ResultDataSet().First();
        data.ResultDataSet().Delete();  // the deleted one shows in the project's history
        data.SaveChanges();
        data.ResultDataSet().First();

        QAction* measureHistory =
            FindAction(form.menuBar(), QStringLiteral("Вид"), QStringLiteral("История изменений"));
        QAction* projectHistory =
            FindAction(form.menuBar(), QStringLiteral("Вид"), QStringLiteral("История изменений проекта"));
        QVERIFY(measureHistory != nullptr);
        QVERIFY(projectHistory != nullptr);
        QVERIFY(FindAction(form.menuBar(), QStringLiteral("Вид"), QStringLiteral("Оператор...")) != nullptr);
        // The grid shows its own context menu instead of Qt's default one.
        QCOMPARE(form.findChild<QTableView*>()->contextMenuPolicy(), Qt::CustomContextMenu);

        QStringList seen;
        // The callback reads each row as action (column 3), measure (column 1) and operator
        // (column 2). It then rejects the dialog, so the trigger call below can return.
        testing::AnswerNextDialog<HistoryForm>(&form, [&](HistoryForm& dialog) {
            QTableWidget* grid = dialog.HistoryGrid();
            for (int row = 0; row < grid->rowCount(); ++row)
                seen << grid->item(row, 3)->text() + QLatin1Char(' ') + grid->item(row, 1)->text() + QLatin1Char(' ') +
                            grid->item(row, 2)->text();
            dialog.reject();
        });
        measureHistory->trigger();
        // Only the current measure 2 appears, with its insert by the operator from the settings
        // file and the login of the running user.
        QCOMPARE(seen, QStringList{
                           QStringLiteral("Добавление 2 Петров (%1)").arg(QString::fromStdString(CurrentLoginName()))});

        seen.clear();
        testing::AnswerNextDialog<HistoryForm>(&form, [&](HistoryForm& dialog) {
            QTableWidget* grid = dialog.HistoryGrid();
            for (int row = 0; row < grid->rowCount(); ++row)
                seen << grid->item(row, 3)->text() + QLatin1Char(' ') + grid->item(row, 1)->text();
            dialog.reject();
        });
        projectHistory->trigger();
        // The project history keeps the deleted measure 1 and lists all three actions newest
        // first.
        QCOMPARE(seen, (QStringList{QStringLiteral("Удаление 1"), QStringLiteral("Добавление 2"),
                                    QStringLiteral("Добавление 1")}));
        // Closes the project while the data module and the temporary folder still exist.
        data.CloseProject();
    }
};

ZEMVALKORTA_UI_TEST_MAIN(HistoryFormTest)
#include "HistoryFormTest.moc"
