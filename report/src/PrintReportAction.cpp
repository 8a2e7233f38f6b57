/*
 * Runs the print command: the report-kind dialog asks for the scope and, when a protocol can be
 * issued, for the customer and object; the report is then built under a cancellable progress
 * dialog and shown in a preview. With a project module, the options also carry the record digests,
 * the chain digest and the operator name, and a protocol adds its cover. A protocol's preview gets
 * an issuer that numbers and registers it. Returns whether the preview was shown.
 */
#include "report/PrintReportAction.h"

#include <QApplication>
#include <QProgressDialog>

#include <optional>

#include "report/ProtocolIssue.h"
#include "report/ReportPreviewDialog.h"
#include "report/SelectReportTypeUnit.h"

namespace zemvalkorta {

bool PrintReportActionExecute(QWidget* parent, ReportRows& rows, const ReportOptions& options, int& reportScope,
                              QWidget* mainDBGrid, const ProtocolContext* protocol) {
    // A protocol needs both a module and a laboratory with a name; otherwise the protocol fields
    // stay hidden.
    const bool isProtocol = protocol != nullptr && protocol->Module != nullptr && !protocol->Laboratory.Name.empty();
    bool accepted = false;
    QString customer;
    QString object;
    {
        // The form only lives in this block, so its answers are copied out here; reportScope is
        // written even when the dialog is cancelled.
        TSelectReportTypeForm form(parent);
        form.SetReportKind(0);
        form.ShowProtocolFields(isProtocol);
        accepted = form.exec() == QDialog::Accepted;
        reportScope = form.GetReportKind();
        customer = form.Customer();
        object = form.Object();
    }
    bool shown = false;
    if (accepted) {
        ReportOptions jobOptions = options;
        if (protocol != nullptr && protocol->Module != nullptr) {
            // Every record is read to be digested: only the one shown, when one is.
            const std::optional<std::int64_t> onlyKey =
                reportScope == CurrentRecordReport ? rows.CurrentKey() : std::nullopt;
            // For the current-record scope with no current key, no digests are read; for the
            // all-records scope the empty key asks for every record's digest.
            if (reportScope != CurrentRecordReport || onlyKey)
                jobOptions.RecordDigests = RecordDigestTexts(*protocol->Module, onlyKey);
            jobOptions.ChainDigest = ChainDigestText(*protocol->Module);
            jobOptions.OperatorName = QString::fromStdString(protocol->Operator.Name);
            if (isProtocol)
                SetProtocolOptions(jobOptions, *protocol->Module, protocol->Laboratory, customer, object,
                                   jobOptions.OperatorName);
        }
        CompositeReport report;
        ReportJob job(rows, jobOptions);
        // The 0..0 range shows a busy bar until the callback sets the real maximum. The dialog
        // appears only after 300 ms. Without auto reset it is not hidden when the value reaches
        // the maximum.
        QProgressDialog progress(QStringLiteral("Подготовка отчёта..."), QStringLiteral("Отмена"), 0, 0, parent);
        progress.setWindowTitle(QStringLiteral("ZEMVALKORTA-1.0"));
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(300);
        progress.setAutoReset(false);
        // processEvents keeps the Cancel button working during the build; the callback returns
        // false once it is pressed.
        const bool prepared = job.Build(report, reportScope, [&progress](std::size_t done, std::size_t total) {
            progress.setMaximum(static_cast<int>(total));
            progress.setValue(static_cast<int>(done));
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
        progress.close();
        if (prepared) {
            ReportPreviewDialog preview(report.Pages(), parent);
            // The preview keeps only the issuer's address, and the issuer lives in this scope
            // through exec.
            std::optional<ProtocolIssuer> issuer;
            if (isProtocol && job.HasCover()) {
                issuer.emplace(*protocol->Module, report.MutablePages(),
                               ProtocolRequest{protocol->Operator, customer.toStdString(), object.toStdString(),
                                               job.CoveredKeys(), protocol->Laboratory.NumberPattern});
                preview.SetIssuer(&*issuer);
            }
            preview.exec();
            shown = true;
        }
    }
    // Focus goes back to the grid only after an accepted dialog, and only if the grid can take it.
    if (accepted && mainDBGrid && mainDBGrid->isEnabled() && mainDBGrid->isVisible() &&
        mainDBGrid->focusPolicy() != Qt::NoFocus)
        mainDBGrid->setFocus();
    return shown;
}

}  // namespace zemvalkorta
