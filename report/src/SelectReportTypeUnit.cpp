/*
 * A dialog that asks whether a report covers the current record or all records of the project. It
 * also holds customer and object fields that stay hidden until ShowProtocolFields shows them. The
 * size is fixed at no less than 270 by 97 and is recomputed each time the fields are shown or
 * hidden. GetReportKind maps the choice to 0 or 1, and Customer and Object return the trimmed
 * texts.
 */
#include "report/SelectReportTypeUnit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zemvalkorta {

TSelectReportTypeForm::TSelectReportTypeForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      currentRecordRadioButton_(new QRadioButton(QStringLiteral("Включить в отчёт только текущую запись"))),
      allRecordsRadioButton_(new QRadioButton(QStringLiteral("Включить в отчёт все записи проекта"))),
      protocolFields_(new QGroupBox(QStringLiteral("Протокол испытаний"))),
      customerEdit_(new QLineEdit),
      objectEdit_(new QLineEdit) {
    setWindowTitle(QStringLiteral("Выбор типа отчёта"));
    auto* frame = new QGroupBox;
    // Both radio buttons share one parent, so Qt makes them exclusive: checking one unchecks the
    // other.
    auto* options = new QVBoxLayout(frame);
    options->addWidget(currentRecordRadioButton_);
    options->addWidget(allRecordsRadioButton_);

    auto* protocol = new QFormLayout(protocolFields_);
    protocol->addRow(QStringLiteral("Заказчик:"), customerEdit_);
    protocol->addRow(QStringLiteral("Объект испытаний:"), objectEdit_);
    // What the cover page holds on one line.
    customerEdit_->setMaxLength(MaximumOrderTextLength);
    objectEdit_->setMaxLength(MaximumOrderTextLength);
    customerEdit_->setMinimumWidth(320);
    // Hiding the fields before the first sizing keeps them out of the initial size hint.
    protocolFields_->hide();

    auto* buttons = new QDialogButtonBox;
    QPushButton* apply = buttons->addButton(QStringLiteral("Применить"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    apply->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(frame);
    layout->addWidget(protocolFields_);
    layout->addWidget(buttons);
    // The fixed client size of the form; the texts decide when they need more.
    setFixedSize(QSize(270, 97).expandedTo(sizeHint()));
    SetReportKind(0);
    // The dialog is centred on its screen's free area, and stays where it is when it has no
    // screen.
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

// Any kind other than 0 checks all records. For example, 2 selects all records and GetReportKind
// then reads it back as 1.
void TSelectReportTypeForm::SetReportKind(int kind) {
    (kind == 0 ? currentRecordRadioButton_ : allRecordsRadioButton_)->setChecked(true);
}

void TSelectReportTypeForm::ShowProtocolFields(bool shown) {
    protocolFields_->setVisible(shown);
    // A fixed size sets the minimum equal to the maximum, so both limits are lifted first.
    // Otherwise the new size hint would stay held to the old size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout()->activate();
    setFixedSize(QSize(270, 97).expandedTo(sizeHint()));
}

// simplified() trims the ends and collapses inner runs of whitespace to a single space.
QString TSelectReportTypeForm::Customer() const { return customerEdit_->text().simplified(); }

QString TSelectReportTypeForm::Object() const { return objectEdit_->text().simplified(); }

int TSelectReportTypeForm::GetReportKind() const { return currentRecordRadioButton_->isChecked() ? 0 : 1; }

}  // namespace zemvalkorta
