/*
 * Dialog for one channel's specimen: its dimensions, primary and saturated weights, and age. Each
 * setter keeps both the value and the exact text it put in the field. Each getter returns the kept
 * value while the field still shows that text, so rounding for display never alters an untouched
 * value, and otherwise parses what was typed. Geometry kind 2 relabels x and y as d and h and
 * hides z. accept runs CheckValues, which validates only changed fields, marks the first bad one
 * on the RefusalLine and keeps the dialog open.
 */
#include "ui/SetChannelPropertiesForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/EditValueRefusal.h"
#include "ui/DialogLayout.h"
#include "ui/LocaleNumbers.h"
#include "ui/RefusalLine.h"

namespace zemvalkorta {
namespace {

QFrame* MakeLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Zero means no mass; negative masses are turned into zero by ShowMass before they reach this
// function.
QString MassText(double mass) { return mass == 0.0 ? QStringLiteral("?") : FormatPattern("0.0", mass); }

// The number in `edit`, or `stored` when the field still shows what was put into it
// (its text is the stored value rounded for display) or holds no number.
double FieldValue(const QLineEdit* edit, const QString& shown, double stored, double fallback) {
    // For example, if 12.345 was stored and "12.3" shown, an untouched field gives 12.345 and
    // typed "12,5" is parsed by the locale rules. Text that does not parse yields the fallback.
    if (edit->text() == shown) return stored;
    return ParseLocaleNumber(edit->text()).value_or(fallback);
}

// A mass field: a negative mass is kept as none, which the field shows as "?".
void ShowMass(QLineEdit* edit, double mass, double& stored, QString& shown) {
    // A negative mass is stored as 0, so it shows as "?" and reads back as 0 if left untouched.
    stored = mass < 0.0 ? 0.0 : mass;
    shown = MassText(stored);
    edit->setText(shown);
}

// Both the kept value and the shown text follow the current text, so a later read of unchanged
// text returns the same number without parsing again; unparsable text gives 0. These side effects
// are why the mass getters are not const.
double ReadMass(const QLineEdit* edit, double& stored, QString& shown) {
    stored = FieldValue(edit, shown, stored, 0.0);
    shown = edit->text();
    return stored;
}

}  // namespace

TSetChannelPropertiesForm::TSetChannelPropertiesForm(QWidget* parent) : QDialog(parent) {
    // The window title stays empty until SetChannelNumber sets it.
    QFrame* bevel = SetUpDialog(this, QString());  // titled by the channel it edits
    auto* grid = LayOutFrame<QGridLayout>(bevel, {8, 8, 8, 8});
    grid->setVerticalSpacing(6);

    grid->addWidget(new QLabel(QStringLiteral("Геометрические размеры, мм"), bevel), 0, 0, 1, 2);
    auto* dimensions = new QHBoxLayout;
    // Each dimension field is sized to fit "-8888.8" in locale format, with 60 as the design
    // width.
    auto addDimension = [&](const char* name, QLabel*& label, QLineEdit*& edit) {
        label = new QLabel(QString::fromLatin1(name), bevel);
        edit = new QLineEdit(bevel);
        FitEditToText(edit, FormatPattern("0.0", -8888.8), 60);
        label->setBuddy(edit);
        dimensions->addWidget(label);
        dimensions->addWidget(edit);
    };
    addDimension("x", XLabel, XEdit);
    dimensions->addSpacing(6);
    addDimension("y", YLabel, YEdit);
    dimensions->addSpacing(6);
    addDimension("z", ZLabel, ZEdit);
    dimensions->addStretch(1);
    grid->addLayout(dimensions, 1, 0, 1, 2);
    grid->addWidget(MakeLine(bevel), 2, 0, 1, 2);

    // Adds a label and edit pair on the given grid row; rows 3, 4 and 6 are used, with a separator
    // on row 5.
    auto addField = [&](int row, const char* caption, int designWidth) {
        auto* label = new QLabel(QString::fromUtf8(caption), bevel);
        auto* edit = new QLineEdit(bevel);
        FitEditToText(edit, FormatPattern("0.0", -88888.8), designWidth);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    PrimaryWeightEdit = addField(3, "Вес исходный, г", 100);
    SaturatedWeightEdit = addField(4, "Вес насыщенный, г", 100);
    grid->addWidget(MakeLine(bevel), 5, 0, 1, 2);
    AgeEdit = addField(6, "Возраст", 100);
    grid->setColumnStretch(1, 1);
    RefusalLabel = new RefusalLine(bevel);
    grid->addWidget(RefusalLabel, 7, 0, 1, 2);

    MakeApplyCancelButtons(this, ApplyButton, CancelButton);

    // AgeEdit gets no number key filter because the age is free text.
    for (QLineEdit* edit : {XEdit, YEdit, ZEdit, PrimaryWeightEdit, SaturatedWeightEdit})
        InstallNumberKeyFilter(edit, QString());
    // The tab order starts at Apply, the button that FocusWhenShown gives focus to first.
    setTabOrder(ApplyButton, XEdit);
    setTabOrder(XEdit, YEdit);
    setTabOrder(YEdit, ZEdit);
    setTabOrder(ZEdit, PrimaryWeightEdit);
    setTabOrder(PrimaryWeightEdit, SaturatedWeightEdit);
    setTabOrder(SaturatedWeightEdit, AgeEdit);
    setTabOrder(AgeEdit, CancelButton);
    FitDialog(this, QSize(274, 231));
    FocusWhenShown(this, ApplyButton);
}

void TSetChannelPropertiesForm::SetChannelNumber(int channelNumber) {
    channelNumber_ = channelNumber;
    setWindowTitle(QStringLiteral("Канал %1").arg(channelNumber));
}

void TSetChannelPropertiesForm::SetDimensions(std::int32_t geometryKind, const Dimensions& dimensions) {
    geometryKind_ = geometryKind;
    rememberedDimensions_ = dimensions;
    // Kinds 0 and 1 show x, y and z, and kind 2 shows d and h only; any other kind leaves the
    // labels and visibility as they were.
    if (geometryKind == 0 || geometryKind == 1) {
        XLabel->setText(QStringLiteral("x"));
        YLabel->setText(QStringLiteral("y"));
        ZLabel->setText(QStringLiteral("z"));
        ZLabel->setVisible(true);
        ZEdit->setVisible(true);
    } else if (geometryKind == 2) {
        XLabel->setText(QStringLiteral("d"));
        YLabel->setText(QStringLiteral("h"));
        ZLabel->setVisible(false);
        ZEdit->setVisible(false);
    }
    std::array<QLineEdit*, 3> edits{XEdit, YEdit, ZEdit};
    for (std::size_t i = 0; i < edits.size(); ++i) {
        // For kind 2 the z field and its shown text are not refreshed, because z is neither shown
        // nor read for a cylinder.
        if (geometryKind == 2 && i == 2) continue;
        shownDimensions_[i] = FormatPattern("0.0", dimensions[i]);
        edits[i]->setText(shownDimensions_[i]);
    }
}

Dimensions TSetChannelPropertiesForm::GetDimensions() const {
    // Starting from the remembered values lets z pass through unchanged for kind 2, and the
    // remembered value is also the fallback when typed text does not parse.
    Dimensions result = rememberedDimensions_;
    result[0] = FieldValue(XEdit, shownDimensions_[0], rememberedDimensions_[0], rememberedDimensions_[0]);
    result[1] = FieldValue(YEdit, shownDimensions_[1], rememberedDimensions_[1], rememberedDimensions_[1]);
    if (geometryKind_ != 2)
        result[2] = FieldValue(ZEdit, shownDimensions_[2], rememberedDimensions_[2], rememberedDimensions_[2]);
    return result;
}

void TSetChannelPropertiesForm::SetPrimaryWeight(double mass) {
    ShowMass(PrimaryWeightEdit, mass, primaryWeight_, shownPrimaryWeight_);
}

double TSetChannelPropertiesForm::GetPrimaryWeight() {
    return ReadMass(PrimaryWeightEdit, primaryWeight_, shownPrimaryWeight_);
}

void TSetChannelPropertiesForm::SetSaturatedWeight(double mass) {
    ShowMass(SaturatedWeightEdit, mass, saturatedWeight_, shownSaturatedWeight_);
}

double TSetChannelPropertiesForm::GetSaturatedWeight() {
    return ReadMass(SaturatedWeightEdit, saturatedWeight_, shownSaturatedWeight_);
}

void TSetChannelPropertiesForm::SetPatternAge(const QString& age) { AgeEdit->setText(age); }

QString TSetChannelPropertiesForm::GetPatternAge() const { return AgeEdit->text(); }

void TSetChannelPropertiesForm::accept() {
    if (CheckValues()) QDialog::accept();
}

bool TSetChannelPropertiesForm::CheckValues() {
    // Clearing first restores the palette of the field marked by an earlier attempt.
    RefusalLabel->Clear();
    auto refuse = [this](QLineEdit* field, const QString& name, const std::string& reason) {
        RefusalLabel->Refuse(field, name, QString::fromStdString(reason));
        // The dialog is refitted because the refusal text can need more width than the dialog has.
        FitDialog(this, QSize(274, 231));
        return false;
    };
    // Only what was typed is checked: a field still showing what it was given hands that back unchanged.
    auto check = [&](QLineEdit* edit, const QString& shown, const QString& name, auto rule) {
        if (edit->text() == shown) return true;
        const std::optional<double> value = ParseLocaleNumber(edit->text());
        if (!value) return refuse(edit, name, NotANumberReason);
        if (const std::string reason = rule(*value); !reason.empty()) return refuse(edit, name, reason);
        return true;
    };
    const std::array<QLineEdit*, 3> dimensions{XEdit, YEdit, ZEdit};
    const std::array<QLabel*, 3> labels{XLabel, YLabel, ZLabel};
    bool dimensionTyped = false;
    for (std::size_t i = 0; i < dimensions.size(); ++i) {
        if (geometryKind_ == 2 && i == 2) continue;  // z is neither shown nor read for a cylinder
        // Visible dimensions are checked in x, y, z order, and the first refusal stops the whole
        // check.
        if (!check(dimensions[i], shownDimensions_[i], QStringLiteral("Размер ") + labels[i]->text(), DimensionRefusal))
            return false;
        dimensionTyped = dimensionTyped || dimensions[i]->text() != shownDimensions_[i];
    }
    if (dimensionTyped) {
        // The volume is checked only when some dimension was typed, using GetDimensions to combine
        // typed values with remembered ones; its refusal is shown against XEdit.
        if (const std::string reason = VolumeRefusal(geometryKind_, GetDimensions()); !reason.empty())
            return refuse(XEdit, QStringLiteral("Размеры"), reason);
    }
    // && stops at the first refused weight, so only one field is marked at a time.
    return check(PrimaryWeightEdit, shownPrimaryWeight_, QStringLiteral("Вес исходный"), MassRefusal) &&
           check(SaturatedWeightEdit, shownSaturatedWeight_, QStringLiteral("Вес насыщенный"), MassRefusal);
}

}  // namespace zemvalkorta
