#include "report/LocaleFormat.h"

#include <QDateTime>

#include "core/StoredDateTime.h"

namespace zemvalkorta {

FormatSettings LocaleFormatSettings(const QLocale& locale) {
    return FormatSettings{locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
}

void ApplyLocaleFormatSettings() { SetDefaultFormatSettings(LocaleFormatSettings()); }

namespace {

// The epoch count is the same everywhere; the result is in local time.
QDateTime LocalOf(double timeUtc) { return QDateTime::fromMSecsSinceEpoch(MillisecondsSince1970(timeUtc).count()); }

}  // namespace

QString LocalTimeText(double timeUtc) { return LocalOf(timeUtc).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); }

double LocalDateTime(double timeUtc) {
    constexpr double SecondsPerDay = 86400.0;
    return timeUtc + LocalOf(timeUtc).offsetFromUtc() / SecondsPerDay;
}

}  // namespace zemvalkorta
