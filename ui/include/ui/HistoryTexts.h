#pragma once

// What the history window shows of the entries of a measurement or of a
// project: one row per entry, newest first, the time in local time, the
// fields with the grids' captions and formats.

#include <QString>
#include <vector>

#include "core/MeasureHistoryText.h"
#include "report/LocaleFormat.h"

namespace zemvalkorta {

struct HistoryRow {
    QString Time;      // local time, "dd.MM.yyyy hh:mm:ss"
    QString Measure;   // the measurement's key and number; empty for the start of the history
    QString Operator;  // "Name (login)"
    QString Action;   // "Добавление", "Изменение", "Удаление", "Начало истории"
    QString Changes;  // the changes on one line; a summary for an insert or a delete
    QString Details;  // every change, one per line (every field of the record an insert or a delete carries)
    // The first 16 digits of the digests the entry carries: of the record it
    // left and of the entry itself, as a printed report names them.
    QString Digests;
};

QString ActionText(AmendmentAction action);
// "Caption: old → new", named and formatted as the grids show the field (HistoryFieldTexts.h).
QString ChangeText(const FieldChange& change);

std::vector<HistoryRow> HistoryRows(const std::vector<MeasureAmendment>& entries);

}  // namespace zemvalkorta
