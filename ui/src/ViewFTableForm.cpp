/*
 * Builds a read-only dialog of the frost-resistance table. It shows captions, then a grid whose
 * first row lists grades and whose next five rows give, for one geometry and concrete-kind pair,
 * the boundary range per grade; cells with a range are tinted. FrostRangeText turns two adjacent
 * boundaries of a table row into one cell's text. The dialog's frame is moved into a scroll area
 * that asks for room for the whole grid. The constructor fills the grid, then FitGrid fixes its
 * size, and the event filter adds or removes the horizontal scroll bar's height on a fixed-height
 * dialog as the bar shows or hides.
 */
#include "ui/ViewFTableForm.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <utility>

#include "core/FrostGrading.h"
#include "ui/CatalogueTexts.h"
#include "ui/DialogLayout.h"
#include "ui/LocaleNumbers.h"

namespace zemvalkorta {
namespace {

// (geometry, concrete kind) of the five rows shown; the 70 mm cubes are left out.
constexpr std::array<std::pair<int, int>, 5> ShownRows{{{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}}};

// A header row, the five shown rows and one extra row.
constexpr int GridRowCount = 7;
// This row stays in the grid at zero height, so it never shows.
constexpr int HiddenRow = 6;

// Tint for cells that have a range text.
QColor FilledCellColor() { return QColor(192, 220, 192); }

}  // namespace

// NoUpperLimit is checked first, so it wins over RowEnd. Two real boundaries are both formatted
// with "0.00" and joined by a hyphen; any other pairing gives an empty text, which leaves the cell
// white.
QString FrostRangeText(double upper, double lower) {
    if (upper == FrostNoUpperLimit) return QStringLiteral(">") + FormatPattern("0.00", lower);
    if (lower == FrostRowEnd) return QStringLiteral("<") + FormatPattern("0.00", upper);
    if (upper != FrostNoBoundary && lower != FrostNoBoundary)
        return FormatPattern("0.00", upper) + QStringLiteral("-") + FormatPattern("0.00", lower);
    return {};
}

namespace {

// Asks for room for the whole table: a screen too small for it makes the window smaller
// (WindowsOnScreen.h), and the table then scrolls.
class WholeTableScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        // The content's hint plus the frame on both sides, so the dialog asks for the whole table
        // unscrolled; with no widget set, the base hint is used.
        return widget() != nullptr ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};

}  // namespace

TViewFTableForm::TViewFTableForm(QWidget* parent) : QDialog(parent) {
    QFrame* bevel = SetUpDialog(this, QStringLiteral("Таблица морозостойкостей"));
    // Assumes SetUpDialog gave the dialog a box layout.
    auto* dialogLayout = static_cast<QBoxLayout*>(layout());
    dialogLayout->removeWidget(bevel);
    scroller_ = new WholeTableScrollArea(this);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setWidgetResizable(true);
    scroller_->setWidget(bevel);
    // Inserted at the top with stretch 1, the scroll area takes the spare height above the button
    // row.
    dialogLayout->insertWidget(0, scroller_, 1);
    // Lets eventFilter see the bar's show and hide events.
    scroller_->horizontalScrollBar()->installEventFilter(this);
    auto* bevelLayout = LayOutFrame<QVBoxLayout>(bevel, {8, 8, 8, 8}, 6);

    // The three captions read as one sentence; it is longer than the table in most fonts, so the theta
    // sign and the last caption go on a second line instead of past the window's edge.
    bevelLayout->addWidget(new QLabel(QStringLiteral("Максимальное относительное увеличение разности объёмной "
                                                     "деформации бетонного и стандартного образцов"),
                                      bevel));
    auto* captions = new QHBoxLayout;
    captions->setSpacing(4);
    auto* thetaLabel = new QLabel(QStringLiteral("Θx10³"), bevel);
    thetaLabel->setObjectName(QStringLiteral("TettaLabel"));
    captions->addWidget(thetaLabel);
    captions->addWidget(new QLabel(QStringLiteral("для марки бетона по морозостойкости"), bevel));
    // The stretch keeps both captions packed to the left.
    captions->addStretch(1);
    bevelLayout->addLayout(captions);

    // One label column plus one column per grade.
    FTableStringGrid = new QTableWidget(GridRowCount, FrostGradeCount + 1, bevel);
    FTableStringGrid->horizontalHeader()->hide();
    FTableStringGrid->verticalHeader()->hide();
    FTableStringGrid->horizontalHeader()->setDefaultSectionSize(50);
    // Allows the hidden row's zero height.
    FTableStringGrid->verticalHeader()->setMinimumSectionSize(0);
    FTableStringGrid->verticalHeader()->setDefaultSectionSize(18);
    FTableStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTableStringGrid->setSelectionMode(QAbstractItemView::NoSelection);
    FTableStringGrid->setFocusPolicy(Qt::NoFocus);
    // The grid never scrolls itself; scroller_ scrolls it at its fixed size.
    FTableStringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FTableStringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Left alignment keeps the fixed-size grid from being stretched.
    bevelLayout->addWidget(FTableStringGrid, 0, Qt::AlignLeft);

    BitBtn1 = MakeDialogButton(QStringLiteral("Закрыть"), this);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    AddButtonRow(this, {BitBtn1});

    // FitGrid sizes columns and rows to their item texts, so it must follow FormCreate. The dialog
    // is fitted once the grid's size is fixed.
    FormCreate();
    FitGrid();
    FitDialog(this, QSize(882, 191));
}

bool TViewFTableForm::eventFilter(QObject* watched, QEvent* event) {
    // Made narrower than the table, the window grows by the scroll bar that then shows under it,
    // so that every row still shows; and gives the height back when the bar goes.
    if (watched == scroller_->horizontalScrollBar() && minimumHeight() == maximumHeight()) {
        const int bar = scroller_->horizontalScrollBar()->height();
        // With a 17-pixel bar, a 240-pixel dialog becomes 257 and returns to 240 on Hide.
        if (event->type() == QEvent::Show) setFixedHeight(height() + bar);
        if (event->type() == QEvent::Hide) setFixedHeight(height() - bar);
    }
    // Events are never consumed here.
    return QDialog::eventFilter(watched, event);
}

void TViewFTableForm::FitGrid() {
    // The original widths (196 and 50, rows of 18) are the least; a wider font widens the columns to their texts.
    FTableStringGrid->resizeColumnsToContents();
    FTableStringGrid->setColumnWidth(0, std::max(196, FTableStringGrid->columnWidth(0)));
    for (int column = 1; column < FTableStringGrid->columnCount(); ++column)
        FTableStringGrid->setColumnWidth(column, std::max(50, FTableStringGrid->columnWidth(column)));
    // The grid's width is the sum of its final column widths.
    int width = 0;
    for (int column = 0; column < FTableStringGrid->columnCount(); ++column)
        width += FTableStringGrid->columnWidth(column);
    int height = 0;
    // Only the visible rows count toward the height; the hidden row is excluded.
    for (int row = 0; row < HiddenRow; ++row) {
        FTableStringGrid->resizeRowToContents(row);
        FTableStringGrid->setRowHeight(row, std::max(18, FTableStringGrid->rowHeight(row)));
        height += FTableStringGrid->rowHeight(row);
    }
    FTableStringGrid->setRowHeight(HiddenRow, 0);
    const int frame = 2 * FTableStringGrid->frameWidth();
    // Adding the frame on both sides makes the grid exactly fit its cells. With a 1-pixel frame,
    // it is 2 pixels wider and taller than its cells.
    FTableStringGrid->setFixedSize(width + frame, height + frame);
}

void TViewFTableForm::FormCreate() {
    FTableStringGrid->setRowHeight(HiddenRow, 0);
    QFont headerFont = font();
    headerFont.setPointSize(8);
    // Range values always use 8-point Arial, while labels keep the dialog's font family at 8
    // points.
    QFont valueFont(QStringLiteral("Arial"), 8);

    auto place = [this](int row, int column, const QString& text, const QFont& cellFont, const QColor& background) {
        auto* item = new QTableWidgetItem(text);
        item->setFont(cellFont);
        item->setBackground(background);
        FTableStringGrid->setItem(row, column, item);
    };
    for (int column = 1; column <= FrostGradeCount; ++column)
        place(0, column, QStringLiteral("  F%1").arg(FrostGrades[column - 1]), headerFont, palette().window().color());
    for (int shown = 0; shown < int(ShownRows.size()); ++shown) {
        const auto [geometry, concrete] = ShownRows[shown];
        // Row 0 is the grade header, so shown rows start at 1.
        const int row = shown + 1;
        place(row, 0, GeometryText(geometry) + QStringLiteral(", ") + ConcreteKindText(concrete), headerFont,
              palette().window().color());
        // The row index from GradeRow is not range-checked here.
        const FrostRow& boundaries = FrostTable[std::size_t(GradeRow(geometry, concrete))];
        for (int column = 1; column <= FrostGradeCount; ++column) {
            // Column c takes boundaries c-1 and c: column 1 reads entries 0 and 1, so each
            // FrostRow must hold FrostGradeCount+1 entries.
            const QString text = FrostRangeText(boundaries[column - 1], boundaries[column]);
            place(row, column, text, valueFont, text.isEmpty() ? QColor(Qt::white) : FilledCellColor());
        }
    }
}

}  // namespace zemvalkorta
