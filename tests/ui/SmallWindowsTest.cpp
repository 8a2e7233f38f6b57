// The colour dialog, the About window and the grading-table window.

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <thread>

#include "UiTestSupport.h"
#include "storage/ProjectProbe.h"
#include "ui/AboutForm.h"
#include "ui/ColorComboBox.h"
#include "ui/ProjectCheckProgress.h"
#include "ui/SetColorsForm.h"
#include "ui/ViewFTableForm.h"

using namespace zemvalkorta;

// Tests for the check's progress window, the colour dialog and box, the About window and the
// grading table.
class SmallWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A check that takes long: the window goes on handling events, the
    // progress window comes up, and its "Отмена" ends the check.
    void CancelledCheckRefusesTheFileWhileTheWindowStaysResponsive() {
        // The ticker counts 20 ms timeouts while the check runs; more than five ticks shows that
        // the event loop kept running during RunCheckWithProgress.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(20);
        bool clicked = false;
        // Every 50 ms this looks for a visible progress dialog and clicks its "Отмена" button;
        // before the dialog appears it finds nothing and does nothing.
        QTimer canceller;
        connect(&canceller, &QTimer::timeout, [&clicked] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(widget);
                if (progress == nullptr || !progress->isVisible()) continue;
                for (QPushButton* button : progress->findChildren<QPushButton*>()) {
                    if (button->text() != QStringLiteral("Отмена")) continue;
                    button->click();
                    clicked = true;
                }
            }
        });
        canceller.start(50);
        std::atomic<bool> cancel{false};
        // The check loops until its stop flag is set, so it can only end through the cancel
        // button; the text it returns is passed straight back as the result.
        const std::string result =
            RunCheckWithProgress(nullptr, QStringLiteral("Проверка"), cancel, [](const std::atomic<bool>& stop) {
                while (!stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return std::string(CheckCancelledText);
            });
        QCOMPARE(result, std::string(CheckCancelledText));
        QVERIFY(clicked);
        QVERIFY(ticks > 5);
    }

    void QuickCheckReturnsItsResultWithoutAProgressWindow() {
        bool shown = false;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, [&shown] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (qobject_cast<QProgressDialog*>(widget) != nullptr && widget->isVisible()) shown = true;
        });
        // The watcher looks every 5 ms; a check that returns at once must end before any progress
        // dialog becomes visible.
        watcher.start(5);
        std::atomic<bool> cancel{false};
        const std::string result =
            RunCheckWithProgress(nullptr, QStringLiteral("Проверка"), cancel,
                                 [](const std::atomic<bool>&) { return std::string("refused"); });
        QCOMPARE(result, std::string("refused"));
        QVERIFY(!shown);
    }

    // The progress window comes up after CheckProgressDelay, not after the
    // progress dialog's own default of four seconds. Told by order, not by a
    // clock: Qt fires due timers in the order of their deadlines, so a timer
    // due at two seconds finds the window up however late the loop gets to it.
    void ProgressWindowComesUpAfterItsDelay() {
        // The probe below fires at two seconds, so the test only tells anything if the delay is
        // shorter.
        QVERIFY(CheckProgressDelay < std::chrono::seconds(2));
        std::atomic<bool> looked{false};
        bool shownByThen = false;
        // A precise timer is used because a coarse timer may fire somewhat early, which could look
        // before the window is due.
        QTimer::singleShot(std::chrono::seconds(2), Qt::PreciseTimer, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (qobject_cast<QProgressDialog*>(widget) != nullptr && widget->isVisible()) shownByThen = true;
            looked.store(true);
        });
        std::atomic<bool> cancel{false};
        // The check waits until the probe has looked, so the check is still running, and its
        // window still up, at that moment; the flag is atomic because the timer sets it while the
        // check reads it.
        RunCheckWithProgress(nullptr, QStringLiteral("Проверка"), cancel, [&looked](const std::atomic<bool>&) {
            while (!looked.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return std::string();
        });
        QVERIFY(shownByThen);
    }

    void FileThatIsNoProjectIsRefusedByTheCheck() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::string path = folder.filePath(QStringLiteral("not-a-project.fdb")).toStdString();
        // The file has content, 8192 bytes of 'x', so the check must refuse it for what it holds
        // rather than for being empty; a non-empty result is the refusal text.
        std::ofstream(path, std::ios::binary) << std::string(8192, 'x');
        std::atomic<bool> cancel{false};
        QVERIFY(!CheckProjectWithProgress(nullptr, path, std::chrono::seconds(30), cancel).empty());
    }

    void ChannelColoursOutsideTheCountAreRefused() {
        TSetColorsForm form;
        // Three colours give four grid rows: row 0 above the channels, then rows 1 to 3 for
        // channels 0 to 2, as the cell picked at row 2 for channel 1 below shows.
        form.SetColorCount(3);
        QCOMPARE(form.ColorsGrid->rowCount(), 4);
        form.SetChannelColor(1, 0x00FF00);
        // Channel 3 is past the count of three, so the set is ignored and both it and -1 read back
        // as 0.
        form.SetChannelColor(3, 0x123456);
        QCOMPARE(form.GetChannelColor(1), ColorValue(0x00FF00));
        QCOMPARE(form.GetChannelColor(3), ColorValue(0));
        QCOMPARE(form.GetChannelColor(-1), ColorValue(0));
    }

    void PickingAColourStoresItForTheRow() {
        TSetColorsForm form;
        form.show();
        form.SetStandardColor(0x000000);
        form.SetColorCount(3);
        form.SelectCell(2, 1);
        QVERIFY(form.ColorBox->isVisible());
        // Item 9 of the box's list stores 0x0000FF and paints the cell as red 255, green 0, blue
        // 0, so the stored value keeps red in its low byte.
        const int red = 9;
        form.ColorBox->setCurrentIndex(red);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to act as the
        // user's pick.
        Q_EMIT form.ColorBox->activated(red);
        QCOMPARE(form.GetChannelColor(1), ColorValue(0x0000FF));
        QVERIFY(!form.ColorBox->isVisible());
        // Picking a row's colour leaves the standard colour as it was set.
        QCOMPARE(form.StandardColor(), ColorValue(0));
        QCOMPARE(form.ColorsGrid->item(2, 1)->background().color(), QColor(255, 0, 0));
    }

    void ColourOutsideTheListShowsNoSelection() {
        ColorComboBox box;
        box.SetColor(0x123456);
        // A colour not in the list leaves no item selected; one in the list selects its item and
        // reads back unchanged.
        QCOMPARE(box.currentIndex(), -1);
        box.SetColor(0xFFFF00);
        QCOMPARE(box.currentIndex(), 14);
        QCOMPARE(box.Color(), ColorValue(0xFFFF00));
    }

    void AboutShowsVersionDataAndLinks() {
        TAboutForm form;
        VersionBlock block{{QStringLiteral("FileVersion"), QStringLiteral("1.2.3.4")},
                           {QStringLiteral("CompanyEMail"), QStringLiteral("a@b.c")},
                           {QStringLiteral("CompanyWeb"), QStringLiteral("www.b.c")},
                           {QStringLiteral("CompanyPhone"), QStringLiteral("123")}};
        form.LoadVersionInfo(block);
        QCOMPARE(form.VersionLabel->text(), QStringLiteral("Версия 1.2.3.4,"));
        QCOMPARE(form.EMailLabel->text(), QStringLiteral("e-mail: a@b.c"));
        QCOMPARE(form.EMailTarget(), QStringLiteral("mailto:a@b.c"));
        QCOMPARE(form.WebTarget(), QStringLiteral("http://www.b.c"));
        QCOMPARE(form.WebLabel->text(), QStringLiteral("http://www.b.c"));
        QCOMPARE(form.PhoneLabel->text(), QStringLiteral("тел. 123"));
        // Keys the block does not hold leave their labels alone.
        QCOMPARE(form.ProductNameLabel->text(), QString());
        // An absent key gives an empty result, while the block built for the program itself holds
        // a product name.
        QVERIFY(!TAboutForm::GetVersionValue(block, QStringLiteral("Year")));
        QVERIFY(!BuildVersionInfo().value(QStringLiteral("ProductName")).isEmpty());
    }

    void GradingTableCells() {
        TViewFTableForm form;
        QTableWidget* grid = form.FTableStringGrid;
        QCOMPARE(grid->rowCount(), 7);
        // Seven rows are made but the last is given zero height, so only six show.
        QCOMPARE(grid->rowHeight(6), 0);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("  F25"));
        QCOMPARE(grid->item(0, 13)->text(), QStringLiteral("  F1000"));
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("кубик 100 мм, бетон тяжёлый"));
        QCOMPARE(grid->item(4, 0)->text(), QStringLiteral("цилиндр d70x70 мм, бетон тяжёлый"));
        QCOMPARE(grid->item(1, 1)->text(), QStringLiteral(">3,80"));
        QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("3,80-3,60"));
        QCOMPARE(grid->item(1, 13)->text(), QStringLiteral("<0,05"));
        // F1000 only in row 1; rows 4 and 5 end with a "<" range in F800 and F200.
        for (int row = 2; row <= 5; ++row) QCOMPARE(grid->item(row, 13)->text(), QString());
        QCOMPARE(grid->item(4, 12)->text(), QStringLiteral("<0,09"));
        QCOMPARE(grid->item(5, 7)->text(), QStringLiteral("<2,80"));
        // Row 2 has no ranges from F300 on, and in row 5 those cells keep a white background.
        for (int column = 8; column <= 13; ++column) {
            QCOMPARE(grid->item(2, column)->text(), QString());
            QCOMPARE(grid->item(5, column)->background().color(), QColor(Qt::white));
        }
        QCOMPARE(grid->item(3, 5)->text(), QString());
        QCOMPARE(grid->item(3, 6)->text(), QStringLiteral("0,50-0,25"));
        // Cell (3, 6) is shaded pale green, unlike the white cells checked above.
        QCOMPARE(grid->item(3, 6)->background().color(), QColor(192, 220, 192));
    }

    void GradingTableClosesOnEnterAndEscape() {
        // A new form is made for each key, since the first key closes the form.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            TViewFTableForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QTest::keyClick(&form, key);
            QVERIFY(!form.isVisible());
        }
    }
};

ZEMVALKORTA_UI_TEST_MAIN(SmallWindowsTest)
#include "SmallWindowsTest.moc"
