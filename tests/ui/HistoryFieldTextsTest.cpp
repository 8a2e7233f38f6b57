// The fields of a history entry as the operator reads them: the grids'
// captions, the grids' formats with the locale's separator, and values kept
// as stored where they cannot be read as the field's form.

#include <QtTest>

#include "UiTestSupport.h"
#include "core/Catalogue.h"
#include "core/MeasureChanges.h"
#include "ui/HistoryFieldTexts.h"
#include "ui/ResultGridTexts.h"

using namespace zemvalkorta;

// Checks FieldCaption and FieldValueText, which turn a history entry's stored field name and its
// JSON-style stored value into the texts the result grids show. Captions are compared with
// DetailsRowLabel and values with DetailsColumnTexts for the same measurement, so the history and
// the grids cannot drift apart. A bracketed index in a name is a channel counted from 1. Names,
// channels and values the functions cannot read come back unchanged, apart from the outer quotes
// of an unreadable date.
class HistoryFieldTextsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void CaptionsAreThoseOfTheGridsWithTheirChannel() {
        // The caption is the grid's row label with the channel appended, so row 9 gives the
        // primary mass caption followed by "— канал 1".
        QCOMPARE(FieldCaption("PatternPrimaryWeight[1]"), DetailsRowLabel(9) + QStringLiteral(" — канал 1"));
        QCOMPARE(FieldCaption("PatternPrimaryWeight[1]"), QStringLiteral("Мисх, г — канал 1"));
        QCOMPARE(FieldCaption("Tetta[2]"), QStringLiteral("Θx10³ — канал 2"));
        QCOMPARE(FieldCaption("DeltaVolume[3]"), QStringLiteral("ΔV, cm³ — канал 3"));
        QCOMPARE(FieldCaption(CommentFieldName), QStringLiteral("Комментарий"));
        QCOMPARE(FieldCaption("ActiveChannels"), QStringLiteral("Активные каналы"));
        QCOMPARE(FieldCaption("ModelCoefficients"), QStringLiteral("Математическая модель"));
        // Names this program does not know, and channels it does not have, stay as they are.
        QCOMPARE(FieldCaption("FutureField[1]"), QStringLiteral("FutureField[1]"));
        // Channel 4 is beyond those the grids have, so the name is returned as it stands.
        QCOMPARE(FieldCaption("Tetta[4]"), QStringLiteral("Tetta[4]"));
    }

    void ValuesReadAsTheGridsShowThem() {
        TMeasureResult measure;
        measure.ActiveChannels = 1;
        measure.StandardPattern = 16;
        measure.PatternPrimaryWeight[0] = 2395;
        measure.PatternVolume[0] = 1000;
        measure.DeltaVolume[0] = 0.157;
        measure.Tetta[0] = 0.00548;
        measure.FrostResistance[0] = -1;
        SetPatternAgeText(measure.PatternAge[0], "28 сут");
        // Column 0 of the details grid belongs to channel 1, which is why the fields named [1] are
        // compared against it.
        const auto grid = DetailsColumnTexts(measure, 0);
        QCOMPARE(FieldValueText("PatternPrimaryWeight[1]", "2395"), grid[9]);
        QCOMPARE(FieldValueText("PatternPrimaryWeight[1]", "2395"), QStringLiteral("2395,0"));
        // A zero mass reads "?", as it does in the channel dialog.
        QCOMPARE(FieldValueText("PatternSaturatedWeight[1]", "0"), QStringLiteral("?"));
        QCOMPARE(FieldValueText("PatternVolume[1]", "1000"), grid[8]);
        QCOMPARE(FieldValueText("DeltaVolume[1]", "0.157"), grid[1]);
        // Theta is stored as a fraction and shown multiplied by 10³, so 0.00548 gives "5,48". The
        // grid cell only has to start with that text.
        QCOMPARE(FieldValueText("Tetta[1]", "0.00548"), QStringLiteral("5,48"));
        QVERIFY(grid[2].startsWith(FieldValueText("Tetta[1]", "0.00548")));
        QCOMPARE(FieldValueText("FrostResistance[1]", "-1"), grid[4]);
        QCOMPARE(FieldValueText("PatternAge[1]", "\"28 сут\""), grid[11]);
        // An age made only of spaces reads "?".
        QCOMPARE(FieldValueText("PatternAge[1]", "\"  \""), QStringLiteral("?"));
        QCOMPARE(FieldValueText("ConcreteKind", "1"), QString::fromStdString(ConcreteKindName(1)));
        // Code 7 reads as all channels, and standard pattern 16 reads "M1".
        QCOMPARE(FieldValueText("ActiveChannels", "7"), QStringLiteral("все"));
        QCOMPARE(FieldValueText("StandardPattern", "16"), QStringLiteral("M1"));
        QCOMPARE(FieldValueText("PatternDimensions[2]", "[100,100.5,70]"), QStringLiteral("100,0 × 100,5 × 70,0"));
        // Each of the six coefficients is formatted as in the parameter dialog and joined by a
        // semicolon and two spaces.
        QCOMPARE(FieldValueText("ModelCoefficients", "[0.002,-8.61e-09,0,0,0,0]"),
                 QStringLiteral("2,000E-03;  -8,610E-09;  0,000E+00;  0,000E+00;  0,000E+00;  0,000E+00"));
        // An ISO date-time is shown in day.month.year form with seconds.
        QCOMPARE(FieldValueText("MeasureDate", "\"2024-03-01T08:41:00\""), QStringLiteral("01.03.2024 08:41:00"));
        // Escaped quotes inside a comment are unescaped. An empty string gives empty text, and
        // null gives a dash.
        QCOMPARE(FieldValueText(CommentFieldName, "\"Образец с \\\"трещиной\\\"\""),
                 QStringLiteral("Образец с \"трещиной\""));
        QCOMPARE(FieldValueText(CommentFieldName, "\"\""), QString());
        QCOMPARE(FieldValueText(CommentFieldName, "null"), QStringLiteral("—"));
    }

    void ValuesOfAnotherFormStayAsStored() {
        // An unknown field keeps its full stop, and a quoted word in a mass field keeps its
        // quotes. An unreadable date loses only its outer quotes, text that is not JSON stays as
        // is, and a fractional frost resistance is not reformatted.
        QCOMPARE(FieldValueText("FutureField[1]", "12.5"), QStringLiteral("12.5"));
        QCOMPARE(FieldValueText("PatternPrimaryWeight[1]", "\"много\""), QStringLiteral("\"много\""));
        QCOMPARE(FieldValueText("MeasureDate", "\"вчера\""), QStringLiteral("вчера"));
        QCOMPARE(FieldValueText("Tetta[1]", "not json"), QStringLiteral("not json"));
        QCOMPARE(FieldValueText("FrostResistance[1]", "2.5"), QStringLiteral("2.5"));
    }
};

ZEMVALKORTA_UI_TEST_MAIN(HistoryFieldTextsTest)
#include "HistoryFieldTextsTest.moc"
