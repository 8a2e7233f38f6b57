/*
 * Builds the report pages for the current measurement or for all of them. Build walks the rows
 * inside a BulkUpdateGuard and picks the measurements with a concrete specimen. It collects their
 * keys and results for the protocol cover, adds the page templates with their build callbacks, and
 * prepares the composite report. In each main-report occurrence the table page finds the next
 * concrete measurement and fills its fields. The graph page then draws that same measurement and,
 * in the all-records scope, moves to the next row; tableFound_ carries the result between the two
 * pages. Footers show the record and chain digests.
 */
#include "report/ReportBuilder.h"

#include "core/FrostGraphicPoints.h"
#include "report/ReportTemplate.h"
#include "report/ReportTexts.h"

namespace zemvalkorta {

namespace {

// The first ten names follow the order of lines in FillTable; the last two are filled separately.
const QStringList ValueFields = {
    QStringLiteral("PatternNumberMemo"),        QStringLiteral("PatternAgeMemo"),
    QStringLiteral("PatternDimensionsMemo"),    QStringLiteral("PatternVolumeMemo"),
    QStringLiteral("PatternPrimaryWeightMemo"), QStringLiteral("PatternSaturatedWeightMemo"),
    QStringLiteral("PatternHumidityMemo"),      QStringLiteral("PatternWaterAbsorbenceMemo"),
    QStringLiteral("PatternDeltaVolumeMemo"),   QStringLiteral("PatternTettaMemo"),
    QStringLiteral("PatternAverageTettaMemo"),  QStringLiteral("AverageFrostResistanceMemo"),
};

// Restores the list even when a page build throws.
class BulkUpdateGuard {
public:
    // Saves the row position and starts a bulk update. The destructor ends it and restores the
    // position, also when a build throws.
    explicit BulkUpdateGuard(ReportRows& rows) : rows_(rows) {
        rows_.BeginBulkUpdate();
        rows_.SaveRecNo();
    }
    ~BulkUpdateGuard() {
        rows_.EndBulkUpdate();
        rows_.RestoreRecNo();
    }
    BulkUpdateGuard(const BulkUpdateGuard&) = delete;
    BulkUpdateGuard& operator=(const BulkUpdateGuard&) = delete;

private:
    ReportRows& rows_;
};

void SetAxes(ReportChart& chart, int graphType) {
    const FrostGraphicAxes& axes = AxesOfGraphicType(graphType);
    chart.Left = ReportAxis{QString::fromStdString(axes.LeftTitle), QString::fromStdString(axes.LeftFormat),
                            axes.LeftStep, false};
    chart.Bottom = ReportAxis{QString::fromStdString(axes.BottomTitle), QStringLiteral("#,##0.0"), axes.BottomStep,
                              axes.BottomIsTime};
}

void DrawPlans(ReportChart& chart, const TMeasureResult& measure, const FrostSeriesPlanList& plans,
               const std::array<QColor, ChannelCount>& colours) {
    for (const FrostSeriesPlan& plan : plans) {
        SetAxes(chart, plan.GraphType);
        // at() throws for a series or channel index out of range.
        ReportSeries& series = chart.Series.at(static_cast<std::size_t>(plan.Series));
        series.Colour = colours.at(static_cast<std::size_t>(plan.Channel));
        for (const GraphicPoint& point : PointsOfPlan(measure, plan)) series.Points.emplace_back(point.X, point.Y);
    }
}

// A graph page's body: the measurement's first and last sample times over the chart of the plans.
void EmitGraphBody(ReportPage& page, ReportChart& chart, const TMeasureResult& measure,
                   const FrostSeriesPlanList& plans, const std::array<QColor, ChannelCount>& colours) {
    page.SetText(QStringLiteral("GraphicBeginDateTimeMemo"), BeginDateTimeText(measure));
    page.SetText(QStringLiteral("GraphicEndDateTimeMemo"), EndDateTimeText(measure));
    ClearReportGraphics(chart);
    DrawPlans(chart, measure, plans, colours);
    page.SetChart(chart);
    page.EmitBody();
}

}  // namespace

ReportJob::ReportJob(ReportRows& rows, ReportOptions options) : rows_(rows), options_(std::move(options)) {
    reportChart_.Separators = options_.Separators;
}

bool ReportJob::Build(CompositeReport& report, int reportScope, const ReportProgress& progress) {
    // Any scope other than the current record is treated as all records.
    reportScope_ = reportScope == CurrentRecordReport ? CurrentRecordReport : AllRecordsReport;
    BulkUpdateGuard guard(rows_);
    report.Clear();
    coveredKeys_.clear();
    cover_.reset();
    const auto main = [this](ReportPage& page) { MainReportManualBuild(page); };
    const auto easy = [this](ReportPage& page) { EasyReportManualBuild(page); };
    const auto cover = [](ReportPage& page) { page.EmitBody(); };
    std::vector<SummaryMeasure> covered;
    // Only when a cover is asked for. The summary takes the current row's key, or 0 when there is
    // none.
    const auto coverMeasure = [&covered, this](const TMeasureResult& measure) {
        if (!options_.Cover) return;
        SummaryMeasure summary;
        summary.Pk = rows_.CurrentKey().value_or(0);
        summary.Measure = measure;
        summary.Measure.Curves.clear();  // the cover's table needs the results only
        covered.push_back(std::move(summary));
    };
    TMeasureResult measure;
    if (reportScope_ == CurrentRecordReport) {
        bool concrete = false;
        bool standard = false;
        if (rows_.ReadMeasure(measure)) {
            concrete = HasConcreteSpecimen(measure);
            standard = HasStandardSpecimen(measure);
            if (concrete) {
                if (const auto key = rows_.CurrentKey()) coveredKeys_.push_back(*key);
                coverMeasure(measure);
            }
        }
        // The cover is made only if a concrete measurement was collected; a standard-only
        // measurement gets no cover.
        PrepareCover(covered);
        if (cover_) report.Add(*cover_, cover);
        if (concrete) report.Add(MainReport(), main);
        if (standard) report.Add(EasyReport(), easy);
        return report.Prepare(progress);
    }
    const int count = rows_.GetRecordCount();
    int occurrences = 0;
    rows_.First();
    for (int row = 0; row < count; ++row) {
        if (rows_.ReadMeasure(measure) && HasConcreteSpecimen(measure)) {
            ++occurrences;
            if (const auto key = rows_.CurrentKey()) coveredKeys_.push_back(*key);
            coverMeasure(measure);
        }
        rows_.Next();
    }
    // With no concrete measurement there is nothing to show, so no preview follows.
    if (occurrences == 0) return false;
    PrepareCover(covered);
    if (cover_) report.Add(*cover_, cover);
    // One main template per concrete measurement. Its page callbacks move through the rows
    // themselves, so the list is rewound to the first row, since the counting loop left it at the
    // end.
    for (int occurrence = 0; occurrence < occurrences; ++occurrence) report.Add(MainReport(), main);
    rows_.First();
    return report.Prepare(progress);
}

void ReportJob::PrepareCover(const std::vector<SummaryMeasure>& covered) {
    if (!options_.Cover || covered.empty()) return;
    ProtocolCover cover = *options_.Cover;
    if (options_.CompleteCover) options_.CompleteCover(cover, coveredKeys_);
    cover_ = ProtocolCoverReport(cover, SummaryRows(covered, options_.Separators));
}

void ReportJob::SetFooter(ReportPage& page) {
    QString record;
    if (const auto key = rows_.CurrentKey()) {
        const auto found = options_.RecordDigests.find(*key);
        // A key with no digest, or an empty digest, prints no record note.
        if (found != options_.RecordDigests.end() && !found->second.isEmpty())
            record = QStringLiteral("Запись: ") + found->second;
    }
    const QString chain =
        options_.ChainDigest.isEmpty() ? QString() : QStringLiteral("Журнал: ") + options_.ChainDigest;
    page.SetFooterNotes(record, chain);
}

void ReportJob::MainReportManualBuild(ReportPage& page) {
    if (page.Name() == TablePageName)
        BuildTablePage(page);
    else
        BuildGraphPage(page);
}

void ReportJob::BuildTablePage(ReportPage& page) {
    tableFound_ = false;
    TMeasureResult measure;
    // Skips rows without a concrete specimen. At the end of the list it returns with tableFound_
    // false, so the following graph page draws nothing.
    while (!(rows_.ReadMeasure(measure) && HasConcreteSpecimen(measure))) {
        if (rows_.Eof()) return;
        rows_.Next();
    }
    tableFound_ = true;
    page.SetText(QStringLiteral("TableBeginDateTimeMemo"), BeginDateTimeText(measure));
    page.SetText(QStringLiteral("TableEndDateTimeMemo"), EndDateTimeText(measure));
    page.SetText(QStringLiteral("VolumeMemo"), QStringLiteral("cm³"));
    page.SetText(QStringLiteral("DeltaVolumeMemo"), QStringLiteral("ΔV, cm³"));
    page.SetText(QStringLiteral("TettaMemo"), QStringLiteral("Θx10³"));
    page.SetText(QStringLiteral("AverageTettaMemo"), QStringLiteral("<Θ>x10³"));
    // AddLine appends, so the value fields are emptied before this measurement's lines go in.
    for (const QString& name : ValueFields) page.ClearText(name);
    FillTable(page, measure);
    if (!options_.OperatorName.isEmpty()) page.SetText(OperatorNameField, options_.OperatorName);
    SetFooter(page);
    page.EmitBody();
}

void ReportJob::FillTable(ReportPage& page, const TMeasureResult& measure) {
    const FormatSettings& separators = options_.Separators;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        if (RoleOfChannel(measure, channel) != ChannelRole::Concrete) continue;
        const SpecimenLines specimen = SpecimenTableLines(measure, channel, separators);
        const QString lines[] = {
            specimen.Number,           specimen.Age,
            specimen.Dimensions,       specimen.Volume,
            specimen.PrimaryWeight,    specimen.SaturatedWeight,
            specimen.AbsorptionByMass, specimen.AbsorptionByVolume,
            specimen.DeltaVolume,      specimen.Tetta,
        };
        // Each of the ten specimen lines is followed by an empty line, so every specimen takes two
        // lines in each column.
        for (int field = 0; field < 10; ++field) {
            page.AddLine(ValueFields[field], lines[field]);
            page.AddLine(ValueFields[field], QString());
        }
    }
    page.AddLine(QStringLiteral("PatternAverageTettaMemo"), TettaText(measure.AverageTetta, separators));
    for (const QString& line : AverageFrostResistanceLines(measure))
        page.AddLine(QStringLiteral("AverageFrostResistanceMemo"), line);
}

void ReportJob::BuildGraphPage(ReportPage& page) {
    TMeasureResult measure;
    // The table page does not advance the rows, so this draws the same measurement it filled.
    if (tableFound_ && rows_.ReadMeasure(measure)) {
        SetFooter(page);
        EmitGraphBody(page, reportChart_, measure, PlanReportDifferenceGraphic(measure), options_.ChannelColours);
    }
    tableFound_ = false;
    // Only the all-records scope moves on; the current-record scope stays on its row.
    if (reportScope_ == AllRecordsReport) rows_.Next();
}

// The standard report draws the current row as it is, without a table page or tableFound_.
void ReportJob::EasyReportManualBuild(ReportPage& page) {
    TMeasureResult measure;
    if (rows_.ReadMeasure(measure)) {
        SetFooter(page);
        EmitGraphBody(page, reportChart_, measure, PlanReportStandardGraphic(measure), options_.ChannelColours);
    }
}

}  // namespace zemvalkorta
