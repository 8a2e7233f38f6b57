/*
 * Turns a stored measurement result into the strings that fill report fields: start and end times,
 * specimen dimensions, weights, water absorption, tetta values and frost grades. Decimals go
 * through FormatFloat with a pattern and the given separators. A missing or non-positive input
 * yields an empty string, so its cell stays blank. SpecimenTableLines assembles one table row per
 * channel from these helpers.
 */
#include "report/ReportTexts.h"

#include <cstdint>

#include "core/Catalogue.h"
#include "core/FrostGrading.h"
#include "core/StoredDateTime.h"

namespace zemvalkorta {

namespace {

QString Format(const char* pattern, double value, const FormatSettings& separators) {
    return QString::fromStdString(FormatFloat(pattern, value, separators));
}

QString DateTimeOfMilliseconds(std::int64_t milliseconds) {
    const CalendarDateTime calendar = CalendarOfMilliseconds(milliseconds);
    // Day, month, year, hour and minute are zero-padded, with two spaces before the time and
    // seconds dropped; hour 9, minute 7 print as 09:07.
    return QStringLiteral("%1.%2.%3  %4:%5")
        .arg(static_cast<unsigned>(calendar.Date.day()), 2, 10, QLatin1Char('0'))
        .arg(static_cast<unsigned>(calendar.Date.month()), 2, 10, QLatin1Char('0'))
        .arg(static_cast<int>(calendar.Date.year()), 4, 10, QLatin1Char('0'))
        .arg(calendar.Time.hours().count(), 2, 10, QLatin1Char('0'))
        .arg(calendar.Time.minutes().count(), 2, 10, QLatin1Char('0'));
}

}  // namespace

QString ReportDateTimeText(double measureDate) {
    return DateTimeOfMilliseconds(MillisecondsOfStoredDateTime(measureDate));
}

QString BeginDateTimeText(const TMeasureResult& measure) {
    return QStringLiteral("начало  ") + ReportDateTimeText(measure.MeasureDate);
}

QString EndDateTimeText(const TMeasureResult& measure) {
    // Duration is counted in seconds and converted to 64 bits before the multiplication by 1000.
    const std::int64_t end =
        MillisecondsOfStoredDateTime(measure.MeasureDate) + static_cast<std::int64_t>(measure.Duration) * 1000;
    return QStringLiteral("окончание  ") + DateTimeOfMilliseconds(end);
}

QString DimensionsText(std::int32_t geometryKind, const std::array<double, 3>& dimensions,
                       const FormatSettings& separators) {
    // The joint has no leading space, so a cube prints as 100.0x 100.0x 100.0 and a cylinder as d
    // 70.0x 140.0. Any other kind gives ?.
    const QString joint = QStringLiteral("x ");
    if (geometryKind == Cube100 || geometryKind == Cube70)
        return Format("0.0", dimensions[0], separators) + joint + Format("0.0", dimensions[1], separators) + joint +
               Format("0.0", dimensions[2], separators);
    if (geometryKind == Cylinder70)
        return QStringLiteral("d ") + Format("0.0", dimensions[0], separators) + joint +
               Format("0.0", dimensions[1], separators);
    return QStringLiteral("?");
}

QString WeightText(double weight, const FormatSettings& separators) {
    // A weight of zero or less reads as not measured and leaves the cell blank.
    return weight > 0 ? Format("0.0", weight, separators) : QString();
}

QString AbsorptionByMassText(double primaryWeight, double saturatedWeight, const FormatSettings& separators) {
    // The negated test also rejects NaN. For example, 2400 g rising to 2460 g gives 60 / 2400 ×
    // 100 = 2.5.
    if (!(primaryWeight > 0 && saturatedWeight > 0)) return {};
    return Format("0.0", (saturatedWeight - primaryWeight) / primaryWeight * 100.0, separators);
}

QString AbsorptionByVolumeText(double primaryWeight, double saturatedWeight, double volume,
                               const FormatSettings& separators) {
    if (!(primaryWeight > 0 && saturatedWeight > 0 && volume > 0)) return {};
    // The mass difference in grams taken as cm3 of water at 1.0 g/cm3.
    constexpr double WaterDensity = 1.0;
    // For example, the same 60 g over a volume of 1000 gives 6.0.
    return Format("0.0", (saturatedWeight - primaryWeight) / WaterDensity / volume * 100.0, separators);
}

// Printed in thousandths: 0.00123 becomes 1.23.
QString TettaText(double tetta, const FormatSettings& separators) { return Format("0.00", tetta * 1000.0, separators); }

// -1 marks an undetermined grade.
QString GradeText(int grade) { return grade == -1 ? QStringLiteral("?") : QString::number(grade); }

SpecimenLines SpecimenTableLines(const TMeasureResult& measure, int channel, const FormatSettings& separators) {
    // channel is zero-based and shown one-based in Number. The volume is printed even when it is
    // zero, unlike the weights.
    const auto index = static_cast<std::size_t>(channel);
    const double primary = measure.PatternPrimaryWeight[index];
    const double saturated = measure.PatternSaturatedWeight[index];
    const double volume = measure.PatternVolume[index];
    return {
        .Number = QString::number(channel + 1),
        .Age = QString::fromStdString(PatternAgeText(measure.PatternAge[index])),
        .Dimensions = DimensionsText(measure.GeometryKind, measure.PatternDimensions[index], separators),
        .Volume = Format("0.0", volume, separators),
        .PrimaryWeight = WeightText(primary, separators),
        .SaturatedWeight = WeightText(saturated, separators),
        .AbsorptionByMass = AbsorptionByMassText(primary, saturated, separators),
        .AbsorptionByVolume = AbsorptionByVolumeText(primary, saturated, volume, separators),
        .DeltaVolume = Format("0.00", measure.DeltaVolume[index], separators),
        .Tetta = TettaText(measure.Tetta[index], separators),
    };
}

QStringList AverageFrostResistanceLines(const TMeasureResult& measure) {
    const int cycles = FrostCycles(measure.GeometryKind, measure.ConcreteKind, measure.AverageTetta);
    // Four lines: the grade, the cycle count in parentheses, a blank line, and the concrete kind's
    // name.
    return {GradeText(measure.AverageFrostResistance), QStringLiteral("(") + GradeText(cycles) + QStringLiteral(")"),
            QString(), QString::fromStdString(ConcreteKindName(measure.ConcreteKind))};
}

bool HasConcreteSpecimen(const TMeasureResult& measure) {
    for (int channel = 0; channel < ChannelCount; ++channel)
        if (RoleOfChannel(measure, channel) == ChannelRole::Concrete) return true;
    return false;
}

bool HasStandardSpecimen(const TMeasureResult& measure) {
    // Both values are bit masks, so any active channel that is also a standard-pattern channel
    // counts.
    return (measure.ActiveChannels & measure.StandardPattern) != 0;
}

}  // namespace zemvalkorta
