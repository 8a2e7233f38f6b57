#pragma once

// The number separators of the user's locale, as the environment gives it
// (LC_ALL, then LC_NUMERIC, then LANG), and the local time, for the texts
// that people read: the report, the text export, the summary, the history.
// Machine-read output keeps its full stops and UTC.

#include <QLocale>
#include <QString>

#include "core/NumberFormat.h"

namespace zemvalkorta {

FormatSettings LocaleFormatSettings(const QLocale& locale = QLocale());

// Makes the locale's separators the process-wide default of FormatFloat.
void ApplyLocaleFormatSettings();

// A stored UTC time (days since 1899-12-30) in local time,
// "dd.MM.yyyy hh:mm:ss".
QString LocalTimeText(double timeUtc);
// The same time as local days since 1899-12-30, as spreadsheets count dates.
double LocalDateTime(double timeUtc);

}  // namespace zemvalkorta
