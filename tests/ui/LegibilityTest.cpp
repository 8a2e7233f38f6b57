// Every window legible in the desktop's font, at its initial size and
// maximised, on a 1400 x 1000 screen; every window's frame, title bar
// included, on a 720 x 572 screen beside it; run once in the C locale and
// once in the Russian one (the locale comes from LC_ALL and must be
// installed).

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <cstdio>
#include <functional>

#include "Legibility.h"
#include "UiTestSupport.h"
#include "device/USB.h"
#include "device/sim/InstrumentServer.h"
#include "report/ReportPreviewDialog.h"
#include "report/SelectReportTypeUnit.h"
#include "storage/MainDataModuleUnit.h"
#include "storage/WindowPlacement.h"
#include "ui/AboutForm.h"
#include "ui/DeviceScreenShotForm.h"
#include "ui/DownloadForm.h"
#include "ui/FileDialogs.h"
#include "ui/HistoryForm.h"
#include "ui/MainForm.h"
#include "ui/MessageBoxes.h"
#include "ui/SetChannelPropertiesForm.h"
#include "ui/SetColorsForm.h"
#include "ui/SetParamForm.h"
#include "ui/ViewFTableForm.h"
#include "ui/WindowsOnScreen.h"

using namespace zemvalkorta;

namespace {

// The primary screen's size. main writes it into the offscreen platform's screen file, and
// ScreenAndLocaleAreTheOnesAskedFor checks that it took effect.
constexpr int ScreenWidth = 1400;
constexpr int ScreenHeight = 1000;
// The second screen, right of the first.
const QRect SmallScreen(ScreenWidth, 0, 720, 572);

// Finds the second screen by its exact geometry. Returns nullptr when the platform did not create
// it; FramesLieOnASmallScreen checks for that first.
QScreen* SmallScreenObject() {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry() == SmallScreen) return screen;
    return nullptr;
}

// Each fault is prefixed with the size label and the window's size at the time of the check, for
// example "initial size 720x572: ".
QStringList IllegibleTextsAt(const QWidget& window, const QString& size) {
    QStringList faults = testing::IllegibleTexts(&window);
    for (QString& fault : faults)
        fault = QStringLiteral("%1 %2x%3: ").arg(size).arg(window.width()).arg(window.height()) + fault;
    return faults;
}

// A long operator name, so the operator column and the detail pane get a wide text to fit.
MeasureAmendment Entry(AmendmentAction action, std::int64_t pk, double timeUtc, FieldChanges changes) {
    MeasureAmendment entry;
    entry.Action = action;
    entry.MeasurePk = pk;
    entry.TimeUtc = timeUtc;
    entry.Login = "root";
    entry.OperatorName = "Иванова Анна Петровна, лаборант";
    entry.Changes = std::move(changes);
    return entry;
}

// Shows `window` where `place` puts it and returns what lies off the small screen or cannot be read.
QStringList CheckOnSmallScreen(QWidget& window, const std::function<void()>& place) {
    // The screen is set and place runs before show, so the window first appears where place puts
    // it.
    if (QScreen* screen = SmallScreenObject()) window.setScreen(screen);
    place();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return {QStringLiteral("%1 not shown").arg(window.windowTitle())};
    // Lets the window's geometry and layout settle after exposure, before the frame is read.
    QCoreApplication::processEvents();
    QStringList faults;
    const QRect frame = window.frameGeometry();
    // The frame is known: without it the check would pass for a window whose title bar is cut.
    if (frame == window.geometry()) faults << QStringLiteral("%1: no frame").arg(window.windowTitle());
    // The frame's x is reported from the small screen's left edge. Its y is reported as is,
    // because that screen's top is at 0.
    if (!SmallScreen.contains(frame))
        faults << QStringLiteral("%1: frame %2,%3 %4x%5 beyond the 720x572 screen")
                      .arg(window.windowTitle())
                      .arg(frame.x() - SmallScreen.x())
                      .arg(frame.y())
                      .arg(frame.width())
                      .arg(frame.height());
    faults << IllegibleTextsAt(window, QStringLiteral("720x572 screen"));
    // The window is hidden again, so a caller can check it once more, as CheckBothSizes does after
    // this for the history window.
    window.hide();
    return faults;
}

// Shows `window` at its initial size, then maximised, and returns what cannot be read in either.
QStringList CheckBothSizes(QWidget& window, const std::function<void()>& settle = {}) {
    QStringList faults;
    const QSize initial = window.size();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return {QStringLiteral("%1 not shown").arg(window.windowTitle())};
    if (settle) settle();
    QCoreApplication::processEvents();
    faults << IllegibleTextsAt(window, QStringLiteral("initial size"));
    // A window of fixed size cannot be maximised.
    if (window.minimumSize() != window.maximumSize()) {
        window.showMaximized();
        QCoreApplication::processEvents();
        if (settle) settle();
        QCoreApplication::processEvents();
        faults << IllegibleTextsAt(window, QStringLiteral("maximised"));
    }
    window.showNormal();
    window.resize(initial);
    window.hide();
    return faults;
}

}  // namespace

// Every fault on a line of its own: the test's own message would be cut short.
void Report(const QStringList& faults) {
    for (const QString& fault : faults) std::fprintf(stderr, "  %s\n", qPrintable(fault));
}

class LegibilityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With a Russian locale in LC_ALL, the default QLocale must use a decimal comma. This shows
    // the locale reached Qt and not only the C library.
    void ScreenAndLocaleAreTheOnesAskedFor() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QCOMPARE(screen->geometry().size(), QSize(ScreenWidth, ScreenHeight));
        const QByteArray wanted = qgetenv("LC_ALL");
        if (wanted.startsWith("ru_RU")) QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    }

    // Each form is filled with sample values before it is shown, and each one is built in a scope
    // of its own, so it is destroyed before the next is checked. All faults are gathered and
    // reported together, instead of the test stopping at the first form.
    void Dialogs() {
        QStringList faults;
        {
            TSetParamForm form;
            form.SetModelEnabled(true);
            form.SetModelCoefficients({-2.0001e-3, 2.3487e-4, -1.2345e-5, 6.789e-7});
            form.SetConcreteKind(3);
            form.SetGeometryKind(2);
            faults << CheckBothSizes(form);
        }
        // The channel properties form is checked once for each of the geometry kinds 0 and 2.
        for (int geometry : {0, 2}) {
            TSetChannelPropertiesForm form;
            form.SetChannelNumber(3);
            form.SetDimensions(geometry, {100, 100, 100});
            form.SetPrimaryWeight(2345.6);
            form.SetSaturatedWeight(0);
            form.SetPatternAge(QStringLiteral("28 сут"));
            faults << CheckBothSizes(form);
        }
        {
            TSetColorsForm form;
            form.SetStandardColor(0);
            form.SetColorCount(3);
            faults << CheckBothSizes(form);
        }
        {
            TAboutForm form;
            form.LoadVersionInfo(BuildVersionInfo());
            faults << CheckBothSizes(form);
        }
        {
            TViewFTableForm form;
            faults << CheckBothSizes(form);
        }
        {
            TDownloadForm form(nullptr);
            form.DownloadGauge->setValue(66);
            faults << CheckBothSizes(form);
        }
        {
            TDownloadSummaryForm form;
            form.SetResultsInDeviceMemory(120);
            form.SetResultsAddedToProject(120);
            faults << CheckBothSizes(form);
        }
        {
            TDeviceScreenShotForm form(nullptr);
            faults << CheckBothSizes(form);
        }
        {
            TSelectReportTypeForm form;
            faults << CheckBothSizes(form);
        }
        Report(faults);
        QVERIFY2(faults.isEmpty(), "texts that cannot be read, listed above");
    }

    // Fails at once when the small screen is missing, because every check below depends on it.
    void FramesLieOnASmallScreen() {
        QVERIFY(SmallScreenObject() != nullptr);
        QStringList faults;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A position saved on the small screen, and the top left corner of the large one, as a
        // placement kept from a smaller screen: the client area there leaves the title bar above the edge.
        for (const QPoint saved : {SmallScreen.topLeft(), QPoint(0, 0)}) {
            const QString settings = folder.filePath(QStringLiteral("placement.ini"));
            WindowPlacement placement;
            placement.Left = saved.x();
            placement.Top = saved.y();
            placement.Width = 720;
            placement.Height = 572;
            placement.RightPartWidth = 456;
            placement.CommentPanelHeight = 169;
            SaveWindowPlacement(QFile::encodeName(settings).toStdString(), placement);
            TMainDataModule data;
            TMainForm form(data, settings);
            // For the saved position at the large screen's corner, only the title bar is checked.
            // A frame top below 0 means the saved position was applied to the client area, and the
            // frame sits above the screen.
            if (saved == QPoint(0, 0)) {
                form.show();
                QVERIFY(QTest::qWaitForWindowExposed(&form));
                QCoreApplication::processEvents();
                if (form.frameGeometry().top() < 0) faults << QStringLiteral("main window: title bar above the screen");
                form.hide();
            } else {
                faults << CheckOnSmallScreen(form, [] {});
            }
        }
        {
            // Centred on the small screen at its own size, as at the first start.
            TMainDataModule data;
            // This settings file is never written, so the window starts with its default placement
            // before place moves it onto the small screen.
            TMainForm form(data, folder.filePath(QStringLiteral("first.ini")));
            faults << CheckOnSmallScreen(form, [&form] { form.move(SmallScreen.topLeft()); });
        }
        {
            const std::vector<ReportPage> pages;
            ReportPreviewDialog preview(pages);
            faults << CheckOnSmallScreen(preview, [&preview] { preview.move(SmallScreen.topLeft()); });
        }
        {
            TViewFTableForm form;
            faults << CheckOnSmallScreen(form, [&form] { form.move(SmallScreen.topLeft()); });
            // What the smaller window leaves out can be scrolled to.
            auto* scroller = form.findChild<QScrollArea*>();
            // A horizontal scroll range above 0 means the columns beyond the small window can be
            // reached.
            if (scroller == nullptr || scroller->horizontalScrollBar()->maximum() <= 0)
                faults << QStringLiteral("frost-resistance table: F1000 cannot be scrolled to");
            // The scroll bar under the table takes no row from it.
            else if (scroller->verticalScrollBar()->maximum() > 0)
                faults << QStringLiteral("frost-resistance table: rows cut by the scroll bar");
        }
        // Both the single-measurement and the project history are checked. Each is first placed 20
        // pixels inside the small screen's corner, then checked at its initial size and maximised.
        for (const bool wholeProject : {false, true}) {
            const std::vector<HistoryRow> rows = HistoryRows(
                {Entry(AmendmentAction::Insert, 3, 45356.5,
                       {{"MeasureDate", "null", "\"2024-03-01T08:41:00\""}, {"MeasureNumber", "null", "1"}}),
                 Entry(AmendmentAction::Edit, 3, 45356.6,
                       {{"PatternPrimaryWeight[1]", "0", "2395"},
                        {"MEASURE_COMMENT", "null", "\"Образец с трещиной (угол) проба повторена\""},
                        {"Tetta[2]", "0.0016", "0.00548"},
                        {"ModelCoefficients", "[0.002,0.0001742,-8.61e-09,1.544e-13,0,0]",
                         "[0.0021,0.0001742,-8.61e-09,1.544e-13,0,0]"}})});
            HistoryForm form(rows, wholeProject);
            faults << CheckOnSmallScreen(form, [&form] { form.move(SmallScreen.topLeft() + QPoint(20, 20)); });
            faults << CheckBothSizes(form);
        }
        Report(faults);
        QVERIFY2(faults.isEmpty(), "windows off the small screen or texts that cannot be read, listed above");
    }

    // A simulated instrument on a Unix socket holds four generated results. Generated with seed
    // 11, they are the same on every run. The main window creates a project and reads them, and
    // then every graph type and page is checked at both sizes.
    void MainWindowWithAProjectOpen() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        sim::GeneratorOptions generator;
        generator.Count = 4;
        generator.Seed = 11;
        sim::InstrumentServerOptions options;
        options.SocketPath = (folder.path() + QStringLiteral("/instrument.sock")).toStdString();
        sim::InstrumentServer instrument(sim::GenerateContent(generator), options);
        QCOMPARE(QString::fromStdString(instrument.Start()), QString());

        QString nextFile = folder.filePath(QStringLiteral("legible.fdb"));
        // The first file dialog gets the project path. std::exchange empties it, so any later
        // dialog gets an empty answer.
        SetFileDialogResponder([&nextFile](FileDialogKind, const QString&) { return std::exchange(nextFile, {}); });
        QStringList messages;
        // Every message box text is recorded and answered No. The download must produce none,
        // which is checked after reading.
        SetMessageResponder([&messages](const MessageRequest& request) {
            messages << request.Text;
            return MessageAnswer::No;
        });
        QStringList faults;
        {
            TMainDataModule data;
            TMainForm form(data, folder.filePath(QStringLiteral("zemvalkorta.ini")));
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            UsbOptions usb;
            usb.UseLibusb = false;
            usb.InstrumentSocket = options.SocketPath;
            // With libusb off, the connection goes to the simulated instrument's socket. Waits up
            // to 5 seconds for it to count as connected.
            QCOMPARE(UsbInit(usb), 0u);
            QTRY_VERIFY_WITH_TIMEOUT(IsDeviceConnected(), 5000);
            form.CreateNewProjectAction->trigger();
            QVERIFY(data.IsProjectOpen());
            // The summary shown after the download is accepted, so ReadFromDeviceAction returns.
            testing::AnswerNextDialog<TDownloadSummaryForm>(
                &form, [](TDownloadSummaryForm& summary) { summary.accept(); }, 2000);
            QCoreApplication::processEvents();
            form.UpdateActions();
            form.ReadFromDeviceAction->trigger();
            QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
            QCOMPARE(data.GetRecordCount(), 4);
            // The main window is still at its initial size, which matches the small screen, after
            // creating a project and reading.
            QCOMPARE(form.size(), QSize(720, 572));

            // The graph number in a fault counts from 0 and the page from 1. UpdateActions runs
            // before each trigger and again as the settle step after every resize.
            for (int type = 0; type < 6; ++type) {
                form.UpdateActions();
                form.GraphicTypeActions[std::size_t(type)]->trigger();
                for (int page = 0; page < form.GraphicPageControl->count(); ++page) {
                    form.GraphicPageControl->setCurrentIndex(page);
                    QStringList found = CheckBothSizes(form, [&form] { form.UpdateActions(); });
                    for (QString& fault : found)
                        fault = QStringLiteral("graph %1, page %2, ").arg(type).arg(page + 1) + fault;
                    faults << found;
                    // CheckBothSizes leaves the form hidden, so it is shown again before the next
                    // page.
                    form.show();
                    QVERIFY(QTest::qWaitForWindowExposed(&form));
                }
            }
            form.hide();
            data.CloseProject();
        }
        // USB is shut down before the instrument server stops.
        UsbDone();
        instrument.Stop();
        // Both responders capture locals of this test by reference, so they are cleared before
        // those locals go out of scope.
        SetMessageResponder({});
        SetFileDialogResponder({});
        // The same fault can recur on many graphs and pages, so each is kept once.
        faults.removeDuplicates();
        QStringList chartFaults;
        for (const QString& fault : std::as_const(faults))
            if (fault.contains(QLatin1String("chart text"))) chartFaults << fault;
        for (const QString& fault : std::as_const(chartFaults)) faults.removeOne(fault);
        Report(faults);
        // QVERIFY2 returns on failure, so the chart faults are reported and checked only when no
        // other faults remain.
        QVERIFY2(faults.isEmpty(), "texts that cannot be read, listed above");
        Report(chartFaults);
        QVERIFY2(chartFaults.isEmpty(), "chart texts cut short, listed above");
    }
};

int main(int argc, char** argv) {
    // The locale asked for must exist: a missing one is a broken installation, not a reason to skip.
    const char* wanted = std::getenv("LC_ALL");
    // An empty locale name takes the locale from LC_ALL and the other environment variables. A
    // null result means that locale cannot be set.
    if (std::setlocale(LC_ALL, "") == nullptr) {
        std::fprintf(stderr, "FAIL: the locale \"%s\" is not installed\n", wanted ? wanted : "");
        return 1;
    }
    QTemporaryDir config;
    if (!config.isValid()) return 1;
    const QString configFile = config.filePath(QStringLiteral("screen.json"));
    {
        QFile file(configFile);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        // The offscreen platform's configuration holds two screens side by side, both at 96 dpi
        // and a pixel ratio of 1. windowFrameMargins gives windows a frame, so frameGeometry
        // differs from geometry, as CheckOnSmallScreen requires.
        file.write(QStringLiteral("{\"synchronousWindowSystemEvents\": false, \"windowFrameMargins\": true, "
                                  "\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                  "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}, "
                                  "{\"name\": \"small\", \"x\": %3, \"y\": %4, \"width\": %5, \"height\": %6, "
                                  "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                       .arg(ScreenWidth)
                       .arg(ScreenHeight)
                       .arg(SmallScreen.x())
                       .arg(SmallScreen.y())
                       .arg(SmallScreen.width())
                       .arg(SmallScreen.height())
                       .toUtf8());
    }
    // Set before QApplication is built, because the platform plugin and its configuration are
    // chosen then.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + configFile).toLocal8Bit());
    // Installed before the application is built, so warnings during startup also fail.
    qInstallMessageHandler(testing::FailOnWarning);
    QApplication application(argc, argv);
    // The font of an X desktop without a theme of its own, which the program gets there.
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
    // Makes QLocale() follow the locale from LC_ALL, which ScreenAndLocaleAreTheOnesAskedFor
    // checks.
    QLocale::setDefault(QLocale::system());
    ApplyLocaleFormatSettings();
    // As the program's application object does.
    KeepWindowsOnScreen();
    LegibilityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LegibilityTest.moc"
