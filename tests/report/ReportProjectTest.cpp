// The report over a real project file, through the data module and through
// the command line.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <clocale>

#include "ReportPageCheck.h"
#include "ReportSamples.h"
#include "report/DataModuleRows.h"
#include "report/LocaleFormat.h"
#include "report/ProtocolIssue.h"
#include "report/ReportBuilder.h"
#include "report/ReportRenderer.h"
#include "storage/LaboratorySettings.h"
#include "storage/MainDataModuleUnit.h"

namespace zemvalkorta {
namespace {

// Gives each test a new project file in its own temporary folder, created and opened through the
// data module, with four measurement rows inserted and saved; the folder goes away with the
// fixture, so tests never share a file.
class ReportProject : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so no test runs against a missing folder or an
        // unopened project.
        ASSERT_TRUE(folder.isValid());
        project = folder.filePath("project.fdb").toStdString();
        ASSERT_TRUE(module.CreateProject(project)) << module.LastError();
        ASSERT_TRUE(module.OpenProject(project)) << module.LastError();
        // Four rows, one holding only the standard specimen.
        const TMeasureResult measures[] = {samples::Measure(7, 1), samples::Measure(2, 2), samples::Measure(3, 16),
                                           samples::Measure(6, 4)};
        for (int row = 0; row < 4; ++row) {
            TMeasureResult measure = measures[row];
            // Numbers the rows 1 to 4 in insertion order and offsets each date by the row index,
            // so no two rows share a date.
            measure.MeasureNumber = row + 1;
            measure.MeasureDate += row;
            ASSERT_EQ(module.InsertMeasure(measure), -1);
        }
        // Saving before any test starts means a command-line process opening the same file finds
        // all four rows.
        module.SaveChanges();
    }

    // Runs the built command-line program with the given arguments and environment, waiting up to
    // 120 s; status gets the exit code, or -1 when the process did not exit normally.
    QString RunCli(const QStringList& arguments, int& status,
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ZEMVALKORTA_CLI), arguments);
        process.waitForFinished(120000);
        status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // Standard output comes first, then standard error, in one string, so the checks find a
        // message whichever stream the program wrote it to.
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }

    QTemporaryDir folder;
    std::string project;
    // Tests that hand the file to the command line close the project in this module first, and
    // reopen it here when they edit rows between runs.
    TMainDataModule module;
};

// Each measurement with specimens beyond the standard gives a table page followed by a chart page
// named Page1, so six pages mean three measurements; the standard-only row gives none.
TEST_F(ReportProject, AllMeasurementsInListOrderAndTheCurrentRowComesBack) {
    // Parks the cursor on row 2 so the test can check that walking every row puts it back.
    module.ResultDataSet().SetRecNo(2);
    DataModuleRows rows(module);
    ReportJob job(rows, ReportOptions{});
    CompositeReport report;
    ASSERT_TRUE(job.Build(report, AllRecordsReport));
    ASSERT_EQ(report.Pages().size(), 6u);
    // Specimen numbers alternate with empty lines; for row 1 the table lists 2 and 3 but not
    // channel 1, which holds the standard.
    EXPECT_EQ(report.Pages()[0].Lines("PatternNumberMemo"), (QStringList{"2", "", "3", ""}));
    EXPECT_EQ(report.Pages()[2].Lines("PatternNumberMemo"), (QStringList{"1", "", "2", ""}));
    EXPECT_EQ(report.Pages()[4].Lines("PatternNumberMemo"), (QStringList{"2", ""}));
    for (std::size_t page = 1; page < 6; page += 2) EXPECT_EQ(report.Pages()[page].Name(), QStringLiteral("Page1"));
    EXPECT_EQ(module.ResultDataSet().RecNo(), 2);

    CompositeReport current;
    ASSERT_TRUE(job.Build(current, CurrentRecordReport));
    ASSERT_EQ(current.Pages().size(), 1u);  // row 2 holds only the standard specimen
    EXPECT_EQ(module.ResultDataSet().RecNo(), 2);
}

// Checks the report command end to end: a whole-project PDF, per-page JPEG files for one record,
// and the exit codes for an unknown record and for bad option sets.
TEST_F(ReportProject, CommandLineWritesPdfAndPictures) {
    module.ResultDataSet().SetRecNo(1);
    // The record key as decimal text, the form that --current takes on the command line.
    const QString key = QString::number(AsInteger(module.ResultDataSet().Value(MeasureResultTablePk)));
    // Closed before the command-line process opens the same file.
    module.CloseProject();
    const QString file = QString::fromStdString(project);

    int status = -1;
    const QString pdf = folder.filePath("all.pdf");
    QString output = RunCli({"report", file, "--all", "--pdf", pdf}, status);
    EXPECT_EQ(status, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("6 pages")) << output.toStdString();
    // A 1000-byte floor shows the PDF holds drawn pages rather than an empty file.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);

    const QString pictures = folder.filePath("pictures");
    output = RunCli({"report", file, "--current", key, "--jpeg", pictures}, status);
    EXPECT_EQ(status, 0) << output.toStdString();
    // One picture per page of the current record's report, numbered from 1.
    EXPECT_EQ(QDir(pictures).entryList({"*.jpg"}, QDir::Files),
              (QStringList{"report_1.jpg", "report_2.jpg", "report_3.jpg"}));

    // An unknown record key exits with 1; --all together with --current, and --all with no output
    // option, both exit with 2.
    RunCli({"report", file, "--current", "999999", "--pdf", pdf}, status);
    EXPECT_EQ(status, 1);
    RunCli({"report", file, "--all", "--current", key, "--pdf", pdf}, status);
    EXPECT_EQ(status, 2);
    RunCli({"report", file, "--all"}, status);
    EXPECT_EQ(status, 2);
}

// The environment of a user whose locale is given by the variables named.
QProcessEnvironment Locale(std::initializer_list<std::pair<const char*, const char*>> variables) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Clearing all four variables first means only the given ones decide the locale, whatever the
    // test machine sets; LC_ALL overrides the LC_ categories, which override LANG.
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"}) environment.remove(name);
    for (const auto& [name, value] : variables) environment.insert(name, value);
    return environment;
}

// newlocale yields a null handle when the locale is not installed; the handle is only a probe and
// is freed at once.
void RequireRussianLocale() {
    // The lab's desktops run in Russian; without the locale the checks below
    // would pass for the wrong reason.
    locale_t russian = newlocale(LC_ALL_MASK, "ru_RU.UTF-8", static_cast<locale_t>(nullptr));
    ASSERT_NE(russian, static_cast<locale_t>(nullptr)) << "the ru_RU.UTF-8 locale is not generated";
    freelocale(russian);
}

// Pixels of two pictures of one size that differ by more than JPEG at
// quality 100 ever changes a pixel: a comma against a full stop shows.
int Differences(const QImage& a, const QImage& b) {
    // Returns -1 for pictures of different sizes or a null first picture, so an ASSERT_GT against
    // a positive count fails.
    if (a.size() != b.size() || a.isNull()) return -1;
    const QImage left = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage right = b.convertToFormat(QImage::Format_Grayscale8);
    int count = 0;
    // In Grayscale8 each pixel is one byte, so column x is byte x of the scan line; a pixel at 30
    // against one at 200 counts (170 > 80), one at 100 against 150 does not.
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x)
            if (std::abs(left.constScanLine(y)[x] - right.constScanLine(y)[x]) > 80) ++count;
    return count;
}

// Under three Russian locale settings, the PDF words, the JPEG pictures and the text export must
// all use a comma; the JSON output keeps full stops, and LC_ALL=C brings full stops back to the
// export.
TEST_F(ReportProject, CommandLineWritesTheUsersDecimalSeparatorInEveryOutput) {
    RequireRussianLocale();
    module.ResultDataSet().SetRecNo(1);  // the standard in channel 1, concrete in 2 and 3
    const QString key = QString::number(AsInteger(module.ResultDataSet().Value(MeasureResultTablePk)));
    const QString file = QString::fromStdString(project);
    // Both patterns match a whole word that is a single decimal number: "12.50" matches fullStop
    // and "12,50" matches comma, while a date such as "01.02.2020" matches neither.
    const QRegularExpression fullStop(QStringLiteral("^-?\\d+\\.\\d+$"));
    const QRegularExpression comma(QStringLiteral("^-?\\d+,\\d+$"));

    // The pictures the window would save in each locale, from the same rows.
    const auto picture = [&](const FormatSettings& separators) {
        DataModuleRows rows(module);
        ReportOptions options;
        options.Separators = separators;
        options.RecordDigests = RecordDigestTexts(module);  // as the command line's footers
        options.ChainDigest = ChainDigestText(module);
        ReportJob job(rows, options);
        CompositeReport report;
        EXPECT_TRUE(job.Build(report, CurrentRecordReport));
        // Renders the second page, the one the command line writes as report_2.jpg; with fewer
        // than two pages the null image makes Differences return -1.
        return report.Pages().size() > 1 ? RenderReportPageImage(report.Pages()[1], 2, 3, ReportJpegDpi) : QImage();
    };
    const QImage russian = picture(LocaleFormatSettings(QLocale(QLocale::Russian, QLocale::Russia)));
    const QImage english = picture(LocaleFormatSettings(QLocale::c()));
    // More than 20 differing pixels proves the separator shows on this page, so the comparison
    // with the written JPEG below can tell the locales apart.
    ASSERT_GT(Differences(russian, english), 20);
    module.CloseProject();

    // Russian applied three ways: LC_ALL alone, only LC_NUMERIC over a C.UTF-8 LANG, and LANG
    // alone; each must lead to commas.
    for (const auto& environment :
         {Locale({{"LC_ALL", "ru_RU.UTF-8"}}), Locale({{"LANG", "C.UTF-8"}, {"LC_NUMERIC", "ru_RU.UTF-8"}}),
          Locale({{"LANG", "ru_RU.UTF-8"}})}) {
        // Puts the environment's LC_ and LANG variables in the message of any failure inside the
        // loop.
        SCOPED_TRACE(environment.toStringList().filter(QRegularExpression("^(LC_|LANG)")).join(' ').toStdString());
        int status = -1;
        const QString pdf = folder.filePath("ru.pdf");
        QString output = RunCli({"report", file, "--current", key, "--pdf", pdf}, status, environment);
        ASSERT_EQ(status, 0) << output.toStdString();
        int commas = 0;
        // No word of the PDF may be a number written with a full stop, and more than 20 words must
        // be numbers written with a comma.
        for (const auto& word : testing::PdfWords(pdf)) {
            EXPECT_FALSE(fullStop.match(word.Text).hasMatch()) << word.Text.toStdString();
            if (comma.match(word.Text).hasMatch()) ++commas;
        }
        EXPECT_GT(commas, 20);  // the table's values and the chart's labels

        const QString pictures = folder.filePath("ru-pictures");
        output = RunCli({"report", file, "--current", key, "--jpeg", pictures}, status, environment);
        ASSERT_EQ(status, 0) << output.toStdString();
        const QImage written(QDir(pictures).filePath("report_2.jpg"));
        // The written JPEG must match the Russian in-process picture within 4 pixels; on failure
        // the message adds its count against the English picture.
        EXPECT_LT(Differences(written, russian), 5) << Differences(written, english);

        const QString text = folder.filePath("ru.txt");
        output = RunCli({"export", file, key, text}, status, environment);
        ASSERT_EQ(status, 0) << output.toStdString();
        QFile exported(text);
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
        const QByteArray samples = exported.readAll();
        // Tab-separated values keep their precision, three and two decimals here, and take the
        // comma; no full stop may appear anywhere in the file.
        EXPECT_TRUE(samples.contains("\t10,000\t20,00")) << samples.left(80).toStdString();
        EXPECT_FALSE(samples.contains('.'));

        // Output for programs stays locale-free.
        output = RunCli({"show", file, key, "--json"}, status, environment);
        ASSERT_EQ(status, 0) << output.toStdString();
        // No digit-comma-digit anywhere, and the temperature factor appears as the JSON number
        // -9.5.
        EXPECT_FALSE(output.contains(QRegularExpression(QStringLiteral("\\d,\\d")))) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("\"TemperatureFactor\": -9.5,"))) << output.toStdString();
    }

    int status = -1;
    const QString text = folder.filePath("c.txt");
    // LC_ALL=C outranks the Russian LANG, so this export must use full stops and hold no comma at
    // all.
    RunCli({"export", file, key, text}, status, Locale({{"LC_ALL", "C"}, {"LANG", "ru_RU.UTF-8"}}));
    ASSERT_EQ(status, 0);
    QFile exported(text);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray samples = exported.readAll();
    EXPECT_TRUE(samples.contains("\t10.000\t20.00")) << samples.left(80).toStdString();
    EXPECT_FALSE(samples.contains(','));
}

}  // namespace
}  // namespace zemvalkorta

namespace zemvalkorta {
namespace {

// Extracts the PDF's text with pdftotext in layout mode written to standard output, waiting up to
// 60 s; simplified() collapses runs of whitespace, so multi-word phrases match with single spaces.
QString PdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// A non-array reply records a non-fatal failure showing the raw output, and array() then returns
// an empty array.
QJsonArray ProtocolsJson(const QString& output) {
    const QJsonDocument document = QJsonDocument::fromJson(output.toUtf8());
    EXPECT_TRUE(document.isArray()) << output.toStdString();
    return document.array();
}

// Issued from the command line, numbered, registered with the digests of the
// PDF and of the records; an amendment marks the protocol in both listings,
// and the next protocol of that measurement replaces it.
TEST_F(ReportProject, CommandLineIssuesProtocolsAndTheRegisterMarksAmendedOnes) {
    module.ResultDataSet().SetRecNo(1);
    // Key of row 1, the measurement edited later to make its protocol amended.
    const std::int64_t amended = AsInteger(module.ResultDataSet().Value(MeasureResultTablePk));
    module.CloseProject();
    const QString file = QString::fromStdString(project);
    const QString settings = folder.filePath("zemvalkorta.ini");
    // The settings file that --settings names; the protocol header and signatures come from it,
    // and the PDF is checked for its lab name and responsible person.
    SaveLaboratory(QFile::encodeName(settings).toStdString(),
                   {"ИЛ «Бетон»", "г. Город", "RA.RU.1", "01.02.2020", "Петров П. П.", ""});
    // Protocol numbers take the form count/year, e.g. "1/" followed by the current year.
    const QString year = QString::number(QDate::currentDate().year());

    int status = -1;
    const QString first = folder.filePath("first.pdf");
    QString output = RunCli({"report", file, "--all", "--pdf", first, "--protocol", "--customer", "АО «Мост»",
                             "--object", "Плита П-1", "--operator", "Иванова А. С.", "--settings", settings},
                            status);
    ASSERT_EQ(status, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("protocol 1/" + year + " issued")) << output.toStdString();
    EXPECT_TRUE(output.contains("7 pages")) << output.toStdString();  // the cover and three measurements' two pages
    // The PDF must hold the lab, the numbered title, the customer, the object, both people and a
    // "page 7 of 7" footer, but no replacement notice, since no protocol came before.
    const QString text = PdfText(first);
    for (const QString& expected :
         {QStringLiteral("ИЛ «Бетон»"), QStringLiteral("ПРОТОКОЛ ИСПЫТАНИЙ № 1/") + year,
          QStringLiteral("Заказчик: АО «Мост»"), QStringLiteral("Объект испытаний: Плита П-1"),
          QStringLiteral("Иванова А. С."), QStringLiteral("Петров П. П."), QStringLiteral("Страница 7 из 7")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Взамен")));
    // The appendices name the record as verify finds it.
    output = RunCli({"verify", file, "--json"}, status);
    ASSERT_EQ(status, 0) << output.toStdString();
    // The first 16 characters of the last journal digest must be printed after the journal label;
    // the size check catches a missing field, which would give an empty string.
    const QString chain = QJsonDocument::fromJson(output.toUtf8()).object()["LastEntryDigest"].toString().left(16);
    ASSERT_EQ(chain.size(), 16);
    EXPECT_TRUE(text.contains(QStringLiteral("Журнал: ") + chain)) << chain.toStdString();

    output = RunCli({"protocols", file, "--json"}, status);
    ASSERT_EQ(status, 0) << output.toStdString();
    QJsonArray protocols = ProtocolsJson(output);
    ASSERT_EQ(protocols.size(), 1);
    QJsonObject protocol = protocols[0].toObject();
    EXPECT_EQ(protocol["number"].toString(), "1/" + year);
    EXPECT_EQ(protocol["customer"].toString(), QStringLiteral("АО «Мост»"));
    EXPECT_EQ(protocol["operator"].toString(), QStringLiteral("Иванова А. С."));
    QFile written(first);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The register stores the hex SHA-256 of the exact bytes written, so any later change to the
    // PDF shows against it.
    EXPECT_EQ(protocol["pdf_sha256"].toString(),
              QString::fromLatin1(QCryptographicHash::hash(written.readAll(), QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(protocol["measures"].toArray().size(), 3);  // the row with only the standard specimen is not covered
    EXPECT_FALSE(protocol["changed_after_issue"].toBool());

    // A report that is no protocol stays the appendices alone, lab or not.
    output = RunCli({"report", file, "--all", "--pdf", folder.filePath("plain.pdf"), "--settings", settings}, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(output.contains("6 pages")) << output.toStdString();

    // Reopens the file in the fixture's module, edits the comment of row 1, then posts, saves and
    // closes so the command line sees the change.
    ASSERT_TRUE(module.OpenProject(project)) << module.LastError();
    ASSERT_TRUE(module.ResultDataSet().Locate(MeasureResultTablePk, FieldValue{amended}));
    module.SetMeasureComment("перемерен");
    module.PostChanges();
    module.SaveChanges();
    module.CloseProject();

    // The printed digest is found again, with the amendment made since.
    output = RunCli({"verify", file, "--against", chain}, status);
    EXPECT_EQ(status, 0) << output.toStdString();
    // verify --against finds the printed digest and lists the later edit of the amended record, as
    // "edit", two spaces and "#" with its key.
    EXPECT_TRUE(output.contains(QStringLiteral("edit  #%1").arg(amended))) << output.toStdString();

    output = RunCli({"protocols", file, "--json"}, status);
    protocol = ProtocolsJson(output)[0].toObject();
    // The edit since issue flags the protocol in the JSON and gives it the amended state text,
    // which the plain listing shows too.
    EXPECT_TRUE(protocol["changed_after_issue"].toBool());
    EXPECT_EQ(protocol["state"].toString(), QStringLiteral("изменено после выдачи"));
    output = RunCli({"protocols", file}, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(output.contains(QStringLiteral("изменено после выдачи"))) << output.toStdString();

    const QString second = folder.filePath("second.pdf");
    output = RunCli(
        {"report", file, "--current", QString::number(amended), "--pdf", second, "--protocol", "--settings", settings},
        status);
    ASSERT_EQ(status, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("protocol 2/" + year + " issued")) << output.toStdString();
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The second protocol of the same measurement gets number 2 and names protocol 1 with today's
    // date, written as dd.MM.yyyy, as the one it replaces.
    EXPECT_TRUE(PdfText(second).contains(QStringLiteral("Взамен протокола № 1/%1 от %2").arg(year, today)));

    // Without a lab name nothing is issued.
    const QString empty = folder.filePath("empty.ini");
    // The test never writes empty.ini, so no lab name is found: the run exits with 1 and the
    // register keeps its two protocols, the first flagged amended and the second not.
    output = RunCli({"report", file, "--all", "--pdf", folder.filePath("none.pdf"), "--protocol", "--settings", empty},
                    status);
    EXPECT_EQ(status, 1) << output.toStdString();
    output = RunCli({"protocols", file, "--json"}, status);
    protocols = ProtocolsJson(output);
    ASSERT_EQ(protocols.size(), 2);
    EXPECT_TRUE(protocols[0].toObject()["changed_after_issue"].toBool());
    EXPECT_FALSE(protocols[1].toObject()["changed_after_issue"].toBool());
}

}  // namespace
}  // namespace zemvalkorta
