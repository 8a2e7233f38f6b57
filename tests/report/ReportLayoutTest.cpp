// Every page kind of the report, as the lab files it: written as PDF at two
// resolutions, printed to a PDF printer and saved as JPEG at two
// resolutions, then read back. The PDF's text layer gives each word and its
// box; the words must lie on the paper, clear of the ruling and the chart
// frame, be inked whole on pictures of the page, and stand at the same place
// on every output.

#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>

#include "ReportPageCheck.h"
#include "ReportSamples.h"
#include "report/ReportBuilder.h"
#include "report/ReportRenderer.h"

namespace zemvalkorta {
namespace {

using testing::PdfWord;

// The first member is the decimal separator: the separator test builds reports from {".", ","} and
// expects chart labels with points.
const FormatSettings Comma{",", "\u00a0"};

// ActiveChannels and StandardPattern are passed as they stand to samples::Measure. PageHeads gives
// one word per page, in page order, that the test looks for on that page.
struct Case {
    const char* Name;
    std::int32_t ActiveChannels;
    std::int32_t StandardPattern;
    std::vector<QString> PageHeads;  // a word that only that page kind shows
    int Measures = 1;                // more than one: a report of all of them
    bool Protocol = false;           // with the lab's cover page and the footers' digests
};

// 16 is the mathematical model; 1, 2, 4 a standard specimen in that channel.
const std::vector<Case> Cases = {
    {"one channel, model", 1, 16, {"№1", "№2"}},
    {"two channels, model", 6, 16, {"№1", "№2"}},
    {"three channels, standard in 1", 7, 1, {"№1", "№2", "Стандартный"}},
    {"three channels, model", 7, 16, {"№1", "№2"}},
    {"standard only", 4, 4, {"Стандартный"}},
    {"protocol cover", 7, 1, {"ПРОТОКОЛ", "№1", "№2", "Стандартный"}, 1, true},
    // Two appendix pages per measurement follow the cover's two pages.
    {"protocol cover over two pages", 7, 1, {"ПРОТОКОЛ", "(продолжение)"}, 10, true},
};

// A report of all records adds the two appendix pages, "№1" and "№2", for each measurement after
// the listed cover heads. With 10 measurements that is 2 + 20 = 22 pages.
std::vector<QString> PageHeads(const Case& c) {
    std::vector<QString> heads = c.PageHeads;
    if (c.Measures > 1)
        for (int index = 0; index < c.Measures; ++index) heads.insert(heads.end(), {"№1", "№2"});
    return heads;
}

// Each row gets its own measurement number (7, 8, …) and a date shifted by its index, so that the
// rows differ from one another.
std::vector<std::optional<TMeasureResult>> CaseRows(const Case& c) {
    std::vector<std::optional<TMeasureResult>> rows;
    for (int index = 0; index < c.Measures; ++index) {
        TMeasureResult measure = samples::Measure(c.ActiveChannels, c.StandardPattern, 600);
        measure.MeasureNumber = 7 + index;
        measure.MeasureDate += index;
        rows.emplace_back(std::move(measure));
    }
    return rows;
}

// Protocol cases also get a cover, the same digest for every record key from 1 to Measures, a
// chain digest and the operator's name. The footer checks further down look for exactly these
// texts.
ReportOptions CaseOptions(const Case& c, const FormatSettings& separators) {
    ReportOptions options{{QColor(Qt::blue), QColor(Qt::red), QColor(Qt::magenta)}, separators};
    if (!c.Protocol) return options;
    ProtocolCover cover;
    cover.LabName = QStringLiteral("Испытательная лаборатория строительных материалов ООО «Северный бетонный завод»");
    cover.Address = QStringLiteral("163000, г. Архангельск, ул. Заводская, д. 12, корп. 3");
    cover.CertificateNumber = QStringLiteral("RA.RU.21АБ12");
    cover.CertificateDate = QStringLiteral("01.02.2020");
    cover.HeadName = QStringLiteral("Петров П. П.");
    cover.Number = QStringLiteral("12/2026");
    cover.Date = QStringLiteral("13.12.2026");
    cover.Replaces = QStringLiteral("Взамен протокола № 3/2026 от 01.12.2026");
    cover.Customer = QStringLiteral("АО «Мостострой-11», договор № 45-К от 10.11.2026");
    cover.Object = QStringLiteral("Бетон B30 F2300 W8, плита пролётного строения, партия 17");
    cover.OperatorName = QStringLiteral("Иванова А. С.");
    options.Cover = cover;
    for (int key = 1; key <= c.Measures; ++key) options.RecordDigests[key] = QStringLiteral("0123456789abcdef");
    options.ChainDigest = QStringLiteral("fedcba9876543210");
    options.OperatorName = cover.OperatorName;
    return options;
}

// The members are built in declaration order: rows first, because job takes them, then job, then
// the report it fills. A case with more than one measurement is built as an all-records report.
struct Report {
    explicit Report(const Case& c, const FormatSettings& separators = Comma)
        : rows(CaseRows(c)), job(rows, CaseOptions(c, separators)) {
        // ready holds the result of Build, and every test asserts it before looking at pages.
        ready = job.Build(report, c.Measures > 1 ? AllRecordsReport : CurrentRecordReport);
    }
    MeasureListRows rows;
    ReportJob job;
    CompositeReport report;
    bool ready = false;
};

// An optional minus, digits and at most one fraction after a comma or a point. "0,25" and "-3"
// match; "12:10" and "15.03.2023" do not.
bool IsNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^-?\\d+([,.]\\d+)?$"));
    return number.match(text).hasMatch();
}

bool IsTime(const QString& text) {
    // Hours, a colon and exactly two minute digits, as in "12:10". These are the time axis labels.
    static const QRegularExpression time(QStringLiteral("^\\d+:\\d\\d$"));
    return time.match(text).hasMatch();
}

// A word counts as inside when its box centre does, so a label that juts out past the frame edge
// is still included.
std::vector<PdfWord> Inside(const std::vector<PdfWord>& words, const QRectF& area) {
    std::vector<PdfWord> found;
    for (const PdfWord& word : words)
        if (area.contains(word.Box.center())) found.push_back(word);
    return found;
}

// The chart's labels: whole multiples of one step, printed exactly, and with
// at least the free room between neighbours that the label rule keeps.
void CheckChartLabels(const std::vector<PdfWord>& words, const QRectF& frame, const QString& where) {
    // Left labels are the numbers whose centre lies within 140 units of the frame's left edge.
    // Bottom labels are the times.
    std::vector<PdfWord> left, bottom;
    const std::vector<PdfWord> chart = Inside(words, frame);
    for (const PdfWord& word : chart) {
        if (IsTime(word.Text)) bottom.push_back(word);
        if (IsNumber(word.Text) && word.Box.center().x() < frame.left() + 140) left.push_back(word);
    }
    // Two labels may be all there is: a span of 0.1 at a step of 0.05.
    ASSERT_GE(left.size(), 2u) << where.toStdString();
    ASSERT_GE(bottom.size(), 3u) << where.toStdString();
    // Sorting by top, largest first, orders the labels from the bottom of the chart upward, so the
    // values should rise and the step should come out positive.
    std::sort(left.begin(), left.end(), [](const PdfWord& a, const PdfWord& b) { return a.Box.top() > b.Box.top(); });
    std::vector<double> values;
    for (const PdfWord& word : left) {
        EXPECT_TRUE(word.Text.contains(',')) << where.toStdString() << ": " << word.Text.toStdString();
        values.push_back(QString(word.Text).replace(',', '.').toDouble());
    }
    const double step = values[1] - values[0];
    ASSERT_GT(step, 0) << where.toStdString();
    // The number of decimals comes from the first label. "0,05" gives 2, so the quantum is 0.01,
    // and a step of 0.05 makes 5 whole quanta.
    const int decimals = static_cast<int>(left[0].Text.size() - left[0].Text.indexOf(',') - 1);
    const double quantum = std::pow(10.0, -decimals);
    EXPECT_NEAR(step / quantum, std::round(step / quantum), 1e-6) << where.toStdString() << " step " << step;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Every value must be a whole multiple of the step, neighbours must differ by one step to
        // within half a quantum, and vertical gaps must be at least 19.5 units.
        EXPECT_NEAR(values[i] / step, std::round(values[i] / step), 1e-6) << where.toStdString() << " " << values[i];
        if (i > 0) {
            EXPECT_NEAR(values[i] - values[i - 1], step, quantum / 2) << where.toStdString();
            EXPECT_GE(left[i - 1].Box.top() - left[i].Box.bottom(), 19.5) << where.toStdString();
        }
    }
    // Times are ordered left to right, and each must leave at least 19 units of free room after
    // the one before it.
    std::sort(bottom.begin(), bottom.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.Box.left() < b.Box.left(); });
    for (std::size_t i = 1; i < bottom.size(); ++i)
        EXPECT_GE(bottom[i].Box.left() - bottom[i - 1].Box.right(), 19.0)
            << where.toStdString() << " " << bottom[i].Text.toStdString();
    // The axis titles appear as separate words, so each word is looked for on its own.
    const auto titled = [&chart](const char* text) {
        return std::any_of(chart.begin(), chart.end(),
                           [text](const PdfWord& word) { return word.Text == QString::fromUtf8(text); });
    };
    EXPECT_TRUE(titled("Время,") && titled("ч:м")) << where.toStdString();
    EXPECT_TRUE(titled("cm³")) << where.toStdString();
}

// Page numbers start at 1, matching the loop below that reads them.
std::map<int, std::vector<PdfWord>> ByPage(const std::vector<PdfWord>& words) {
    std::map<int, std::vector<PdfWord>> pages;
    for (const PdfWord& word : words) pages[word.Page].push_back(word);
    return pages;
}

// Same words in the same places: the layout does not depend on the output.
void ExpectSameLayout(const std::vector<PdfWord>& expected, const std::vector<PdfWord>& actual, const QString& what) {
    // Words are compared in their order in the text layer. Each must keep its text, keep its
    // top-left corner within 1 unit of distance and keep its width within 1 unit.
    ASSERT_EQ(expected.size(), actual.size()) << what.toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].Text, actual[i].Text) << what.toStdString();
        const QPointF offset = expected[i].Box.topLeft() - actual[i].Box.topLeft();
        EXPECT_LT(std::hypot(offset.x(), offset.y()), 1.0)
            << what.toStdString() << " " << expected[i].Text.toStdString();
        EXPECT_NEAR(expected[i].Box.width(), actual[i].Box.width(), 1.0) << what.toStdString();
    }
}

class ReportLayout : public ::testing::TestWithParam<Case> {};

TEST_P(ReportLayout, EveryWordOnEveryOutputIsWholeAndInPlace) {
    const Case& c = GetParam();
    Report built(c);
    ASSERT_TRUE(built.ready);
    const std::vector<ReportPage>& pages = built.report.Pages();
    const std::vector<QString> heads = PageHeads(c);
    // There is one head per page, so this also fixes how many pages each case must have.
    ASSERT_EQ(pages.size(), heads.size());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    const QString coarse = folder.filePath("coarse.pdf");
    const QString fine = folder.filePath("fine.pdf");
    // The words taken from the 1200 dpi file are the reference for every later comparison. A page
    // count that does not match usually means pdftotext is missing, which is what the message
    // says.
    ASSERT_TRUE(ExportReportPdf(pages, coarse, {}, 150));
    ASSERT_TRUE(ExportReportPdf(pages, fine, {}, 1200));
    int pageCount = 0;
    const std::vector<PdfWord> words = testing::PdfWords(fine, &pageCount);
    ASSERT_EQ(pageCount, static_cast<int>(pages.size())) << "pdftotext (poppler-utils) must be installed";
    ExpectSameLayout(words, testing::PdfWords(coarse), "PDF at 150 and 1200 dpi");

    // A high-resolution PDF printer set to the report's page layout must give the same word
    // placement as the direct export.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = folder.filePath("printed.pdf");
    printer.setOutputFileName(printed);
    printer.setPageLayout(ReportPageLayout());
    ASSERT_TRUE(PrintReport(pages, printer));
    ExpectSameLayout(words, testing::PdfWords(printed), "printed at " + QString::number(printer.resolution()));

    const auto byPage = ByPage(words);
    // Each page is checked for its head word, for what PlacementFaults finds against the page's
    // own layout, for ink at 72 and 200 dpi, for chart labels if it has a chart, and for decimal
    // points.
    for (int number = 1; number <= pageCount; ++number) {
        const ReportPage& page = pages[static_cast<std::size_t>(number - 1)];
        const QString where = QStringLiteral("%1, page %2").arg(c.Name).arg(number);
        ASSERT_TRUE(byPage.count(number)) << where.toStdString();
        const std::vector<PdfWord>& onPage = byPage.at(number);
        EXPECT_TRUE(std::any_of(onPage.begin(), onPage.end(), [&](const PdfWord& w) {
            return w.Text == heads[static_cast<std::size_t>(number - 1)];
        })) << where.toStdString();
        const QStringList placement = testing::PlacementFaults(page, onPage);
        EXPECT_TRUE(placement.isEmpty()) << where.toStdString() << "\n" << placement.join('\n').toStdString();
        for (int dpi : {72, 200}) {
            const QStringList ink = testing::InkFaults(onPage, testing::PdfPagePicture(fine, number, dpi), dpi);
            EXPECT_TRUE(ink.isEmpty()) << where.toStdString() << " PDF at " << dpi << " dpi\n"
                                       << ink.join('\n').toStdString();
        }
        if (page.Layout().Chart) CheckChartLabels(onPage, testing::ChartFrameOnPaper(page), where);
        // The reports use a comma, so a number like "0.25" fails here. A date like "15.03.2023"
        // passes, because the pattern allows only one point.
        for (const PdfWord& word : onPage)
            EXPECT_FALSE(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d+$")).match(word.Text).hasMatch())
                << where.toStdString() << ": a full stop in " << word.Text.toStdString();
    }

    if (c.Protocol) {
        // Every text of the cover whole, in reading order; the appendices with their footers.
        const auto text = [&byPage](int number) {
            QStringList words;
            for (const PdfWord& word : byPage.at(number)) words << word.Text;
            return words.join(' ');
        };
        const ProtocolCover cover = *CaseOptions(c, Comma).Cover;
        const QString first = text(1);
        for (const QString& expected :
             {cover.LabName, cover.Address, QStringLiteral("Аттестат аккредитации № RA.RU.21АБ12 от 01.02.2020"),
              QStringLiteral("ПРОТОКОЛ ИСПЫТАНИЙ № 12/2026"), QStringLiteral("от 13.12.2026"), cover.Replaces,
              QStringLiteral("Заказчик: ") + cover.Customer, QStringLiteral("Объект испытаний: ") + cover.Object,
              QStringLiteral("ГОСТ 10060.3-95, ускоренный дилатометрический метод"),
              QStringLiteral("ΔV, cm³ Θx10³ N F <F> измерения")})
            EXPECT_TRUE(first.contains(expected)) << c.Name << ": " << expected.toStdString() << "\n"
                                                  << first.toStdString();
        // The table's cells: the measurement, its two specimens (channels 2 and 3) with ΔV, Θ, N and F, and <F>.
        const std::vector<PdfWord>& coverWords = byPage.at(1);
        // These are the cover table's cells as whole words, with decimals written with a comma.
        for (const char* cell : {"15.03.2023", "12:10", "7", "2", "3", "0,25", "0,38", "462", "386", "300"})
            EXPECT_TRUE(std::any_of(coverWords.begin(), coverWords.end(),
                                    [cell](const PdfWord& word) { return word.Text == QString::fromUtf8(cell); }))
                << c.Name << ": " << cell;
        // More than one measurement moves the end of the cover to a second page, which must carry
        // the continuation heading. The signature lines are looked for on the last cover page.
        const int coverPages = c.Measures > 1 ? 2 : 1;
        const QString last = text(coverPages);
        for (const QString& expected : {QStringLiteral("Результаты испытаний относятся только к испытанным образцам."),
                                        QStringLiteral("Испытания провёл ________________ Иванова А. С."),
                                        QStringLiteral("Руководитель лаборатории ________________ Петров П. П.")})
            EXPECT_TRUE(last.contains(expected)) << c.Name << ": " << expected.toStdString();
        if (coverPages == 2) {
            EXPECT_TRUE(last.contains(QStringLiteral("Протокол испытаний № 12/2026 (продолжение)")));
        }
        // Every appendix page must carry both digests from CaseOptions and a "page N of M" footer.
        // Table pages must also name the operator.
        for (int number = coverPages + 1; number <= pageCount; ++number) {
            const QString page = text(number);
            EXPECT_TRUE(page.contains(QStringLiteral("Запись: 0123456789abcdef"))) << c.Name << " " << number;
            EXPECT_TRUE(page.contains(QStringLiteral("Журнал: fedcba9876543210"))) << c.Name << " " << number;
            EXPECT_TRUE(page.contains(QStringLiteral("Страница %1 из %2").arg(number).arg(pageCount)));
            if (pages[static_cast<std::size_t>(number - 1)].Name() == TablePageName) {
                EXPECT_TRUE(page.contains(QStringLiteral("Иванова А. С."))) << page.toStdString();
            }
        }
    }

    // The pictures show the same words at the same places, inked whole.
    for (double dpi : {96.0, 200.0}) {
        QStringList written;
        // ExportReportJpeg lists the files it wrote in page order. The test needs one file per
        // page and reads them by index.
        ASSERT_TRUE(ExportReportJpeg(pages, folder.filePath(QStringLiteral("page%1.jpg").arg(dpi)), &written, {}, dpi));
        ASSERT_EQ(written.size(), pageCount);
        for (int number = 1; number <= pageCount; ++number) {
            const QImage picture(written[number - 1]);
            // The size in pixels is the paper size in template units scaled by dpi /
            // TemplateUnitsPerInch. The PDF word boxes are then checked for whole ink on each
            // picture.
            ASSERT_EQ(picture.size(), (ReportPaperSize() * (dpi / TemplateUnitsPerInch)).toSize());
            const QStringList ink = testing::InkFaults(byPage.at(number), picture, dpi);
            EXPECT_TRUE(ink.isEmpty()) << c.Name << " JPEG at " << dpi << " dpi, page " << number << "\n"
                                       << ink.join('\n').toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PageKinds, ReportLayout, ::testing::ValuesIn(Cases), [](const auto& info) {
    // The test name keeps only the letters and digits of Name, so "one channel, model" becomes
    // "onechannelmodel". The cast to unsigned char keeps isalnum defined for bytes above 127.
    std::string name;
    for (const char* c = info.param.Name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

TEST(ReportLayoutSeparators, ChartLabelsFollowTheReportsSeparator) {
    // The same case is built twice, once with each separator. More than ten numeric labels must
    // use that report's separator and none the other one.
    Report point(Cases[2], FormatSettings{".", ","});
    Report comma(Cases[2], Comma);
    ASSERT_TRUE(point.ready && comma.ready);
    QTemporaryDir folder;
    const QString pointFile = folder.filePath("point.pdf");
    const QString commaFile = folder.filePath("comma.pdf");
    ASSERT_TRUE(ExportReportPdf(point.report.Pages(), pointFile));
    ASSERT_TRUE(ExportReportPdf(comma.report.Pages(), commaFile));
    const auto labels = [](const QString& file, QChar separator) {
        int count = 0;
        for (const PdfWord& word : testing::PdfWords(file))
            if (IsNumber(word.Text) && word.Text.contains(separator)) ++count;
        return count;
    };
    EXPECT_GT(labels(pointFile, '.'), 10);
    EXPECT_EQ(labels(pointFile, ','), 0);
    EXPECT_GT(labels(commaFile, ','), 10);
    EXPECT_EQ(labels(commaFile, '.'), 0);
}

}  // namespace
}  // namespace zemvalkorta
