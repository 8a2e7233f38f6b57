/*
 * Draws a plot's grid lines and the tick marks outside its left and bottom edges, given as x and y
 * positions already in item coordinates. SetLines replaces the area and both position lists and
 * schedules a repaint; paint then makes two passes over the same lists, first the grid pen across
 * the whole area, then the tick pen on the outer ticks, so ticks are drawn over the grid.
 */
#include "ui/ChartGridItem.h"

#include <QPainter>
#include <utility>

namespace zemvalkorta {

namespace {

// Where Qt places an axis' grid lines, under its line and the series.
constexpr double GridZValue = 2;
// The tick marks stand this far out of the plot, as Qt draws them.
constexpr double TickLength = 4;

}  // namespace

ChartGridItem::ChartGridItem(const QPen& gridPen, const QPen& tickPen, QGraphicsItem* parent)
    : QGraphicsItem(parent), gridPen_(gridPen), tickPen_(tickPen) {
    setZValue(GridZValue);
    setAcceptedMouseButtons(Qt::NoButton);
}

void ChartGridItem::SetLines(const QRectF& area, std::vector<double> verticals, std::vector<double> horizontals) {
    // Only the area feeds boundingRect, so only a change of area needs Qt told before the geometry
    // moves.
    if (area != area_) prepareGeometryChange();
    area_ = area;
    verticals_ = std::move(verticals);
    horizontals_ = std::move(horizontals);
    update();
}

// Ticks stick out by TickLength to the left and below the area; the extra 2 on every side leaves
// room for the pen's width.
QRectF ChartGridItem::boundingRect() const { return area_.adjusted(-TickLength - 2, -2, 2, TickLength + 2); }

void ChartGridItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (area_.isEmpty()) return;
    painter->save();
    for (const bool grid : {true, false}) {
        painter->setPen(grid ? gridPen_ : tickPen_);
        for (double x : verticals_) {
            // Positions outside the area, edges included as inside, are skipped for both the grid
            // line and its tick.
            if (x < area_.left() || x > area_.right()) continue;
            if (grid)
                painter->drawLine(QLineF(x, area_.top(), x, area_.bottom()));
            else
                painter->drawLine(QLineF(x, area_.bottom(), x, area_.bottom() + TickLength));
        }
        for (double y : horizontals_) {
            if (y < area_.top() || y > area_.bottom()) continue;
            if (grid)
                painter->drawLine(QLineF(area_.left(), y, area_.right(), y));
            else
                painter->drawLine(QLineF(area_.left() - TickLength, y, area_.left(), y));
        }
    }
    painter->restore();
}

}  // namespace zemvalkorta
