// What the main window tells the operator, and the keys and menus of daily
// use, against real project files and the virtual instrument: failed and
// cancelled downloads, refused opens, a project opened for reading, where an
// export went, the recent projects, the unsaved-changes mark, Tab, Delete,
// Ctrl+P and the menus' mnemonics; and the boxes and dialogs that must show
// their texts whole.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <deque>
#include <memory>

#include "UiTestSupport.h"
#include "core/RussianPlural.h"
#include "device/USB.h"
#include "device/sim/InstrumentServer.h"
#include "report/FileDialogColumns.h"
#include "report/SelectReportTypeUnit.h"
#include "storage/MainDataModuleUnit.h"
#include "storage/ProjectLock.h"
#include "storage/RecentProjects.h"
#include "ui/BlobTextEdit.h"
#include "ui/DownloadForm.h"
#include "ui/FileDialogs.h"
#include "ui/MainForm.h"
#include "ui/MessageBoxes.h"
#include "ui/OperatorNameDialog.h"

using namespace zemvalkorta;

namespace {

// Stands in for every message box and file dialog while a test runs. Each message request is kept
// in Shown and answered No, and each file dialog gets NextFile. It is created before the form in
// init and reset after it in cleanup, so the form never reaches a real box.
struct ScriptedMessages {
    QList<MessageRequest> Shown;
    QString NextFile;

    ScriptedMessages() {
        // std::exchange hands out NextFile and empties it. A second file dialog in the same action
        // therefore gets an empty string, not the previous path again.
        SetFileDialogResponder([this](FileDialogKind, const QString&) { return std::exchange(NextFile, QString()); });
        SetMessageResponder([this](const MessageRequest& request) {
            Shown.append(request);
            // Every box, question or not, gets No; the tests check only what was shown and with
            // which icon.
            return MessageAnswer::No;
        });
    }
    // Clearing both responders stops later code from calling into a destroyed object through the
    // captured this.
    ~ScriptedMessages() {
        SetMessageResponder({});
        SetFileDialogResponder({});
    }
};

// Starts a simulated instrument on the given socket with three generated measurements. The fixed
// seed gives each run the same content, and the count matches the three records the tests expect
// after a download. A non-empty string from Start means failure, and callers get nullptr to
// QVERIFY.
std::unique_ptr<sim::InstrumentServer> StartInstrument(const QString& socket, const sim::InstrumentFaults& faults) {
    sim::GeneratorOptions generator;
    generator.Count = 3;
    generator.Seed = 7;
    sim::InstrumentServerOptions options;
    options.SocketPath = socket.toStdString();
    options.Faults = faults;
    auto server = std::make_unique<sim::InstrumentServer>(sim::GenerateContent(generator), options);
    if (!server->Start().empty()) return nullptr;
    return server;
}

// UsbDone comes first so a test can move from one socket to another. The link skips libusb and
// goes to the socket, then waits up to five seconds for the device to report connected. It returns
// false if UsbInit fails or the wait runs out.
bool LinkTo(const QString& socket) {
    UsbDone();
    UsbOptions usb;
    usb.UseLibusb = false;
    usb.InstrumentSocket = socket.toStdString();
    if (UsbInit(usb) != 0) return false;
    return QTest::qWaitFor([] { return IsDeviceConnected(); }, 5000);
}

// Removes every '&', so a doubled "&&" loses both characters.
QString WithoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }

// The letter after the single "&" of a caption, or nothing.
QChar Mnemonic(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    // Examples: "&Файл" gives 'ф'; "A&&B" holds two '&' and gives nothing; "Файл&" has no letter
    // after it and gives nothing. Lowering the case makes 'Ф' and 'ф' count as the same key.
    if (at < 0 || at + 1 >= text.size() || text.count(QLatin1Char('&')) != 1) return {};
    return text.at(at + 1).toLower();
}

}  // namespace

// Folder and Instrument live for the whole run; Data, Form and Messages are made anew for each
// test in init. Form is built on a reference to Data, so cleanup destroys Form before Data.
class MessagesTest : public QObject {
    Q_OBJECT
private:
    // Holds the projects, sockets, exports and settings file of all tests, and is removed with
    // them at the end.
    QTemporaryDir Folder;
    std::unique_ptr<sim::InstrumentServer> Instrument;
    std::unique_ptr<TMainDataModule> Data;
    std::unique_ptr<TMainForm> Form;
    std::unique_ptr<ScriptedMessages> Messages;

    QString PathOf(const QString& name) const { return Folder.filePath(name); }
    QString SettingsPath() const { return Folder.filePath(QStringLiteral("zemvalkorta.ini")); }
    QString GoodSocket() const { return Folder.filePath(QStringLiteral("good.sock")); }

    // UpdateActions after the pending events makes the actions' enabled state match the data
    // before a check reads it.
    void Idle() {
        QCoreApplication::processEvents();
        Form->UpdateActions();
    }
    // Idling before the trigger lets a disabled action refuse as it would for a user. Idling after
    // it delivers what the action queued.
    void Run(QAction* action) {
        Idle();
        action->trigger();
        Idle();
    }
    // Creating a project asks for a file name through the responder, so NextFile must be set
    // before the action runs.
    void CreateProject(const QString& name) {
        Messages->NextFile = PathOf(name);
        Run(Form->CreateNewProjectAction);
        QVERIFY(Data->IsProjectOpen());
    }
    // The answer to the summary dialog is armed before the action, because the dialog opens while
    // Run is still inside trigger.
    void Download() {
        testing::AnswerNextDialog<TDownloadSummaryForm>(
            Form.get(), [](TDownloadSummaryForm& summary) { summary.accept(); }, 2000);
        Run(Form->ReadFromDeviceAction);
    }
    void OpenProject(const QString& path) {
        Messages->NextFile = path;
        Run(Form->OpenProjectAction);
    }
    // A project of three measurements, saved and closed.
    void MakeSavedProject(const QString& name) {
        CreateProject(name);
        Download();
        // Three is the generator's Count in StartInstrument.
        QCOMPARE(Data->GetRecordCount(), 3);
        Run(Form->SaveProjectAction);
        Run(Form->CloseProjectAction);
        QVERIFY(!Data->IsProjectOpen());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(Folder.isValid());
        // One well-behaved instrument serves every test; fault tests start their own beside it.
        Instrument = StartInstrument(GoodSocket(), {});
        QVERIFY(Instrument);
    }

    void init() {
        // Deleting the settings keeps recent projects from one test out of the next, which the
        // recent-projects test relies on.
        QFile::remove(SettingsPath());
        // Messages comes before Form so that even a message raised while the form starts is
        // recorded.
        Messages = std::make_unique<ScriptedMessages>();
        Data = std::make_unique<TMainDataModule>();
        Form = std::make_unique<TMainForm>(*Data, SettingsPath());
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        // Each test relinks to the good socket because fault tests leave the link on their own
        // sockets.
        QVERIFY(LinkTo(GoodSocket()));
    }

    void cleanup() {
        // A test that stops at a failed check can leave a project open; it is closed before the
        // form goes.
        if (Data->IsProjectOpen()) Data->CloseProject();
        Form.reset();
        Data.reset();
        Messages.reset();
    }

    void cleanupTestCase() {
        UsbDone();
        Instrument->Stop();
    }

    // A pulled cable and "Отмена" keep the code and say in plain words what
    // happened; the project holds what it held before, and nothing is unsaved.
    void FailedAndCancelledDownloadsSayWhatHappenedAndAddNothing() {
        CreateProject(QStringLiteral("download.fdb"));
        sim::InstrumentFaults pulled;
        // The instrument drops the link partway through the transfer.
        pulled.DisconnectAt = 5;
        const QString pulledSocket = PathOf(QStringLiteral("pulled.sock"));
        auto unplugged = StartInstrument(pulledSocket, pulled);
        QVERIFY(unplugged);
        QVERIFY(LinkTo(pulledSocket));
        Run(Form->ReadFromDeviceAction);
        // Exactly one message means the failure produced the error and nothing more, such as a
        // summary.
        QCOMPARE(Messages->Shown.size(), 1);
        const QStringList lines = Messages->Shown[0].Text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        // Only the start is fixed; the rest of the first line is not checked.
        QVERIFY2(lines[0].startsWith(QStringLiteral("Ошибка связи 8000000")), qPrintable(lines[0]));
        QCOMPARE(lines[1],
                 QStringLiteral(
                     "Прибор перестал отвечать: проверьте кабель и питание прибора. В проект ничего не добавлено."));
        QCOMPARE(Messages->Shown[0].Icon, MessageIcon::Error);
        QCOMPARE(Data->GetRecordCount(), 0);
        QVERIFY(!Data->IsModified());
        unplugged->Stop();

        sim::InstrumentFaults slow;
        // The stall lasts 1500 ms and the cancel click comes at 300 ms, so "Отмена" is pressed
        // while the reading hangs. Giving the timer the form as context drops it if the form
        // closes first.
        slow.StallAt = 6;
        slow.StallFor = std::chrono::milliseconds(1500);
        const QString slowSocket = PathOf(QStringLiteral("slow.sock"));
        auto stalling = StartInstrument(slowSocket, slow);
        QVERIFY(stalling);
        QVERIFY(LinkTo(slowSocket));
        testing::AnswerNextDialog<TDownloadForm>(
            Form.get(),
            [](TDownloadForm& form) { QTimer::singleShot(300, &form, [&form] { form.CancelButton->click(); }); }, 2000);
        Run(Form->ReadFromDeviceAction);
        // Shown[0] is still the message from the pulled cable; index 1 is the cancel.
        QCOMPARE(Messages->Shown.size(), 2);
        QCOMPARE(Messages->Shown[1].Text,
                 QStringLiteral("Ошибка связи FFFFFFFF\nЧтение из прибора отменено. В проект ничего не добавлено."));
        QCOMPARE(Data->GetRecordCount(), 0);
        QVERIFY(!Data->IsModified());
        stalling->Stop();
    }

    // Not a project, held by another program, gone: the reason in Russian
    // under the message, the engine's or the lock's own words as details.
    void RefusedOpensSayWhyInRussian() {
        // A file with a project's extension but plain text inside.
        const QString other = PathOf(QStringLiteral("notes.fdb"));
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database at all");
        file.close();
        OpenProject(other);
        QCOMPARE(Messages->Shown.last().Text,
                 QStringLiteral("Не удалось открыть проект!\nФайл не является проектом этой программы или повреждён."));
        QVERIFY(!Messages->Shown.last().Details.isEmpty());

        MakeSavedProject(QStringLiteral("held.fdb"));
        // A zero wait takes the lock at once or not at all. Held() confirms the test now holds the
        // project as another program would.
        ProjectLock held =
            ProjectLock::Take(PathOf(QStringLiteral("held.fdb")).toStdString(), std::chrono::milliseconds::zero());
        QVERIFY(held.Held());
        OpenProject(PathOf(QStringLiteral("held.fdb")));
        QVERIFY(!Data->IsProjectOpen());
        QVERIFY2(Messages->Shown.last().Text.startsWith(QStringLiteral("Не удалось открыть проект!\nПроект открыт")),
                 qPrintable(Messages->Shown.last().Text));
        QVERIFY(!Messages->Shown.last().Details.isEmpty());
        // Released here so the lock does not outlive the test.
        held.Release();

        // A project opened from the command line that is not there.
        Form->OpenProjectAtStart(PathOf(QStringLiteral("missing.fdb")));
        QCOMPARE(Messages->Shown.last().Text, QStringLiteral("Не удалось открыть проект!\nФайл проекта не найден."));
    }

    // A project the program may not write (the file system's answer stands
    // in here: the tests may run as root, whom permission bits do not stop;
    // the storage tests check the real bits as an unprivileged user): shown,
    // reported and exported, never changed, and the file left as it was.
    void ReadOnlyProjectOpensForViewingOnly() {
        MakeSavedProject(QStringLiteral("archive.fdb"));
        const QString path = PathOf(QStringLiteral("archive.fdb"));
        // The bits alone do not make the project read-only here; the writable check below does.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The file's bytes before opening, compared at the end to prove nothing was written.
        const QByteArray before = original.readAll();
        original.close();
        // encodeName turns the path into the same 8-bit form the form passes to the check, so the
        // comparison can match.
        const std::string archive = QFile::encodeName(path).toStdString();
        // Every file counts as writable except this project.
        Form->SetWritableCheck([archive](const std::string& file) { return file != archive; });

        OpenProject(path);
        QVERIFY(Data->IsProjectOpen());
        QVERIFY(Data->IsReadOnly());
        QCOMPARE(Form->windowTitle(), QStringLiteral("ZEMVALKORTA-1.0 - [archive.fdb] (только чтение)"));
        QCOMPARE(Data->GetRecordCount(), 3);
        Idle();
        // These actions would change the project and must be disabled. Those in the next loop only
        // read it and stay enabled.
        for (QAction* action :
             {Form->SaveProjectAction, Form->CancelChangesAction, Form->DeleteAllAction, Form->ReadFromDeviceAction})
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        for (QAction* action : {Form->PrintReportAction, Form->ExportAction, Form->CloseProjectAction})
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        QVERIFY(Form->CommentMemo->isReadOnly());
        QVERIFY(Form->DescriptionMemo->isReadOnly());
        Form->MainDBGrid->setFocus();
        // Delete in the grid is ignored for a read-only project: three records, nothing modified.
        QTest::keyClick(Form->MainDBGrid, Qt::Key_Delete);
        QCOMPARE(Data->GetRecordCount(), 3);
        QVERIFY(!Data->IsModified());

        // Export still works, since it writes a new file rather than the project.
        Messages->NextFile = PathOf(QStringLiteral("archive.txt"));
        Run(Form->ExportAction);
        QVERIFY(QFile::exists(PathOf(QStringLiteral("archive.txt"))));
        Run(Form->CloseProjectAction);
        QVERIFY(!Data->IsProjectOpen());
        QCOMPARE(Form->windowTitle(), QStringLiteral("ZEMVALKORTA-1.0"));
        // The original QFile was closed above and is reopened to compare its bytes with those
        // taken before.
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), before);
    }

    // The status bar names the count, in its Russian form, and the file.
    void ExportsSayWhatWentWhere() {
        CreateProject(QStringLiteral("export.fdb"));
        Download();
        // With the grid focused, the export takes the current measurement, hence "1 измерение".
        Form->MainDBGrid->setFocus();
        TMeasureResult measure;
        // The current measurement's point count is read here so the expected text can be built
        // from it.
        QCOMPARE(Data->ReadMeasure(measure), 0);
        const QString text = PathOf(QStringLiteral("кривые 1.txt"));
        Messages->NextFile = text;
        Run(Form->ExportAction);
        QVERIFY(QFile::exists(text));
        // CountedNoun puts LineNoun in the Russian form its count needs, the same way the form
        // builds its message.
        QCOMPARE(Form->CommandResult(), QStringLiteral("Экспорт: 1 измерение, %1 → %2")
                                            .arg(QString::fromStdString(CountedNoun(measure.PointCount, LineNoun)),
                                                 QDir::toNativeSeparators(text)));
        const QString summary = PathOf(QStringLiteral("сводка.csv"));
        Messages->NextFile = summary;
        // The summary covers all three measurements, so the count is 3 and no point count appears.
        Run(Form->ExportSummaryAction);
        QCOMPARE(Form->CommandResult(),
                 QStringLiteral("Экспорт: 3 измерения → %1").arg(QDir::toNativeSeparators(summary)));
        // The panel shows what fits of it, with the file's name whole; the tooltip all of it.
        QCOMPARE(Form->HintPanel->toolTip(), Form->CommandResult());
        QVERIFY2(Form->HintPanel->text().endsWith(QStringLiteral("сводка.csv")), qPrintable(Form->HintPanel->text()));
        QVERIFY(Form->HintPanel->text().startsWith(QStringLiteral("Экспорт: 3 измерения → ")));
        // Whatever part of the text the panel shows must fit its width, in pixels of the panel's
        // own font.
        QVERIFY(Form->HintPanel->fontMetrics().horizontalAdvance(Form->HintPanel->text()) <= Form->HintPanel->width());
    }

    // In the narrowest window a long hint takes the empty last panel's room rather than being cut.
    void LongHintsStayWholeInANarrowWindow() {
        // showNormal undoes any maximised state so the resize takes effect. QTRY waits for the
        // window system to apply the width.
        Form->showNormal();
        Form->resize(720, 572);
        QTRY_COMPARE(Form->width(), 720);
        const QString hint = Form->DetailsStringGrid->statusTip();
        QVERIFY(hint.startsWith(QStringLiteral("Щёлкните")));
        // The status-tip event is what hovering over the grid would send, delivered directly to
        // the window.
        QStatusTipEvent tip(hint);
        QCoreApplication::sendEvent(Form.get(), &tip);
        QCOMPARE(Form->HintPanel->text(), hint);
        QTRY_VERIFY2(Form->HintPanel->fontMetrics().horizontalAdvance(hint) <= Form->HintPanel->contentsRect().width(),
                     qPrintable(QStringLiteral("%1 of %2 pixels")
                                    .arg(Form->HintPanel->fontMetrics().horizontalAdvance(hint))
                                    .arg(Form->HintPanel->contentsRect().width())));
        // An empty tip clears the hint, and the spare panel must then be visible again.
        QStatusTipEvent none{QString()};
        QCoreApplication::sendEvent(Form.get(), &none);
        QVERIFY(Form->SparePanel->isVisibleTo(Form->statusBar()));
    }

    // Newest first in "Файл", kept in the settings file; a project that is
    // gone is said once and leaves the list.
    void RecentProjectsInTheFileMenu() {
        MakeSavedProject(QStringLiteral("first.fdb"));
        MakeSavedProject(QStringLiteral("второй проект.fdb"));
        QStringList items;
        for (QAction* action : Form->RecentProjectsMenu->actions()) items << action->text();
        // Newest first, each numbered with its own mnemonic.
        QCOMPARE(items, (QStringList{QStringLiteral("&1 второй проект.fdb"), QStringLiteral("&2 first.fdb")}));
        // The list is read back from the settings file itself, not from the menu.
        const std::vector<std::string> stored = LoadRecentProjects(QFile::encodeName(SettingsPath()).toStdString());
        QCOMPARE(stored.size(), std::size_t{2});
        QCOMPARE(QString::fromStdString(stored.front()), PathOf(QStringLiteral("второй проект.fdb")));

        // Index 1 is first.fdb. Opening it moves it to the top, so afterwards index 1 is "второй
        // проект.fdb".
        Form->RecentProjectsMenu->actions().at(1)->trigger();
        Idle();
        QVERIFY(Data->IsProjectOpen());
        QCOMPARE(Form->windowTitle(), QStringLiteral("ZEMVALKORTA-1.0 - [first.fdb]"));
        Run(Form->CloseProjectAction);

        QVERIFY(QFile::remove(PathOf(QStringLiteral("второй проект.fdb"))));
        const qsizetype shown = Messages->Shown.size();
        // The removed second project is now at index 1; triggering it must raise one warning and
        // nothing more.
        Form->RecentProjectsMenu->actions().at(1)->trigger();
        Idle();
        QCOMPARE(Messages->Shown.size(), shown + 1);
        QVERIFY(Messages->Shown.last().Text.startsWith(QStringLiteral("Проект не найден:")));
        QCOMPARE(Messages->Shown.last().Icon, MessageIcon::Warning);
        // Two entries less the missing one leaves one, both in the menu and in the settings file.
        QCOMPARE(Form->RecentProjectsMenu->actions().size(), 1);
        QCOMPARE(LoadRecentProjects(QFile::encodeName(SettingsPath()).toStdString()).size(), std::size_t{1});
    }

    // "*" while changes are unsaved; Tab leaves the list; Delete removes the
    // current measurement and "Отменить изменения" brings it back; Ctrl+P asks
    // for the report with the current measurement chosen.
    void KeysAndTheUnsavedMark() {
        CreateProject(QStringLiteral("keys.fdb"));
        Download();
        // Saving first means the title starts without the unsaved mark.
        Run(Form->SaveProjectAction);
        QCOMPARE(Form->windowTitle(), QStringLiteral("ZEMVALKORTA-1.0 - [keys.fdb]"));

        // Key clicks reach the focused widget only once the window is active.
        Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        Form->MainDBGrid->setFocus();
        QVERIFY(Form->MainDBGrid->hasFocus());
        QTest::keyClick(Form->MainDBGrid, Qt::Key_Tab);
        QVERIFY(!Form->MainDBGrid->hasFocus());

        Form->MainDBGrid->setFocus();
        QTest::keyClick(Form->MainDBGrid, Qt::Key_Delete);
        // Delete removes only the current measurement: three becomes two.
        QCOMPARE(Data->GetRecordCount(), 2);
        Idle();
        QCOMPARE(Form->windowTitle(), QStringLiteral("ZEMVALKORTA-1.0 - [keys.fdb]*"));
        // In a text field Delete edits the text.
        Form->CommentMemo->setFocus();
        // Still two records, since Delete in the memo goes to the text and not to the list.
        QTest::keyClick(Form->CommentMemo, Qt::Key_Delete);
        QCOMPARE(Data->GetRecordCount(), 2);
        // Cancelling changes restores the deleted measurement (two becomes three) and clears the
        // '*'.
        Run(Form->CancelChangesAction);
        QCOMPARE(Data->GetRecordCount(), 3);
        QCOMPARE(Form->windowTitle(), QStringLiteral("ZEMVALKORTA-1.0 - [keys.fdb]"));

        bool currentChosen = false;
        // Armed before Ctrl+P because the dialog opens from the key press. Kind 0 is what this
        // test takes as the current measurement; rejecting closes the dialog without printing.
        testing::AnswerNextDialog<TSelectReportTypeForm>(Form.get(), [&](TSelectReportTypeForm& form) {
            currentChosen = form.GetReportKind() == 0;
            form.reject();
        });
        Form->MainDBGrid->setFocus();
        // The shortcut is sent to the window, not the grid, as a window-wide shortcut.
        QTest::keyClick(Form.get(), Qt::Key_P, Qt::ControlModifier);
        // QTRY because the dialog and its answer run through the event loop after the key click.
        QTRY_VERIFY(currentChosen);
    }

    // Alt shows one underlined letter in every menu title and item, never
    // the same letter twice in one menu; the captions are otherwise unchanged.
    void EveryMenuItemHasItsOwnMnemonic() {
        QStringList titles;
        QList<QChar> titleKeys;
        for (QAction* item : Form->menuBar()->actions()) {
            titles << WithoutMnemonic(item->text());
            const QChar key = Mnemonic(item->text());
            // Each menu title needs a letter that differs from every other title's letter.
            QVERIFY2(!key.isNull() && !titleKeys.contains(key), qPrintable(item->text()));
            titleKeys << key;
            QList<QChar> keys;
            // Letters must be distinct within one menu, and separators have no caption to check.
            // The same letter may appear in different menus.
            for (QAction* action : item->menu()->actions()) {
                if (action->isSeparator()) continue;
                const QChar letter = Mnemonic(action->text());
                QVERIFY2(!letter.isNull() && !keys.contains(letter), qPrintable(action->text()));
                keys << letter;
            }
        }
        // Removing '&' must leave the captions exactly as listed, so a mnemonic never adds or
        // changes a letter.
        QCOMPARE(titles, (QStringList{QStringLiteral("Файл"), QStringLiteral("Вид"), QStringLiteral("Связь"),
                                      QStringLiteral("Помощь")}));
        QCOMPARE(WithoutMnemonic(Form->SaveProjectAction->text()), QStringLiteral("Сохранить"));
        QCOMPARE(WithoutMnemonic(Form->DeleteAllAction->text()), QStringLiteral("Удалить всё"));
    }

    // The box's title whole (a short text made it narrower than its title);
    // a long operator name whole in its field; the file dialog's columns as
    // wide as their headers and dates.
    void TitlesNamesAndColumnsWhole() {
        // With no responder, ShowMessage builds a real QMessageBox, which the AnswerNextDialog
        // call below answers.
        SetMessageResponder({});
        int boxWidth = 0;
        QString boxTitle;
        testing::AnswerNextDialog<QMessageBox>(Form.get(), [&](QMessageBox& box) {
            boxWidth = box.width();
            boxTitle = box.windowTitle();
            box.accept();
        });
        ShowMessage(Form.get(), QStringLiteral("Прибор не подключен!"), MessageIcon::Error);
        QCOMPARE(boxTitle, QStringLiteral("ZEMVALKORTA-1.0"));
        QFont bold = Form->font();
        bold.setBold(true);
        // The box must be wider than its bold title text by at least 100 pixels.
        QVERIFY2(boxWidth >= QFontMetrics(bold).horizontalAdvance(boxTitle) + 100,
                 qPrintable(QString::number(boxWidth)));

        const QString name = QStringLiteral("Константинопольская-Старорусская Анастасия Владимировна");
        int fieldWidth = 0;
        testing::AnswerNextDialog<QInputDialog>(Form.get(), [&](QInputDialog& dialog) {
            // The dialog's only line edit is the operator-name field.
            fieldWidth = dialog.findChild<QLineEdit*>()->width();
            dialog.reject();
        });
        // Rejecting the dialog makes AskOperatorName return false.
        QVERIFY(!AskOperatorName(Form.get(), name));
        QVERIFY2(fieldWidth > QFontMetrics(Form->font()).horizontalAdvance(name),
                 qPrintable(QString::number(fieldWidth)));

        // An empty file with a long name gives the dialog a row whose date and size columns can be
        // measured.
        QFile(PathOf(QStringLiteral("project with a long name.fdb"))).open(QIODevice::WriteOnly);
        QFileDialog dialog(Form.get(), QStringLiteral("Открыть проект"), Folder.path());
        FitFileDialogColumns(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* view = dialog.findChild<QTreeView*>();
        QVERIFY(view);
        // The listing fills in after the dialog is shown, so the test waits for at least one row.
        QTRY_VERIFY(view->model()->rowCount(view->rootIndex()) > 0);
        QHeaderView* header = view->header();
        // Column 0, the name, is skipped; each visible column from 1 on must fit both its header
        // caption and the first row's value.
        for (int column = 1; column < header->count(); ++column) {
            if (header->isSectionHidden(column)) continue;
            const QString caption = view->model()->headerData(column, Qt::Horizontal).toString();
            QTRY_VERIFY2(header->sectionSize(column) >= header->fontMetrics().horizontalAdvance(caption),
                         qPrintable(caption));
            const QModelIndex first = view->model()->index(0, column, view->rootIndex());
            const QString value = first.data().toString();
            QTRY_VERIFY2(header->sectionSize(column) >= view->fontMetrics().horizontalAdvance(value),
                         qPrintable(value));
        }
        // The dialog lives on the stack and is only shown, so rejecting it closes it before it is
        // destroyed.
        dialog.reject();
    }
};

ZEMVALKORTA_UI_TEST_MAIN(MessagesTest)
#include "MessagesTest.moc"
