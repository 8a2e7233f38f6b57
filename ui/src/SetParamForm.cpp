/*
 * Dialog for measurement parameters: four model coefficients a0 to a3, a concrete kind and a
 * geometry. Each coefficient keeps its stored value and the exact text shown for it, and the
 * getters hand back the stored value while that text is untouched. The combo indexes are the codes
 * themselves, with -1 for none. The coefficient row can be disabled as a whole, and accept
 * validates only enabled fields that changed.
 */
#include "ui/SetParamForm.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/EditValueRefusal.h"
#include "ui/CatalogueTexts.h"
#include "ui/DialogLayout.h"
#include "ui/LocaleNumbers.h"
#include "ui/RefusalLine.h"

namespace zemvalkorta {

TSetParamForm::TSetParamForm(QWidget* parent) : QDialog(parent) {
    QFrame* bevel = SetUpDialog(this, QStringLiteral("Параметры"));
    auto* bevelLayout = LayOutFrame<QVBoxLayout>(bevel, {8, 6, 8, 8});

    MathModelLabel = new QLabel(QStringLiteral("Математическая модель"), bevel);
    bevelLayout->addWidget(MathModelLabel);
    auto* coefficients = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        CoefficientLabels[i] = new QLabel(QStringLiteral("a%1").arg(i), bevel);
        CoefficientEdits[i] = new QLineEdit(bevel);
        CoefficientEdits[i]->setObjectName(QStringLiteral("a%1Edit").arg(i));
        // The width fits "-8.888e-88" in "0.000E+00" format; the key filter also admits "+-Ee",
        // which exponent notation needs.
        FitEditToText(CoefficientEdits[i], FormatPattern("0.000E+00", -8.888e-88), 76);
        CoefficientLabels[i]->setBuddy(CoefficientEdits[i]);
        InstallNumberKeyFilter(CoefficientEdits[i], QStringLiteral("+-Ee"));
        coefficients->addWidget(CoefficientLabels[i]);
        coefficients->addWidget(CoefficientEdits[i]);
        // Spacing goes only between pairs, not after a3.
        if (i < 3) coefficients->addSpacing(6);
    }
    bevelLayout->addLayout(coefficients);
    auto* line = new QFrame(bevel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    bevelLayout->addWidget(line);

    auto* kinds = new QHBoxLayout;
    auto* sortLabel = new QLabel(QStringLiteral("Вид"), bevel);
    SortComboBox = new QComboBox(bevel);
    SortComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    SortComboBox->setMinimumWidth(150);
    auto* geometryLabel = new QLabel(QStringLiteral("Геометрия"), bevel);
    GeometryComboBox = new QComboBox(bevel);
    GeometryComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    GeometryComboBox->setMinimumWidth(143);
    sortLabel->setBuddy(SortComboBox);
    geometryLabel->setBuddy(GeometryComboBox);
    kinds->addWidget(sortLabel);
    kinds->addWidget(SortComboBox, 1);
    kinds->addSpacing(10);
    kinds->addWidget(geometryLabel);
    kinds->addWidget(GeometryComboBox, 1);
    bevelLayout->addLayout(kinds);
    RefusalLabel = new RefusalLine(bevel);
    bevelLayout->addWidget(RefusalLabel);

    MakeApplyCancelButtons(this, ApplyButton, CancelButton);
    // The combos are filled before FitDialog, so the fitted size allows for their AdjustToContents
    // widths.
    FormCreate();
    FitDialog(this, QSize(426, 150));
    // The dialog opens on its default button, so Enter confirms at once and no field is half-typed by accident.
    FocusWhenShown(this, ApplyButton);
}

// Item index equals code: kinds 0 to 3 and geometries 0 to 2. Both combos then start with nothing
// selected.
void TSetParamForm::FormCreate() {
    SortComboBox->clear();
    for (int code = 0; code <= 3; ++code) SortComboBox->addItem(ConcreteKindText(code));
    GeometryComboBox->clear();
    for (int code = 0; code <= 2; ++code) GeometryComboBox->addItem(GeometryText(code));
    SortComboBox->setCurrentIndex(-1);
    GeometryComboBox->setCurrentIndex(-1);
}

void TSetParamForm::SetModelEnabled(bool enabled) {
    MathModelLabel->setEnabled(enabled);
    for (int i = 0; i < 4; ++i) {
        CoefficientLabels[i]->setEnabled(enabled);
        CoefficientEdits[i]->setEnabled(enabled);
    }
}

void TSetParamForm::SetModelCoefficients(const ModelCoefficientSet& coefficients) {
    rememberedCoefficients_ = coefficients;
    for (int i = 0; i < 4; ++i) {
        shownCoefficients_[i] = FormatPattern("0.000E+00", coefficients[i]);
        CoefficientEdits[i]->setText(shownCoefficients_[i]);
    }
}

ModelCoefficientSet TSetParamForm::GetModelCoefficients() const {
    ModelCoefficientSet result{};
    for (int i = 0; i < 4; ++i) {
        // The field shows the value rounded to four digits; an untouched field must not round the stored value.
        const QString text = CoefficientEdits[i]->text();
        // For example, a stored 1.23456e-3 shown as "1.235E-03" comes back unchanged while
        // untouched; typed text that does not parse also falls back to the stored value.
        result[i] = text == shownCoefficients_[i] ? rememberedCoefficients_[i]
                                                  : ParseLocaleNumber(text).value_or(rememberedCoefficients_[i]);
    }
    return result;
}

void TSetParamForm::SetConcreteKind(std::int32_t code) {
    // An out-of-range code clears the selection, so GetConcreteKind then returns -1.
    SortComboBox->setCurrentIndex(code >= 0 && code <= 3 ? code : -1);
}

std::int32_t TSetParamForm::GetConcreteKind() const { return SortComboBox->currentIndex(); }

void TSetParamForm::SetGeometryKind(std::int32_t code) {
    GeometryComboBox->setCurrentIndex(code >= 0 && code <= 2 ? code : -1);
}

std::int32_t TSetParamForm::GetGeometryKind() const { return GeometryComboBox->currentIndex(); }

void TSetParamForm::accept() {
    if (CheckValues()) QDialog::accept();
}

bool TSetParamForm::CheckValues() {
    RefusalLabel->Clear();
    auto refuse = [this](QLineEdit* field, const QString& name, const std::string& reason) {
        RefusalLabel->Refuse(field, name, QString::fromStdString(reason));
        FitDialog(this, QSize(426, 150));
        return false;
    };
    for (int i = 0; i < 4; ++i) {
        QLineEdit* edit = CoefficientEdits[i];
        // Fields left as they were shown give back the values they were given.
        if (!edit->isEnabled() || edit->text() == shownCoefficients_[i]) continue;
        const QString name = QStringLiteral("Коэффициент a%1").arg(i);
        const std::optional<double> value = ParseLocaleNumber(edit->text());
        if (!value) return refuse(edit, name, NotANumberReason);
        // The first refused coefficient stops the loop and is the only one marked.
        if (const std::string reason = CoefficientRefusal(*value); !reason.empty()) return refuse(edit, name, reason);
    }
    return true;
}

}  // namespace zemvalkorta
