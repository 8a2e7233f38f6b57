// Figures for the main window: ShowResult of a full-size three-channel
// measurement, and one step of the measurement list with the arrow key held
// down through 2,000 measurements. Both targets are 30 ms per step.

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "MachineStalls.h"
#include "device/USB.h"
#include "device/sim/InstrumentServer.h"
#include "report/LocaleFormat.h"
#include "storage/MainDataModuleUnit.h"
#include "ui/DownloadForm.h"
#include "ui/FileDialogs.h"
#include "ui/HistoryCheck.h"
#include "ui/MainForm.h"
#include "ui/MessageBoxes.h"

using namespace zemvalkorta;

namespace {

// Summary of a run of step times in milliseconds; OverTarget counts the steps above the 30 ms
// target.
struct Figures {
    double Mean = 0;
    double Worst = 0;
    double Percentile99 = 0;
    int OverTarget = 0;
};

Figures Summarise(const std::vector<double>& milliseconds) {
    Figures figures;
    for (double value : milliseconds) figures.Mean += value;
    // Dividing by at least 1 leaves the mean at 0 for an empty list, before the early return.
    figures.Mean /= double(std::max<std::size_t>(milliseconds.size(), 1));
    if (milliseconds.empty()) return figures;
    std::vector<double> sorted = milliseconds;
    std::sort(sorted.begin(), sorted.end());
    figures.Worst = sorted.back();
    // Takes the sorted value at index size × 99 / 100, rounded down: 1,999 steps give index 1979,
    // and 50 steps give 49, which is the worst.
    figures.Percentile99 = sorted[sorted.size() * 99 / 100];
    figures.OverTarget = int(std::count_if(sorted.begin(), sorted.end(), [](double value) { return value > 30.0; }));
    return figures;
}

// The main thread's own CPU time: on a shared machine the wall clock also
// counts the time others held the cores.
double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Joins seconds and nanoseconds into milliseconds, so a step's CPU time is the difference of
    // two calls.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Creates a project and downloads the instrument into it through the window's own commands.
bool LoadProject(TMainForm& form, TMainDataModule& data, const QString& path, const std::filesystem::path& socket) {
    UsbOptions usb;
    // Talks to the instrument over the given socket instead of through libusb.
    usb.UseLibusb = false;
    usb.InstrumentSocket = socket;
    if (UsbInit(usb) != 0) return false;
    // Waits up to 100 × 50 ms = 5 s for the connection; the download is still triggered if it
    // never comes.
    for (int i = 0; i < 100 && !IsDeviceConnected(); ++i) QTest::qWait(50);
    // Every file dialog the commands open is answered with the project path, so creating the
    // project needs no input.
    SetFileDialogResponder([path](FileDialogKind, const QString&) { return path; });
    form.UpdateActions();
    form.CreateNewProjectAction->trigger();
    // The download shows a modal summary whose event loop would block the trigger below. This
    // closure re-arms itself every 20 ms and accepts the summary once it is the active modal
    // widget.
    std::function<void()> closeSummary = [&closeSummary, &form] {
        if (auto* summary = qobject_cast<TDownloadSummaryForm*>(QApplication::activeModalWidget()))
            summary->accept();
        else
            QTimer::singleShot(20, &form, closeSummary);
    };
    QTimer::singleShot(20, &form, closeSummary);
    form.UpdateActions();
    form.ReadFromDeviceAction->trigger();
    // Success means the download left at least one record in the project.
    return data.GetRecordCount() > 0;
}

std::unique_ptr<sim::InstrumentServer> StartInstrument(const QTemporaryDir& folder, const char* name, int count,
                                                       bool fullSize) {
    sim::GeneratorOptions generator;
    generator.Count = count;
    // A fixed seed makes each run download the same content.
    generator.Seed = 11;
    generator.FullSize = fullSize;
    sim::InstrumentServerOptions options;
    options.SocketPath = folder.filePath(QString::fromLatin1(name)).toStdString();
    auto server = std::make_unique<sim::InstrumentServer>(sim::GenerateContent(generator), options);
    // Start reports failure as a non-empty string, and the caller then gets null.
    if (!server->Start().empty()) return nullptr;
    return server;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, so the window renders without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ApplyLocaleFormatSettings();
    // Every message box is printed to stderr and answered No, so no prompt waits for input.
    SetMessageResponder([](const MessageRequest& request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.Text));
        return MessageAnswer::No;
    });
    QTemporaryDir folder;
    TMainDataModule data;
    TMainForm form(data, folder.filePath(QStringLiteral("bench.ini")));
    form.show();

    {
        auto instrument = StartInstrument(folder, "full.sock", 3, true);
        if (!instrument ||
            !LoadProject(form, data, folder.filePath(QStringLiteral("full.fdb")), instrument->SocketPath()))
            return 1;
        std::vector<double> steps;
        for (int i = 0; i < 50; ++i) {
            QElapsedTimer timer;
            timer.start();
            // Fifty repaints of the full-size measurement; processing events inside each step also
            // counts any painting left to the event loop.
            form.ShowResult(true);
            QCoreApplication::processEvents();
            steps.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        const Figures figures = Summarise(steps);
        // A picture of the window as measured, for a look at the layout.
        if (const QByteArray picture = qgetenv("ZEMVALKORTA_BENCH_PICTURE"); !picture.isEmpty())
            form.grab().save(QString::fromLocal8Bit(picture));
        std::printf("ShowResult, 3 channels x 4320 samples: mean %.2f ms, worst %.2f ms (target 30 ms)\n", figures.Mean,
                    figures.Worst);
        instrument->Stop();
    }
    {
        auto instrument = StartInstrument(folder, "many.sock", 2000, false);
        if (!instrument ||
            !LoadProject(form, data, folder.filePath(QStringLiteral("many.fdb")), instrument->SocketPath()))
            return 1;
        data.ResultDataSet().First();
        // Starting at the first row with the grid focused, each key press below moves one row
        // down.
        form.MainDBGrid->setFocus();
        // Where a step's time goes: reading the row's record, and showing it.
        double reading = 0, showing = 0;
        // Wraps the handler so each step records the read time and the time of the original
        // handler; the original is restored after the walk.
        const auto show = data.OnShowResult;
        data.OnShowResult = [&](CachedDataSet& rows, bool first) {
            QElapsedTimer part;
            part.start();
            TMeasureResult measure;
            data.ReadMeasure(measure);
            reading = double(part.nsecsElapsed()) / 1e6;
            part.restart();
            show(rows, first);
            showing = double(part.nsecsElapsed()) / 1e6;
        };
        std::vector<double> steps, busy, ownSteps;
        int slowReads = 0, slowShows = 0, slowRest = 0, stalled = 0;
        const bench::MachineStalls stalls;
        // Count − 1 presses walk from row 1 to the last row, so 2,000 measurements give 1,999
        // steps.
        for (int row = 1; row < data.GetRecordCount(); ++row) {
            reading = showing = 0;
            QElapsedTimer timer;
            // Wall time, this thread's CPU time and the stall clock all start just before the key
            // press.
            const double cpuStart = ThreadMilliseconds();
            const auto begun = bench::MachineStalls::Clock::now();
            timer.start();
            QTest::keyClick(form.MainDBGrid, Qt::Key_Down);
            QCoreApplication::processEvents();
            const double step = double(timer.nsecsElapsed()) / 1e6;
            busy.push_back(ThreadMilliseconds() - cpuStart);
            steps.push_back(step);
            // What the step took with the machine running: less any stall of the whole machine within it.
            const double stall = stalls.StallWithin(begun, bench::MachineStalls::Clock::now()).count();
            ownSteps.push_back(step - stall);
            // Counts the steps that exceed the target only because of a whole-machine stall.
            if (step > 30.0 && step - stall <= 30.0) ++stalled;
            // A 40 ms step with a 5 ms read and 30 ms shown counts as slow showing: 5 is not over
            // 40/3, but 30 − 5 = 25 is over 40/2.
            if (step > 30.0) {
                // The read is repeated inside ShowResult; the rest is the list and the event loop.
                if (reading > step / 3)
                    ++slowReads;
                else if (showing - reading > step / 2)
                    ++slowShows;
                else
                    ++slowRest;
            }
        }
        data.OnShowResult = show;
        const Figures figures = Summarise(steps);
        std::printf(
            "List step with the arrow key, %d measurements: mean %.2f ms, 99%% %.2f ms, worst %.2f ms, %d steps over "
            "the 30 ms target\n",
            data.GetRecordCount(), figures.Mean, figures.Percentile99, figures.Worst, figures.OverTarget);
        const Figures cpu = Summarise(busy);
        std::printf(
            "The same steps in the main thread's CPU time: mean %.2f ms, 99%% %.2f ms, worst %.2f ms, %d over 30 ms\n",
            cpu.Mean, cpu.Percentile99, cpu.Worst, cpu.OverTarget);
        // Comparing the row reached with the count shows whether every press moved the current
        // row.
        std::printf("Rows walked: %d of %d\n", data.ResultDataSet().RecNo(), data.GetRecordCount());
        std::printf(
            "Steps over 30 ms: %d, of them mostly the record's read %d, mostly showing it %d, mostly the list "
            "and the event loop %d\n",
            figures.OverTarget, slowReads, slowShows, slowRest);
        const Figures own = Summarise(ownSteps);
        std::printf(
            "Steps over 30 ms while the whole machine stood still (a thread sleeping 1 ms woke over 15 ms late): %d; "
            "the steps less those stalls: mean %.2f ms, 99%% %.2f ms, worst %.2f ms, %d over the 30 ms target\n",
            stalled, own.Mean, own.Percentile99, own.Worst, own.OverTarget);
        instrument->Stop();

        // The open of the same project as the operator does it: the check of
        // its records against their history runs beside the window and must
        // not hold up its first paint.
        form.SaveProjectAction->trigger();
        // Saving and closing first means the reopen below reads the downloaded rows from the file.
        form.CloseProjectAction->trigger();
        QElapsedTimer open;
        bool checked = false;
        double checkEnded = 0;
        open.start();
        form.OpenProjectAtStart(folder.filePath(QStringLiteral("many.fdb")));
        // The check is looked up as a child of the window after the open; if there is none,
        // checked stays false and the wait below runs its full length.
        if (auto* check = form.findChild<HistoryCheck*>()) {
            QObject::connect(check, &HistoryCheck::Finished, &form, [&] {
                checked = true;
                checkEnded = double(open.nsecsElapsed()) / 1e6;
            });
        }
        // repaint paints at once rather than scheduling a paint, so the time read after it covers
        // the first paint.
        form.repaint();
        QCoreApplication::processEvents();
        const double painted = double(open.nsecsElapsed()) / 1e6;
        // Waits at most 600 × 50 ms = 30 s for the check; if it has not ended, the report gives
        // the paint time in place of an end time.
        for (int i = 0; i < 600 && !checked; ++i) QTest::qWait(50);
        std::printf(
            "Open of %d measurements in the window: first paint after %.0f ms; the history check beside it %s "
            "after %.0f ms\n",
            data.GetRecordCount(), painted, checked ? "ended" : "had not ended", checked ? checkEnded : painted);
    }
    data.CloseProject();
    UsbDone();
    SetMessageResponder({});
    SetFileDialogResponder({});
    return 0;
}
