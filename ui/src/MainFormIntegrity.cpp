// The window's part of the check of the records against their history: it
// starts once a project is shown, never delays the open, and what it finds
// shows as a bar over the list and as marks on the rows concerned.

#include <QTableView>

#include "storage/MainDataModuleUnit.h"
#include "storage/MeasureHistory.h"
#include "ui/HistoryCheck.h"
#include "ui/IntegrityBar.h"
#include "ui/IntegrityTexts.h"
#include "ui/MainForm.h"
#include "ui/MeasureListModel.h"

namespace zemvalkorta {

void TMainForm::StartHistoryCheck() {
    if (historyCheck_ == nullptr) {
        historyCheck_ = new HistoryCheck(this);
        connect(historyCheck_, &HistoryCheck::Finished, this, &TMainForm::ShowHistoryFindings);
        connect(historyCheck_, &HistoryCheck::BeginDigestsRead, this, &TMainForm::StartHistoryWith);
        connect(historyCheck_, &HistoryCheck::Failed, this, [this](const QString& reason) {
            integrityBar_->ShowFindings(QStringLiteral("Не удалось проверить записи проекта по журналу изменений."),
                                        {reason});
        });
    }
    integrityBar_->hide();
    measureListModel_->SetFlagged({});
    // A read-only project is read from its private copy, as the rest of the window reads it.
    if (data_.History().StartPending()) {
        historyCheck_->ReadBeginDigests(data_.OpenedFile());
        return;
    }
    if (!data_.History().IsKept()) return;
    historyCheck_->Start(data_.OpenedFile());
}

void TMainForm::StartHistoryWith(const RowDigestList& digests) {
    // A save in between started the history itself, from the rows it found.
    if (data_.IsProjectOpen() && data_.History().StartPending()) {
        try {
            data_.History().CompleteStart(digests);
        } catch (const std::exception& error) {
            integrityBar_->ShowFindings(QStringLiteral("Не удалось начать журнал изменений проекта."),
                                        {QString::fromStdString(error.what())});
            return;
        }
    }
    StartHistoryCheck();
}

void TMainForm::ShowHistoryFindings(const IntegrityReport& report) {
    if (report.Intact()) return;
    std::map<std::int64_t, QString> flagged;
    for (const IntegrityFinding& finding : report.Findings) {
        if (!finding.MeasurePk) continue;
        QString& tip = flagged[*finding.MeasurePk];
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + FindingTextRu(finding);
    }
    measureListModel_->SetFlagged(std::move(flagged));
    // The mark sits beside the number: its column widens to keep the number whole.
    MainDBGrid->resizeColumnToContents(2);
    integrityBar_->ShowFindings(IntegritySummaryRu(report),
                                FindingLinesRu(report, [this](std::int64_t pk) { return MeasureNameOf(pk); }));
}

void TMainForm::CloseProjectFile() {
    if (historyCheck_ != nullptr) historyCheck_->Stop();
    integrityBar_->hide();
    measureListModel_->SetFlagged({});
    data_.CloseProject();
}

QString TMainForm::MeasureNameOf(std::int64_t pk) const {
    const CachedDataSet& rows = data_.ResultDataSet();
    for (int row = 1; row <= rows.RecordCount(); ++row) {
        const FieldValue key = rows.ValueAt(row, MeasureResultTablePk);
        if (const auto* value = std::get_if<std::int64_t>(&key); value == nullptr || *value != pk) continue;
        const QModelIndex date = measureListModel_->index(row - 1, 0);
        const QModelIndex number = measureListModel_->index(row - 1, 2);
        return date.data().toString() + QStringLiteral(" № ") + number.data().toString();
    }
    return {};
}

}  // namespace zemvalkorta
