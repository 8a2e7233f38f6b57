#include "ui/ChartCurveItem.h"

#include <QPainter>
#include <QPolygonF>
#include <QXYSeries>
#include <cmath>

namespace zemvalkorta {

namespace {

// Above the axes' grid and lines, as Qt places its own series.
constexpr double CurveZValue = 4;

}  // namespace

ChartCurveItem::ChartCurveItem(const QXYSeries& series, QGraphicsItem* parent)
    : QGraphicsItem(parent), series_(series) {
    setZValue(CurveZValue);
    setAcceptedMouseButtons(Qt::NoButton);
}

void ChartCurveItem::SetPlot(const QRectF& area, const AxisRange& horizontal, const AxisRange& vertical) {
    if (area != area_) prepareGeometryChange();
    area_ = area;
    horizontal_ = horizontal;
    vertical_ = vertical;
    update();
}

QRectF ChartCurveItem::boundingRect() const {
    // The pen's half width may stand out of the plot; the clip keeps the line in it.
    return area_.adjusted(-2, -2, 2, 2);
}

void ChartCurveItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QList<QPointF> points = series_.points();
    const double spanX = horizontal_.Maximum - horizontal_.Minimum;
    const double spanY = vertical_.Maximum - vertical_.Minimum;
    if (points.size() < 2 || area_.isEmpty() || !(spanX > 0) || !(spanY > 0)) return;
    const double scaleX = area_.width() / spanX;
    const double scaleY = area_.height() / spanY;
    painter->save();
    painter->setClipRect(area_, Qt::IntersectClip);
    painter->setPen(series_.pen());
    // A sample that is not a number leaves a gap in the line.
    QPolygonF run;
    run.reserve(points.size());
    const auto draw = [&] {
        if (run.size() > 1) painter->drawPolyline(run);
        run.clear();
    };
    for (const QPointF& point : points) {
        const double x = area_.left() + (point.x() - horizontal_.Minimum) * scaleX;
        const double y = area_.bottom() - (point.y() - vertical_.Minimum) * scaleY;
        if (std::isfinite(x) && std::isfinite(y))
            run.append(QPointF(x, y));
        else
            draw();
    }
    draw();
    painter->restore();
}

}  // namespace zemvalkorta
