/*
 * Checks that the results summary turns measures into one row per concrete specimen, and that it
 * writes those rows as JSON, CSV and an xlsx workbook. Measures() builds the shared input.
 * SummaryRows turns it into display cells under a FormatSettings, and the writers take those rows.
 * The CSV is checked byte by byte. The workbook is checked through an external reader that prints
 * it as JSON, and its cells, formats, frozen header and column widths are compared. Tests that
 * compare times set TZ to UTC first, so the printed times do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <clocale>
#include <cstdio>
#include <string>

#include "ReportSamples.h"
#include "core/FrostGrading.h"
#include "core/JsonText.h"
#include "report/ReportTexts.h"
#include "report/ResultsSummary.h"
#include "report/SummaryFiles.h"

namespace zemvalkorta {
namespace {

// Settings for the Russian output: with them the CSV separates fields by ';' and numbers carry a
// decimal comma, as the CSV test reads back.
const FormatSettings Comma{",", " "};

// Indices into a SummaryRow and into SummaryHeaders(), listing only the columns these tests
// inspect. They must follow the header order, e.g. "Дата начала;№ измерения;Канал" puts the
// channel at index 2.
enum Column : std::size_t {
    StartColumn = 0,
    ChannelColumn = 2,
    PrimaryColumn = 7,
    SaturatedColumn = 8,
    TettaColumn = 11,
    GradeColumn = 13,
    CommentColumn = 17,
    ChangeColumn = 18,
    OperatorColumn = 19,
};

// The standard specimen in channel 1, concrete in 2 and 3; channel 2 weighed,
// channel 3 not and without a grade; then a measurement of the standard only.
std::vector<SummaryMeasure> Measures() {
    // The comment holds a separator, quotes and a line break, so the CSV quoting and the
    // workbook's multi-line text are both exercised.
    SummaryMeasure first{.Pk = 11, .Measure = samples::Measure(7, 1), .Comment = "проба; \"А\"\nвторая строка"};
    // With one decimal this weight prints as 2410,5, while the JSON keeps the raw 2410.46.
    first.Measure.PatternPrimaryWeight[1] = 2410.46;
    first.Measure.PatternSaturatedWeight[1] = 2450.0;
    // A resistance of -1 leaves channel 3 without a grade: the summary shows "?" as text and the
    // JSON keeps -1.
    first.Measure.FrostResistance[2] = -1;
    // 2023-03-15 09:30:15 UTC
    first.LastChange = MeasureAmendment{.MeasurePk = 11,
                                        .TimeUtc = 45000.0 + (9 * 3600 + 30 * 60 + 15) / 86400.0,
                                        .Login = "lab",
                                        .OperatorName = "Иванова",
                                        .Changes = {},
                                        .Note = {},
                                        .RecordDigest = {},
                                        .EntryDigest = {}};
    // A measure of the standard only adds no rows, so two measures still give exactly two rows,
    // for channels 2 and 3 of the first.
    SummaryMeasure standardOnly{.Pk = 12, .Measure = samples::Measure(2, 2)};
    return {first, standardOnly};
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string RunReader(const QString& path) {
    // The path is wrapped in single quotes so blanks survive the shell; XLSX_TO_JSON names the
    // reader program.
    const std::string command = std::string(XLSX_TO_JSON) + " '" + path.toStdString() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t count = 0;
    // Reads to end of file. If popen failed, the output stays empty and the later is_object
    // assertion reports it.
    while (pipe != nullptr && (count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), count);
    if (pipe != nullptr) ::pclose(pipe);
    return output;
}

// Without TZ fixed to UTC, the start and change texts would shift with the machine's zone.
TEST(ResultsSummary, OneRowPerConcreteSpecimenAsTheReportPrintsIt) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const std::vector<SummaryRow> rows = SummaryRows(Measures(), Comma);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0][ChannelColumn].Text, QStringLiteral("2"));
    EXPECT_EQ(rows[1][ChannelColumn].Text, QStringLiteral("3"));

    const SummaryRow& weighed = rows[0];
    EXPECT_EQ(weighed[StartColumn].Text, QStringLiteral("15.03.2023  12:10"));
    EXPECT_EQ(weighed[StartColumn].Kind, SummaryCellKind::Date);
    EXPECT_EQ(weighed[PrimaryColumn].Text, QStringLiteral("2410,5"));
    // The number is the one shown, so a spreadsheet sums what people read.
    EXPECT_EQ(weighed[PrimaryColumn].Value, 2410.5);
    EXPECT_EQ(weighed[PrimaryColumn].Decimals, 1);
    EXPECT_EQ(weighed[TettaColumn].Text, QStringLiteral("0,25"));
    EXPECT_EQ(weighed[TettaColumn].Kind, SummaryCellKind::Number);
    EXPECT_EQ(weighed[GradeColumn].Text, QStringLiteral("300"));
    EXPECT_EQ(weighed[ChangeColumn].Text, QStringLiteral("15.03.2023 09:30:15"));
    EXPECT_EQ(weighed[OperatorColumn].Text, QStringLiteral("Иванова (lab)"));

    const SummaryRow& unweighed = rows[1];
    EXPECT_EQ(unweighed[PrimaryColumn].Text, QString());
    EXPECT_EQ(unweighed[SaturatedColumn].Kind, SummaryCellKind::Text);
    EXPECT_EQ(unweighed[GradeColumn].Text, QStringLiteral("?"));
    EXPECT_EQ(unweighed[GradeColumn].Kind, SummaryCellKind::Text);

    // Keys are compared in sequence, so the order of the JSON fields is part of what is checked,
    // not just their presence.
    const Json json = SummaryJson(Measures());
    ASSERT_EQ(json.size(), 2U);
    std::vector<std::string> keys;
    for (const auto& item : json[0].items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"MEASURE_RESULT_TABLE_PK", "MeasureDate", "MeasureNumber", "Channel",
                                              "ConcreteKind", "GeometryKind", "PatternDimensions", "PatternVolume",
                                              "PatternPrimaryWeight", "PatternSaturatedWeight", "PatternAge",
                                              "DeltaVolume", "Tetta", "FrostCycles", "FrostResistance", "AverageTetta",
                                              "AverageFrostCycles", "AverageFrostResistance", "MEASURE_COMMENT"}));
    EXPECT_EQ(json[1]["Channel"], 3);
    EXPECT_EQ(json[1]["Tetta"], 0.000375);
    EXPECT_EQ(json[1]["FrostResistance"], -1);
    EXPECT_EQ(json[0]["PatternPrimaryWeight"], 2410.46);
}

TEST(ResultsSummary, CsvOpensInEitherLocalesSpreadsheet) {
    QTemporaryDir folder;
    const std::vector<SummaryMeasure> measures = Measures();

    const QString russian = folder.filePath(QStringLiteral("ru.csv"));
    WriteSummaryCsv(SummaryRows(measures, Comma), russian, Comma);
    const QByteArray bytes = ReadAll(russian);
    // A UTF-8 byte order mark is expected first; mid(3) drops it before the text is split.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Дата начала;№ измерения;Канал;Вид бетона;")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(";Комментарий;Последнее изменение;Оператор")));
    // Tetta, the cycles text and the grade must be adjacent fields in this order.
    EXPECT_TRUE(
        lines[1].contains(QStringLiteral(";0,25;") + GradeText(FrostCycles(0, 0, 0.00025)) + QStringLiteral(";300;")))
        << lines[1].toStdString();
    // A separator, a quote or a line end inside a field quotes it; its quotes are doubled.
    EXPECT_TRUE(lines[1].contains(QStringLiteral(";\"проба; \"\"А\"\"\nвторая строка\";")));
    // Every line, the last included, ends in CRLF, so splitting leaves one empty string at the
    // end.
    EXPECT_EQ(lines.size(), 4);  // the header, the two rows, nothing after the last line end
    EXPECT_EQ(lines[3], QString());

    const QString english = folder.filePath(QStringLiteral("en.csv"));
    // Default settings give ',' between fields and a decimal point. A header holding a comma, such
    // as "Vo, cm³", must then be quoted.
    WriteSummaryCsv(SummaryRows(measures, FormatSettings{}), english, FormatSettings{});
    const QStringList englishLines = QString::fromUtf8(ReadAll(english)).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(englishLines[0].contains(QStringLiteral(",\"Vo, cm³\",")));
    EXPECT_TRUE(englishLines[1].contains(QStringLiteral(",0.25,") + GradeText(FrostCycles(0, 0, 0.00025)) +
                                         QStringLiteral(",300,")))
        << englishLines[1].toStdString();
}

TEST(ResultsSummary, WorkbookReadByAnotherReaderHasNumbersDatesFrozenHeaderAndWideColumns) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("summary.xlsx"));
    const std::vector<SummaryRow> rows = SummaryRows(Measures(), Comma);
    // As in the window, whose toolkit puts the process in the user's locale:
    // the C library's number texts then carry a decimal comma.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr);
    WriteSummaryXlsx(rows, path);
    std::setlocale(LC_ALL, previous.c_str());

    const std::string output = RunReader(path);
    // Parsing without exceptions yields a non-object on bad output, which the next assertion
    // reports together with the raw text.
    const Json sheet = Json::parse(output, nullptr, false);
    ASSERT_TRUE(sheet.is_object()) << output;
    // "A2" freezes the pane below the first row, keeping the header in view.
    EXPECT_EQ(sheet["freeze"], "A2");
    ASSERT_EQ(sheet["rows"].size(), 3U);
    const Json& header = sheet["rows"][0];
    for (std::size_t column = 0; column < SummaryColumnCount; ++column)
        EXPECT_EQ(header[column]["value"], SummaryHeaders()[static_cast<int>(column)].toStdString());

    const Json& weighed = sheet["rows"][1];
    EXPECT_EQ(weighed[StartColumn]["value"], Json({{"date", "2023-03-15T12:10:00"}}));
    EXPECT_EQ(weighed[ChangeColumn]["value"], Json({{"date", "2023-03-15T09:30:15"}}));
    EXPECT_EQ(weighed[PrimaryColumn]["value"], 2410.5);
    EXPECT_EQ(weighed[PrimaryColumn]["format"], "0.0");
    EXPECT_EQ(weighed[TettaColumn]["value"], 0.25);
    EXPECT_EQ(weighed[TettaColumn]["format"], "0.00");
    EXPECT_EQ(weighed[ChannelColumn]["value"], 2);
    EXPECT_EQ(weighed[CommentColumn]["value"], "проба; \"А\"\nвторая строка");
    const Json& unweighed = sheet["rows"][2];
    EXPECT_TRUE(unweighed[PrimaryColumn]["value"].is_null());
    EXPECT_EQ(unweighed[GradeColumn]["value"], "?");

    // Every column at least as wide as its longest line.
    for (std::size_t column = 0; column < SummaryColumnCount; ++column) {
        // The header counts as a line. Each cell is split on '\n' so only its longest line sets
        // the minimum width, e.g. the two-line comment is measured by "проба; \"А\"".
        qsizetype widest = SummaryHeaders()[static_cast<int>(column)].size();
        for (const SummaryRow& row : rows)
            for (const QString& line : row[column].Text.split(QLatin1Char('\n')))
                widest = std::max(widest, line.size());
        EXPECT_GE(sheet["widths"][column].get<double>(), static_cast<double>(widest)) << "column " << column;
    }
}

TEST(ResultsSummary, UnwritableFileIsAnErrorNotASilentSuccess) {
    QTemporaryDir folder;
    const std::vector<SummaryRow> rows = SummaryRows(Measures(), Comma);
    // The "none" subfolder does not exist, so opening fails, and both writers must throw
    // std::runtime_error rather than return quietly.
    EXPECT_THROW(WriteSummaryCsv(rows, folder.filePath(QStringLiteral("none/summary.csv")), Comma), std::runtime_error);
    EXPECT_THROW(WriteSummaryXlsx(rows, folder.filePath(QStringLiteral("none/summary.xlsx"))), std::runtime_error);
}

}  // namespace
}  // namespace zemvalkorta
