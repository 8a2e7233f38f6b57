/*
 * Asks for the operator's name in a modal text-input dialog prefilled with the current name, with
 * its field widened to fit a long full name or the current one, whichever is wider, and returns
 * the entered text on acceptance or nothing when cancelled.
 */
#include "ui/OperatorNameDialog.h"

#include <QInputDialog>
#include <QLineEdit>
#include <algorithm>

namespace zemvalkorta {

std::optional<QString> AskOperatorName(QWidget* parent, const QString& current) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Оператор"));
    dialog.setLabelText(QStringLiteral("Имя оператора:"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(current);
    if (auto* field = dialog.findChild<QLineEdit*>()) {
        const QFontMetrics metrics = field->fontMetrics();
        constexpr int FieldMargins = 16;
        const int width =
            std::max(metrics.horizontalAdvance(QStringLiteral("Константинопольская Александра Вячеславовна")),
                     metrics.horizontalAdvance(current)) +
            FieldMargins;
        field->setMinimumWidth(width);
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // simplified() trims both ends and collapses inner whitespace runs to one space, so "  a   b "
    // comes back as "a b".
    return dialog.textValue().simplified();
}

}  // namespace zemvalkorta
