#pragma once

// A chart's line, drawn by the chart from a series that holds its points.
// Qt's own line series outlines every line it is given, for hit tests this
// program never makes: outlining was the largest part of showing a
// measurement, at every step through the list.

#include <QGraphicsItem>

#include "core/FrostGraphicAxis.h"

class QXYSeries;

namespace zemvalkorta {

class ChartCurveItem : public QGraphicsItem {
public:
    // The series' points and pen are drawn; the series outlives the item.
    ChartCurveItem(const QXYSeries& series, QGraphicsItem* parent);

    // The plot area in the parent's coordinates and the view shown in it.
    void SetPlot(const QRectF& area, const AxisRange& horizontal, const AxisRange& vertical);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    const QXYSeries& series_;
    QRectF area_;
    AxisRange horizontal_{0.0, 1.0};
    AxisRange vertical_{0.0, 1.0};
};

}  // namespace zemvalkorta
