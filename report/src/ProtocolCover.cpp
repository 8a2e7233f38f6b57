/*
 * Lays out the cover of a test protocol as report page templates. The first page has the
 * laboratory heading, the title with number and date, the customer, the object and the method. A
 * table of summary rows follows and flows over as many continuation pages as it needs, and the
 * closing lines with the two signatures come last. Wrapped text is measured on a 1×1 image set to
 * the template resolution, so block heights agree with the output. The number and date fields
 * carry names, so SetProtocolNumber can rewrite them on prepared pages once the register gives the
 * number.
 */
#include "report/ProtocolCover.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "report/ReportRenderer.h"

namespace zemvalkorta {

namespace {

// All values are in template units. Blocks and the table run from x 40 to 1032, the last column
// edge. Rows stop above BodyHeight.
constexpr double Left = 40;
constexpr double Width = 992;
constexpr double BodyHeight = 628;
constexpr double RowHeight = 20;
constexpr double HeadingHeight = 44;
constexpr double Gap = 4;

constexpr Qt::Alignment CentreMiddle = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment LeftMiddle = Qt::AlignLeft | Qt::AlignVCenter;

// SetProtocolNumber finds these field names. It rebuilds their texts with the same title and date
// functions, so the cover and the rewrite must keep using them.
const QString NumberField = QStringLiteral("ProtocolNumberMemo");
const QString NumberNextField = QStringLiteral("ProtocolNumberNextMemo");
const QString DateField = QStringLiteral("ProtocolDateMemo");

QString TitleText(const QString& number) { return QStringLiteral("ПРОТОКОЛ ИСПЫТАНИЙ № ") + number; }
QString NextTitleText(const QString& number) {
    return QStringLiteral("Протокол испытаний № ") + number + QStringLiteral(" (продолжение)");
}
QString DateText(const QString& date) { return QStringLiteral("от ") + date; }

// The table's columns: their left edges, with the right edge of the last.
constexpr double ColumnEdges[] = {40, 200, 300, 420, 540, 660, 760, 860, 1032};
// ColumnEdges has one entry more than there are columns.
constexpr int ColumnCount = 8;
const char* const Headings[ColumnCount] = {
    "Дата и время начала", "№ измерения", "№ образца (канала)", "ΔV, cm³", "Θx10³", "N", "F", "<F> измерения",
};
// For each cover column, the summary column whose text it shows.
constexpr int SummaryColumns[ColumnCount] = {
    SummaryStart, SummaryNumber, SummaryChannel, SummaryDeltaVolume,
    SummaryTetta, SummaryCycles, SummaryGrade,   SummaryAverageGrade,
};

// Text heights in template units, measured as every output lays them out.
class TextMeasure {
public:
    TextMeasure() : device_(1, 1, QImage::Format_RGB32) {
        InstallReportFonts();
        // Converts units per inch to dots per metre, so the font metrics work at template
        // resolution.
        const int dotsPerMetre = qRound(TemplateUnitsPerInch / 0.0254);
        device_.setDotsPerMeterX(dotsPerMetre);
        device_.setDotsPerMeterY(dotsPerMetre);
    }

    double Height(const QString& text, double pointSize, bool bold, double width) const {
        const QFontMetricsF metrics(ReportFont(&device_, SerifFontFamily, pointSize, bold), &device_);
        // The fixed width and a tall box let word wrap decide the height. It is rounded up to
        // whole units.
        return std::ceil(metrics.boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, text).height());
    }

private:
    QImage device_;
};

// The page being filled and the y where its next block starts; AddBlock moves Y down.
struct Flow {
    ReportPageTemplate* Page;
    double Y = 0;
};

ReportTextField Text(QRectF box, double pointSize, Qt::Alignment alignment, const QString& text, bool bold = false,
                     QString name = {}) {
    ReportTextField field;
    field.Name = std::move(name);
    field.Box = box;
    field.PointSize = pointSize;
    field.Bold = bold;
    field.Alignment = alignment;
    // Empty text leaves no line at all, not one empty line.
    if (!text.isEmpty()) field.Lines = QStringList{text};
    return field;
}

// A block across the page as tall as its wrapped text, at least one line.
void AddBlock(Flow& flow, const TextMeasure& measure, const QString& text, double pointSize, Qt::Alignment alignment,
              bool bold = false, const QString& name = {}) {
    // Example: a one-line text measured at 16 gives max(20, 18) = 20, and the next block starts 24
    // lower.
    const double height = std::max(RowHeight, measure.Height(text, pointSize, bold, Width) + 2);
    flow.Page->Texts.push_back(Text(QRectF(Left, flow.Y, Width, height), pointSize, alignment, text, bold, name));
    flow.Y += height + Gap;
}

void AddRule(ReportPageTemplate& page, double x1, double y1, double x2, double y2) {
    page.Rules.push_back(ReportRule{QLineF(x1, y1, x2, y2), 2.0});
}

ReportPageTemplate NewPage(int index) {
    ReportPageTemplate page;
    page.Name = QStringLiteral("Cover%1").arg(index + 1);
    page.Body = QRectF(0, 0, 1071, BodyHeight);
    return page;
}

// The cells are inset by 3 at the sides and 2 at top and bottom. Returns the y where the rows
// begin.
double AddTableHeading(ReportPageTemplate& page, double top) {
    for (int column = 0; column < ColumnCount; ++column) {
        const double x = ColumnEdges[column];
        const double width = ColumnEdges[column + 1] - x;
        page.Texts.push_back(Text(QRectF(x + 3, top + 2, width - 6, HeadingHeight - 4), 11, CentreMiddle,
                                  QString::fromUtf8(Headings[column])));
    }
    return top + HeadingHeight;
}

// The ruling of a table from top to bottom whose rows start at rowsTop, with a
// line above every measurement but the page's first.
void AddTableRuling(ReportPageTemplate& page, double top, double rowsTop, double bottom,
                    const std::vector<double>& measureTops) {
    AddRule(page, Left, top, Left + Width, top);
    AddRule(page, Left, bottom, Left + Width, bottom);
    AddRule(page, Left, rowsTop, Left + Width, rowsTop);
    for (double x : ColumnEdges) AddRule(page, x, top, x, bottom);
    // A measurement starting at rowsTop would repeat the heading's lower rule, so it is skipped.
    for (double y : measureTops)
        if (y > rowsTop) AddRule(page, Left, y, Left + Width, y);
}

}  // namespace

ReportTemplate ProtocolCoverReport(const ProtocolCover& cover, const std::vector<SummaryRow>& rows) {
    const TextMeasure measure;
    ReportTemplate report;
    report.Name = ProtocolCoverName;
    report.Pages.push_back(NewPage(0));
    // Flow points into report.Pages. A push_back may move the pages, so flow is set to the new
    // back after each one, and page is taken anew on every pass.
    Flow flow{&report.Pages.back(), 0};

    AddBlock(flow, measure, cover.LabName, 14, CentreMiddle, true);
    if (!cover.Address.isEmpty()) AddBlock(flow, measure, cover.Address, 11, CentreMiddle);
    if (!cover.CertificateNumber.isEmpty() || !cover.CertificateDate.isEmpty()) {
        QString certificate = QStringLiteral("Аттестат аккредитации");
        if (!cover.CertificateNumber.isEmpty()) certificate += QStringLiteral(" № ") + cover.CertificateNumber;
        if (!cover.CertificateDate.isEmpty()) certificate += QStringLiteral(" от ") + cover.CertificateDate;
        AddBlock(flow, measure, certificate, 11, CentreMiddle);
    }
    flow.Y += 4;
    AddRule(*flow.Page, Left, flow.Y, Left + Width, flow.Y);
    flow.Y += 10;
    AddBlock(flow, measure, TitleText(cover.Number), 16, CentreMiddle, true, NumberField);
    AddBlock(flow, measure, DateText(cover.Date), 12, CentreMiddle, false, DateField);
    if (!cover.Replaces.isEmpty()) AddBlock(flow, measure, cover.Replaces, 11, CentreMiddle);
    flow.Y += 6;
    AddBlock(flow, measure, QStringLiteral("Заказчик: ") + cover.Customer, 12, LeftMiddle);
    AddBlock(flow, measure, QStringLiteral("Объект испытаний: ") + cover.Object, 12, LeftMiddle);
    AddBlock(flow, measure,
             QStringLiteral("Метод испытаний: ГОСТ 10060.3-95, ускоренный дилатометрический метод определения "
                            "морозостойкости бетона"),
             12, LeftMiddle);
    flow.Y += 4;

    // The closing lines: the scope of the results and the two signatures.
    const QString scope = QStringLiteral("Результаты испытаний относятся только к испытанным образцам.");
    const QString operatorLine = QStringLiteral("Испытания провёл  ________________  ") + cover.OperatorName;
    const QString headLine = QStringLiteral("Руководитель лаборатории  ________________  ") + cover.HeadName;
    // The space kept for the closing lines if each takes one row: 3 × (20 + 4) + 8 = 80.
    const double closing = 3 * (RowHeight + Gap) + 8;

    std::size_t next = 0;
    int pageIndex = 0;
    for (;;) {
        ReportPageTemplate& page = *flow.Page;
        const double top = flow.Y;
        const double rowsTop = AddTableHeading(page, top);
        // Whole rows that fit between rowsTop and the body's end minus the reserve, never below 0.
        // Example: rowsTop 300, reserve 80: floor(248 / 20) = 12.
        const auto fitting = [&](double reserve) {
            return static_cast<std::size_t>(std::max(0.0, std::floor((BodyHeight - reserve - rowsTop) / RowHeight)));
        };
        const std::size_t left = rows.size() - next;
        // All the rest and the closing lines, or as many rows as fit (at least one).
        std::size_t count = left <= fitting(closing) ? left : std::max<std::size_t>(1, std::min(left, fitting(4)));
        std::vector<double> measureTops;
        for (std::size_t index = 0; index < count; ++index) {
            const SummaryRow& row = rows[next + index];
            const double y = rowsTop + RowHeight * static_cast<double>(index);
            // A row starts a measurement when it is the first row, or when its start value or its
            // number text differs from the row before.
            const bool firstOfMeasure = next + index == 0 ||
                                        rows[next + index - 1][SummaryStart].Value != row[SummaryStart].Value ||
                                        rows[next + index - 1][SummaryNumber].Text != row[SummaryNumber].Text;
            if (firstOfMeasure) measureTops.push_back(y);
            for (int column = 0; column < ColumnCount; ++column) {
                // The start, number and mean grade columns are printed once per measurement, and
                // again on the first row of a page, so a measurement that runs onto a new page
                // shows them at its top.
                const bool perMeasure = column < 2 || column == ColumnCount - 1;
                if (perMeasure && !firstOfMeasure && index != 0) continue;
                const double x = ColumnEdges[column];
                page.Texts.push_back(Text(QRectF(x + 3, y, ColumnEdges[column + 1] - x - 6, RowHeight), 11,
                                          CentreMiddle, row[static_cast<std::size_t>(SummaryColumns[column])].Text));
            }
        }
        const double bottom = rowsTop + RowHeight * static_cast<double>(count);
        AddTableRuling(page, top, rowsTop, bottom, measureTops);
        next += count;
        if (next >= rows.size()) {
            // The closing lines follow 8 units below the table, on the page that holds the last
            // rows.
            flow.Y = bottom + 8;
            AddBlock(flow, measure, scope, 11, LeftMiddle);
            AddBlock(flow, measure, operatorLine, 12, LeftMiddle);
            AddBlock(flow, measure, headLine, 12, LeftMiddle);
            break;
        }
        report.Pages.push_back(NewPage(++pageIndex));
        flow = Flow{&report.Pages.back(), 0};
        // Continuation pages carry a shorter title in their own named field, so the number is
        // rewritten there too.
        AddBlock(flow, measure, NextTitleText(cover.Number), 12, CentreMiddle, true, NumberNextField);
        flow.Y += 4;
    }
    return report;
}

// Each page gets only the fields it holds. The date field is only on the first page; continuation
// pages only have the continued title.
void SetProtocolNumber(std::vector<ReportPage>& pages, const QString& number, const QString& date) {
    for (ReportPage& page : pages) {
        if (page.FindText(NumberField) != nullptr) page.SetText(NumberField, TitleText(number));
        if (page.FindText(NumberNextField) != nullptr) page.SetText(NumberNextField, NextTitleText(number));
        if (page.FindText(DateField) != nullptr) page.SetText(DateField, DateText(date));
    }
}

}  // namespace zemvalkorta
