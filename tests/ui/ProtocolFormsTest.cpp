// The lab's dialog keeps what was entered when the settings file cannot take
// it, and the main window offers it beside the operator's, with the register.

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include "UiTestSupport.h"
#include "storage/LaboratorySettings.h"
#include "storage/MainDataModuleUnit.h"
#include "ui/MainForm.h"
#include "ui/MessageBoxes.h"
#include "ui/ProtocolForms.h"

using namespace zemvalkorta;

// Both tests work in a temporary folder, so no settings file outside it is read or written.
class ProtocolFormsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void laboratoryDialogKeepsItsEntriesWhenTheFileCannotTakeThem() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A file where the settings folder should be: no account may write below it.
        const QString blocker = folder.filePath(QStringLiteral("settings"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QStringList messages;
        // The responder records each message text and answers Ok, so the test can count the
        // messages and read what they say.
        SetMessageResponder([&](const MessageRequest& request) {
            messages << request.Text;
            return MessageAnswer::Ok;
        });
        // The settings path lies below a plain file, so saving must fail; the dialog then stays
        // Rejected, reports once with the blocking path in the text, and still holds the typed
        // name.
        LaboratoryForm broken((blocker + QStringLiteral("/zemvalkorta.ini")).toStdString());
        broken.NameEdit()->setText(QStringLiteral("ИЛ «Бетон»"));
        broken.accept();
        QCOMPARE(broken.result(), int(QDialog::Rejected));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(blocker), qPrintable(messages[0]));
        QCOMPARE(broken.Laboratory().Name, std::string("ИЛ «Бетон»"));

        // A path directly in the folder can be written, so the same name is accepted and read
        // back; the count staying at one shows that a good save adds no message.
        const std::string good = folder.filePath(QStringLiteral("zemvalkorta.ini")).toStdString();
        LaboratoryForm form(good);
        form.NameEdit()->setText(QStringLiteral("ИЛ «Бетон»"));
        form.accept();
        // Cleared so that no later code reaches a responder holding references to this test's
        // local list.
        SetMessageResponder({});
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(LoadLaboratory(good).Name, std::string("ИЛ «Бетон»"));
    }

    void mainWindowOffersTheLabBesideTheOperatorAndTheRegister() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        TMainDataModule data;
        TMainForm form(data, folder.filePath(QStringLiteral("zemvalkorta.ini")));
        QStringList view;
        // Texts are compared with the '&' accelerator markers removed, so "&Вид" still matches
        // "Вид".
        for (QAction* item : form.menuBar()->actions())
            if (item->menu() != nullptr && item->text().remove(QLatin1Char('&')) == QStringLiteral("Вид"))
                for (QAction* action : item->menu()->actions()) view << action->text().remove(QLatin1Char('&'));
        const auto at = view.indexOf(QStringLiteral("Оператор..."));
        QVERIFY(at >= 0);
        // value() gives an empty string past the end of the list, so a missing item fails the
        // comparison instead of reading out of range.
        QCOMPARE(view.value(at + 1), QStringLiteral("Лаборатория..."));
        QCOMPARE(view.value(at + 2), QStringLiteral("Выданные протоколы"));
    }
};

ZEMVALKORTA_UI_TEST_MAIN(ProtocolFormsTest)
#include "ProtocolFormsTest.moc"
