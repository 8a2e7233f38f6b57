#pragma once

// The grading table: which range of theta x 10^3 gives which grade F.

#include <QDialog>
#include <QString>

class QTableWidget;
class QPushButton;
class QEvent;
class QScrollArea;

namespace zemvalkorta {

// Text of one cell: the range between two boundaries of a grading row.
QString FrostRangeText(double upper, double lower);

class TViewFTableForm : public QDialog {
    Q_OBJECT
public:
    explicit TViewFTableForm(QWidget* parent = nullptr);

    QTableWidget* FTableStringGrid;
    QPushButton* BitBtn1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FitGrid();

    QScrollArea* scroller_ = nullptr;  // the window smaller than the screen asks scrolls the table
};

}  // namespace zemvalkorta
