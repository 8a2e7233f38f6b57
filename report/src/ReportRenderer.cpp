/*
 * Draws report pages from their templates onto any QPainter and sends them to the screen, a
 * printer, a PDF file or one JPEG file per page. Page content is laid out in template units. Each
 * output scales its painter from device dots per inch with ScaleToTemplateUnits and then calls
 * RenderReportPage, which shifts to the report origin and draws rules, text fields, the optional
 * chart and the footer. PDF output and printing run one painter across all pages with newPage
 * between them, while JPEG renders each page into its own image. The exporters report progress
 * after each page and remove their files when told to stop.
 */
#include "report/ReportRenderer.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPageSize>
#include <QPaintDevice>
#include <QPdfWriter>
#include <QPen>

namespace zemvalkorta {

namespace {

void DrawText(QPainter& painter, const ReportTextField& field) {
    // Fields with no lines, such as named fields not yet filled, draw nothing.
    if (field.Lines.isEmpty()) return;
    painter.setFont(ReportFont(painter.device(), field.Family, field.PointSize, field.Bold));
    int flags = static_cast<int>(field.Alignment);
    if (field.WordWrap) flags |= Qt::TextWordWrap;
    painter.drawText(field.Box, flags, field.Lines.join(QLatin1Char('\n')));
}

void DrawRule(QPainter& painter, const ReportRule& rule) {
    QPen pen(Qt::black, rule.Width);
    // A square cap extends each end by half the width, so rules meeting at a corner join without a
    // notch.
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.drawLine(rule.Line);
}

void DrawPageNumber(QPainter& painter, const ReportPage& page, int pageNumber, int pageCount) {
    const ReportPageNumberField& field = page.Layout().PageNumber;
    // A rule along the top edge of the footer box separates the footer from the body.
    DrawRule(painter, ReportRule{QLineF(field.Box.topLeft(), field.Box.topRight()), field.RuleWidth});
    painter.setFont(ReportFont(painter.device(), field.Family, field.PointSize));
    painter.drawText(field.Box, Qt::AlignCenter, QStringLiteral("Страница %1 из %2").arg(pageNumber).arg(pageCount));
    // The notes keep to the outer thirds of the line, clear of the page number.
    const double third = field.Box.width() / 3;
    const QRectF left(field.Box.left(), field.Box.top(), third, field.Box.height());
    const QRectF right(field.Box.right() - third, field.Box.top(), third, field.Box.height());
    if (!page.FooterLeft().isEmpty()) painter.drawText(left, Qt::AlignLeft | Qt::AlignVCenter, page.FooterLeft());
    if (!page.FooterRight().isEmpty()) painter.drawText(right, Qt::AlignRight | Qt::AlignVCenter, page.FooterRight());
}

}  // namespace

QPageLayout ReportPageLayout() {
    // A4 landscape with zero margins, matching the full-page printer mode used for printing.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

QSizeF ReportPaperSize() {
    const QSizeF millimetres = ReportPageLayout().fullRect(QPageLayout::Millimeter).size();
    // Converts the paper's millimetres to template units; at 100 units per inch, for example, the
    // 297 mm width would be 1169.3 units.
    return millimetres * (TemplateUnitsPerInch / 25.4);
}

void ScaleToTemplateUnits(QPainter& painter, double dotsPerInchX, double dotsPerInchY) {
    // Afterwards one template unit covers dotsPerInch / TemplateUnitsPerInch device dots on each
    // axis.
    painter.scale(dotsPerInchX / TemplateUnitsPerInch, dotsPerInchY / TemplateUnitsPerInch);
}

void RenderReportPage(QPainter& painter, const ReportPage& page, int pageNumber, int pageCount) {
    InstallReportFonts();
    // save and restore leave the caller's transform, pen and font as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(ReportOriginX, ReportOriginY);
    const ReportPageTemplate& layout = page.Layout();
    for (const auto& rule : layout.Rules) DrawRule(painter, rule);
    // The pen is set back to black after the rules changed its width, and again after the chart,
    // before the text drawn with it.
    painter.setPen(Qt::black);
    for (const auto& field : layout.Texts) DrawText(painter, field);
    // The chart is drawn only when the template has a chart box and the page carries chart data.
    if (layout.Chart && page.Chart()) DrawReportChart(painter, layout.Chart->Box, *page.Chart());
    painter.setPen(Qt::black);
    DrawPageNumber(painter, page, pageNumber, pageCount);
    painter.restore();
}

QImage RenderReportPageImage(const ReportPage& page, int pageNumber, int pageCount, double dotsPerInch) {
    const QSizeF paper = ReportPaperSize() * (dotsPerInch / TemplateUnitsPerInch);
    // The image is filled with white because a new RGB32 image holds no defined pixels.
    QImage image(paper.toSize(), QImage::Format_RGB32);
    // For example, 300 dpi gives 300 / 0.0254 = 11811 dots per metre, stored in the image
    // alongside its pixels.
    const int dotsPerMetre = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    ScaleToTemplateUnits(painter, dotsPerInch, dotsPerInch);
    RenderReportPage(painter, page, pageNumber, pageCount);
    return image;
}

bool ExportReportPdf(const std::vector<ReportPage>& pages, const QString& fileName, const ReportProgress& progress,
                     int resolution) {
    // No pages means no file and a false result.
    if (pages.empty()) return false;
    QPdfWriter writer(fileName);
    writer.setPageLayout(ReportPageLayout());
    // A non-positive resolution selects ReportPdfResolution.
    writer.setResolution(resolution > 0 ? resolution : ReportPdfResolution);
    writer.setCreator(QStringLiteral("ZEMVALKORTA-1.0"));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    const int count = static_cast<int>(pages.size());
    for (int index = 0; index < count; ++index) {
        if (index > 0 && !writer.newPage()) return false;
        painter.save();
        ScaleToTemplateUnits(painter, writer.resolution(), writer.resolution());
        RenderReportPage(painter, pages[static_cast<std::size_t>(index)], index + 1, count);
        painter.restore();
        // Progress is pages done out of the total, for example (2, 5) after the second of five
        // pages.
        if (progress && !progress(static_cast<std::size_t>(index + 1), pages.size())) {
            painter.end();
            QFile::remove(fileName);  // a cut-off report must not pass for a whole one
            return false;
        }
    }
    return painter.end();
}

bool PrintReport(const std::vector<ReportPage>& pages, QPrinter& printer) {
    const int count = static_cast<int>(pages.size());
    int first = 1;
    int last = count;
    // The dialog's range applies only in page-range mode. A range of 2–9 on 5 pages prints pages 2
    // to 5. An empty report gives first 1 above last 0 and returns false.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage();
        last = std::min(count, printer.toPage());
    }
    if (first > last) return false;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    for (int number = first; number <= last; ++number) {
        if (number > first && !printer.newPage()) return false;
        painter.save();
        ScaleToTemplateUnits(painter, printer.resolution(), printer.resolution());
        // Printed pages keep their place in the whole report for the page number and page count.
        RenderReportPage(painter, pages[static_cast<std::size_t>(number - 1)], number, count);
        painter.restore();
    }
    return painter.end();
}

QString ReportJpegName(const QString& fileName, int pageNumber) {
    const QFileInfo info(fileName);
    QString suffix = info.suffix();
    if (suffix.isEmpty()) suffix = QStringLiteral("jpg");
    // For example, out/report.jpg with page 3 gives out/report_3.jpg, scan gives scan_3.jpg, and
    // a.b.jpeg keeps its inner dot as a.b_3.jpeg.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("_%1.").arg(pageNumber) + suffix);
}

bool ExportReportJpeg(const std::vector<ReportPage>& pages, const QString& fileName, QStringList* written,
                      const ReportProgress& progress, double dotsPerInch) {
    if (pages.empty()) return false;
    const int count = static_cast<int>(pages.size());
    QStringList names;
    for (int index = 0; index < count; ++index) {
        const QString name = ReportJpegName(fileName, index + 1);
        const QImage image = RenderReportPageImage(pages[static_cast<std::size_t>(index)], index + 1, count,
                                                   dotsPerInch > 0 ? dotsPerInch : ReportJpegDpi);
        if (!image.save(name, "JPEG", ReportJpegQuality)) return false;
        names.append(name);
        if (progress && !progress(static_cast<std::size_t>(index + 1), pages.size())) {
            // A cancel removes every page file written so far, including the current one.
            for (const QString& partial : names) QFile::remove(partial);
            return false;
        }
    }
    // written is set only after all pages have been saved.
    if (written) *written = names;
    return true;
}

}  // namespace zemvalkorta
