/*
 * Paints a scale strip with a tick at each frost-grade interval boundary and grade labels along
 * the top. When data is set and its grade row is valid, it also paints that row's boundary values
 * as a second label line, a coloured mark for each channel and a black mark for the average.
 * ShowTetta stores the values and colours and schedules a repaint. ClearTettaPaintBox only drops
 * HasData, so just the scale is painted. The ink boxes of all labels are collected while drawing,
 * so DrawMark can break its line around them and place its foot below the lowest label it passes.
 */
#include "ui/TettaPaintBox.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace zemvalkorta {

namespace {

constexpr int TickTop = 1;
constexpr int TickBottom = 8;
// Marks span rows 1 to 21 inclusive, through both label lines, while ticks stop at row 8.
constexpr int MarkTop = 1;
constexpr int MarkBottom = 21;
constexpr int FootHeight = 4;  // the triangle under the labels that carries a mark among them

// Returns the ink's box with a pixel of room around it, which marks keep clear of.
QRect DrawTextAt(QPainter& painter, int x, int y, const QString& text) {
    // Positions name the top-left corner of the text, as the scale was laid out.
    const QPoint baseline(x, y + painter.fontMetrics().ascent());
    painter.drawText(baseline, text);
    // tightBoundingRect is relative to the baseline origin, so moving it by the baseline point
    // gives the box in widget coordinates.
    return painter.fontMetrics().tightBoundingRect(text).translated(baseline).adjusted(-1, -1, 1, 1);
}

void DrawVertical(QPainter& painter, int x, int top, int bottom, const QColor& colour) {
    // Both ends are inclusive: a tick from 1 to 8 is 8 pixels tall.
    painter.fillRect(QRect(x, top, 1, bottom - top + 1), colour);
}

// A mark of `width` pixels from x: its line is left out where it would cross
// a label, and a small triangle under the labels keeps it visible however
// many labels it passes.
void DrawMark(QPainter& painter, int x, int width, const QColor& colour, const std::vector<QRect>& texts) {
    for (int column = x; column < x + width; ++column) {
        int top = MarkTop;
        // The loop runs one row past MarkBottom so the run still open at the bottom is drawn. With
        // no label in the column, y = 22 draws rows 1 to 21.
        for (int y = MarkTop; y <= MarkBottom + 1; ++y) {
            const bool free = y <= MarkBottom && std::none_of(texts.begin(), texts.end(), [&](const QRect& text) {
                                  return text.contains(column, y);
                              });
            if (free) continue;
            // Skips the empty run between two adjacent covered pixels.
            if (y > top) DrawVertical(painter, column, top, y - 1, colour);
            top = y + 1;
        }
    }
    // The foot goes one row under the lowest label within FootHeight pixels of the mark on either
    // side; with none, it starts at row 22.
    int footTop = MarkBottom + 1;
    for (const QRect& text : texts)
        if (text.right() >= x - FootHeight && text.left() <= x + width + FootHeight)
            footTop = std::max(footTop, text.bottom() + 1);
    // Each row is one pixel wider on each side than the one above. For a 2-pixel mark, row 3 spans
    // 8 pixels from x-3.
    for (int row = 0; row < FootHeight; ++row)
        painter.fillRect(QRect(x - row, footTop + row, width + 2 * row, 1), colour);
}

}  // namespace

TettaPaintBox::TettaPaintBox(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setMinimumHeight(TettaPaintBoxHeight);
}

QSize TettaPaintBox::sizeHint() const {
    // Room for the first tick offset, every interval and 40 pixels beyond.
    return {TettaFirstTickX + TettaIntervalPixels * FrostGradeCount + 40, TettaPaintBoxHeight};
}
// A zero minimum width lets the strip be squeezed narrower than its scale; the height stays fixed.
QSize TettaPaintBox::minimumSizeHint() const { return {0, TettaPaintBoxHeight}; }

void TettaPaintBox::ShowTetta(const TettaStripValues& values, const std::array<QColor, ChannelCount>& channelColours) {
    values_ = values;
    channelColours_ = channelColours;
    update();
}

void TettaPaintBox::ClearTettaPaintBox() {
    // The stored values are kept but ignored, because painting stops once HasData is false.
    values_.HasData = false;
    update();
}

void TettaPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TettaPaintBoxPaint(painter);
}

void TettaPaintBox::TettaPaintBoxPaint(QPainter& painter) const {
    // Both return paths below restore this state.
    painter.save();
    painter.setPen(Qt::black);
    for (int i = 0; i <= FrostGradeCount; ++i)
        DrawVertical(painter, TettaFirstTickX + TettaIntervalPixels * i, TickTop, TickBottom, Qt::black);

    QFont font = this->font();
    font.setPointSize(7);
    painter.setFont(font);
    std::vector<QRect> texts;
    texts.push_back(DrawTextAt(painter, 2, 0, QStringLiteral("F")));
    for (int i = 0; i < FrostGradeCount; ++i)
        texts.push_back(DrawTextAt(painter, 60 + TettaIntervalPixels * i, 0,
                                   QString::number(FrostGrades[static_cast<std::size_t>(i)])));

    // Computed before the HasData check; an out-of-range row ends painting after the scale and
    // grade labels.
    const int row = GradeRow(values_.GeometryKind, values_.ConcreteKind);
    if (!values_.HasData || row < 0 || row >= FrostRowCount) {
        painter.restore();
        return;
    }

    font.setPointSize(8);
    painter.setFont(font);
    texts.push_back(DrawTextAt(painter, 2, 10, QStringLiteral("Θx10³")));
    const FrostRow& boundaries = FrostTable[static_cast<std::size_t>(row)];
    QLocale locale;
    // Boundaries show with two decimals in the current locale's decimal sign, without group
    // separators.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    for (int i = 0; i < FrostBoundaryCount; ++i) {
        const double boundary = boundaries[static_cast<std::size_t>(i)];
        // Sentinel boundaries get no label.
        if (boundary == FrostNoUpperLimit || boundary == FrostRowEnd || boundary == FrostNoBoundary) continue;
        texts.push_back(DrawTextAt(painter, 30 + TettaIntervalPixels * i, 10, locale.toString(boundary, 'f', 2)));
    }

    for (int channel = 0; channel < ChannelCount; ++channel) {
        const int position = TettaPosition(values_.GeometryKind, values_.ConcreteKind,
                                           values_.ChannelTetta[static_cast<std::size_t>(channel)]);
        // A position of -1 means the value has no place on the scale.
        if (position == -1) continue;
        const QColor& colour = channelColours_[static_cast<std::size_t>(channel)];
        // A channel mark covers position-1 and position, so a mean at the same position covers its
        // right pixel.
        DrawMark(painter, TettaFirstTickX + position - 1, 2, colour, texts);
    }
    // Last, so that it lies over a channel mark at the same place.
    const int mean = TettaPosition(values_.GeometryKind, values_.ConcreteKind, values_.AverageTetta);
    if (mean != -1) DrawMark(painter, TettaFirstTickX + mean, 1, Qt::black, texts);
    painter.restore();
}

}  // namespace zemvalkorta
