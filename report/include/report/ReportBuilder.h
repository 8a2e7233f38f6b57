#pragma once

// Building the report of a project: which templates the job holds and how
// each page is filled from the measurement rows.

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/NumberFormat.h"
#include "report/CompositeReport.h"
#include "report/ProtocolCover.h"
#include "report/ReportChart.h"
#include "report/ReportRows.h"

namespace zemvalkorta {

enum ReportKind : int { CurrentRecordReport = 0, AllRecordsReport = 1 };

struct ReportOptions {
    std::array<QColor, ChannelCount> ChannelColours{QColor(Qt::blue), QColor(Qt::red), QColor(Qt::magenta)};
    FormatSettings Separators = DefaultFormatSettings();
    // The protocol's cover page before the appendices; none: the appendices alone.
    std::optional<ProtocolCover> Cover{};
    // Called once the measurements covered are known (their keys, in report
    // order), before the cover is laid out: what depends on them goes in then.
    std::function<void(ProtocolCover& cover, const std::vector<std::int64_t>& measureKeys)> CompleteCover{};
    // Printed in the footer of every appendix page when set: the digest of the
    // page's measurement's stored record by its key, and the history's chain digest.
    std::map<std::int64_t, QString> RecordDigests{};
    QString ChainDigest{};
    // The operator's name on the table page's "Испытания провёл" line.
    QString OperatorName{};
};

class ReportJob {
public:
    ReportJob(ReportRows& rows, ReportOptions options);

    // Fills the template list for the scope and prepares it, with the list
    // frozen in bulk update and returned to the remembered row afterwards,
    // also when preparing fails or throws. Answers whether pages are ready.
    bool Build(CompositeReport& report, int reportScope, const ReportProgress& progress = {});

    // The build callbacks of the two templates.
    void MainReportManualBuild(ReportPage& page);
    void EasyReportManualBuild(ReportPage& page);

    int ReportScope() const { return reportScope_; }
    // After Build: the keys of the measurements the report covers (those with
    // a concrete specimen), in report order, and whether a cover page leads.
    const std::vector<std::int64_t>& CoveredKeys() const { return coveredKeys_; }
    bool HasCover() const { return cover_.has_value(); }

private:
    void BuildTablePage(ReportPage& page);
    void BuildGraphPage(ReportPage& page);
    void FillTable(ReportPage& page, const TMeasureResult& measure);
    void SetFooter(ReportPage& page);
    // Lays out the cover of the measurements covered, when the options ask for one.
    void PrepareCover(const std::vector<SummaryMeasure>& covered);

    ReportRows& rows_;
    ReportOptions options_;
    ReportChart reportChart_;
    int reportScope_ = CurrentRecordReport;
    // Whether the table page of the running occurrence found its measurement;
    // its graph page draws nothing otherwise.
    bool tableFound_ = false;
    std::vector<std::int64_t> coveredKeys_;
    std::optional<ReportTemplate> cover_;
};

}  // namespace zemvalkorta
