#pragma once

// The warning over the measurement list when the records and their history
// disagree: one sentence and "Подробнее…", which lists every finding.

#include <QFrame>
#include <QStringList>

class QLabel;

namespace zemvalkorta {

class IntegrityBar : public QFrame {
    Q_OBJECT
public:
    explicit IntegrityBar(QWidget* parent = nullptr);

    void ShowFindings(const QString& summary, const QStringList& lines);
    const QStringList& Lines() const { return lines_; }

private:
    QLabel* text_;
    QStringList lines_;
};

}  // namespace zemvalkorta
