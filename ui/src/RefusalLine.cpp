#include "ui/RefusalLine.h"

#include <QLineEdit>

namespace zemvalkorta {
namespace {

const QColor RefusedText(170, 0, 0);
const QColor MarkedField(255, 214, 214);

}  // namespace

RefusalLine::RefusalLine(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("RefusalLabel"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, RefusedText);
    setPalette(palette);
    setWordWrap(false);
    hide();
}

void RefusalLine::Refuse(QLineEdit* field, const QString& name, const QString& reason) {
    Clear();
    field_ = field;
    fieldPalette_ = field->palette();
    QPalette marked = fieldPalette_;
    marked.setColor(QPalette::Base, MarkedField);
    field->setPalette(marked);
    connect(field, &QLineEdit::textEdited, this, &RefusalLine::Clear);
    setText(name + QStringLiteral(": ") + reason);
    show();
    field->setFocus(Qt::OtherFocusReason);
}

void RefusalLine::Clear() {
    if (field_) {
        field_->disconnect(this);
        field_->setPalette(fieldPalette_);
    }
    field_ = nullptr;
    // The line keeps its place once shown, so that the dialog does not jump while the field is corrected.
    clear();
}

}  // namespace zemvalkorta
