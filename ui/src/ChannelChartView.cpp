/*
 * Turns a ChannelChart into an interactive widget: wheel turns zoom around the pointer, a
 * left-button drag pans, and a left double click resets the view. Each pointer move inside the
 * widget emits, through PointerReadout, the readout text under the pointer, and leaving the widget
 * emits an empty text. Mouse tracking is on, so moves with no button held also produce readouts.
 * Show and hide events tell the chart whether it is on screen; it starts off screen.
 */
#include "ui/ChannelChartView.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "ui/ChannelChart.h"

namespace zemvalkorta {

ChannelChartView::ChannelChartView(QWidget* parent)
    : QChartView(new ChannelChart(ChannelChartStyle::Screen, ChannelChartSeriesCount), parent),
      chart_(static_cast<ChannelChart*>(chart())) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMouseTracking(true);
    setRubberBand(QChartView::NoRubberBand);
    setRenderHint(QPainter::Antialiasing, false);
    // Until its page comes to the front, the chart only keeps its data.
    chart_->SetOnScreen(false);
}

void ChannelChartView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 per wheel notch, so one notch forward gives factor 0.8 and one back gives
    // 0.8^-1 = 1.25; a half-notch delta of 60 gives about 0.894. A purely horizontal turn has y 0
    // and is left unaccepted.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    chart_->ZoomAround(mapToScene(event->position().toPoint()), std::pow(0.8, notches));
    event->accept();
}

void ChannelChartView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        lastDragPosition_ = event->position();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void ChannelChartView::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        // Pans by the pointer's move since the last event, e.g. from (100, 50) to (110, 45) passes
        // (10, -5); the stored position is then advanced so steps are not counted twice.
        chart_->PanByPixels(event->position() - lastDragPosition_);
        lastDragPosition_ = event->position();
    }
    Q_EMIT PointerReadout(chart_->ReadoutAt(mapToScene(event->position().toPoint())));
    event->accept();
}

void ChannelChartView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        unsetCursor();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void ChannelChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        chart_->ResetView();
        event->accept();
        return;
    }
    QChartView::mouseDoubleClickEvent(event);
}

void ChannelChartView::leaveEvent(QEvent* event) {
    Q_EMIT PointerReadout(QString());
    QChartView::leaveEvent(event);
}

void ChannelChartView::showEvent(QShowEvent* event) {
    chart_->SetOnScreen(true);
    QChartView::showEvent(event);
}

void ChannelChartView::hideEvent(QHideEvent* event) {
    // The base class runs before the chart is marked off screen, the reverse of showEvent's order.
    QChartView::hideEvent(event);
    chart_->SetOnScreen(false);
}

}  // namespace zemvalkorta
