#pragma once

// The report-kind dialog: only the current measurement, or every measurement
// of the project.

#include <QDialog>

#include "report/ProtocolCover.h"

class QLineEdit;
class QRadioButton;

namespace zemvalkorta {

class TSelectReportTypeForm : public QDialog {
    Q_OBJECT

public:
    explicit TSelectReportTypeForm(QWidget* parent = nullptr);

    // 0 ticks the current-measurement option, anything else the other one.
    void SetReportKind(int kind);
    int GetReportKind() const;

    QRadioButton* CurrentRecordRadioButton() const { return currentRecordRadioButton_; }
    QRadioButton* AllRecordsRadioButton() const { return allRecordsRadioButton_; }

    // A report that is a test protocol asks for its customer and object too.
    void ShowProtocolFields(bool shown);
    QString Customer() const;
    QString Object() const;
    QLineEdit* CustomerEdit() const { return customerEdit_; }
    QLineEdit* ObjectEdit() const { return objectEdit_; }

private:
    QRadioButton* currentRecordRadioButton_;
    QRadioButton* allRecordsRadioButton_;
    QWidget* protocolFields_;
    QLineEdit* customerEdit_;
    QLineEdit* objectEdit_;
};

}  // namespace zemvalkorta
