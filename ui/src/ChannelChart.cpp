/*
 * Draws frost graphic curves in a Qt chart whose axes only frame the plot. The grid, ticks, tick
 * labels and titles are the chart's own items, placed from viewX_ and viewY_. Points are stored
 * per series in points_, and FeedSeries copies a series into Qt only when its fed_ entry is false
 * or the horizontal scale changed; on screen the points are thinned to pixel columns. SetView,
 * zoom and pan change the view and call RefreshLabels. Batches and an off-screen chart defer that
 * work. RenderInto draws into any painter.
 */
#include "ui/ChannelChart.h"

#include <QCategoryAxis>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLocale>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/ChartCurveItem.h"
#include "ui/ChartGridItem.h"

namespace zemvalkorta {

namespace {

// Least room kept for the left axis title; ApplyMargins widens it to the title's own width.
constexpr double LeftTitleWidth = 30.0;
constexpr double TickRoom = 5.0;     // pixels Qt keeps for the tick marks outside the plot
constexpr double TextPadding = 4.0;  // between the frame, titles and labels
// Cap on the ticks per axis passed to ChooseAxisTicks.
constexpr int MaximumTicks = 200;

QPen GridPen(ChannelChartStyle style) {
    // Cosmetic, so the line stays one pixel wide at any painter scale; the report draws solid
    // lines where the screen draws dotted ones.
    QPen pen(QColor(0x80, 0x80, 0x80), 1, style == ChannelChartStyle::Report ? Qt::SolidLine : Qt::DotLine);
    pen.setCosmetic(true);
    return pen;
}

// Per run of consecutive points in one pixel column: the first, the lowest,
// the highest and the last, in their order. A line through them covers the
// same pixels as the line through all points.
QList<QPointF> ThinnedToColumns(const QList<QPointF>& points, double minimum, double pixelsPerUnit) {
    QList<QPointF> kept;
    // The reservation is capped at 4096 points; a larger result simply grows.
    kept.reserve(std::min<qsizetype>(points.size(), 4096));
    auto columnOf = [&](const QPointF& point) {
        const double column = std::floor((point.x() - minimum) * pixelsPerUnit);
        // A non-finite column becomes NaN, which equals nothing, so each such point forms a run of
        // its own and is kept.
        return std::isfinite(column) ? column : std::numeric_limits<double>::quiet_NaN();
    };
    qsizetype runStart = 0;
    while (runStart < points.size()) {
        const double column = columnOf(points[runStart]);
        qsizetype runEnd = runStart + 1;
        while (runEnd < points.size() && columnOf(points[runEnd]) == column) ++runEnd;
        // Runs of up to four points are kept whole. Example: seven points in one column with y
        // 3,1,5,2,4,0,6 keep index 0 (first), 5 (lowest), 6 (highest) and 6 (last), and the
        // repeated 6 is appended once.
        if (runEnd - runStart <= 4) {
            for (qsizetype i = runStart; i < runEnd; ++i) kept.append(points[i]);
        } else {
            qsizetype lowest = runStart, highest = runStart;
            for (qsizetype i = runStart + 1; i < runEnd; ++i) {
                if (points[i].y() < points[lowest].y()) lowest = i;
                if (points[i].y() > points[highest].y()) highest = i;
            }
            // Sorted by index, so the kept points keep their order and any duplicates are
            // adjacent, where the previous check skips them.
            std::array<qsizetype, 4> chosen{runStart, std::min(lowest, highest), std::max(lowest, highest), runEnd - 1};
            qsizetype previous = -1;
            for (qsizetype index : chosen) {
                if (index != previous) kept.append(points[index]);
                previous = index;
            }
        }
        runStart = runEnd;
    }
    return kept;
}

QString FromUtf8(const std::string& text) {
    // Converted by length, so the string's whole size is taken.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ChannelChart::ChannelChart(ChannelChartStyle style, int seriesCount, QGraphicsItem* parent)
    : QChart(parent), style_(style) {
    legend()->hide();
    setBackgroundRoundness(0);
    setDropShadowEnabled(false);
    setAnimationOptions(QChart::NoAnimation);
    setBackgroundBrush(Qt::white);
    setBackgroundPen(QPen(Qt::black, 1, style == ChannelChartStyle::Report ? Qt::SolidLine : Qt::DotLine));

    bottomAxis_ = new QCategoryAxis(this);
    leftAxis_ = new QCategoryAxis(this);
    for (QCategoryAxis* axis : {bottomAxis_, leftAxis_}) {
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setLinePen(QPen(Qt::black, 1));
        axis->setGridLinePen(GridPen(style));
        axis->setLabelsColor(Qt::black);
        // Qt elides category labels to their category's width ("1:…"); the
        // labels are this chart's own items instead.
        axis->setLabelsVisible(false);
        // Hidden labels are still measured for eliding at every relayout.
        axis->setTruncateLabels(false);
        // The axes draw their line and the plot's edges only; the grid and
        // the ticks are gridItem_'s. Their one category lies out of sight and
        // never changes, so that Qt lays them out only when the chart's size
        // changes; its label is as tall as the labels the chart draws, for
        // the room the axes keep outside the plot.
        axis->setStartValue(-2.0);
        axis->append(QStringLiteral("0"), -1.0);
        axis->setRange(0.0, 1.0);
    }
    addAxis(bottomAxis_, Qt::AlignBottom);
    addAxis(leftAxis_, Qt::AlignLeft);
    gridItem_ = new ChartGridItem(GridPen(style), QPen(Qt::black, 1), this);

    // The series hold the points shown; the chart draws them itself.
    for (int i = 0; i < std::max(seriesCount, 1); ++i) {
        // At least one series is made, even for a seriesCount of zero or less.
        auto* line = new QLineSeries(this);
        series_.push_back(line);
        curves_.push_back(new ChartCurveItem(*line, this));
    }
    // points_ and fed_ hold one entry per series; fed_ starts false, so the first FeedSeries
    // copies every series.
    points_.resize(series_.size());
    fed_.assign(series_.size(), false);

    // The frame is the chart's own rectangle, so that everything placed
    // inside it by the margins stays off the dotted line.
    if (layout()) layout()->setContentsMargins(0, 0, 0, 0);
    leftTitle_ = new QGraphicsSimpleTextItem(this);
    leftTitle_->setBrush(Qt::black);
    leftTitle_->setFont(leftAxis_->labelsFont());
    bottomTitle_ = new QGraphicsSimpleTextItem(this);
    bottomTitle_->setBrush(Qt::black);
    bottomTitle_->setFont(bottomAxis_->titleFont());

    // A new size changes the percentage margins and the left title's place.
    connect(this, &QGraphicsWidget::geometryChanged, this, [this] {
        ApplyMargins();
        PlaceLeftTitle();
    });
    // A new plot area moves the grid, labels and curves, so they are placed again.
    connect(this, &QChart::plotAreaChanged, this, [this] {
        RefreshLabels();
        PlaceLeftTitle();
    });
    // Margins and view are set here, so the chart has a range before any points arrive.
    ApplyMargins();
    ResetView();
}

ChannelChart::~ChannelChart() {
    // The scene would delete its items, this chart among them, when it goes.
    if (ownScene_) ownScene_->removeItem(this);
}

// Null for an index outside the series; callers must check.
QLineSeries* ChannelChart::Series(int series) const {
    if (series < 0 || series >= SeriesCount()) return nullptr;
    return series_[static_cast<std::size_t>(series)];
}

const QList<QPointF>& ChannelChart::SeriesPoints(int series) const {
    // An index out of range gets a shared empty list, so the returned reference stays valid.
    static const QList<QPointF> none;
    if (series < 0 || series >= SeriesCount()) return none;
    return points_[static_cast<std::size_t>(series)];
}

QString ChannelChart::LeftTitle() const { return leftTitle_->text(); }
QString ChannelChart::BottomTitle() const { return bottomTitle_->text(); }
QStringList ChannelChart::LeftLabels() const {
    QStringList labels;
    // Only the ticks kept by the last RefreshLabels are labelled, not every tick chosen.
    for (double tick : leftTicks_) labels.append(LabelOf(tick, false, AxesOfGraphicType(graphType_).LeftDecimals));
    return labels;
}

QStringList ChannelChart::BottomLabels() const {
    const FrostGraphicAxes& axes = AxesOfGraphicType(graphType_);
    QStringList labels;
    for (double tick : bottomTicks_) labels.append(LabelOf(tick, axes.BottomIsTime, axes.BottomDecimals));
    return labels;
}

void ChannelChart::ClearGraphics() {
    for (QLineSeries* line : series_) line->clear();
    for (auto& points : points_) points.clear();
    // fed_ is true because the series are already empty, so nothing is copied until ShowPoints
    // brings points again.
    fed_.assign(series_.size(), true);
    leftTitle_->setText(QString());
    bottomTitle_->setText(QString());
    // Without data, ResetView uses a fixed range: an hour for a time axis, 0 to 1 otherwise.
    hasData_ = false;
    ResetView();
}

void ChannelChart::ShowFrostGraphic(int series, double startSeconds, int graphType, bool concrete, std::int32_t shift,
                                    std::int32_t period, const Curve& volume, const Curve& temperature,
                                    const Curve& difference, const QColor& colour) {
    // The points of one graphic type are built from the three curves and appended to series.
    ShowPoints(series, graphType,
               FrostGraphicPoints(graphType, concrete, shift, period, startSeconds, volume, temperature, difference),
               colour);
}

void ChannelChart::ShowPoints(int series, int graphType, const GraphicPointList& points, const QColor& colour) {
    // The axes follow the last graph type given, even when the series index is refused.
    ApplyAxes(graphType);
    QLineSeries* line = Series(series);
    if (!line) return;
    QPen pen(colour, style_ == ChannelChartStyle::Report ? 1.5 : 1.0);
    pen.setCosmetic(true);
    line->setPen(pen);
    // Points are appended, not replaced: a second call for the same series extends it, and only
    // ClearGraphics empties it.
    if (!points.empty()) {
        QList<QPointF>& stored = points_[static_cast<std::size_t>(series)];
        stored.reserve(stored.size() + static_cast<qsizetype>(points.size()));
        for (const GraphicPoint& point : points) stored.append(QPointF(point.X, point.Y));
        // The series is copied into Qt at the next feed, and the data range grows to take in the
        // new points.
        fed_[static_cast<std::size_t>(series)] = false;
        IncludeInData(points);
    }
    // The view is reset to the data, which discards any zoom or pan.
    ResetView();
}

void ChannelChart::ApplyAxes(int graphType) {
    graphType_ = NormalizedGraphicType(graphType);
    const FrostGraphicAxes& axes = AxesOfGraphicType(graphType_);
    leftTitle_->setText(FromUtf8(axes.LeftTitle));
    bottomTitle_->setText(FromUtf8(axes.BottomTitle));
    // A new title can change the left margin's width, so the margins and the title's place follow.
    ApplyMargins();
    PlaceLeftTitle();
}

void ChannelChart::IncludeInData(const GraphicPointList& points) {
    // Bounds start from plus or minus infinity when there is no data yet, so the first finite
    // value sets each bound.
    double minX = hasData_ ? dataMinX_ : std::numeric_limits<double>::infinity();
    double maxX = hasData_ ? dataMaxX_ : -std::numeric_limits<double>::infinity();
    double minY = hasData_ ? dataMinY_ : std::numeric_limits<double>::infinity();
    double maxY = hasData_ ? dataMaxY_ : -std::numeric_limits<double>::infinity();
    for (const GraphicPoint& point : points) {
        // A NaN sample leaves a gap in the line; it must not poison the scale.
        if (std::isfinite(point.X)) {
            minX = std::min(minX, point.X);
            maxX = std::max(maxX, point.X);
        }
        if (std::isfinite(point.Y)) {
            minY = std::min(minY, point.Y);
            maxY = std::max(maxY, point.Y);
        }
    }
    // A bound can stay inverted only when there was no data before; points lacking a finite x or y
    // then add nothing, and hasData_ stays false.
    if (minX > maxX || minY > maxY) return;
    dataMinX_ = minX, dataMaxX_ = maxX, dataMinY_ = minY, dataMaxY_ = maxY;
    hasData_ = true;
}

void ChannelChart::EndBatch() {
    // Nested batches count down, and only the outermost end does the deferred work; an extra end
    // at depth zero is ignored. A pending view reset also refreshes the labels, so it is chosen
    // over a pending refresh.
    if (batchDepth_ > 0) --batchDepth_;
    if (batchDepth_ > 0) return;
    const bool shown = refreshPending_;
    refreshPending_ = false;
    if (viewPending_)
        ResetView();
    else if (shown)
        RefreshLabels();
}

void ChannelChart::ResetView() {
    if (batchDepth_ > 0) {
        // Inside a batch the reset is only remembered, and EndBatch carries it out.
        viewPending_ = true;
        return;
    }
    viewPending_ = false;
    const FrostGraphicAxes& axes = AxesOfGraphicType(graphType_);
    if (!hasData_) {
        SetView(axes.BottomIsTime ? AxisRange{0.0, 3600.0} : AxisRange{0.0, 1.0}, AxisRange{0.0, 1.0});
        return;
    }
    // The view is made from the data bounds and each axis's step through PaddedRange.
    SetView(PaddedRange(dataMinX_, dataMaxX_, axes.BottomStep), PaddedRange(dataMinY_, dataMaxY_, axes.LeftStep));
}

void ChannelChart::SetView(const AxisRange& horizontal, const AxisRange& vertical) {
    auto sane = [](AxisRange range) {
        // A non-finite range becomes 0..1, and a span under 1e-9 is widened to 1e-9, so the
        // divisions by the span elsewhere stay finite. Example: 5..5 becomes 5..5.000000001.
        if (!std::isfinite(range.Minimum) || !std::isfinite(range.Maximum)) return AxisRange{0.0, 1.0};
        if (range.Maximum - range.Minimum < 1e-9) range.Maximum = range.Minimum + 1e-9;
        return range;
    };
    viewX_ = sane(horizontal);
    viewY_ = sane(vertical);
    // Clearing labelsKey_ makes RefreshLabels choose and place the ticks anew even if the key
    // would match.
    labelsKey_.clear();
    RefreshLabels();
}

void ChannelChart::ZoomAround(const QPointF& chartPosition, double factor) {
    const QRectF area = plotArea();
    // A plot with no size, or a factor that is not positive (NaN included), is ignored.
    if (area.width() <= 0 || area.height() <= 0 || !(factor > 0)) return;
    // fx and fy give the cursor's place as a fraction of the plot, measured from the left and from
    // the bottom, clamped to 0..1 for a cursor outside it.
    const double fx = std::clamp((chartPosition.x() - area.left()) / area.width(), 0.0, 1.0);
    const double fy = std::clamp((area.bottom() - chartPosition.y()) / area.height(), 0.0, 1.0);
    auto zoom = [factor](const AxisRange& range, double fraction) {
        const double span = range.Maximum - range.Minimum;
        const double anchor = range.Minimum + fraction * span;
        // The value under the cursor stays in place while the span scales by factor. Example:
        // range 0..100, fraction 0.25, factor 0.5 give anchor 25 and the new range 12.5..62.5.
        return AxisRange{anchor - fraction * span * factor, anchor + (1 - fraction) * span * factor};
    };
    SetView(zoom(viewX_, fx), zoom(viewY_, fy));
}

void ChannelChart::PanByPixels(const QPointF& delta) {
    const QRectF area = plotArea();
    if (area.width() <= 0 || area.height() <= 0) return;
    // Dragging right lowers the view's x values and dragging down raises its y values, so the
    // curves follow the cursor on both axes.
    const double dx = -delta.x() / area.width() * (viewX_.Maximum - viewX_.Minimum);
    const double dy = delta.y() / area.height() * (viewY_.Maximum - viewY_.Minimum);
    SetView({viewX_.Minimum + dx, viewX_.Maximum + dx}, {viewY_.Minimum + dy, viewY_.Maximum + dy});
}

QString ChannelChart::ReadoutAt(const QPointF& chartPosition) const {
    const QRectF area = plotArea();
    // There is no readout outside the plot, or when no graph type has titled the axes.
    if (!area.contains(chartPosition) || leftTitle_->text().isEmpty()) return QString();
    const FrostGraphicAxes& axes = AxesOfGraphicType(graphType_);
    const double x =
        viewX_.Minimum + (chartPosition.x() - area.left()) / area.width() * (viewX_.Maximum - viewX_.Minimum);
    const double y =
        viewY_.Minimum + (area.bottom() - chartPosition.y()) / area.height() * (viewY_.Maximum - viewY_.Minimum);
    // The readout shows one more decimal than the axis labels.
    const QString xText = axes.BottomIsTime ? FromUtf8(TimeOfDayLabelWithSeconds(x))
                                            : QLocale().toString(x, 'f', axes.BottomDecimals + 1);
    QString leftTitle = leftTitle_->text();
    // The left title may span several lines; the readout keeps it on one.
    leftTitle.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("%1: %2   %3: %4")
        .arg(bottomTitle_->text(), xText, leftTitle, QLocale().toString(y, 'f', axes.LeftDecimals + 1));
}

QString ChannelChart::LabelOf(double value, bool time, int decimals) const {
    if (time) return FromUtf8(TimeOfDayLabel(value));
    // The locale's group and decimal separators: the "#,##0.00" picture.
    return QLocale().toString(value, 'f', decimals);
}

void ChannelChart::KeepTicks(std::vector<double>& kept, const std::vector<double>& ticks, bool time,
                             int decimals) const {
    // A label written twice marks its value once.
    kept.clear();
    QSet<QString> used;
    for (double tick : ticks) {
        const QString label = LabelOf(tick, time, decimals);
        // The first tick with a given label is kept: with two decimals, 1.001 and 1.002 both read
        // 1.00, so only 1.001 stays.
        if (used.contains(label)) continue;
        used.insert(label);
        kept.push_back(tick);
    }
}

void ChannelChart::PlaceGrid(const QRectF& area) {
    // Lines at the start of the view and at every label, as the axes drew them.
    std::vector<double> verticals{area.left()};
    std::vector<double> horizontals{area.bottom()};
    const double spanX = viewX_.Maximum - viewX_.Minimum;
    const double spanY = viewY_.Maximum - viewY_.Minimum;
    // Tick values map linearly onto the plot: a bottom tick at the view's midpoint lands at the
    // area's horizontal centre. y is flipped because screen y grows downwards.
    for (double tick : bottomTicks_) verticals.push_back(area.left() + (tick - viewX_.Minimum) * area.width() / spanX);
    for (double tick : leftTicks_)
        horizontals.push_back(area.bottom() - (tick - viewY_.Minimum) * area.height() / spanY);
    gridItem_->SetLines(area, std::move(verticals), std::move(horizontals));
}

double ChannelChart::LeftLabelWidth() const {
    // The widest label is one of the range's ends: every tick lies between
    // them and has no more digits or signs than they have.
    const FrostGraphicAxes& axes = AxesOfGraphicType(graphType_);
    const QFontMetricsF metrics(leftAxis_->labelsFont());
    double width = 0;
    for (double end : {viewY_.Minimum, viewY_.Maximum, 0.0})
        width = std::max(width, metrics.horizontalAdvance(LabelOf(end, false, axes.LeftDecimals)));
    return std::ceil(width) + 2;
}

void ChannelChart::SetOnScreen(bool onScreen) {
    if (onScreen == onScreen_) return;
    onScreen_ = onScreen;
    // Going off screen is only recorded; RefreshLabels does nothing while onScreen_ is false.
    if (!onScreen_) return;
    // Whatever changed out of sight is laid out now, for the view as it is;
    // inside a batch the series are being refilled, and its end lays them out.
    labelsKey_.clear();
    if (batchDepth_ > 0) {
        refreshPending_ = true;
        return;
    }
    RefreshLabels();
}

void ChannelChart::RefreshLabels() {
    // A call during a refresh, or while the chart is off screen, does nothing; SetOnScreen catches
    // up later.
    if (refreshing_ || !onScreen_) return;
    ApplyMargins();
    // New margins reach the plot area at the chart's next layout, which would
    // lay every series out once more: lay the chart out before feeding them.
    if (layout() && !layout()->isActivated()) layout()->activate();
    const QRectF area = plotArea();
    // Before the first layout the plot area may have no size; the ticks are then chosen for 80% of
    // the chart's size, and at least one pixel.
    const double width = area.width() > 1 ? area.width() : std::max(1.0, size().width() * 0.8);
    const double height = area.height() > 1 ? area.height() : std::max(1.0, size().height() * 0.8);
    const FrostGraphicAxes& axes = AxesOfGraphicType(graphType_);
    const QFontMetricsF bottomMetrics(bottomAxis_->labelsFont());
    const QFontMetricsF leftMetrics(leftAxis_->labelsFont());
    // The padding puts the time axis a little before the first sample; no
    // label stands there, so "-0:00" must not widen the step.
    const double firstLabel = axes.BottomIsTime && viewX_.Minimum < 0 && viewX_.Maximum > 0 ? 0.0 : viewX_.Minimum;
    // Bottom ticks are spaced by the wider of the first and last labels.
    const double labelWidth =
        std::max(bottomMetrics.horizontalAdvance(LabelOf(firstLabel, axes.BottomIsTime, axes.BottomDecimals)),
                 bottomMetrics.horizontalAdvance(LabelOf(viewX_.Maximum, axes.BottomIsTime, axes.BottomDecimals)));
    const int bottomDecimals = axes.BottomIsTime ? -1 : axes.BottomDecimals;
    const AxisTicks ticksX =
        ChooseAxisTicks(viewX_, axes.BottomStep, width, labelWidth, axes.BottomIsTime, bottomDecimals, MaximumTicks);
    const AxisTicks ticksY =
        ChooseAxisTicks(viewY_, axes.LeftStep, height, leftMetrics.height(), false, axes.LeftDecimals, MaximumTicks);
    // The key holds everything that decides the ticks: the view, both steps and the graph type. An
    // equal key means the kept ticks still hold, and only the series and labels are placed again,
    // for a plot size that may be new.
    const QString key = QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                            .arg(viewX_.Minimum)
                            .arg(viewX_.Maximum)
                            .arg(viewY_.Minimum)
                            .arg(viewY_.Maximum)
                            .arg(ticksX.Step)
                            .arg(ticksY.Step)
                            .arg(graphType_);
    if (key == labelsKey_) {
        FeedSeries(width);
        PlaceLabels();
        return;
    }
    refreshing_ = true;
    labelsKey_ = key;
    KeepTicks(bottomTicks_, ticksX.Values, axes.BottomIsTime, axes.BottomDecimals);
    KeepTicks(leftTicks_, ticksY.Values, false, axes.LeftDecimals);
    FeedSeries(width);
    PlaceLabels();
    refreshing_ = false;
}

void ChannelChart::PlaceLabels() {
    const QRectF area = plotArea();
    const QRectF frame = FrameRect();
    const FrostGraphicAxes& axes = AxesOfGraphicType(graphType_);
    // Text items are pooled: the pool grows as needed and is never cut back, and items beyond
    // count are hidden, so repeated refreshes reuse them.
    auto items = [this](std::vector<QGraphicsSimpleTextItem*>& pool, std::size_t count, const QFont& font) {
        while (pool.size() < count) {
            auto* item = new QGraphicsSimpleTextItem(this);
            item->setBrush(Qt::black);
            pool.push_back(item);
        }
        for (std::size_t i = 0; i < pool.size(); ++i) {
            pool[i]->setFont(font);
            pool[i]->setVisible(i < count);
        }
    };
    // An axis whose plot side has no length gets no labels.
    const std::size_t leftCount = area.height() > 1 ? leftTicks_.size() : 0;
    const std::size_t bottomCount = area.width() > 1 ? bottomTicks_.size() : 0;
    items(leftLabels_, leftCount, leftAxis_->labelsFont());
    items(bottomLabels_, bottomCount, bottomAxis_->labelsFont());
    const double spanY = viewY_.Maximum - viewY_.Minimum;
    for (std::size_t i = 0; i < leftCount; ++i) {
        QGraphicsSimpleTextItem* item = leftLabels_[i];
        item->setText(LabelOf(leftTicks_[i], false, axes.LeftDecimals));
        const QRectF bounds = item->boundingRect();
        const double at = area.bottom() - (leftTicks_[i] - viewY_.Minimum) / spanY * area.height();
        // Left labels end TickRoom plus two pixels left of the plot and are centred on their tick.
        item->setPos(area.left() - TickRoom - 2 - bounds.width(), at - bounds.height() / 2);
    }
    const double spanX = viewX_.Maximum - viewX_.Minimum;
    for (std::size_t i = 0; i < bottomCount; ++i) {
        QGraphicsSimpleTextItem* item = bottomLabels_[i];
        item->setText(LabelOf(bottomTicks_[i], axes.BottomIsTime, axes.BottomDecimals));
        const QRectF bounds = item->boundingRect();
        const double at = area.left() + (bottomTicks_[i] - viewX_.Minimum) / spanX * area.width();
        // Centred under the tick, moved inwards where the frame is nearer than half a label.
        const double left = std::clamp(at - bounds.width() / 2, frame.left() + TextPadding,
                                       frame.right() - TextPadding - bounds.width());
        // Example: for a tick 5 pixels from the frame's left edge and a label 40 wide, the centred
        // label would start 15 pixels outside the frame; the clamp starts it TextPadding inside.
        item->setPos(left, area.bottom() + TickRoom);
    }
    const QRectF titleBounds = bottomTitle_->boundingRect();
    const double labelHeight = std::ceil(QFontMetricsF(bottomAxis_->labelsFont()).height());
    // The bottom title is centred under the plot, below the tick room and one label row plus a
    // pixel.
    bottomTitle_->setPos(area.center().x() - titleBounds.width() / 2, area.bottom() + TickRoom + labelHeight + 1);
    PlaceLeftTitle();
}

// The chart's own rectangle in its coordinates, from which the margins are measured.
QRectF ChannelChart::FrameRect() const { return QRectF(QPointF(0, 0), size()); }

std::vector<ChannelChart::DrawnText> ChannelChart::DrawnTexts() const {
    std::vector<DrawnText> texts;
    auto add = [&texts](TextRole role, const QGraphicsSimpleTextItem* item) {
        // Only visible, non-empty texts count; their rectangles are in the chart's coordinates.
        if (item->isVisible() && !item->text().isEmpty())
            texts.push_back({role, item->text(), item->mapRectToParent(item->boundingRect())});
    };
    add(TextRole::Title, leftTitle_);
    add(TextRole::Title, bottomTitle_);
    for (const auto* item : leftLabels_) add(TextRole::LeftLabel, item);
    for (const auto* item : bottomLabels_) add(TextRole::BottomLabel, item);
    return texts;
}

QString ChannelChart::FeedKey(double width) const {
    // The report gets an empty key, so only fed_ decides when its series are copied. On screen, a
    // change in the view's start or in pixels per unit re-feeds every series, because the thinning
    // depends on both; a change of the vertical range alone keeps the thinned points.
    if (style_ != ChannelChartStyle::Screen) return QString();
    return QStringLiteral("%1 %2").arg(viewX_.Minimum).arg(width / (viewX_.Maximum - viewX_.Minimum));
}

void ChannelChart::FeedSeries(double width) {
    // The report goes to printers and vector files: every point, whatever the size.
    const bool thinned = style_ == ChannelChartStyle::Screen;
    const double pixelsPerUnit = width / (viewX_.Maximum - viewX_.Minimum);
    const QString key = FeedKey(width);
    if (key != feedKey_) fed_.assign(series_.size(), false);
    feedKey_ = key;
    for (std::size_t i = 0; i < series_.size(); ++i) {
        if (fed_[i]) continue;
        fed_[i] = true;
        // Each series not yet fed is copied once. Example: a 1000-pixel plot over 3600 seconds
        // gives columns 3.6 seconds wide, and a long run within one column keeps at most four
        // points.
        series_[i]->replace(thinned ? ThinnedToColumns(points_[i], viewX_.Minimum, pixelsPerUnit) : points_[i]);
    }
    const QRectF area = plotArea();
    // Curves and grid follow every view change, even when no series was re-fed.
    for (ChartCurveItem* curve : curves_) curve->SetPlot(area, viewX_, viewY_);
    PlaceGrid(area);
}

void ChannelChart::ApplyMargins() {
    // Example: a chart 500 wide with a title 30 wide and left labels 40 wide gets a left margin of
    // ceil(5 + 4 + 30 + 4 + 40) = 83.
    const QSizeF chartSize = size();
    const double titleWidth = std::max(LeftTitleWidth, leftTitle_->boundingRect().width());
    const double labelHeight = QFontMetricsF(bottomAxis_->labelsFont()).height();
    const double bottomTitleHeight = QFontMetricsF(bottomTitle_->font()).height();
    const double leftLabelHeight = QFontMetricsF(leftAxis_->labelsFont()).height();
    // Room outside the plot, from the frame inwards: the margin of the
    // graph's set-up, then the title and the labels whole.
    const QMargins margins(static_cast<int>(std::ceil(chartSize.width() * 0.01 + TextPadding + titleWidth +
                                                      TextPadding + LeftLabelWidth())),
                           static_cast<int>(std::ceil(chartSize.height() * 0.04 + leftLabelHeight / 2)),
                           static_cast<int>(std::ceil(chartSize.width() * 0.04)),
                           static_cast<int>(std::ceil(chartSize.height() * 0.01 + std::ceil(labelHeight) + 1 +
                                                      bottomTitleHeight + TextPadding)));
    // Margins are set only when they differ, because each change lays the chart out again.
    if (margins != this->margins()) setMargins(margins);
}

void ChannelChart::PlaceLeftTitle() {
    const QRectF area = plotArea();
    const QRectF bounds = leftTitle_->boundingRect();
    const QRectF frame = FrameRect();
    // The title is centred on the plot vertically and clamped to stay TextPadding inside the
    // frame. The max keeps the upper bound of the clamp from falling below its lower bound on a
    // chart shorter than the title, and a plot with no height puts the title at the top.
    const double top = area.height() > 0 ? area.center().y() - bounds.height() / 2 : 0;
    leftTitle_->setPos(frame.left() + size().width() * 0.01 + TextPadding,
                       std::clamp(top, frame.top() + TextPadding,
                                  std::max(frame.top() + TextPadding, frame.bottom() - TextPadding - bounds.height())));
}

void ChannelChart::RenderInto(QPainter& painter, const QRectF& target) {
    // A chart outside any scene gets a scene of its own, which it keeps until the chart is
    // destroyed.
    if (!scene()) {
        ownScene_ = std::make_unique<QGraphicsScene>();
        ownScene_->addItem(this);
    }
    setPos(0, 0);
    // The chart is sized to the target, then laid out, given its margins, laid out again and
    // labelled, so the labels are placed for the plot area that is drawn.
    resize(target.size());
    if (layout()) layout()->activate();
    ApplyMargins();
    if (layout()) layout()->activate();
    // Clearing the key makes the ticks be chosen anew for this size.
    labelsKey_.clear();
    RefreshLabels();
    if (layout()) layout()->activate();
    PlaceLeftTitle();
    // The scene rectangle that starts at the origin and has the target's size is drawn onto
    // target; the chart, placed at 0,0, fills it.
    scene()->render(&painter, target, QRectF(QPointF(0, 0), target.size()), Qt::IgnoreAspectRatio);
}

}  // namespace zemvalkorta
