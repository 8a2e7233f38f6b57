/*
 * Gives history records readable texts: FieldCaption turns a stored field name into its caption,
 * and FieldValueText turns the field's stored JSON text into the form that field is shown in. A
 * name may carry a channel index in brackets; both functions look up only the base name in a fixed
 * table, and the caption then gets a channel suffix. Any value that does not parse, belongs to an
 * unknown field or does not fit its field's form falls back to the stored text unchanged, so
 * nothing is ever hidden.
 */
#include "ui/HistoryFieldTexts.h"

#include <QDateTime>
#include <QStringList>
#include <array>
#include <optional>
#include <string>

#include "core/JsonText.h"
#include "core/MeasureChanges.h"
#include "ui/CatalogueTexts.h"
#include "ui/LocaleNumbers.h"
#include "ui/ResultGridTexts.h"

namespace zemvalkorta {
namespace {

// "PatternVolume[2]" is "PatternVolume" of channel 2.
struct FieldName {
    std::string_view Base;
    int Channel = 0;  // 1..3; 0 for a field of the whole measurement
};

// "PatternVolume[2]" has its bracket at 13 and size 16 = 13 + 3 with a final ']', giving base
// "PatternVolume" and channel 2. Names like "X[10]", "X[0]" or "X[" fail a check and come back
// whole, with channel 0.
FieldName SplitName(std::string_view field) {
    const std::size_t open = field.find('[');
    if (open == std::string_view::npos || field.size() != open + 3 || field.back() != ']') return {field};
    const char digit = field[open + 1];
    // The upper bound is the digit for ChannelCount, so the accepted channels are 1 through
    // ChannelCount.
    if (digit < '1' || digit > '0' + ChannelCount) return {field};
    return {field.substr(0, open), digit - '0'};
}

enum class Shown {
    Text,          // a JSON string shown unquoted
    Date,          // the measurement's date and time
    Integer,       // a whole number as it is
    Grade,         // a grade or a number of cycles: "?" for none
    Standard,      // "К1".."К3", "M1".."M3"
    Channels,      // "все", "1+3"
    Duration,      // "6:00"
    Concrete,      // the kind of concrete's name
    Geometry,      // the geometry's name
    Volume,        // "0.0"
    Dimensions,    // "100,0 × 100,0 × 100,0"
    Mass,          // "0.0", "?" for none
    Age,           // "?" for a blank age
    Coefficients,  // each "0.000E+00"
    Factor,        // "0.000"
    Temperature,   // "0.0"
    DeltaVolume,   // "0.00E+00"
    Theta,         // theta x 10^3, "0.00"
};

// Caption is a function rather than a string, so the text is built, through the grid label helpers
// for many fields, at each call.
struct FieldText {
    const char* Name;
    QString (*Caption)();
    Shown Form;
};

// The captions of the grids where a grid shows the field; those of the
// dialogs, the list and the report otherwise.
const std::array<FieldText, 26> Fields{{
    {"MeasureDate", [] { return QStringLiteral("Дата, время"); }, Shown::Date},
    {"DataVersion", [] { return QStringLiteral("Версия данных"); }, Shown::Integer},
    {"MeasureNumber", [] { return QStringLiteral("№ измерения"); }, Shown::Integer},
    {"StandardPattern", [] { return ParamRowLabel(0); }, Shown::Standard},
    {"ActiveChannels", [] { return ParamRowLabel(1); }, Shown::Channels},
    {"Duration", [] { return ParamRowLabel(2); }, Shown::Duration},
    {"Period", [] { return ParamRowLabel(3); }, Shown::Integer},
    {"PointCount", [] { return QStringLiteral("Число точек"); }, Shown::Integer},
    {"ConcreteKind", [] { return QStringLiteral("Вид"); }, Shown::Concrete},
    {"GeometryKind", [] { return QStringLiteral("Геометрия"); }, Shown::Geometry},
    {"PatternVolume", [] { return DetailsRowLabel(8); }, Shown::Volume},
    {"PatternDimensions", [] { return QStringLiteral("Геометрические размеры, мм"); }, Shown::Dimensions},
    {"PatternPrimaryWeight", [] { return DetailsRowLabel(9); }, Shown::Mass},
    {"PatternSaturatedWeight", [] { return DetailsRowLabel(10); }, Shown::Mass},
    {"PatternAge", [] { return DetailsRowLabel(11); }, Shown::Age},
    {"ModelCoefficients", [] { return QStringLiteral("Математическая модель"); }, Shown::Coefficients},
    {"TemperatureFactor", [] { return QStringLiteral("Температурный коэффициент"); }, Shown::Factor},
    {"DeviceTemperature", [] { return QStringLiteral("Температура прибора, °C"); }, Shown::Temperature},
    {"DeltaVolume", [] { return DetailsRowLabel(1); }, Shown::DeltaVolume},
    {"Tetta", [] { return QStringLiteral("Θx10³"); }, Shown::Theta},
    {"FrostResistance", [] { return DetailsRowLabel(4); }, Shown::Grade},
    {"AverageTetta", [] { return QStringLiteral("<Θ>x10³"); }, Shown::Theta},
    {"AverageFrostResistance", [] { return DetailsRowLabel(7); }, Shown::Grade},
    {"CurveShift", [] { return QStringLiteral("Сдвиг кривой"); }, Shown::Integer},
    {"CurveStretch", [] { return QStringLiteral("Растяжение кривой"); }, Shown::Factor},
    {CommentFieldName, [] { return QStringLiteral("Комментарий"); }, Shown::Text},
}};

// Linear search over the table; unknown names give null, and both public functions then fall back
// to the raw text.
const FieldText* Find(std::string_view base) {
    for (const FieldText& field : Fields)
        if (base == field.Name) return &field;
    return nullptr;
}

QString DateText(const std::string& stored) {
    const QDateTime time = QDateTime::fromString(QString::fromStdString(stored), Qt::ISODateWithMs);
    // A stored text that is not an ISO date with optional milliseconds is shown as it is.
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString::fromStdString(stored);
}

QString NumberList(const Json& values, const char* pattern, const QString& separator) {
    QStringList texts;
    for (const Json& value : values) {
        // One non-number element empties the whole list, so the caller falls back to the stored
        // text; an empty array also yields an empty string and so shows as stored "[]".
        if (!value.is_number()) return {};
        texts << FormatPattern(pattern, value.get<double>());
    }
    return texts.join(separator);
}

// Empty when the value is not of the form.
QString Formatted(Shown form, const Json& value) {
    // Both optionals are computed up front for the cases below; integer is set only for JSON
    // integers, so a stored 3.0 is not an Integer and falls back to its stored text.
    const auto number = [&value]() -> std::optional<double> {
        if (value.is_number()) return value.get<double>();
        return std::nullopt;
    }();
    const auto integer = [&value]() -> std::optional<std::int64_t> {
        if (value.is_number_integer()) return value.get<std::int64_t>();
        return std::nullopt;
    }();
    switch (form) {
        case Shown::Text:
            return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
        case Shown::Date:
            return value.is_string() ? DateText(value.get<std::string>()) : QString();
        case Shown::Age:
            return value.is_string() ? AgeText(value.get<std::string>()) : QString();
        case Shown::Integer:
            return integer ? QString::number(*integer) : QString();
        case Shown::Grade:
            // A grade of -1 means none and shows as "?"; other integers show as numbers.
            return integer ? (*integer == -1 ? QStringLiteral("?") : QString::number(*integer)) : QString();
        case Shown::Standard:
            // The grid's text without the model's coefficients, which are a field of their own.
            return integer ? StandardText(std::int32_t(*integer), {}).section(QStringLiteral("   ["), 0, 0) : QString();
        case Shown::Channels:
            return integer ? ChannelsText(std::int32_t(*integer)) : QString();
        case Shown::Duration:
            // A negative duration gives an empty text and so falls back to the stored value.
            return integer && *integer >= 0 ? DurationString(std::uint32_t(*integer)) : QString();
        case Shown::Concrete:
            return integer ? ConcreteKindText(std::int32_t(*integer)) : QString();
        case Shown::Geometry:
            return integer ? GeometryText(std::int32_t(*integer)) : QString();
        case Shown::Volume:
        case Shown::Temperature:
            return number ? FormatPattern("0.0", *number) : QString();
        case Shown::Mass:
            return number ? MassText(*number) : QString();
        case Shown::Factor:
            return number ? FormatPattern("0.000", *number) : QString();
        case Shown::DeltaVolume:
            return number ? FormatPattern("0.00E+00", *number) : QString();
        case Shown::Theta:
            return number ? ThetaX1000Text(*number) : QString();
        case Shown::Dimensions:
            // Each number is formatted with "0.0" and joined with " × ", e.g. [100, 100, 100]
            // gives "100,0 × 100,0 × 100,0" where the locale uses a decimal comma.
            return value.is_array() ? NumberList(value, "0.0", QStringLiteral(" × ")) : QString();
        case Shown::Coefficients:
            return value.is_array() ? NumberList(value, "0.000E+00", QStringLiteral(";  ")) : QString();
    }
    return {};
}

}  // namespace

QString FieldCaption(std::string_view field) {
    const FieldName name = SplitName(field);
    const FieldText* known = Find(name.Base);
    // An unknown base returns the full name, bracket and channel included.
    if (known == nullptr) return QString::fromUtf8(field.data(), qsizetype(field.size()));
    QString caption = known->Caption();
    // "Tetta[3]" becomes "Θx10³ — канал 3"; fields without an index get no suffix.
    if (name.Channel != 0) caption += QStringLiteral(" — канал %1").arg(name.Channel);
    return caption;
}

QString FieldValueText(std::string_view field, std::string_view value) {
    const QString stored = QString::fromUtf8(value.data(), qsizetype(value.size()));
    // Parsing with exceptions off marks invalid text as discarded instead of throwing.
    const Json parsed = Json::parse(value, nullptr, false);
    if (parsed.is_discarded()) return stored;
    // A stored JSON null shows as a dash for every field, known or not.
    if (parsed.is_null()) return QStringLiteral("—");
    const FieldText* known = Find(SplitName(field).Base);
    if (known == nullptr) return stored;
    const QString shown = Formatted(known->Form, parsed);
    // An empty result means the value did not fit the form, so the stored text is shown: "5" for
    // the comment field stays "5". A stored empty string, "\"\"", is the one empty result kept, so
    // it shows as nothing rather than as two quotes.
    return shown.isEmpty() && !(parsed.is_string() && parsed.get<std::string>().empty()) ? stored : shown;
}

}  // namespace zemvalkorta
