/*
 * Turns stored amendment entries into the display rows of the history dialog. Entries are walked
 * in reverse, so the last entry becomes grid row 0, the row selected when the dialog opens. Each
 * row gets its time, measure key, operator, action name, one detail line per field and digests
 * shortened to 16 characters. The single-line Changes column depends on the action: a note or a
 * fixed text for Begin, a record summary for Insert and Delete, and the joined field changes for
 * Edit. Field captions and value texts come from the HistoryFieldTexts helpers.
 */
#include "ui/HistoryTexts.h"

#include <algorithm>

#include "ui/HistoryFieldTexts.h"

namespace zemvalkorta {

namespace {

// This is a linear search by field name; the first match wins, and nullptr means the entry lacks
// the field.
const FieldChange* Find(const FieldChanges& changes, const char* field) {
    auto found = std::find_if(changes.begin(), changes.end(), [&](const FieldChange& c) { return c.Field == field; });
    return found == changes.end() ? nullptr : &*found;
}

QString Shown(const FieldChange* change, bool old) {
    // A missing field shows as "?", so the summary is still built for an incomplete entry.
    if (change == nullptr) return QStringLiteral("?");
    return FieldValueText(change->Field, old ? change->Old : change->New);
}

// "измерение № 7 от 12.02.2024 09:30:00" of the record an insert or a delete carries.
QString RecordSummary(const MeasureAmendment& entry) {
    // A delete keeps the removed record in Old, and an insert keeps the new one in New.
    const bool old = entry.Action == AmendmentAction::Delete;
    return QStringLiteral("измерение № %1 от %2")
        .arg(Shown(Find(entry.Changes, "MeasureNumber"), old), Shown(Find(entry.Changes, "MeasureDate"), old));
}

// An insert carries the new record, a delete the removed one: their fields are shown with one value each.
QString FieldLine(const FieldChange& change, AmendmentAction action) {
    // Begin and Edit fall through to ChangeText, which shows both values as "caption: old → new".
    switch (action) {
        case AmendmentAction::Insert:
            return FieldCaption(change.Field) + QStringLiteral(": ") + FieldValueText(change.Field, change.New);
        case AmendmentAction::Delete:
            return FieldCaption(change.Field) + QStringLiteral(": ") + FieldValueText(change.Field, change.Old);
        case AmendmentAction::Begin:
        case AmendmentAction::Edit:
            break;
    }
    return ChangeText(change);
}

}  // namespace

QString ActionText(AmendmentAction action) {
    switch (action) {
        case AmendmentAction::Begin:
            return QStringLiteral("Начало истории");
        case AmendmentAction::Insert:
            return QStringLiteral("Добавление");
        case AmendmentAction::Edit:
            return QStringLiteral("Изменение");
        case AmendmentAction::Delete:
            return QStringLiteral("Удаление");
    }
    // This empty text is reached only for a value outside the four listed actions.
    return {};
}

QString ChangeText(const FieldChange& change) {
    return FieldCaption(change.Field) + QStringLiteral(": ") + FieldValueText(change.Field, change.Old) +
           QStringLiteral(" → ") + FieldValueText(change.Field, change.New);
}

std::vector<HistoryRow> HistoryRows(const std::vector<MeasureAmendment>& entries) {
    std::vector<HistoryRow> rows;
    rows.reserve(entries.size());
    // The reverse walk puts the last element of entries first in the list.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        HistoryRow row;
        row.Time = LocalTimeText(entry->TimeUtc);
        if (entry->MeasurePk) row.Measure = QString::number(*entry->MeasurePk);
        row.Operator = QString::fromStdString(OperatorText(entry->Login, entry->OperatorName));
        row.Action = ActionText(entry->Action);
        QStringList details;
        for (const FieldChange& change : entry->Changes) details << FieldLine(change, entry->Action);
        row.Details = details.join(QLatin1Char('\n'));
        // substr(0, 16) returns a shorter digest whole, so a short value is not padded.
        if (!entry->RecordDigest.empty())
            row.Digests += QStringLiteral("Контрольная сумма измерения: ") +
                           QString::fromStdString(entry->RecordDigest.substr(0, 16));
        // The newline is added only when a record digest came first, so a lone entry digest starts
        // the text.
        if (!entry->EntryDigest.empty())
            row.Digests += (row.Digests.isEmpty() ? QString() : QStringLiteral("\n")) +
                           QStringLiteral("Контрольная сумма записи журнала: ") +
                           QString::fromStdString(entry->EntryDigest.substr(0, 16));
        switch (entry->Action) {
            case AmendmentAction::Begin:
                // A Begin entry with a note marks a history that was found damaged and recovered.
                // The break inside the if keeps the plain start text from overwriting the note.
                if (!entry->Note.empty()) {
                    row.Changes = QStringLiteral("Журнал изменений был найден повреждённым и восстановлен: ") +
                                  QString::fromStdString(entry->Note);
                    break;
                }
                row.Changes = QStringLiteral(
                    "История изменений ведётся с этого момента; более ранние изменения "
                    "неизвестны");
                break;
            case AmendmentAction::Insert:
                row.Changes = RecordSummary(*entry) + QStringLiteral(": исходная запись сохранена");
                break;
            case AmendmentAction::Delete:
                row.Changes = RecordSummary(*entry) + QStringLiteral(": удалённая запись сохранена в истории");
                break;
            case AmendmentAction::Edit:
                // One line in the list; the entry's pane shows a change a line.
                row.Changes = details.join(QStringLiteral("; "));
                break;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace zemvalkorta
