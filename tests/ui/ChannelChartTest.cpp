/*
 * Qt Test checks of ChannelChart and ChannelChartView, run with the Russian locale as the default
 * so that decimal labels use a comma. Each test feeds curves through ShowFrostGraphic or the Draw
 * helpers, then inspects titles, tick labels, series points and visible ranges. initTestCase
 * installs a collector for Qt warnings, and cleanup fails any test that produced a warning. The
 * tests cover the axes of each graph type, tick spacing, measurement pages with a standard
 * specimen, zoom and pan that leave the data alone, layout deferred while a chart is out of sight,
 * labels fitting at several sizes, and drawing the report chart into an image and a picture.
 */
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPicture>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "ChartTextsCheck.h"
#include "UiTestSupport.h"
#include "ui/ChannelChart.h"
#include "ui/ChannelChartView.h"
#include "ui/FrostGraphic.h"

using namespace zemvalkorta;

namespace {

// Builds count samples rising by step from first; Ramp(10, 1, 0.5f) ends at 1 + 0.5 * 9 = 5.5.
Curve Ramp(int count, float first, float step) {
    Curve curve;
    for (int i = 0; i < count; ++i) curve.push_back(first + step * static_cast<float>(i));
    return curve;
}

// Standard specimen in channel 1, concrete in channel 2; channel 3 unused.
// 120 samples every 30 s; channel 2 reaches 0 degC at sample 40.
TMeasureResult StandardAndConcrete() {
    TMeasureResult measure;
    measure.ActiveChannels = 3;
    measure.StandardPattern = 1;
    measure.Period = 30;
    measure.PointCount = 120;
    // Channel 2's curves are shifted by 3 samples, which the measure-page test traces.
    measure.CurveShift = {0, 3, 0};
    Curve temperature(120, 5.0f);
    // The temperature stays at 5 until sample 39, then falls by 0.5 per sample: -0.5 at sample 40
    // and -40 at sample 119.
    for (int i = 40; i < 120; ++i) temperature[static_cast<std::size_t>(i)] = -0.5f * static_cast<float>(i - 39);
    measure.Curves = {Ramp(120, 10, 0.01f), temperature,          Ramp(120, 20, 0.02f),
                      temperature,          Ramp(120, 21, 0.02f), Ramp(120, 0, 0.001f)};
    return measure;
}

// Lays the chart out at a fixed size inside a scene of its own.
struct LaidOutChart {
    QGraphicsScene scene;
    // Added to the scene in the constructor, after which the scene owns the chart and deletes it.
    ChannelChart* chart = new ChannelChart;
    LaidOutChart() {
        scene.addItem(chart);
        chart->resize(600, 400);
        // Activating the layout at once gives plotArea and the axes real geometry before any test
        // reads them.
        chart->layout()->activate();
    }
};

}  // namespace

class ChannelChartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        testing::InstallWarningCollector();
        // The Russian default locale puts a comma in decimal labels, which several checks rely on.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void cleanup() {
        const QString warnings = testing::TakeWarnings();
        // Any Qt warning logged during the test fails it here.
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }

    void axesFollowTheGraphType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("bottom");
        // Graph types 0 to 5 map to their left and bottom titles; types 3 and 4 plot against
        // temperature instead of time.
        QTest::newRow("V(t)") << 0 << QStringLiteral("V(t),\ncm³") << QStringLiteral("Время, ч:м");
        QTest::newRow("T(t)") << 1 << QStringLiteral("T(t),\n°C") << QStringLiteral("Время, ч:м");
        QTest::newRow("dT(t)") << 2 << QStringLiteral("ΔT(t),\n°C") << QStringLiteral("Время, ч:м");
        QTest::newRow("V(T)") << 3 << QStringLiteral("V(T),\ncm³") << QStringLiteral("T, °C");
        QTest::newRow("V(dT)") << 4 << QStringLiteral("V(ΔT),\ncm³") << QStringLiteral("ΔT, °C");
        QTest::newRow("dV(t)") << 5 << QStringLiteral("ΔV(t),\ncm³") << QStringLiteral("Время, ч:м");
    }
    void axesFollowTheGraphType() {
        QFETCH(int, type);
        QFETCH(QString, left);
        QFETCH(QString, bottom);
        LaidOutChart laid;
        const CurveList curves{Ramp(10, 1, 0.5f), Ramp(10, 20, -3), Ramp(10, 0, 0.1f)};
        // 10 samples every 60 s span 9 minutes, so 0:05 is among the time labels.
        laid.chart->ShowFrostGraphic(0, 0, type, true, 0, 60, curves[0], curves[1], curves[2], Qt::red);
        QCOMPARE(laid.chart->LeftTitle(), left);
        QCOMPARE(laid.chart->BottomTitle(), bottom);
        QCOMPARE(laid.chart->Series(0)->count(), 10);
        QCOMPARE(laid.chart->Series(0)->color(), QColor(Qt::red));
        const QStringList labels = laid.chart->BottomLabels();
        QVERIFY(!labels.isEmpty());
        if (type == 3 || type == 4) {
            QVERIFY2(labels.join(' ').contains(','), qPrintable(labels.join(' ')));  // "#,##0.0" in Russian
        } else {
            QVERIFY2(labels.contains(QStringLiteral("0:05")), qPrintable(labels.join(' ')));
        }
        // Every vertical label carries a decimal comma, except a plain 0.
        for (const QString& label : laid.chart->LeftLabels()) QVERIFY(label.contains(',') || label == "0");
        // Clearing empties the series and both titles.
        laid.chart->ClearGraphics();
        QCOMPARE(laid.chart->Series(0)->count(), 0);
        QVERIFY(laid.chart->LeftTitle().isEmpty());
        QVERIFY(laid.chart->BottomTitle().isEmpty());
    }

    void labelsStayTwentyPixelsApartAndHoursRunPastADay() {
        LaidOutChart laid;
        // 4320 samples every 30 s: 36 hours.
        laid.chart->ShowFrostGraphic(0, 0, 0, true, 0, 30, Ramp(4320, 0, 0.001f), {}, {}, Qt::blue);
        laid.chart->layout()->activate();
        const QStringList labels = laid.chart->BottomLabels();
        const std::vector<double>& ticks = laid.chart->BottomTicks();
        QVERIFY(labels.size() >= 3);
        // 30:00 shows that hours run past 24 instead of wrapping.
        QVERIFY2(labels.contains(QStringLiteral("30:00")), qPrintable(labels.join(' ')));
        const AxisRange horizontal = laid.chart->HorizontalView();
        // Pixels per second of the visible range convert the distance between ticks into screen
        // distance.
        const double pixelsPerSecond = laid.chart->plotArea().width() / (horizontal.Maximum - horizontal.Minimum);
        // Each gap between neighbouring time ticks must be at least MinimumLabelSpacing pixels.
        for (std::size_t i = 1; i < ticks.size(); ++i)
            QVERIFY((ticks[i] - ticks[i - 1]) * pixelsPerSecond >= MinimumLabelSpacing);
        const AxisRange vertical = laid.chart->VerticalView();
        const double pixelsPerUnit = laid.chart->plotArea().height() / (vertical.Maximum - vertical.Minimum);
        const QStringList leftLabels = laid.chart->LeftLabels();
        const std::vector<double>& leftTicks = laid.chart->LeftTicks();
        QVERIFY(leftLabels.size() >= 2);
        // The ramp reaches 4.319, so 1,00 is one of the tick labels.
        QVERIFY(leftLabels.contains(QStringLiteral("1,00")));
        // Vertical ticks must be at least 20 pixels apart.
        for (std::size_t i = 1; i < leftTicks.size(); ++i)
            QVERIFY((leftTicks[i] - leftTicks[i - 1]) * pixelsPerUnit >= 20);
    }

    void shortRangeKeepsTheDesiredOneMinuteStep() {
        LaidOutChart laid;
        // 60 samples every 10 s cover 10 minutes, short enough for ticks one minute apart: 0:00,
        // 0:01 and 0:02.
        laid.chart->ShowFrostGraphic(0, 0, 1, true, 0, 10, Ramp(60, 0, 1), Ramp(60, 0, 1), {}, Qt::blue);
        const QStringList labels = laid.chart->BottomLabels();
        QCOMPARE(labels.mid(0, 3), (QStringList{"0:00", "0:01", "0:02"}));
    }

    void measurePagesWithStandardAndDifference() {
        // These charts belong to no scene, so the test deletes them itself at the end.
        std::array<ChannelChart*, 3> charts{new ChannelChart, new ChannelChart, new ChannelChart};
        const TMeasureResult measure = StandardAndConcrete();
        GraphicColours colours;
        colours.Standard = QColor(1, 2, 3);
        // Volume difference, drawn without the reference curve.
        DrawMeasureGraphics(charts, measure, VolumeDifferenceGraphic, false, colours);
        // The standard's page: a zero line over its whole span, in channel 1's colour.
        const QList<QPointF> zero = charts[0]->SeriesPoints(0);
        QCOMPARE(zero.size(), 120);
        for (const QPointF& point : zero) QCOMPARE(point.y(), 0.0);
        // Qt::blue is expected even though colours.Standard is set; that colour goes to the
        // reference series below.
        QCOMPARE(charts[0]->Series(0)->color(), QColor(Qt::blue));
        // Concrete: the difference curve from the first sample at 0 degC.
        const QList<QPointF> difference = charts[1]->SeriesPoints(0);
        // 80 samples, 40 through 119, with the first at 40 * 30 = 1200 s.
        QCOMPARE(difference.size(), 80);
        QCOMPARE(difference.first().x(), 40.0 * 30);
        QCOMPARE(charts[1]->SeriesPoints(1).size(), 0);
        // The third page is left with no title and no points.
        QVERIFY(charts[2]->LeftTitle().isEmpty());
        QCOMPARE(charts[2]->Series(0)->count(), 0);

        // With the reference shown, both series start at the same time.
        DrawMeasureGraphics(charts, measure, VolumeGraphic, true, colours);
        QCOMPARE(charts[1]->SeriesPoints(0).first().x(), 40.0 * 30);
        QCOMPARE(charts[1]->SeriesPoints(1).first().x(), 40.0 * 30);
        QCOMPARE(charts[1]->Series(1)->color(), colours.Standard);
        // The reference curve moved by the shift of 3: its sample 37 at 40 * 30 s.
        QCOMPARE(charts[1]->SeriesPoints(1).first().y(), double(21 + 0.02f * 37));

        DrawMeasureGraphics(charts, measure, TemperatureGraphic, true, colours);
        // 117 of the 120 samples are expected, three fewer, matching channel 2's shift of 3; the
        // temperature graphic draws no reference series.
        QCOMPARE(charts[1]->SeriesPoints(0).size(), 117);
        QCOMPARE(charts[1]->SeriesPoints(1).size(), 0);
        for (ChannelChart* chart : charts) delete chart;
    }

    void viewChangesLeaveTheDataAlone() {
        ChannelChartView view;
        view.resize(600, 400);
        view.show();
        // Waits until the window is exposed so that the view has geometry and mouse events reach
        // it.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ChannelChart* chart = view.Chart();
        chart->ShowFrostGraphic(0, 0, 0, true, 0, 60, Ramp(100, 0, 0.01f), {}, {}, Qt::blue);
        const QList<QPointF> before = chart->SeriesPoints(0);
        const AxisRange whole = chart->HorizontalView();

        const QPoint centre = view.mapFromScene(chart->plotArea().center());
        // An angleDelta of 120 is one wheel step forward at the plot centre, and the visible time
        // range must narrow.
        QWheelEvent wheel(centre, view.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
        QVERIFY(chart->HorizontalView().Maximum - chart->HorizontalView().Minimum < whole.Maximum - whole.Minimum);
        const AxisRange zoomed = chart->HorizontalView();

        QSignalSpy readouts(&view, &ChannelChartView::PointerReadout);
        // Dragging 50 pixels right pans the view and emits PointerReadout along the way.
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseMove(view.viewport(), centre + QPoint(50, 0));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, centre + QPoint(50, 0));
        QVERIFY(chart->HorizontalView().Minimum < zoomed.Minimum);  // dragged right shows earlier times
        QVERIFY(!readouts.isEmpty());
        const QString readout = readouts.last().first().toString();
        // The readout starts with the bottom axis title and a colon, and it includes the volume
        // unit.
        QVERIFY2(readout.startsWith(QStringLiteral("Время, ч:м: ")) && readout.contains(QStringLiteral("cm³")),
                 qPrintable(readout));

        // A double-click restores the whole view, and neither the zoom nor the pan changed the
        // stored or plotted points.
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(chart->HorizontalView(), whole);
        QCOMPARE(chart->SeriesPoints(0), before);
        QCOMPARE(chart->Series(0)->points(), before);  // 100 points on 500 pixels: none thinned
    }

    // The channel page's chart at the window's initial size (720 x 572 and
    // 1024 x 768) and maximised on 1400 x 1000, where the right part keeps
    // its width and grows in height only, and wide.
    // Out of sight a chart keeps its data only; shown again, it lays out the
    // curve it holds then, at once or, inside a batch, when the batch ends.
    void chartOutOfSightIsLaidOutWhenShown() {
        LaidOutChart laid;
        const CurveList curves{Ramp(10, 1, 0.5f), Ramp(10, 20, -3), Ramp(10, 0, 0.1f)};
        laid.chart->ShowFrostGraphic(0, 0, VolumeGraphic, true, 0, 60, curves[0], curves[1], curves[2], Qt::red);
        // Labels for the first curve, compared after each redraw.
        const QStringList labels = laid.chart->LeftLabels();

        laid.chart->SetOnScreen(false);
        laid.chart->ClearGraphics();
        const Curve larger = Ramp(10, 100, 50);
        // Out of sight the new data is only kept, and the series stays empty until the chart is
        // shown.
        laid.chart->ShowFrostGraphic(0, 0, VolumeGraphic, true, 0, 60, larger, curves[1], curves[2], Qt::red);
        QCOMPARE(laid.chart->Series(0)->count(), 0);
        laid.chart->SetOnScreen(true);
        QCOMPARE(laid.chart->Series(0)->count(), 10);
        // The last value of Ramp(10, 100, 50) is 100 + 50 * 9 = 550.
        QCOMPARE(laid.chart->Series(0)->at(9).y(), 550.0);
        QVERIFY(laid.chart->LeftLabels() != labels);

        laid.chart->SetOnScreen(false);
        laid.chart->ClearGraphics();
        laid.chart->ShowFrostGraphic(0, 0, VolumeGraphic, true, 0, 60, curves[0], curves[1], curves[2], Qt::red);
        // Inside a batch, being shown again waits for EndBatch before laying out.
        laid.chart->BeginBatch();
        laid.chart->SetOnScreen(true);
        QCOMPARE(laid.chart->Series(0)->count(), 0);
        laid.chart->EndBatch();
        QCOMPARE(laid.chart->Series(0)->count(), 10);
        // The original ramp's last value of 5.5 and its labels return.
        QCOMPARE(laid.chart->Series(0)->at(9).y(), 5.5);
        QCOMPARE(laid.chart->LeftLabels(), labels);
    }

    void labelsReadWholeAtEverySize_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("size");
        // These are sizes of the chart view. Each of the 6 graph types runs at all 5, giving 30
        // rows named by the type's button caption and the size.
        const QList<QPair<const char*, QSize>> sizes = {{"initial", QSize(452, 232)},
                                                        {"1024x768", QSize(452, 420)},
                                                        {"maximised", QSize(452, 700)},
                                                        {"wide", QSize(1000, 700)},
                                                        {"small", QSize(330, 180)}};
        for (int type = 0; type < 6; ++type)
            for (const auto& [name, size] : sizes)
                QTest::addRow("%s %s", qPrintable(QString::fromUtf8(AxesOfGraphicType(type).ButtonCaption)), name)
                    << type << size;
    }
    void labelsReadWholeAtEverySize() {
        QFETCH(int, type);
        QFETCH(QSize, size);
        ChannelChartView view;
        view.resize(size);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Six hours every 30 s, cooling from +20 to -20 degC, swelling to 1.45 cm3.
        Curve volume, temperature, difference;
        for (int i = 0; i < 720; ++i) {
            const double t = i / 720.0;
            temperature.push_back(static_cast<float>(20 - 40 * t));
            volume.push_back(static_cast<float>(0.15 + 1.3 * (1 - std::exp(-3 * t))));
            difference.push_back(static_cast<float>(0.11 * std::sin(6 * t) - 0.01));
        }
        // All six graph types are drawn from the same three curves, so only the axes and labels
        // differ between rows.
        view.Chart()->ShowFrostGraphic(0, 3000, type, true, 0, 30, volume, temperature, difference, Qt::blue);
        // Waits until layout gives the plot a width; processEvents then lets pending layout work
        // finish before the texts are checked.
        QTRY_VERIFY(view.Chart()->plotArea().width() > 0);
        QApplication::processEvents();
        const QStringList faults = testing::ChartTextFaults(*view.Chart());
        // Any fault that ChartTextFaults finds is listed in the failure message.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        // The labels must not have been bought by pushing the plot off the chart.
        QVERIFY(view.Chart()->plotArea().width() > size.width() / 2);
        QVERIFY(view.Chart()->plotArea().height() > size.height() / 3);
    }

    void reportChartDrawsIntoAPage() {
        // A report-style chart with ReportChartSeriesCount series, drawn onto a painter instead of
        // into a view.
        ChannelChart report(ChannelChartStyle::Report, ReportChartSeriesCount);
        const TMeasureResult measure = StandardAndConcrete();
        GraphicColours colours;
        DrawReportDifferenceGraphic(report, measure, colours);
        // The difference graphic fills series 1 with the same 80 samples as the measurement page,
        // and series 0 stays empty.
        QCOMPARE(report.Series(0)->count(), 0);
        QCOMPARE(report.Series(1)->count(), 80);
        QImage page(800, 500, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            // The painter is scoped so that painting ends before the pixels are counted.
            QPainter painter(&page);
            report.RenderInto(painter, QRectF(50, 20, 700, 450));
        }
        int red = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixelColor(x, y) == QColor(Qt::red)) ++red;
        // More than 100 pure red pixels show that the curve reached the page.
        QVERIFY2(red > 100, qPrintable(QString::number(red)));
        QVERIFY(!report.BottomLabels().isEmpty());

        // The standard's graphic uses series 0 with all 120 samples and empties series 1.
        QVERIFY(DrawReportStandardGraphic(report, measure, colours));
        QCOMPARE(report.Series(0)->count(), 120);
        QCOMPARE(report.Series(1)->count(), 0);
        QPicture vectors;
        {
            // The picture records vector drawing commands, and it holds them only once the painter
            // ends at the close of the block.
            QPainter painter(&vectors);
            report.RenderInto(painter, QRectF(0, 0, 700, 450));
        }
        QVERIFY(vectors.size() > 0);
        TMeasureResult model = measure;
        model.StandardPattern = 32;
        // With StandardPattern set to 32 instead of 1, the call returns false.
        QVERIFY(!DrawReportStandardGraphic(report, model, colours));
    }
};

// QTEST_MAIN supplies main and the application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ChannelChartTest)
#include "ChannelChartTest.moc"
