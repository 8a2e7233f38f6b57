/*
 * Tests the built-in report layouts: the two-page main report (a table page then a chart page) and
 * the one-page short report. They check the fields each page names, that every object sits inside
 * the page's band with the page-number strip below it, and, by rendering pages and reading pixels
 * at template coordinates, that the table's ruling and a chart series are drawn where and in the
 * colour the template says.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include "report/ReportPage.h"
#include "report/ReportRenderer.h"
#include "report/ReportTemplate.h"

namespace zemvalkorta {
namespace {

// Collects the names of the page's text fields in template order, skipping fields with an empty
// name.
QStringList NamesOf(const ReportPageTemplate& page) {
    QStringList names;
    for (const auto& field : page.Texts)
        if (!field.Name.isEmpty()) names << field.Name;
    return names;
}

TEST(ReportTemplate, PagesHoldTheFieldsTheBuildFills) {
    ASSERT_EQ(MainReport().Pages.size(), 2u);
    ASSERT_EQ(EasyReport().Pages.size(), 1u);
    const ReportPageTemplate& table = MainReport().Pages[0];
    EXPECT_EQ(table.Name, TablePageName);
    EXPECT_NE(MainReport().Pages[1].Name, TablePageName);
    const QStringList tableNames = {"TableBeginDateTimeMemo",
                                    "TableEndDateTimeMemo",
                                    "VolumeMemo",
                                    "DeltaVolumeMemo",
                                    "TettaMemo",
                                    "AverageTettaMemo",
                                    "PatternNumberMemo",
                                    "PatternAgeMemo",
                                    "PatternDimensionsMemo",
                                    "PatternVolumeMemo",
                                    "PatternPrimaryWeightMemo",
                                    "PatternSaturatedWeightMemo",
                                    "PatternHumidityMemo",
                                    "PatternWaterAbsorbenceMemo",
                                    "PatternDeltaVolumeMemo",
                                    "PatternTettaMemo",
                                    "PatternAverageTettaMemo",
                                    "AverageFrostResistanceMemo",
                                    "OperatorNameMemo"};
    QStringList sortedExpected = tableNames;
    sortedExpected.sort();
    QStringList names = NamesOf(table);
    names.sort();
    // Both lists are sorted before comparing, so only the set of names counts, not their order in
    // the template.
    EXPECT_EQ(names, sortedExpected);
    EXPECT_FALSE(table.Chart.has_value());
    // Both chart pages name the same two date fields and place the chart in the same box, though
    // their bands differ in height.
    for (const ReportPageTemplate* graph : {&MainReport().Pages[1], &EasyReport().Pages[0]}) {
        EXPECT_EQ(NamesOf(*graph), (QStringList{"GraphicBeginDateTimeMemo", "GraphicEndDateTimeMemo"}));
        ASSERT_TRUE(graph->Chart.has_value());
        EXPECT_EQ(graph->Chart->Name, QStringLiteral("GraphicChart"));
        EXPECT_EQ(graph->Chart->Box, QRectF(36, 100, 996, 520));
    }
    EXPECT_EQ(EasyReport().Pages[0].Body.height(), 624);
    EXPECT_EQ(MainReport().Pages[1].Body.height(), 628);
}

TEST(ReportTemplate, EveryObjectLiesOnTheBandOrThePageNumberStrip) {
    for (const ReportTemplate* report : {&MainReport(), &EasyReport()})
        for (const auto& page : report->Pages) {
            // Every text box and both ends of every rule must lie within the band.
            for (const auto& field : page.Texts) EXPECT_TRUE(page.Body.contains(field.Box)) << field.Name.toStdString();
            for (const auto& rule : page.Rules) {
                EXPECT_TRUE(page.Body.contains(rule.Line.p1()));
                EXPECT_TRUE(page.Body.contains(rule.Line.p2()));
            }
            EXPECT_EQ(page.PageNumber.Box, QRectF(36, 696, 999, 20));
            EXPECT_GT(page.PageNumber.Box.top(), page.Body.bottom());
            // The paper must hold the page-number strip below the band.
            EXPECT_LT(ReportOriginY + page.PageNumber.Box.bottom(), ReportPaperSize().height());
            EXPECT_LT(ReportOriginX + page.Body.right(), ReportPaperSize().width());
        }
}

// Darkness of a pixel of a page picture at template coordinates.
int Grey(const QImage& image, double x, double y, double dpi) {
    // Converts template units to pixels, adding the origin offsets before scaling; qGray runs from
    // 0 for black to 255 for white.
    const double scale = dpi / TemplateUnitsPerInch;
    return qGray(image.pixel(qRound((x + ReportOriginX) * scale), qRound((y + ReportOriginY) * scale)));
}

TEST(ReportTemplate, TablePageDrawsItsRulingWhereTheTemplateSays) {
    // A page built from the template with nothing filled in, so only the fixed ruling and labels
    // are drawn.
    const ReportPage page(MainReport().Pages[0]);
    constexpr double dpi = 96.0;
    const QImage image = RenderReportPageImage(page, 1, 1, dpi);
    // Below 100 counts as a drawn line and above 200 as blank paper.
    EXPECT_LT(Grey(image, 500, 192, dpi), 100);   // top of the box
    EXPECT_LT(Grey(image, 500, 400, dpi), 100);   // bottom of the box
    EXPECT_LT(Grey(image, 448, 300, dpi), 100);   // group split below y 220
    EXPECT_LT(Grey(image, 888, 200, dpi), 100);   // full-height line through the heading
    EXPECT_GT(Grey(image, 1000, 220, dpi), 200);  // no group line over the grade column
    EXPECT_LT(Grey(image, 600, 220, dpi), 100);   // group line over the absorption columns
    EXPECT_GT(Grey(image, 200, 220, dpi), 200);   // no group line over the size column
    EXPECT_GT(Grey(image, 600, 500, dpi), 200);   // below the table
    EXPECT_LT(Grey(image, 500, 696, dpi), 100);   // rule over the page number
}

TEST(ReportTemplate, ChartFieldDrawsItsSeriesInTheirColours) {
    ReportPage page(EasyReport().Pages[0]);
    ReportChart chart;
    chart.Left = ReportAxis{QStringLiteral("V(t),\ncm³"), QStringLiteral("#,##0.00"), 0.025, false};
    chart.Bottom = ReportAxis{QStringLiteral("Время, ч:м"), {}, 60, true};
    chart.Series[0].Colour = QColor(255, 0, 0);
    // 101 points at value 10, 60 units apart, so the red series draws one flat line.
    for (int i = 0; i <= 100; ++i) chart.Series[0].Points.emplace_back(i * 60.0, 10.0);  // flat line mid-height
    page.SetChart(chart);
    // EmitBody is called after SetChart and before rendering.
    page.EmitBody();
    const QImage image = RenderReportPageImage(page, 1, 1, 96.0);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > 200 && colour.green() < 80 && colour.blue() < 80) ++red;
        }
    // More than 500 strongly red pixels (red above 200, green and blue below 80) show the series
    // was drawn in its own colour.
    EXPECT_GT(red, 500);  // a horizontal line across most of the plot
    const ReportPage empty(EasyReport().Pages[0]);
    // A page with no chart set must leave this point of the plot white.
    EXPECT_EQ(RenderReportPageImage(empty, 1, 1, 96.0).pixelColor(500 + 26, 360 + 26), QColor(Qt::white));
}

}  // namespace
}  // namespace zemvalkorta
