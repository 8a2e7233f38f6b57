// The parameter dialogs: key filters and number parsing in a comma locale,
// layouts by geometry, fallbacks of texts that are not numbers.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "UiTestSupport.h"
#include "ui/RefusalLine.h"
#include "ui/SetChannelPropertiesForm.h"
#include "ui/SetParamForm.h"

using namespace zemvalkorta;

// Drives the two parameter dialogs, TSetParamForm and TSetChannelPropertiesForm, with QtTest key
// clicks and setters, and checks what their getters give back. Each slot builds its own dialog, so
// no state passes between cases, and most start with a setter so that the fields show known text.
// The getters return the stored value while a field still shows what the setter wrote, and parse
// the text once the operator has changed it. The cases cover Enter, Esc and Tab in fields, the
// refusal line that keeps a dialog open, the character filters, comma-or-full-stop parsing,
// geometry layouts and "?" for masses at or below zero.
class DialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Enter confirms and Esc cancels from inside a number field; Tab still moves on; both dialogs open
    // with the focus on "Применить", not in a field.
    void EnterEscAndTabInNumberFields() {
        // The same sequence runs on any dialog: it opens with the focus on Apply as the default
        // button, Tab leaves `field` for `next`, Return in `next` accepts, and after reopening,
        // Escape in `field` rejects. The order matters because result() is read right after each
        // close, before the dialog is shown again.
        auto check = [](QDialog& dialog, QPushButton* apply, QLineEdit* field, QLineEdit* next) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(apply));
            QVERIFY(apply->isDefault());
            // The dialog opens with the focus on Apply, so the field has to be focused by hand
            // before the keys can reach it.
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(next));
            // Return goes to the field that Tab reached, so the accept comes from inside a line
            // edit and not from the focused button.
            QTest::keyClick(next, Qt::Key_Return);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        };
        TSetParamForm param;
        // The coefficient fields must be enabled to take the focus. ModelFieldsEnabledTogether
        // shows that they are disabled together with the model.
        param.SetModelEnabled(true);
        param.SetModelCoefficients({1, 2, 3, 4});
        check(param, param.ApplyButton, param.CoefficientEdits[0], param.CoefficientEdits[1]);
        TSetChannelPropertiesForm channel;
        // Sizes are filled in first because an empty size is refused, and that would keep the
        // dialog open on Return.
        channel.SetDimensions(0, {100, 100, 100});
        check(channel, channel.ApplyButton, channel.XEdit, channel.YEdit);
        // The same dialog object is reused: each call shows it again, so this run checks the
        // weight fields the same way.
        check(channel, channel.ApplyButton, channel.PrimaryWeightEdit, channel.SaturatedWeightEdit);
    }

    // A value the dialog cannot take keeps it open with the text as typed: the line under the fields
    // names the field and the reason, the field is marked and has the focus. Correcting it takes the
    // mark away, and the dialog then closes.
    void RefusedValueKeepsTheDialogOpenAndSaysWhy() {
        // `field` is the widget expected to be marked and focused, and `typedInto` is where the
        // text goes. The two are passed separately, though every call here passes the same widget.
        auto refused = [](QDialog& dialog, QWidget* field, QWidget* typedInto, const QString& typed,
                          const QString& line, RefusalLine* refusal) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            if (auto* edit = qobject_cast<QLineEdit*>(typedInto)) {
                edit->setFocus();
                // Selecting all first makes the typed text replace the old value. An empty `typed`
                // clears the field by deleting that selection.
                edit->selectAll();
                if (typed.isEmpty())
                    QTest::keyClick(edit, Qt::Key_Delete);
                else
                    QTest::keyClicks(edit, typed);
            }
            // Return is sent to whatever widget holds the focus, which here is the field just
            // typed into.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(dialog.isVisible());
            QCOMPARE(refusal->text(), line);
            QVERIFY(refusal->isVisible());
            QCOMPARE(refusal->RefusedField(), field);
            QCOMPARE(QApplication::focusWidget(), field);
            // The refused text stays exactly as typed, for example "2,500E-035,5", so the filter
            // let each of its characters through.
            if (auto* edit = qobject_cast<QLineEdit*>(typedInto)) QCOMPARE(edit->text(), typed);
            // The whole line is seen: the dialog grew to hold it if it had to.
            QVERIFY(refusal->geometry().right() < refusal->parentWidget()->width());
            QVERIFY(refusal->width() >= refusal->sizeHint().width());
        };

        TSetParamForm param;
        param.SetModelEnabled(true);
        param.SetModelCoefficients({2.5e-3, 1.811e-4, -8.951e-6, 1e-8});
        param.SetConcreteKind(1);
        param.SetGeometryKind(0);
        // Every character passes the coefficient filter, but the text as a whole does not parse,
        // so a0 is refused as not a number.
        refused(param, param.CoefficientEdits[0], param.CoefficientEdits[0], QStringLiteral("2,500E-035,5"),
                QStringLiteral("Коэффициент a0: не число"), param.RefusalLabel);
        // One Backspace leaves "2,500E-035,", which is still not a number. Even so, any edit
        // removes the mark and empties the line.
        QTest::keyClick(param.CoefficientEdits[0], Qt::Key_Backspace);
        QCOMPARE(param.RefusalLabel->RefusedField(), nullptr);
        QCOMPARE(param.RefusalLabel->text(), QString());
        param.CoefficientEdits[0]->setText(QStringLiteral("2,5E-03"));
        // With valid text in the field, the same Return now accepts, and the getter reads the
        // comma form as 2.5e-3.
        QTest::keyClick(param.CoefficientEdits[0], Qt::Key_Return);
        QVERIFY(!param.isVisible());
        QCOMPARE(param.result(), int(QDialog::Accepted));
        QCOMPARE(param.GetModelCoefficients()[0], 2.5e-3);

        TSetChannelPropertiesForm channel;
        channel.SetDimensions(0, {100, 100, 100});
        // A primary weight of 0 is shown as "?" and is never edited below, so it must not cause a
        // refusal when the dialog closes.
        channel.SetPrimaryWeight(0);
        channel.SetSaturatedWeight(2201.3);
        // Deleting the whole x text gives an empty field, which is refused as not a number.
        refused(channel, channel.XEdit, channel.XEdit, QString(), QStringLiteral("Размер x: не число"),
                channel.RefusalLabel);
        // The x field is restored first so that the next refusal can only come from the saturated
        // weight.
        channel.XEdit->setText(QStringLiteral("100,0"));
        // Zero is a number, but a weight must be above zero, so the reason given differs from the
        // empty case.
        refused(channel, channel.SaturatedWeightEdit, channel.SaturatedWeightEdit, QStringLiteral("0"),
                QStringLiteral("Вес насыщенный: должен быть больше нуля"), channel.RefusalLabel);
        channel.SaturatedWeightEdit->setText(QStringLiteral("2201,3"));
        // With geometry 2 the size labels read d and h (see CylinderLayoutHidesZAndKeepsIt), so
        // the refusal names h.
        channel.SetDimensions(2, {70, 70, 0});
        refused(channel, channel.YEdit, channel.YEdit, QStringLiteral("0"),
                QStringLiteral("Размер h: должен быть больше нуля"), channel.RefusalLabel);
        channel.YEdit->setText(QStringLiteral("70"));
        // Each size is a number above zero, but the volume they give is beyond any double.
        refused(channel, channel.XEdit, channel.XEdit, QString(200, QLatin1Char('9')),
                QStringLiteral("Размеры: объём вне допустимого диапазона"), channel.RefusalLabel);
        // Only what was typed is checked: an untouched "?" still gives back no mass.
        channel.XEdit->setText(QStringLiteral("70"));
        // Clicking Apply must accept just as Return does, since every typed field is now valid.
        channel.ApplyButton->click();
        QVERIFY(!channel.isVisible());
        QCOMPARE(channel.result(), int(QDialog::Accepted));
        // The primary weight field still shows its untouched "?", so the getter gives back the
        // stored 0.
        QCOMPARE(channel.GetPrimaryWeight(), 0.0);
    }

    // A field shows its value rounded; confirming without touching it must give back the stored value
    // itself, while a field the operator changed gives what was typed.
    void UntouchedFieldsKeepTheirStoredValues() {
        TSetParamForm param;
        param.SetModelEnabled(true);
        // Each value has more digits than the field shows (four significant digits, such as
        // "2,349E-04"), so a read that parsed the shown text would lose precision.
        const ModelCoefficientSet stored{-2.00123456e-3, 2.3487123e-4, -1.234567e-5, 6.7891e-7};
        param.SetModelCoefficients(stored);
        QCOMPARE(param.GetModelCoefficients(), stored);
        param.CoefficientEdits[1]->setText(QStringLiteral("2,5E-04"));
        const ModelCoefficientSet read = param.GetModelCoefficients();
        QCOMPARE(read[1], 2.5e-4);
        QCOMPARE(read[0], stored[0]);
        QCOMPARE(read[3], stored[3]);
        // Typing the shown text again is no change either.
        param.CoefficientEdits[1]->setText(QStringLiteral("2,349E-04"));
        QCOMPARE(param.GetModelCoefficients()[1], stored[1]);

        TSetChannelPropertiesForm channel;
        // Sizes are shown with one decimal, so 70.04 appears as "70,0" yet comes back as 70.04.
        channel.SetDimensions(0, {70.04, 100.06, 99.95});
        channel.SetPrimaryWeight(2150.05);
        channel.SetSaturatedWeight(2201.26);
        QCOMPARE(channel.GetDimensions(), (Dimensions{70.04, 100.06, 99.95}));
        QCOMPARE(channel.GetPrimaryWeight(), 2150.05);
        QCOMPARE(channel.GetSaturatedWeight(), 2201.26);
        channel.YEdit->setText(QStringLiteral("100"));
        channel.SaturatedWeightEdit->setText(QStringLiteral("2200,5"));
        // Only y was retyped: "100" parses to 100.0, while x and z keep their stored values.
        QCOMPARE(channel.GetDimensions(), (Dimensions{70.04, 100.0, 99.95}));
        QCOMPARE(channel.GetSaturatedWeight(), 2200.5);
        QCOMPARE(channel.GetPrimaryWeight(), 2150.05);
        // With geometry 2 the z field is hidden, but the getter still returns the stored 5.
        channel.SetDimensions(2, {70.04, 69.96, 5});
        QCOMPARE(channel.GetDimensions(), (Dimensions{70.04, 69.96, 5}));
    }

    void FullStopTypedIntoDimensionBecomesComma() {
        TSetChannelPropertiesForm form;
        form.SetDimensions(0, {100, 100, 100});
        form.XEdit->clear();
        // Each full stop is turned into a comma as it is typed, and the getter parses "1,5" as
        // 1.5.
        QTest::keyClicks(form.XEdit, QStringLiteral("1.5"));
        QCOMPARE(form.XEdit->text(), QStringLiteral("1,5"));
        QCOMPARE(form.GetDimensions()[0], 1.5);
    }

    void FiltersKeepOnlyTheirCharacters() {
        TSetChannelPropertiesForm channel;
        channel.PrimaryWeightEdit->clear();
        // The weight filter drops the minus sign, letters and E, so "-a1E2,5" becomes "12,5".
        QTest::keyClicks(channel.PrimaryWeightEdit, QStringLiteral("-a1E2,5"));
        QCOMPARE(channel.PrimaryWeightEdit->text(), QStringLiteral("12,5"));

        TSetParamForm param;
        param.CoefficientEdits[1]->clear();
        // The coefficient filter keeps the minus sign and e, turns the full stop into a comma and
        // drops x.
        QTest::keyClicks(param.CoefficientEdits[1], QStringLiteral("-1.2e-3x"));
        QCOMPARE(param.CoefficientEdits[1]->text(), QStringLiteral("-1,2e-3"));
        QCOMPARE(param.GetModelCoefficients()[1], -1.2e-3);

        channel.AgeEdit->clear();
        // The age field is not filtered: the text comes back as typed, minus sign and full stop
        // included.
        QTest::keyClicks(channel.AgeEdit, QStringLiteral("-28 d."));
        QCOMPARE(channel.GetPatternAge(), QStringLiteral("-28 d."));
    }

    void CoefficientsFormattedAndFallBack() {
        TSetParamForm form;
        form.SetModelCoefficients({1.25e-3, -2.0, 0.0, 123456.0});
        // Coefficients are formatted as one digit, comma, three decimals and a signed two-digit
        // exponent, so 1.25e-3 gives "1,250E-03".
        QCOMPARE(form.CoefficientEdits[0]->text(), QStringLiteral("1,250E-03"));
        QCOMPARE(form.CoefficientEdits[1]->text(), QStringLiteral("-2,000E+00"));
        // An empty field and a lone "-" do not parse, so the getter falls back to the stored
        // values.
        form.CoefficientEdits[0]->clear();
        form.CoefficientEdits[3]->setText(QStringLiteral("-"));
        const ModelCoefficientSet read = form.GetModelCoefficients();
        QCOMPARE(read[0], 1.25e-3);
        QCOMPARE(read[1], -2.0);
        QCOMPARE(read[3], 123456.0);
    }

    void KindListsAndCodesOutsideThem() {
        TSetParamForm form;
        QCOMPARE(form.SortComboBox->count(), 4);
        QCOMPARE(form.GeometryComboBox->count(), 3);
        QCOMPARE(form.GeometryComboBox->itemText(1), QStringLiteral("кубик 70 мм"));
        // Code 7 lies outside the four sorts, so the combo box shows nothing and the getter gives
        // -1.
        form.SetConcreteKind(7);
        QCOMPARE(form.SortComboBox->currentText(), QString());
        QCOMPARE(form.GetConcreteKind(), -1);
        form.SetGeometryKind(2);
        QCOMPARE(form.GetGeometryKind(), 2);
        // -1 is kept as given and read back unchanged.
        form.SetGeometryKind(-1);
        QCOMPARE(form.GetGeometryKind(), -1);
    }

    void ModelFieldsEnabledTogether() {
        TSetParamForm form;
        form.SetModelEnabled(false);
        // Disabling the model disables the heading label and all four coefficient fields together.
        QVERIFY(!form.MathModelLabel->isEnabled());
        for (int i = 0; i < 4; ++i) QVERIFY(!form.CoefficientEdits[i]->isEnabled());
        form.SetModelEnabled(true);
        for (int i = 0; i < 4; ++i) QVERIFY(form.CoefficientLabels[i]->isEnabled());
    }

    void CylinderLayoutHidesZAndKeepsIt() {
        TSetChannelPropertiesForm form;
        form.show();
        form.SetDimensions(2, {70, 70, 0});
        QCOMPARE(form.XLabel->text(), QStringLiteral("d"));
        QCOMPARE(form.YLabel->text(), QStringLiteral("h"));
        // Geometry 2 renames x and y to d and h, hides z and shows sizes with one decimal.
        QCOMPARE(form.XEdit->text(), QStringLiteral("70,0"));
        QVERIFY(!form.ZEdit->isVisible());
        QVERIFY(!form.ZLabel->isVisible());
        // Text typed into the hidden z is ignored: z reads back as the stored 0, not 55.
        form.ZEdit->setText(QStringLiteral("55"));
        const Dimensions read = form.GetDimensions();
        QCOMPARE(read[0], 70.0);
        QCOMPARE(read[1], 70.0);
        QCOMPARE(read[2], 0.0);

        // Geometry 1 shows z again and restores the x label.
        form.SetDimensions(1, {70, 70, 70});
        QVERIFY(form.ZEdit->isVisible());
        QCOMPARE(form.XLabel->text(), QStringLiteral("x"));
        // "?" does not parse, so y falls back to the stored 70.
        form.YEdit->setText(QStringLiteral("?"));
        QCOMPARE(form.GetDimensions()[1], 70.0);
    }

    void UnknownGeometryKeepsLabels() {
        TSetChannelPropertiesForm form;
        form.show();
        form.SetDimensions(2, {70, 70, 0});
        // An unknown geometry code leaves the previous labels in place, but the values are still
        // written, so z shows "3,0".
        form.SetDimensions(-3, {1, 2, 3});
        QCOMPARE(form.XLabel->text(), QStringLiteral("d"));
        QCOMPARE(form.ZEdit->text(), QStringLiteral("3,0"));
    }

    void MassesShowQuestionMarkForZeroAndNegative() {
        TSetChannelPropertiesForm form;
        // A zero or negative mass is shown as "?". Reading the untouched field gives back the
        // stored 0.
        form.SetPrimaryWeight(0);
        QCOMPARE(form.PrimaryWeightEdit->text(), QStringLiteral("?"));
        QCOMPARE(form.GetPrimaryWeight(), 0.0);
        form.SetPrimaryWeight(-5);
        QCOMPARE(form.PrimaryWeightEdit->text(), QStringLiteral("?"));
        form.SetSaturatedWeight(2150);
        QCOMPARE(form.SaturatedWeightEdit->text(), QStringLiteral("2150,0"));
        QCOMPARE(form.GetSaturatedWeight(), 2150.0);
    }

    void CaptionNamesTheChannel() {
        TSetChannelPropertiesForm form;
        form.SetChannelNumber(3);
        QCOMPARE(form.windowTitle(), QStringLiteral("Канал 3"));
        QCOMPARE(form.GetChannelNumber(), 3);
    }

    // Spaces around the number are trimmed and either separator is accepted. Empty text, "?" and
    // trailing letters give an empty optional.
    void ParsingAcceptsBothSeparatorsAndRefusesJunk() {
        QCOMPARE(ParseLocaleNumber(QStringLiteral(" 2,5 ")).value_or(0), 2.5);
        QCOMPARE(ParseLocaleNumber(QStringLiteral("2.5")).value_or(0), 2.5);
        QVERIFY(!ParseLocaleNumber(QStringLiteral("")));
        QVERIFY(!ParseLocaleNumber(QStringLiteral("?")));
        QVERIFY(!ParseLocaleNumber(QStringLiteral("12abc")));
    }
};

ZEMVALKORTA_UI_TEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
