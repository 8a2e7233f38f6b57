// The main window against a real project file and the virtual instrument:
// enabling rules, project commands with the save question, a download through
// the real windows, grid clicks and the settings written on close.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <deque>

#include "UiTestSupport.h"
#include "device/USB.h"
#include "device/sim/InstrumentServer.h"
#include "storage/FirebirdSession.h"
#include "storage/MainDataModuleUnit.h"
#include "storage/MeasureHistory.h"
#include "storage/Settings.h"
#include "ui/AboutForm.h"
#include "ui/BlobTextEdit.h"
#include "ui/CloseRequests.h"
#include "ui/Colors.h"
#include "ui/CommandErrors.h"
#include "ui/DownloadForm.h"
#include "ui/FileDialogs.h"
#include "ui/MainForm.h"
#include "ui/MeasureListModel.h"
#include "ui/MessageBoxes.h"
#include "ui/SetChannelPropertiesForm.h"
#include "ui/SetColorsForm.h"
#include "ui/SetParamForm.h"
#include "ui/ViewFTableForm.h"

using namespace zemvalkorta;

namespace {

// Answers message boxes from a queue and keeps what they said; file dialogs
// choose NextFile once (an empty text cancels them).
struct ScriptedMessages {
    // Each message box takes the front answer and removes it; once the queue is empty every
    // further question gets Cancel, so a test that sets no answers sees any save question refused.
    std::deque<MessageAnswer> Answers;
    // Every message request, in the order shown. Tests save its size before a command and compare
    // afterwards to prove that no box appeared, and read last() for the most recent text, icon,
    // buttons or details.
    QList<MessageRequest> Shown;
    // The path the next file dialog returns. std::exchange clears it on use, so a second dialog
    // without a new assignment gets an empty string and counts as cancelled, as the export test
    // relies on.
    QString NextFile;
    // Counts every file dialog asked for, cancelled ones included; tests reset it or compare it
    // against a saved value.
    int FileDialogsShown = 0;

    // Both responders capture this, so the object must stay alive while the form can show a box or
    // a file dialog; init creates it before the form and cleanup deletes it after the form.
    ScriptedMessages() {
        SetFileDialogResponder([this](FileDialogKind, const QString&) {
            ++FileDialogsShown;
            // The text is handed back once and NextFile becomes empty, so one assignment answers
            // exactly one dialog.
            return std::exchange(NextFile, QString());
        });
        SetMessageResponder([this](const MessageRequest& request) {
            Shown.append(request);
            // An empty queue answers Cancel, which keeps a project open and stops a close, rather
            // than dropping changes.
            if (Answers.empty()) return MessageAnswer::Cancel;
            const MessageAnswer answer = Answers.front();
            Answers.pop_front();
            return answer;
        });
    }
    // Uninstalling both responders means no later code calls back into a deleted object through
    // the captured this.
    ~ScriptedMessages() {
        SetMessageResponder({});
        SetFileDialogResponder({});
    }
};

}  // namespace

// One simulated instrument serves the whole case (initTestCase and cleanupTestCase). Each test
// function gets a fresh data module, main window and scripted messages (init and cleanup). All
// files share one temporary folder, so each test uses its own project file name.
class MainFormTest : public QObject {
    Q_OBJECT
private:
    // Holds the project files, the settings file and the instrument socket for the whole run; it
    // persists between test functions.
    QTemporaryDir Folder;
    std::unique_ptr<sim::InstrumentServer> Instrument;
    // Kept so each init can point a new link at the same server socket.
    std::filesystem::path SocketPath;
    // Declared before Form, so it is destroyed after Form; the window is built on a reference to
    // this module and must not outlive it.
    std::unique_ptr<TMainDataModule> Data;
    std::unique_ptr<TMainForm> Form;
    // Owned raw pointer: created in init and deleted in cleanup after Form and Data are gone.
    ScriptedMessages* Messages = nullptr;

    QString ProjectPath(const char* name) const { return Folder.filePath(QString::fromLatin1(name)); }
    // The window reads this file when built and writes it when closed; tests that check what was
    // written remove it first.
    QString SettingsPath() const { return Folder.filePath(QStringLiteral("zemvalkorta.ini")); }

    // The file dialog returns the queued path, so the create command needs no other input. A
    // failing QVERIFY here returns only from this helper, though the test is still marked as
    // failed.
    void CreateProject(const char* name) {
        Messages->NextFile = ProjectPath(name);
        Form->CreateNewProjectAction->trigger();
        QVERIFY(Data->IsProjectOpen());
    }

    // Commands follow the enabling pass, which runs when the program goes idle.
    void Run(QAction* action) {
        // Runs the enabling pass first so the action's enabled state matches the current project
        // state when it is triggered.
        Idle();
        action->trigger();
    }

    // Answers the download summary with accept within 2000 ms, runs the download and then requires
    // that no message box appeared.
    void Download() {
        testing::AnswerNextDialog<TDownloadSummaryForm>(
            Form.get(), [](TDownloadSummaryForm& summary) { summary.accept(); }, 2000);
        const qsizetype shownBefore = Messages->Shown.size();
        Run(Form->ReadFromDeviceAction);
        // value() yields a default request when no message was added, so the failure text is empty
        // instead of an index past the end.
        QVERIFY2(Messages->Shown.size() == shownBefore, qPrintable(Messages->Shown.value(shownBefore).Text));
    }

    // Handles pending events, then calls the enabling pass directly, the same one the window runs
    // when it goes idle.
    void Idle() {
        QCoreApplication::processEvents();
        Form->UpdateActions();
    }

private Q_SLOTS:
    // Starts one simulated instrument for the whole case. Count 3 makes each first download add
    // three records, which is why many tests expect GetRecordCount() to be 3; the fixed seed makes
    // the content repeat from run to run.
    void initTestCase() {
        QVERIFY(Folder.isValid());
        sim::GeneratorOptions generator;
        generator.Count = 3;
        generator.Seed = 5;
        sim::InstrumentServerOptions options;
        options.SocketPath = (Folder.path() + QStringLiteral("/instrument.sock")).toStdString();
        Instrument = std::make_unique<sim::InstrumentServer>(sim::GenerateContent(generator), options);
        // Start returns an error text, empty on success; comparing with an empty QString prints
        // that text if it fails.
        QCOMPARE(QString::fromStdString(Instrument->Start()), QString());
        SocketPath = options.SocketPath;
    }

    // The scripted responders are installed before the window is built, so any box or file dialog
    // the window shows is answered by the script.
    void init() {
        Messages = new ScriptedMessages;
        Data = std::make_unique<TMainDataModule>();
        Form = std::make_unique<TMainForm>(*Data, SettingsPath());
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        // The window started the link with the installation's options; talk to our instrument only.
        UsbOptions usb;
        // With libusb off, only the socket connects, so the link reaches this test's instrument
        // and no real device.
        usb.UseLibusb = false;
        usb.InstrumentSocket = SocketPath;
        // UsbInit returns 0 on success; the connection itself can come later, hence the wait of up
        // to 5 seconds.
        QCOMPARE(UsbInit(usb), 0u);
        QTRY_VERIFY_WITH_TIMEOUT(IsDeviceConnected(), 5000);
    }

    void cleanup() {
        // Closing drops whatever a failed test left in the caches.
        if (Data->IsProjectOpen()) Data->CloseProject();
        // The window goes first because it holds a reference to Data; Messages goes last because
        // its responders may be called while the window is torn down.
        Form.reset();
        Data.reset();
        delete Messages;
        Messages = nullptr;
    }

    void cleanupTestCase() {
        // The link is closed before its server stops.
        UsbDone();
        Instrument->Stop();
    }

    // Walks the states in order: no project, a new empty project, an edited description, a saved
    // project, three downloaded rows, and then graph type 3. Each step checks which commands are
    // enabled.
    void EnablingRulesInEachState() {
        Idle();
        QVERIFY(Form->CreateNewProjectAction->isEnabled());
        QVERIFY(Form->FrostResistanceTableAction->isEnabled());
        QVERIFY(Form->ScreenShotAction->isEnabled());
        // With no project, every command that needs a project or rows is disabled; QVERIFY2 names
        // the action that breaks this.
        for (QAction* action : {Form->SaveProjectAction, Form->CloseProjectAction, Form->CancelChangesAction,
                                Form->DeleteAllAction, Form->ReadFromDeviceAction, Form->PrintReportAction,
                                Form->ExportAction, Form->ExportSummaryAction, Form->ShowStandartPatternAction})
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        QVERIFY(!Form->MainPageControl->isVisible());

        // A new project has no rows yet: it can be closed and read from the device, but there is
        // nothing to save, delete, print, export or chart.
        CreateProject("rules.fdb");
        Idle();
        QVERIFY(Form->MainPageControl->isVisible());
        QCOMPARE(Form->MainPageControl->currentWidget(), Form->DataPage);
        QVERIFY(Form->windowTitle().endsWith(QStringLiteral(" - [rules.fdb]")));
        QVERIFY(Form->CloseProjectAction->isEnabled());
        QVERIFY(Form->ReadFromDeviceAction->isEnabled());
        for (QAction* action :
             {Form->SaveProjectAction, Form->CancelChangesAction, Form->DeleteAllAction, Form->PrintReportAction,
              Form->ExportAction, Form->ExportSummaryAction, Form->GraphicTypeActions[0]})
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        QVERIFY(!Form->CommentMemo->isEnabled());

        // Typing into the description counts as a change before the field is left.
        Form->MainPageControl->setCurrentWidget(Form->DescriptionPage);
        Form->DescriptionMemo->setFocus();
        QTest::keyClicks(Form->DescriptionMemo, QStringLiteral("Series 7"));
        Idle();
        QVERIFY(Form->SaveProjectAction->isEnabled());
        QVERIFY(Form->CancelChangesAction->isEnabled());

        // Saving clears the modified state, so the save command becomes disabled again.
        Run(Form->SaveProjectAction);
        Idle();
        QVERIFY(!Form->SaveProjectAction->isEnabled());

        // The downloaded rows count as unsaved changes, so saving is enabled again along with the
        // commands that need rows.
        Download();
        Idle();
        QCOMPARE(Data->GetRecordCount(), 3);
        for (QAction* action :
             {Form->SaveProjectAction, Form->DeleteAllAction, Form->PrintReportAction, Form->ExportAction,
              Form->ExportSummaryAction, Form->GraphicTypeActions[5], Form->ShowStandartPatternAction})
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        QVERIFY(Form->CommentMemo->isEnabled());
        // Graph type 3 turns off the standard pattern command and its check box; with type 5
        // available before, the same command was enabled.
        Form->GraphicTypeActions[3]->trigger();
        Idle();
        QVERIFY(!Form->ShowStandartPatternAction->isEnabled());
        QVERIFY(!Form->StandartPatternCheckBox->isEnabled());
    }

    // The instrument keeps its three results, so the second download finds them all already in the
    // project. Reading the two summary labels each round gives {3, 3, 3, 0}: 3 in memory and 3
    // added, then 3 in memory and 0 added.
    void DownloadTwiceAddsNothingTheSecondTime() {
        CreateProject("download.fdb");
        QList<int> summaries;
        for (int round = 0; round < 2; ++round) {
            testing::AnswerNextDialog<TDownloadSummaryForm>(
                Form.get(),
                [&summaries](TDownloadSummaryForm& summary) {
                    // Read from the labels before accept, while the summary window still exists.
                    summaries << summary.ResultsInDeviceMemoryLabel->text().toInt()
                              << summary.ResultsAddedToProjectLabel->text().toInt();
                    summary.accept();
                },
                2000);
            Run(Form->ReadFromDeviceAction);
        }
        QVERIFY2(Messages->Shown.isEmpty(), qPrintable(Messages->Shown.value(0).Text));
        QCOMPARE(summaries, (QList<int>{3, 3, 3, 0}));
        QCOMPARE(Data->GetRecordCount(), 3);
        // The last row is current and shown.
        QCOMPARE(Data->ResultDataSet().RecNo(), 3);
        // A non-empty parameter cell shows that the current row's data reached the grid.
        QVERIFY(!Form->ParamStringGrid->item(1, 1)->text().isEmpty());
        QCOMPARE(Form->MainDBGrid->currentIndex().row(), 2);
        QVERIFY(Messages->Shown.isEmpty());
    }

    // Cancel on the save question must leave the project as it is and never reach the file dialog
    // of the open command.
    void SaveQuestionCancelKeepsTheProjectAndShowsNoDialog() {
        CreateProject("keep.fdb");
        Download();
        // One queued answer, used by the save question that the three unsaved rows cause.
        Messages->Answers = {MessageAnswer::Cancel};
        Messages->FileDialogsShown = 0;
        Run(Form->OpenProjectAction);
        QCOMPARE(Messages->FileDialogsShown, 0);
        QVERIFY(Data->IsProjectOpen());
        QCOMPARE(Data->GetRecordCount(), 3);
        QCOMPARE(Messages->Shown.size(), 1);
        // The exact wording and layout: the question, a line break, then the project's file name.
        QCOMPARE(Messages->Shown[0].Text, QStringLiteral("Сохранить изменеия в проекте\nkeep.fdb ?"));
        QCOMPARE(Messages->Shown[0].Icon, MessageIcon::Warning);
        QCOMPARE(Messages->Shown[0].Buttons, MessageButtons::YesNoCancel);
    }

    // Yes: the comment still being typed is saved along with the rows, as reopening the file
    // through the data module shows. No: nothing of the download reaches the file, so the reopened
    // project has 0 rows.
    void SaveQuestionYesSavesAndNoDrops() {
        CreateProject("yes.fdb");
        Download();
        Form->CommentMemo->setFocus();
        QTest::keyClicks(Form->CommentMemo, QStringLiteral("cracked"));
        // Closing while the comment is still being typed: Yes saves that edit too.
        Messages->Answers = {MessageAnswer::Yes};
        Run(Form->CloseProjectAction);
        QVERIFY(!Data->IsProjectOpen());
        // With no project, the title is the plain program title without the bracketed file name.
        QCOMPARE(Form->windowTitle(), QStringLiteral("ZEMVALKORTA-1.0"));
        QVERIFY(!Form->MainPageControl->isVisible());
        QVERIFY(Data->OpenProject(ProjectPath("yes.fdb").toStdString()));
        QCOMPARE(Data->GetRecordCount(), 3);
        // Moves to the last record, the one that was current when the comment was typed, so
        // MeasureComment reads that row.
        Data->ResultDataSet().Last();
        QCOMPARE(QString::fromStdString(Data->MeasureComment()), QStringLiteral("cracked"));
        Data->CloseProject();

        CreateProject("no.fdb");
        Download();
        Messages->Answers = {MessageAnswer::No};
        Run(Form->CloseProjectAction);
        QVERIFY(!Data->IsProjectOpen());
        QVERIFY(Data->OpenProject(ProjectPath("no.fdb").toStdString()));
        // The downloaded rows were held unsaved in the project until a save, so answering No
        // leaves the file empty.
        QCOMPARE(Data->GetRecordCount(), 0);
    }

    // The rows are saved first, so cancelling changes goes back to those three rows after the
    // confirmed delete.
    void DeleteAllThenCancelChangesBringsRowsBack() {
        CreateProject("delete.fdb");
        Download();
        Run(Form->SaveProjectAction);
        // Yes answers the confirmation that the delete command asks.
        Messages->Answers = {MessageAnswer::Yes};
        Run(Form->DeleteAllAction);
        QCOMPARE(Data->GetRecordCount(), 0);
        // An empty parameter cell shows that the grids were cleared along with the rows.
        QCOMPARE(Form->ParamStringGrid->item(0, 1)->text(), QString());
        QCOMPARE(Messages->Shown.last().Text, QStringLiteral("Удалить все записи из проекта?"));
        Run(Form->CancelChangesAction);
        QCOMPARE(Data->GetRecordCount(), 3);
        QVERIFY(!Form->ParamStringGrid->item(0, 1)->text().isEmpty());
    }

    // A plain text file with a project name must fail to open, leaving no project, no busy cursor
    // and no project name in the title.
    void OpeningAFileOfAnotherKindFails() {
        const QString path = ProjectPath("other.fdb");
        QFile other(path);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("not a database");
        other.close();
        Messages->NextFile = path;
        Run(Form->OpenProjectAction);
        QVERIFY(!Data->IsProjectOpen());
        // The reason in plain words under the message; the engine's behind the box's details button.
        QCOMPARE(Messages->Shown.last().Text,
                 QStringLiteral("Не удалось открыть проект!\nФайл не является проектом этой программы или повреждён."));
        QCOMPARE(Messages->Shown.last().Icon, MessageIcon::Error);
        // The details field must name the file; on failure its whole text is printed.
        QVERIFY2(Messages->Shown.last().Details.contains(QStringLiteral("other.fdb")),
                 qPrintable(Messages->Shown.last().Details));
        // overrideCursor() returns null when no override cursor remains set, so the open left
        // nothing on the cursor stack.
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(Form->windowTitle(), QStringLiteral("ZEMVALKORTA-1.0"));
    }

    // "Создать" in a Russian folder with a Russian name opens the new project (the check process runs in the
    // locale of the tests, C); a new project that cannot be opened after all leaves no file behind.
    void CreateWithRussianNamesOpensAndARefusedOneLeavesNoFile() {
        // Cyrillic letters, a space and a sign in both the folder and the file name exercise the
        // path conversions.
        QVERIFY(QDir(Folder.path()).mkdir(QStringLiteral("Документы №1")));
        const QString path = Folder.filePath(QStringLiteral("Документы №1/проба 1.fdb"));
        Messages->NextFile = path;
        Run(Form->CreateNewProjectAction);
        // Prints the details of any box that appeared, which carry the underlying reason.
        QVERIFY2(Messages->Shown.isEmpty(), qPrintable(Messages->Shown.value(0).Details));
        QVERIFY(Data->IsProjectOpen());
        QVERIFY2(Form->windowTitle().contains(QStringLiteral("проба 1.fdb")), qPrintable(Form->windowTitle()));
        Run(Form->CloseProjectAction);

        // The replaced file check returns a non-empty text, which the open treats as a failure; an
        // empty text counts as success, as the opening test below relies on.
        Data->SetFileCheck([](const std::string&, std::chrono::milliseconds) { return std::string("refused"); });
        const QString refused = Folder.filePath(QStringLiteral("Документы №1/проба 2.fdb"));
        Messages->NextFile = refused;
        Run(Form->CreateNewProjectAction);
        QVERIFY(!Data->IsProjectOpen());
        QCOMPARE(Messages->Shown.last().Text, QStringLiteral("Не удалось открыть проект!"));
        // The refused new file is removed while the earlier project in the same folder stays.
        QVERIFY(!QFile::exists(refused));
        QVERIFY(QFile::exists(path));
    }

    void ProjectNamedAtStartIsOpened() {
        const QString path = ProjectPath("named.fdb");
        {
            TMainDataModule other;
            // QFile::encodeName turns the path into the local 8-bit encoding that the std::string
            // interface takes.
            QVERIFY(other.CreateProject(QFile::encodeName(path).toStdString()));
        }
        // The "/./" piece checks that a path that is not in its simplest form still opens and
        // still gives the plain file name in the title.
        Form->OpenProjectAtStart(Folder.path() + QStringLiteral("/./named.fdb"));
        QVERIFY(Data->IsProjectOpen());
        QVERIFY2(Form->windowTitle().contains(QStringLiteral("named.fdb")), qPrintable(Form->windowTitle()));
        QVERIFY(Messages->Shown.isEmpty());

        Run(Form->CloseProjectAction);
        // A missing file gives its own second line, and the failed attempt must not create the
        // file.
        Form->OpenProjectAtStart(ProjectPath("missing.fdb"));
        QVERIFY(!Data->IsProjectOpen());
        QCOMPARE(Messages->Shown.last().Text, QStringLiteral("Не удалось открыть проект!\nФайл проекта не найден."));
        QVERIFY(!QFile::exists(ProjectPath("missing.fdb")));
    }

    // A record changed with the engine's own SQL while the program was away:
    // the check after the open shows a bar over the list, marks the row and
    // names it under "Подробнее…".
    void RecordChangedBehindTheProgramsBackIsShownAfterTheOpen() {
        // The project is saved and closed before its row is changed by another session, so the
        // change happens while the window has no project open.
        CreateProject("tampered.fdb");
        Download();
        Run(Form->SaveProjectAction);
        Run(Form->CloseProjectAction);
        {
            FirebirdSession session;
            session.Attach(
                {QFile::encodeName(ProjectPath("tampered.fdb")).toStdString(), "SYSDBA", ProjectPassword, "ASCII", 3});
            session.StartTransaction();
            // Changes the measure number of the record with key 2 to 999 directly in the database.
            session.Execute("UPDATE MEASURE_RESULT_TABLE SET MEASURE_NUMBER = 999 WHERE MEASURE_RESULT_TABLE_PK = 2");
            session.Commit();
            session.Detach();
        }
        Form->OpenProjectAtStart(ProjectPath("tampered.fdb"));
        QVERIFY(Data->IsProjectOpen());
        auto* bar = Form->findChild<QWidget*>(QStringLiteral("IntegrityBar"));
        QVERIFY(bar != nullptr);
        // The check finishes after the open returns, so the bar is waited for up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 10000);
        auto* list = qobject_cast<MeasureListModel*>(Form->MainDBGrid->model());
        QVERIFY(list != nullptr);
        int flagged = 0, row999 = -1;
        // Column 2 of the list shows the measure number, which is how the changed row is found;
        // exactly one row may be flagged.
        for (int row = 0; row < list->rowCount(); ++row) {
            flagged += list->IsFlagged(row) ? 1 : 0;
            if (list->index(row, 2).data().toString() == QStringLiteral("999")) row999 = row;
        }
        QCOMPARE(flagged, 1);
        QVERIFY(list->IsFlagged(row999));
        QVERIFY(list->index(row999, 0).data(Qt::ToolTipRole).toString().contains(QStringLiteral("в обход программы")));
        auto* details = bar->findChild<QPushButton*>(QStringLiteral("IntegrityDetails"));
        QVERIFY(details != nullptr);
        // The details button shows a box whose details name the changed row by its new number and
        // its key.
        details->click();
        QVERIFY(!Messages->Shown.isEmpty());
        QVERIFY2(Messages->Shown.last().Details.contains(QStringLiteral("№ 999 (#2): измерение изменено")),
                 qPrintable(Messages->Shown.last().Details));
        // Closed, the project leaves no bar and no marks behind.
        Run(Form->CloseProjectAction);
        // The same bar object stays hidden once the project is closed.
        QVERIFY(!bar->isVisible());
    }

    // A project of a program without the history: the window shows it at
    // once and starts its history beside itself, with no finding to show.
    void OlderProjectGainsItsHistoryAfterTheWindowShowsIt() {
        // With history turned off, the project is written as one without history; turning it back
        // on before the open makes the open start one.
        Data->History().SetEnabled(false);
        CreateProject("older.fdb");
        Download();
        Run(Form->SaveProjectAction);
        Run(Form->CloseProjectAction);
        Data->History().SetEnabled(true);
        Form->OpenProjectAtStart(ProjectPath("older.fdb"));
        QVERIFY(Data->IsProjectOpen());
        // Right after the open the history start is still pending; it completes later, within up
        // to 10 seconds.
        QVERIFY(Data->History().StartPending());
        QTRY_VERIFY_WITH_TIMEOUT(Data->History().IsKept(), 10000);
        const std::vector<MeasureAmendment> entries = Data->History().Entries();
        // A new history holds a single Begin entry and verifies as intact.
        QCOMPARE(entries.size(), std::size_t{1});
        QVERIFY(entries.front().Action == AmendmentAction::Begin);
        QVERIFY(Data->History().Verify().Intact());
        auto* bar = Form->findChild<QWidget*>(QStringLiteral("IntegrityBar"));
        QVERIFY(bar != nullptr);
        // Gives the check time to show a bar, so the bar staying hidden means there was nothing to
        // report.
        QTest::qWait(300);
        QVERIFY(!bar->isVisible());
        Run(Form->CloseProjectAction);
    }

    // Inside the open of a project, while its file is checked with the event
    // loop running: the commands are refused, and a close waits for the open
    // to end (which it may cancel) instead of closing under it.
    void CommandsWaitAndCloseWaitsWhileAProjectIsBeingOpened() {
        // The project exists before the test so that only the open, and not a create, runs the
        // check.
        const QString path = ProjectPath("opening.fdb");
        {
            TMainDataModule other;
            QVERIFY(other.CreateProject(QFile::encodeName(path).toStdString()));
        }
        // The starting values are the opposite of the expected ones, so the checks fail if the
        // callback never runs.
        bool openEnabled = true;
        bool closedInside = true;
        int dialogsInside = -1;
        // The check runs the event loop and then tries the open and create commands and a window
        // close while the outer open is still in progress.
        Data->SetFileCheck([&](const std::string&, std::chrono::milliseconds) {
            QCoreApplication::processEvents();
            openEnabled = Form->OpenProjectAction->isEnabled();
            // The open command was disabled during this, so triggering it and the create command
            // must not show another file dialog.
            Form->OpenProjectAction->trigger();
            Form->CreateNewProjectAction->trigger();
            dialogsInside = Messages->FileDialogsShown;
            Form->close();
            closedInside = !Form->isVisible();
            return std::string();
        });
        // One file dialog, the outer open's, is expected in all; dialogsInside equal to 1 shows
        // the inner triggers added none.
        Messages->NextFile = path;
        Messages->FileDialogsShown = 0;
        Run(Form->OpenProjectAction);
        QVERIFY(!openEnabled);
        QCOMPARE(dialogsInside, 1);
        QVERIFY(!closedInside);
        QVERIFY(Data->IsProjectOpen());
        QVERIFY(Messages->Shown.isEmpty());
        // The close requested inside the open runs after the open has ended, so the window hides
        // within up to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!Form->isVisible(), 30000);
    }

    // Termination requests: a declined close makes the next request ask
    // again; a request made while a dialog is open waits for it to close.
    void TerminationRequestsAskEachTimeAndWaitForDialogs() {
        // The typed description makes the project modified, so each close request asks the save
        // question.
        CreateProject("requests.fdb");
        Form->MainPageControl->setCurrentWidget(Form->DescriptionPage);
        Form->DescriptionMemo->setFocus();
        QTest::keyClicks(Form->DescriptionMemo, QStringLiteral("Series 8"));
        int endedBy = 0;
        // The callback records a signal if the requests end the program by it; the test expects it
        // never to be called.
        CloseRequests requests(*Form, [&endedBy](int signal) { endedBy = signal; });
        // Counts save questions among all boxes shown, since other boxes may also appear.
        const auto questions = [this] {
            return std::count_if(Messages->Shown.begin(), Messages->Shown.end(), [](const MessageRequest& shown) {
                return shown.Text.startsWith(QStringLiteral("Сохранить изменеия в проекте"));
            });
        };
        Messages->Answers = {MessageAnswer::Cancel};
        // Cancel declines the close; the window stays.
        requests.Request(SIGTERM);
        QCOMPARE(questions(), 1);
        QVERIFY(Form->isVisible());
        // Much later, a single request again: the question, not the end.
        Messages->Answers = {MessageAnswer::Cancel};
        // A second request after a declined one asks again instead of ending the program.
        requests.Request(SIGTERM);
        QCOMPARE(questions(), 2);
        QCOMPARE(endedBy, 0);
        QVERIFY(Form->isVisible());

        QDialog dialog(Form.get());
        dialog.setModal(true);
        bool keptWhileOpen = false;
        // Fires inside the modal dialog's own event loop: the request must neither ask nor close
        // while the dialog is open.
        QTimer::singleShot(0, &dialog, [&] {
            requests.Request(SIGHUP);
            keptWhileOpen = Form->isVisible() && questions() == 2;
            dialog.reject();
        });
        // Used later by the deferred request's question; No drops the change and lets the window
        // close.
        Messages->Answers = {MessageAnswer::No};
        dialog.exec();
        QVERIFY(keptWhileOpen);
        // The request goes on when the program next waits for events, as its own loop does.
        QEventLoop waiting;
        QTimer poll;
        // Polls every 20 ms and leaves the loop once the window hides, with a 30-second limit.
        connect(&poll, &QTimer::timeout, &waiting, [&] {
            if (!Form->isVisible()) waiting.quit();
        });
        poll.start(20);
        QTimer::singleShot(30000, &waiting, &QEventLoop::quit);
        waiting.exec();
        QVERIFY(!Form->isVisible());
        // Exactly one more question: the deferred request asked once, was answered No, closed the
        // window and closed the project.
        QCOMPARE(questions(), 3);
        QCOMPARE(endedBy, 0);
        QVERIFY(!Data->IsProjectOpen());
    }

    // A left click on row 0 of each channel column opens the channel dialog only for channels with
    // the concrete role, reporting the channel number equal to the column; other columns open
    // nothing, so opened stays 0.
    void GridClicksOpenTheRightDialogs() {
        CreateProject("clicks.fdb");
        Download();
        TMeasureResult measure;
        QCOMPARE(Data->ReadMeasure(measure), 0);
        QTableWidget* grid = Form->DetailsStringGrid;
        // Grid columns 1 to ChannelCount map to channel indexes 0 to ChannelCount - 1.
        for (int column = 1; column <= ChannelCount; ++column) {
            const bool concrete = RoleOfChannel(measure, column - 1) == ChannelRole::Concrete;
            int opened = 0;
            testing::AnswerNextDialog<TSetChannelPropertiesForm>(
                Form.get(),
                [&opened](TSetChannelPropertiesForm& dialog) {
                    opened = dialog.GetChannelNumber();
                    dialog.reject();
                },
                30);
            // A point 5 px inside the top-left corner of the cell in row 0 of this column.
            const QPoint header(grid->columnViewportPosition(column) + 5, grid->rowViewportPosition(0) + 5);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, header);
            // Gives a dialog time to open and be answered before the check.
            QTest::qWait(400);
            QCOMPARE(opened, concrete ? column : 0);
            // After each click, with or without a dialog, the focus goes back to the list.
            QCOMPARE(Form->focusWidget(), Form->MainDBGrid);
        }

        // A right click opens nothing and leaves the focus where it is.
        Form->CommentMemo->setFocus();
        bool opened = false;
        testing::AnswerNextDialog<TSetParamForm>(
            Form.get(),
            [&opened](TSetParamForm& dialog) {
                opened = true;
                dialog.reject();
            },
            30);
        // A right click in the parameter grid, where a left click opens the parameter dialog.
        QTest::mouseClick(Form->ParamStringGrid->viewport(), Qt::RightButton, {}, QPoint(20, 20));
        QTest::qWait(400);
        QVERIFY(!opened);
        QCOMPARE(Form->focusWidget(), Form->CommentMemo);
    }

    // Comments are stored in Windows-1251: characters it lacks are refused as
    // they are typed or pasted, with the reason, and never reach the row.
    void CommentRefusesCharactersItCannotStore() {
        CreateProject("comment.fdb");
        Download();
        Form->CommentMemo->setFocus();
        // QTest::keyClicks takes ASCII only; a keyboard layout sends any character.
        const auto type = [this](const QString& text) {
            // Each character is sent as the text of one key event with no particular key.
            for (const QChar character : text)
                QTest::sendKeyEvent(QTest::Click, Form->CommentMemo, Qt::Key_unknown, QString(character),
                                    Qt::NoModifier);
        };
        type(QStringLiteral("µ €"));
        const qsizetype before = Messages->Shown.size();
        type(QStringLiteral("✓"));
        QApplication::clipboard()->setText(QStringLiteral(" 日本"));
        QTest::keyClick(Form->CommentMemo, Qt::Key_V, Qt::ControlModifier);
        // QTRY_COMPARE waits for both messages, one for the typed character and one for the paste.
        QTRY_COMPARE(Messages->Shown.size(), before + 2);
        QCOMPARE(Messages->Shown[before].Icon, MessageIcon::Error);
        QVERIFY2(Messages->Shown[before].Text.contains(QStringLiteral("«✓»")),
                 qPrintable(Messages->Shown[before].Text));
        QVERIFY2(Messages->Shown[before + 1].Text.contains(QStringLiteral("«日», «本»")),
                 qPrintable(Messages->Shown[before + 1].Text));
        // The space before the pasted characters is not added either: the whole paste is refused.
        QCOMPARE(Form->CommentMemo->toPlainText(), QStringLiteral("µ €"));
        Run(Form->SaveProjectAction);
        // The accepted characters survive the save and come back from the stored comment.
        QCOMPARE(QString::fromStdString(Data->MeasureComment()), QStringLiteral("µ €"));
    }

    // Switches the geometry kind between 1 and 0 through the parameter dialog. The new kind resets
    // the dimensions to its side: 70 for kind 1, 100 otherwise.
    void GeometryChangeResetsDimensionsAndKeepsMasses() {
        CreateProject("geometry.fdb");
        Download();
        TMeasureResult before;
        QCOMPARE(Data->ReadMeasure(before), 0);
        // Always picks the other kind, so the dialog makes a real change whatever the generated
        // row holds.
        const int target = before.GeometryKind == 1 ? 0 : 1;
        testing::AnswerNextDialog<TSetParamForm>(Form.get(), [target](TSetParamForm& dialog) {
            dialog.SetGeometryKind(target);
            dialog.accept();
        });
        // A left click in the parameter grid opens the parameter dialog, which the lambda answers
        // with accept.
        QTest::mouseClick(Form->ParamStringGrid->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        TMeasureResult after;
        QCOMPARE(Data->ReadMeasure(after), 0);
        QCOMPARE(after.GeometryKind, target);
        const double side = target == 1 ? 70.0 : 100.0;
        for (int c = 0; c < ChannelCount; ++c) {
            QCOMPARE(after.PatternDimensions[c][0], side);
            QCOMPARE(after.PatternDimensions[c][2], side);
            // Volume is side cubed over 1000: 70 gives 343000 / 1000 = 343, and 100 gives 1000.
            // QCOMPARE on doubles compares with a fuzzy tolerance.
            QCOMPARE(after.PatternVolume[c], side * side * side / 1000.0);
            // Masses and ages are kept as they were.
            QCOMPARE(after.PatternPrimaryWeight[c], before.PatternPrimaryWeight[c]);
            QVERIFY(after.PatternAge[c] == before.PatternAge[c]);
        }
    }

    void TooltipNamesTheCell() {
        CreateProject("tooltip.fdb");
        QTableWidget* grid = Form->DetailsStringGrid;
        // A point 5 px inside the cell in column 1, row 4.
        const QPoint cell(grid->columnViewportPosition(1) + 5, grid->rowViewportPosition(4) + 5);
        Form->DetailsStringGridMouseMove(cell);
        QCOMPARE(grid->toolTip(), QStringLiteral("Col: 1; Row: 4"));
        QCOMPARE(Form->HintPanel->text(), QStringLiteral("Col: 1; Row: 4"));
        // A point 5 px from the left edge, in the first column, gives no tooltip.
        Form->DetailsStringGridMouseMove(QPoint(5, grid->rowViewportPosition(0) + 5));
        QCOMPARE(grid->toolTip(), QString());
    }

    // Checks the raw curve export, a cancelled export, summary exports as CSV and as a workbook,
    // the colour dialog accepted and rejected, and the table and about windows, all without a
    // message box.
    void ExportColoursAndTablesThroughTheWindow() {
        CreateProject("commands.fdb");
        Download();
        TMeasureResult measure;
        QCOMPARE(Data->ReadMeasure(measure), 0);

        // The current measurement's raw curves, one line per sample.
        const QString exported = Folder.filePath(QStringLiteral("exported.txt"));
        Messages->NextFile = exported;
        Run(Form->ExportAction);
        QFile text(exported);
        QVERIFY(text.open(QIODevice::ReadOnly));
        // QByteArray::count('\n') counts the line ends, which must equal the measurement's point
        // count.
        QCOMPARE(text.readAll().count('\n'), measure.PointCount);
        // A cancelled file dialog writes nothing.
        const QStringList filesBefore = QDir(Folder.path()).entryList(QDir::Files);
        const int dialogsBefore = Messages->FileDialogsShown;
        // NextFile was cleared by the first export, so this dialog returns an empty text and
        // counts as cancelled.
        Run(Form->ExportAction);
        QCOMPARE(Messages->FileDialogsShown, dialogsBefore + 1);
        // The folder's file list is unchanged, so nothing was written.
        QCOMPARE(QDir(Folder.path()).entryList(QDir::Files), filesBefore);

        // The summary of every measurement, in the format of the file's type.
        const QString csv = Folder.filePath(QStringLiteral("summary.csv"));
        Messages->NextFile = csv;
        Run(Form->ExportSummaryAction);
        QFile csvFile(csv);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        QVERIFY(csvFile.readAll().startsWith("\xEF\xBB\xBF\xD0\x94\xD0\xB0\xD1\x82\xD0\xB0"));  // BOM, "Дата"
        // The upper-case extension still gives a workbook, so the format is chosen regardless of
        // the extension's case.
        const QString xlsx = Folder.filePath(QStringLiteral("summary.XLSX"));
        Messages->NextFile = xlsx;
        Run(Form->ExportSummaryAction);
        QFile xlsxFile(xlsx);
        QVERIFY(xlsxFile.open(QIODevice::ReadOnly));
        QVERIFY(xlsxFile.read(2) == "PK");  // a workbook is a zip archive

        // A colour picked for channel 1 paints its legend square.
        constexpr ColorValue Picked = 0x00FF00;
        testing::AnswerNextDialog<TSetColorsForm>(Form.get(), [](TSetColorsForm& form) {
            // Channel index 0 in the dialog is shown by LegendSquares[1].
            form.SetChannelColor(0, Picked);
            form.accept();
        });
        Run(Form->ColorsAction);
        QCOMPARE(Form->LegendSquares[1]->palette().color(QPalette::Window), ToQColor(Picked));
        // Cancelled, nothing changes.
        testing::AnswerNextDialog<TSetColorsForm>(Form.get(), [](TSetColorsForm& form) {
            form.SetChannelColor(0, 0x0000FF);
            form.reject();
        });
        Run(Form->ColorsAction);
        // The rejected dialog's colour does not replace the accepted one.
        QCOMPARE(Form->LegendSquares[1]->palette().color(QPalette::Window), ToQColor(Picked));

        bool tableShown = false, aboutShown = false;
        testing::AnswerNextDialog<TViewFTableForm>(Form.get(), [&tableShown](TViewFTableForm& form) {
            tableShown = true;
            form.reject();
        });
        Run(Form->FrostResistanceTableAction);
        testing::AnswerNextDialog<TAboutForm>(Form.get(), [&aboutShown](TAboutForm& form) {
            aboutShown = true;
            form.reject();
        });
        Run(Form->AboutAction);
        QVERIFY(tableShown);
        QVERIFY(aboutShown);
        QVERIFY(Messages->Shown.isEmpty());
    }

    // After a download the last row is current and scrolled into view, also in a list that shows one row.
    void CurrentRowAlwaysShown() {
        CreateProject("scrolled.fdb");
        QTableView* list = Form->MainDBGrid;
        // Room for one and a half rows.
        list->setFixedHeight(80);
        Idle();
        // For example, a default row height of 30 gives wanted = 45.
        const int wanted = list->verticalHeader()->defaultSectionSize() * 3 / 2;
        // Makes up for frame and header. If the viewport came out 60 px high at a height of 80,
        // with wanted 45 the new height is 80 + 45 - 60 = 65.
        list->setFixedHeight(80 + wanted - list->viewport()->height());
        Idle();
        QCOMPARE(list->viewport()->height(), wanted);
        Download();
        Idle();
        const QModelIndex current = list->currentIndex();
        QCOMPARE(current.row(), Data->GetRecordCount() - 1);
        QVERIFY2(list->viewport()->rect().contains(list->visualRect(current)),
                 qPrintable(QStringLiteral("row at %1 in a view %2 high")
                                .arg(list->visualRect(current).top())
                                .arg(list->viewport()->height())));
        // Moving back to the first row brings it into view again.
        Data->ResultDataSet().First();
        Idle();
        QCOMPARE(list->currentIndex().row(), 0);
        QVERIFY(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
    }

    // The current row keeps its highlight after a click below the last row and after a grid dialog closed.
    void CurrentRowKeepsItsHighlight() {
        // A click in the empty area below the last row, and a channel dialog accepted from the
        // details grid, must both leave the last row current and the only one selected.
        CreateProject("highlight.fdb");
        QTableView* list = Form->MainDBGrid;
        list->setFixedHeight(300);
        Download();
        Idle();
        // Returns the single selected row, or -1 when none or more than one row is selected.
        auto selectedRow = [list] {
            const QModelIndexList rows = list->selectionModel()->selectedRows();
            return rows.size() == 1 ? rows.front().row() : -1;
        };
        const int last = Data->GetRecordCount() - 1;
        QCOMPARE(selectedRow(), last);
        const QRect lastRow = list->visualRect(list->model()->index(last, 0));
        // 40 px below the last row's bottom edge, inside the 300-px-high list, where there is no
        // row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, lastRow.bottom() + 40));
        Idle();
        QCOMPARE(list->currentIndex().row(), last);
        QCOMPARE(selectedRow(), last);

        TMeasureResult measure;
        QCOMPARE(Data->ReadMeasure(measure), 0);
        int concrete = 0;
        // Stops at the first channel with the concrete role; concrete holds the channel index plus
        // 1 because the grid's channel columns start at 1.
        for (int channel = 0; channel < ChannelCount && concrete == 0; ++channel)
            if (RoleOfChannel(measure, channel) == ChannelRole::Concrete) concrete = channel + 1;
        QVERIFY(concrete > 0);
        bool opened = false;
        testing::AnswerNextDialog<TSetChannelPropertiesForm>(
            Form.get(),
            [&opened](TSetChannelPropertiesForm& dialog) {
                opened = true;
                dialog.accept();
            },
            30);
        QTableWidget* grid = Form->DetailsStringGrid;
        // Scrolls the grid so that the computed cell position falls inside the viewport.
        grid->scrollToItem(grid->item(1, concrete));
        const QPoint cell(grid->columnViewportPosition(concrete) + 5, grid->rowViewportPosition(1) + 5);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTRY_VERIFY(opened);
        Idle();
        QCOMPARE(list->currentIndex().row(), last);
        QCOMPARE(selectedRow(), last);
    }

    // Ctrl+Tab and Ctrl+PageDown go to the next chart page, Ctrl+PageUp and Ctrl+Shift+Backtab to
    // the previous one, wrapping at both ends. The steps from index 2 to 0 and from 0 to 2 show
    // that the last page is 2 here.
    void CtrlTabAndCtrlPageKeysMoveBetweenChannelPages() {
        CreateProject("pages.fdb");
        Download();
        Idle();
        QTabWidget* pages = Form->GraphicPageControl;
        pages->setCurrentIndex(0);
        Form->activateWindow();
        // The window must be active for the key events to reach it.
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        Form->MainDBGrid->setFocus();
        QTest::keyClick(Form->MainDBGrid, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 1);
        QTest::keyClick(Form->MainDBGrid, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 2);
        QTest::keyClick(Form->MainDBGrid, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 0);
        QTest::keyClick(Form->MainDBGrid, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 2);
        QTest::keyClick(Form->MainDBGrid, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(pages->currentIndex(), 1);
        // From the comment field as well.
        Form->CommentMemo->setFocus();
        QTest::keyClick(Form->CommentMemo, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 2);
    }

    // Size, position and splitters come back from a section of their own; the other keys stay as they were.
    void WindowPlacementKeptInItsOwnSection() {
        // Removing the file first means that every key found afterwards was written by this close.
        QFile::remove(SettingsPath());
        CreateProject("placement.fdb");
        // Inside the test screen of 800 x 600: a window larger than the screen would come back smaller.
        Form->setGeometry(40, 30, 740, 565);
        Idle();
        // The right part gets 500 of the 740 px.
        Form->MainSplitter->setSizes({740 - 500, 500});
        Form->CommentSplitter->setSizes({400, 120});
        // The list given most of the grids' room, by dragging the splitter down.
        Idle();
        QSplitterHandle* handle = Form->ListSplitter->handle(1);
        const QPoint grip = handle->rect().center();
        // How far to drag so the second part shrinks to about 90 px; for example a 300 px part
        // gives down = 210, moved in two steps of 105.
        const int down = Form->ListSplitter->sizes().value(1) - 90;
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(0, down / 2));
        QTest::mouseMove(handle, grip + QPoint(0, down));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, down));
        Idle();
        const int right = Form->MainSplitter->sizes().value(1);
        const int comment = Form->CommentSplitter->sizes().value(1);
        const int grids = Form->ListSplitter->sizes().value(1);
        // The grids now get less than their size hint, as the drag intended.
        QVERIFY(grids < Form->GridPanel->sizeHint().height());
        QVERIFY(right >= 480);
        // close() returns true only if the window really closed; with no queued answers, a save
        // question would have been cancelled and the close stopped.
        QVERIFY(Form->close());
        Data->CloseProject();

        QFile file(SettingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // The settings are read as plain text so that the sections, the keys and their order can
        // be checked.
        const QString text = QString::fromUtf8(file.readAll());
        for (const char* key : {"[Graphics]",
                                "FrostGraphicType=",
                                "ShowStandartPattern=",
                                "StandartSeriesColor=",
                                "SeriesColor0=",
                                "SeriesColor1=",
                                "SeriesColor2=",
                                "[DeviceScreenShot]",
                                "PenColor=",
                                "BackgroundColor=",
                                "[DataProcessing]",
                                "NewProcessing=",
                                "[MainWindow]",
                                "Left=40",
                                "Top=30",
                                "Width=740",
                                "Height=565",
                                "Maximized=",
                                "RightPartWidth=",
                                "CommentPanelHeight=",
                                "ListHeight="})
            QVERIFY2(text.contains(QString::fromLatin1(key)), key);
        // The program's own keys sit before the window's section, as they always did.
        QVERIFY(text.indexOf(QStringLiteral("[MainWindow]")) > text.indexOf(QStringLiteral("NewProcessing=")));

        // A second window built on the same settings file takes its geometry already in the
        // constructor, before it is shown.
        TMainForm again(*Data, SettingsPath());
        QCOMPARE(again.geometry(), QRect(40, 30, 740, 565));
        // The splitters take their parts when the data page is first laid out, as when a project opens.
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        again.MainPageControl->setCurrentWidget(again.DataPage);
        again.MainPageControl->show();
        QCoreApplication::processEvents();
        // Each splitter gets back the part that was saved from the first window.
        QCOMPARE(again.MainSplitter->sizes().value(1), right);
        QCOMPARE(again.CommentSplitter->sizes().value(1), comment);
        QCOMPARE(again.ListSplitter->sizes().value(1), grids);
    }

    // Maximised, the charts take the new width and height; the list and grids keep theirs, and each
    // column of the list stays as wide as its texts.
    void MaximisedTheChartsTakeTheRoom() {
        CreateProject("wide.fdb");
        Download();
        Idle();
        const int left = Form->MainSplitter->sizes().value(0);
        const int right = Form->MainSplitter->sizes().value(1);
        const int chartHeight = Form->GraphicPageControl->height();
        QList<int> columns;
        for (int column = 0; column < 3; ++column) columns << Form->MainDBGrid->columnWidth(column);
        const int width = Form->width();
        Form->showMaximized();
        // Maximising is asynchronous, so the test waits for the width to grow by more than 40 px.
        QTRY_VERIFY(Form->width() > width + 40);
        Idle();
        // A left part narrower than it asks to be at the smaller size may grow to that; no more.
        const int leftLeast = std::max(left, Form->MainSplitter->widget(0)->sizeHint().width());
        QVERIFY(Form->MainSplitter->sizes().value(0) <= leftLeast);
        // For example, a gain of 224 px and a left part that grew by 10 px require right + 224 -
        // 10 - 2 or more.
        QVERIFY(Form->MainSplitter->sizes().value(1) >= right + Form->width() - width - (leftLeast - left) - 2);
        QVERIFY(Form->GraphicPageControl->height() > chartHeight);
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(Form->MainDBGrid->columnWidth(column), columns[column]);
            const QString text = Form->MainDBGrid->model()->index(0, column).data().toString();
            // Each column is wider than the text of the first row, so its text fits.
            QVERIFY2(Form->MainDBGrid->fontMetrics().horizontalAdvance(text) < columns[column], qPrintable(text));
        }
        // Column 2 is narrower than three times the width of "00000", so it was not stretched to
        // take the added room.
        QVERIFY(columns[2] < 3 * Form->MainDBGrid->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
        Form->showNormal();
    }

    // The tool bar's commands differ in look, and a disabled one looks different from an enabled one.
    void ToolbarIconsDistinctWithADisabledLook() {
        const QList<QAction*> commands{
            Form->CreateNewProjectAction,     Form->OpenProjectAction,   Form->SaveProjectAction,
            Form->CloseProjectAction,         Form->CancelChangesAction, Form->DeleteAllAction,
            Form->ReadFromDeviceAction,       Form->PrintReportAction,   Form->ExportAction,
            Form->FrostResistanceTableAction, Form->ScreenShotAction};
        QList<QImage> looks;
        for (QAction* action : commands) {
            const QImage normal = action->icon().pixmap(24, QIcon::Normal).toImage();
            const QImage disabled = action->icon().pixmap(24, QIcon::Disabled).toImage();
            QVERIFY2(!normal.isNull(), qPrintable(action->text()));
            QVERIFY2(normal != disabled, qPrintable(action->text()));
            // Compares against every earlier icon and names both commands on failure.
            for (qsizetype other = 0; other < looks.size(); ++other)
                QVERIFY2(looks[other] != normal,
                         qPrintable(action->text() + QStringLiteral(" looks like ") + commands[other]->text()));
            looks << normal;
        }
    }

    // Another program holds the edited row: the save and the save asked for
    // on closing both end in the lock-conflict message, the window stays with
    // the edit cached, and once the row is free the same edit is saved.
    void SaveThatMeetsALockKeepsTheWindowAndTheEdit() {
        CreateProject("locked.fdb");
        Download();
        Run(Form->SaveProjectAction);
        QVERIFY(!Data->IsModified());
        // The key of the current row, which the other session locks.
        const FieldValue heldKey = Data->ResultDataSet().Value(MeasureResultTablePk);
        Form->CommentMemo->setFocus();
        QTest::keyClicks(Form->CommentMemo, QStringLiteral("held"));

        FirebirdSession other;
        other.Attach(ConnectionParameters{ProjectPath("locked.fdb").toStdString(), "SYSDBA", ProjectPassword});
        other.StartTransaction();
        // The update leaves the row as it is but holds its write lock until the transaction is
        // rolled back.
        other.Execute(
            "UPDATE MEASURE_RESULT_TABLE SET MEASURE_NUMBER = MEASURE_NUMBER WHERE MEASURE_RESULT_TABLE_PK = ?",
            {heldKey});
        // The expected text is built by WordDatabaseError, so the test follows its wording.
        const QString lockText = WordDatabaseError(DatabaseErrorKind::LockConflict, QString()).Text;
        const qsizetype before = Messages->Shown.size();
        Run(Form->SaveProjectAction);
        QCOMPARE(Messages->Shown.size(), before + 1);
        QCOMPARE(Messages->Shown.last().Text, lockText);
        QCOMPARE(Messages->Shown.last().Icon, MessageIcon::Error);
        QVERIFY(Data->IsModified());

        Messages->Answers = {MessageAnswer::Yes};
        // Yes starts the save, which meets the same lock, so close() returns false and the window
        // stays.
        QVERIFY(!Form->close());
        QCOMPARE(Messages->Shown.last().Text, lockText);
        QVERIFY(Data->IsProjectOpen());
        QVERIFY(Data->IsModified());

        // Rolling back releases the lock; the next save then succeeds without a message.
        other.Rollback();
        other.Detach();
        const qsizetype afterLock = Messages->Shown.size();
        Run(Form->SaveProjectAction);
        QCOMPARE(Messages->Shown.size(), afterLock);
        QVERIFY(!Data->IsModified());
        // The comment typed before the lock is the one saved, so the edit was kept through both
        // failed saves.
        QCOMPARE(QString::fromStdString(Data->MeasureComment()), QStringLiteral("held"));
    }

    // Chooses graph type 4, closes the window and reads the settings back through LoadSettings;
    // the checks also cover the standard pattern flag and the second series colour.
    void SettingsWrittenOnClose() {
        QFile::remove(SettingsPath());
        // Enabled by hand, since this test opens no project.
        Form->GraphicTypeActions[4]->setEnabled(true);
        Form->GraphicTypeActions[4]->trigger();
        QVERIFY(Form->close());
        const MainSettings written = zemvalkorta::LoadSettings(SettingsPath().toStdString());
        QCOMPARE(int(written.FrostGraphicType), 4);
        QVERIFY(written.ShowStandartPattern);
        QCOMPARE(written.SeriesColor[1], 255);
    }

    // A stored type of 3 checks action 3. A stored 9 checks action 0, while Settings() still
    // reports 9, so the value read from the file is kept as it was read.
    void StartsWithTheStoredGraphType() {
        MainSettings settings;
        settings.FrostGraphicType = 3;
        zemvalkorta::SaveSettings(SettingsPath().toStdString(), settings);
        TMainForm form(*Data, SettingsPath());
        QVERIFY(form.GraphicTypeActions[3]->isChecked());
        settings.FrostGraphicType = 9;
        zemvalkorta::SaveSettings(SettingsPath().toStdString(), settings);
        TMainForm other(*Data, SettingsPath());
        QVERIFY(other.GraphicTypeActions[0]->isChecked());
        QCOMPARE(int(other.Settings().FrostGraphicType), 9);
    }
};

// The test's main function; the moc include supplies the meta-object code of the Q_OBJECT class
// declared in this file.
ZEMVALKORTA_UI_TEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
