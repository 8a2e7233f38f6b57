#pragma once

// A chart's grid lines and tick marks at its labels' values, drawn by the
// chart. Qt's category axes make items of their own for every category and
// lay the chart out again whenever the categories change, which they did at
// nearly every step through the measurement list.

#include <QGraphicsItem>
#include <QPen>
#include <vector>

namespace zemvalkorta {

class ChartGridItem : public QGraphicsItem {
public:
    ChartGridItem(const QPen& gridPen, const QPen& tickPen, QGraphicsItem* parent);

    // The plot area in the parent's coordinates; the lines' places in it, in
    // the parent's coordinates too: verticals across the bottom, horizontals
    // along the left. Places outside the area are left out.
    void SetLines(const QRectF& area, std::vector<double> verticals, std::vector<double> horizontals);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPen gridPen_;
    QPen tickPen_;
    QRectF area_;
    std::vector<double> verticals_;
    std::vector<double> horizontals_;
};

}  // namespace zemvalkorta
