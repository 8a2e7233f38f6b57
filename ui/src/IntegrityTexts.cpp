/*
 * Puts integrity findings into Russian. It provides a message for each kind of finding, one line
 * per finding prefixed with the measure, log entry or project it concerns, a count summary, and
 * the explanation shown by IntegrityBar's details box. FindingLinesRu calls FindingTextRu for each
 * finding, in report order.
 */
#include "ui/IntegrityTexts.h"

namespace zemvalkorta {

QString FindingTextRu(const IntegrityFinding& finding) {
    // Detail is inserted as %1 only for the trigger, recreated-history and unknown-action kinds;
    // the other kinds ignore it.
    const QString detail = QString::fromStdString(finding.Detail);
    switch (finding.Kind) {
        case FindingKind::HistoryMissing:
            return QStringLiteral("журнал изменений отсутствует в проекте");
        case FindingKind::TriggerMissing:
            return QStringLiteral("журнал изменений не защищён от правки: нет триггера %1").arg(detail);
        case FindingKind::TriggerInactive:
            return QStringLiteral("защита журнала изменений отключена: триггер %1 неактивен").arg(detail);
        case FindingKind::EntryWithoutDigest:
            return QStringLiteral("запись журнала внесена не программой: у неё нет контрольной суммы");
        case FindingKind::EntryDigestDamaged:
            return QStringLiteral("контрольная сумма записи журнала повреждена");
        case FindingKind::EntryChanged:
            return QStringLiteral("запись журнала изменена, или удалена запись перед ней");
        case FindingKind::HistoryRecreated:
            return QStringLiteral("журнал изменений был найден повреждённым и восстановлен (%1)").arg(detail);
        case FindingKind::UnknownAction:
            return QStringLiteral("запись журнала с неизвестным действием «%1»").arg(detail);
        case FindingKind::EntryLacksDigests:
            return QStringLiteral("у записи журнала нет контрольных сумм измерения");
        case FindingKind::RowListDamaged:
            return QStringLiteral("список измерений в записи журнала повреждён");
        case FindingKind::NoRecordedInsert:
            return QStringLiteral("добавление измерения не записано в журнал");
        case FindingKind::DeletedButStored:
            return QStringLiteral("удаление измерения записано в журнал, но измерение хранится");
        case FindingKind::RecordDiffers:
            return QStringLiteral("измерение изменено в обход программы: оно не совпадает с последней записью журнала");
        case FindingKind::RemovedUnrecorded:
            return QStringLiteral("измерение удалено в обход программы: удаление не записано в журнал");
        case FindingKind::OriginalUnknown:
            return QStringLiteral("хранится исходная запись измерения, которого нет в журнале");
        case FindingKind::OriginalDiffers:
            return QStringLiteral("исходная запись измерения изменена");
        case FindingKind::OriginalMissing:
            return QStringLiteral("исходная запись изменённого измерения отсутствует");
    }
    // Reached only for a Kind outside the listed cases; the finding's own Text is then shown as it
    // is.
    return QString::fromStdString(finding.Text);
}

// The subject is chosen by priority: the measure key first, then the log entry key, otherwise the
// project. measureName may be empty. With key 42, an empty function or empty name gives "Измерение
// #42", while the name "7" gives "Измерение 7 (#42)".
QStringList FindingLinesRu(const IntegrityReport& report, const std::function<QString(std::int64_t)>& measureName) {
    QStringList lines;
    for (const IntegrityFinding& finding : report.Findings) {
        QString who;
        if (finding.MeasurePk) {
            const QString name = measureName ? measureName(*finding.MeasurePk) : QString();
            who = name.isEmpty() ? QStringLiteral("Измерение #%1").arg(*finding.MeasurePk)
                                 : QStringLiteral("Измерение %1 (#%2)").arg(name).arg(*finding.MeasurePk);
        } else if (finding.EntryPk) {
            who = QStringLiteral("Запись журнала %1").arg(*finding.EntryPk);
        } else {
            who = QStringLiteral("Проект");
        }
        lines << who + QStringLiteral(": ") + FindingTextRu(finding);
    }
    return lines;
}

QString IntegritySummaryRu(const IntegrityReport& report) {
    // The count covers every finding in the report, including several findings about the same
    // measure.
    return QStringLiteral("Записи не сходятся с журналом изменений (замечаний: %1)").arg(report.Findings.size());
}

QString IntegrityExplanationRu() {
    return QStringLiteral("Записи проекта не сходятся с журналом изменений: возможна правка в обход программы. "
                          "Сверьте отмеченные измерения с выданными протоколами.");
}

}  // namespace zemvalkorta
