/*
 * Turns a measurement result into display texts for two grids: a parameters grid with one text per
 * row, and a details grid with one column per channel. Label functions and text arrays share row
 * indexes, so label i describes texts[i], and an out-of-range row gets an empty label. Values that
 * are absent show as "?".
 */
#include "ui/ResultGridTexts.h"

#include <algorithm>
#include <string>

#include "core/Catalogue.h"
#include "core/FrostGrading.h"
#include "ui/CatalogueTexts.h"
#include "ui/LocaleNumbers.h"

namespace zemvalkorta {
namespace {

// A value of -1 marks an unknown count.
QString IntegerOrUnknown(int value) { return value == -1 ? QStringLiteral("?") : QString::number(value); }

// Theta is multiplied by 1000 before formatting with "0.00", so 0.001234 is formatted as 1.234 and
// ThetaText adds the "E-03" suffix.
QString ThetaText(double tetta) { return ThetaX1000Text(tetta) + QStringLiteral("E-03"); }

}  // namespace

// A zero or negative mass counts as unknown.
QString MassText(double mass) { return mass > 0.0 ? FormatPattern("0.0", mass) : QStringLiteral("?"); }

QString ThetaX1000Text(double tetta) { return FormatPattern("0.00", tetta * 1000.0); }

QString ParamRowLabel(int row) {
    static const std::array<const char*, ParamGridRowCount> labels{"Станд. образец", "Активные каналы",
                                                                   "Длительность, ч:м", "Период, с", "Вид, геометрия"};
    return row >= 0 && row < ParamGridRowCount ? QString::fromUtf8(labels[row]) : QString();
}

// Copies the first four model coefficients into a std::array for StandardText; the order of the
// returned texts follows the order of the row labels.
std::array<QString, ParamGridRowCount> ParamGridTexts(const TMeasureResult& measure) {
    const std::array<double, 4> coefficients{measure.ModelCoefficients[0], measure.ModelCoefficients[1],
                                             measure.ModelCoefficients[2], measure.ModelCoefficients[3]};
    return {StandardText(measure.StandardPattern, coefficients), ChannelsText(measure.ActiveChannels),
            DurationString(measure.Duration), NumberString(std::uint32_t(measure.Period)),
            ConcreteKindText(measure.ConcreteKind) + QStringLiteral(", ") + GeometryText(measure.GeometryKind)};
}

QString DetailsRowLabel(int row) {
    static const std::array<const char*, DetailsGridRowCount> labels{
        "", "ΔV, cm³", "Θ", "N", "F", "<Θ>", "<N>", "<F>", "Vo, cm³", "Мисх, г", "Мнас, г", "Возраст"};
    return row >= 0 && row < DetailsGridRowCount ? QString::fromUtf8(labels[row]) : QString();
}

// Column 0 holds the labels, so only columns 1 to ChannelCount get a "Канал N" header.
QString DetailsHeaderText(int column) {
    return column >= 1 && column <= ChannelCount ? QStringLiteral("Канал %1").arg(column) : QString();
}

std::array<QString, DetailsGridRowCount> DetailsColumnTexts(const TMeasureResult& measure, int channel) {
    std::array<QString, DetailsGridRowCount> texts;
    // Channels whose role is not Concrete get an all-empty column; row 0 is always left empty to
    // match its blank label.
    if (RoleOfChannel(measure, channel) != ChannelRole::Concrete) return texts;
    const auto c = std::size_t(channel);
    const int geometry = measure.GeometryKind;
    const int concrete = measure.ConcreteKind;
    texts[1] = FormatPattern("0.00E+00", measure.DeltaVolume[c]);
    texts[2] = ThetaText(measure.Tetta[c]);
    // The frost-cycle count is computed from geometry, concrete kind and theta rather than stored;
    // a -1 from it or from the stored values shows as "?".
    texts[3] = IntegerOrUnknown(FrostCycles(geometry, concrete, measure.Tetta[c]));
    texts[4] = IntegerOrUnknown(measure.FrostResistance[c]);
    texts[5] = ThetaText(measure.AverageTetta);
    texts[6] = IntegerOrUnknown(FrostCycles(geometry, concrete, measure.AverageTetta));
    texts[7] = IntegerOrUnknown(measure.AverageFrostResistance);
    texts[8] = FormatPattern("0.0", measure.PatternVolume[c]);
    texts[9] = MassText(measure.PatternPrimaryWeight[c]);
    texts[10] = MassText(measure.PatternSaturatedWeight[c]);
    texts[11] = AgeText(measure.PatternAge[c]);
    return texts;
}

QString AgeText(const ShortString64& age) { return AgeText(PatternAgeText(age)); }

QString AgeText(const std::string& text) {
    // Text is blank when every byte is a space or a control character; an empty string also counts
    // as blank because all_of is true on an empty range.
    const bool blank = std::all_of(text.begin(), text.end(), [](char ch) { return std::uint8_t(ch) <= 32; });
    return blank ? QStringLiteral("?") : QString::fromStdString(text);
}

}  // namespace zemvalkorta
