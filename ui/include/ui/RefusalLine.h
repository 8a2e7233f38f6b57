#pragma once

// The line under a dialog's fields that names a value the dialog cannot take
// and says why ("Коэффициент a0: не число"). The field is marked and gets the
// focus with its text as typed; editing it takes the mark and the line away.

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QString>

namespace zemvalkorta {

class RefusalLine : public QLabel {
    Q_OBJECT
public:
    explicit RefusalLine(QWidget* parent);

    void Refuse(QLineEdit* field, const QString& name, const QString& reason);
    void Clear();
    QLineEdit* RefusedField() const { return field_; }

private:
    QPointer<QLineEdit> field_;
    QPalette fieldPalette_;
};

}  // namespace zemvalkorta
