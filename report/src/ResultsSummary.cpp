/*
 * Reads each measure of an open project through ReadSummaryMeasures and turns the result into a
 * table or into JSON. ReadSummaryMeasures walks the result data set row by row, pairing each
 * measure record with its comment and with its last amendment from the history. SummaryRows then
 * makes one row for each channel whose role is Concrete. Each row is a list of cells that hold the
 * shown text and, where it parses, a typed value. SummaryJson builds the same per-channel rows
 * from the measure's own JSON form, and SummaryHeaders gives the column titles in the order RowOf
 * fills its cells.
 */
#include "report/ResultsSummary.h"

#include <map>

#include "core/Catalogue.h"
#include "core/FrostGrading.h"
#include "core/MeasureJson.h"
#include "report/LocaleFormat.h"
#include "report/ReportTexts.h"
#include "storage/MainDataModuleUnit.h"

namespace zemvalkorta {

namespace {

// The walk moves the current row; the list neither follows it nor loses its row.
class RowWalkGuard {
public:
    // The members are built in the order they are declared, so bulk_ exists before SaveRecNo runs.
    explicit RowWalkGuard(TMainDataModule& module) : bulk_(module), module_(module) { module_.SaveRecNo(); }
    // The destructor body runs before bulk_ is destroyed, so RestoreRecNo still runs inside it.
    ~RowWalkGuard() { module_.RestoreRecNo(); }
    // Copying is deleted so that each saved row number is restored exactly once.
    RowWalkGuard(const RowWalkGuard&) = delete;
    RowWalkGuard& operator=(const RowWalkGuard&) = delete;

private:
    BulkUpdate bulk_;
    TMainDataModule& module_;
};

SummaryCell TextCell(QString text) { return SummaryCell{.Text = std::move(text)}; }

// A number as the report shows it; its value is the one the text shows, so
// that a spreadsheet computes with what people read. Texts that are no number
// ("?", an empty line) stay texts.
SummaryCell NumberCell(QString text, int decimals) {
    double value = 0.0;
    // When the text does not parse, the cell keeps only its text. For example, "?" becomes a text
    // cell, and its Value of 0.0 is never used.
    if (!ParseNumber(text.toStdString(), value)) return TextCell(std::move(text));
    return SummaryCell{.Text = std::move(text), .Kind = SummaryCellKind::Number, .Value = value, .Decimals = decimals};
}

// Integers and grades go through their text, so a grade whose text is not a number stays a text
// cell.
SummaryCell IntegerCell(int value) { return NumberCell(QString::number(value), 0); }
SummaryCell GradeCell(int grade) { return NumberCell(GradeText(grade), 0); }

// Per-channel values come from the channel's slot in the measure's arrays, and averages come from
// the whole measure. The columns are filled in the same order as SummaryHeaders.
SummaryRow RowOf(const SummaryMeasure& summary, int channel, const FormatSettings& separators) {
    const TMeasureResult& measure = summary.Measure;
    const auto index = static_cast<std::size_t>(channel);
    const SpecimenLines lines = SpecimenTableLines(measure, channel, separators);
    SummaryCell lastChange;
    SummaryCell operatorName;
    // Without a recorded amendment, the date and operator cells stay default-constructed.
    if (summary.LastChange) {
        // Seconds marks the date for the workbook writer's format with seconds, to match this
        // text.
        lastChange = SummaryCell{.Text = LocalTimeText(summary.LastChange->TimeUtc),
                                 .Kind = SummaryCellKind::Date,
                                 .Value = LocalDateTime(summary.LastChange->TimeUtc),
                                 .Seconds = true};
        operatorName =
            TextCell(QString::fromStdString(OperatorText(summary.LastChange->Login, summary.LastChange->OperatorName)));
    }
    // There are twenty cells, one for each header. The third cell is the channel column, filled
    // from lines.Number. N is computed from this channel's Tetta, and <N> from AverageTetta.
    return {
        SummaryCell{.Text = ReportDateTimeText(measure.MeasureDate),
                    .Kind = SummaryCellKind::Date,
                    .Value = measure.MeasureDate},
        IntegerCell(measure.MeasureNumber),
        NumberCell(lines.Number, 0),
        TextCell(QString::fromStdString(ConcreteKindName(measure.ConcreteKind))),
        TextCell(QString::fromStdString(GeometryName(measure.GeometryKind))),
        TextCell(lines.Dimensions),
        NumberCell(lines.Volume, 1),
        NumberCell(lines.PrimaryWeight, 1),
        NumberCell(lines.SaturatedWeight, 1),
        TextCell(lines.Age),
        NumberCell(lines.DeltaVolume, 2),
        NumberCell(lines.Tetta, 2),
        GradeCell(FrostCycles(measure.GeometryKind, measure.ConcreteKind, measure.Tetta[index])),
        GradeCell(measure.FrostResistance[index]),
        NumberCell(TettaText(measure.AverageTetta, separators), 2),
        GradeCell(FrostCycles(measure.GeometryKind, measure.ConcreteKind, measure.AverageTetta)),
        GradeCell(measure.AverageFrostResistance),
        TextCell(QString::fromStdString(summary.Comment)),
        lastChange,
        operatorName,
    };
}

}  // namespace

std::vector<SummaryMeasure> ReadSummaryMeasures(TMainDataModule& module) {
    std::vector<SummaryMeasure> measures;
    // A closed project gives an empty list.
    if (!module.IsProjectOpen()) return measures;
    // Last changes are fetched once before the walk and then looked up by each row's Pk.
    const std::map<std::int64_t, MeasureAmendment> lastChanges = module.History().LastChanges();

    CachedDataSet& rows = module.ResultDataSet();
    // The guard is made before the first SetRecNo, so the current row is restored when the
    // function returns.
    const RowWalkGuard guard(module);
    // The count is an upper bound, because rows that fail to read are skipped.
    measures.reserve(static_cast<std::size_t>(rows.RecordCount()));
    // Record numbers count from 1, so the loop runs to RecordCount inclusive.
    for (int row = 1; row <= rows.RecordCount(); ++row) {
        rows.SetRecNo(row);
        SummaryMeasure summary;
        // A row whose read returns nonzero adds nothing, so the result can be shorter than the row
        // count.
        if (module.ReadMeasureRecord(summary.Measure) != 0) continue;
        summary.Pk = AsInteger(rows.Value(MeasureResultTablePk));
        summary.Comment = module.MeasureComment();
        if (const auto found = lastChanges.find(summary.Pk); found != lastChanges.end())
            summary.LastChange = found->second;
        measures.push_back(std::move(summary));
    }
    return measures;
}

// The list is built once. Its order must match the cells of RowOf.
const QStringList& SummaryHeaders() {
    static const QStringList headers = {
        QStringLiteral("Дата начала"),
        QStringLiteral("№ измерения"),
        QStringLiteral("Канал"),
        QStringLiteral("Вид бетона"),
        QStringLiteral("Геометрия"),
        QStringLiteral("Размеры, мм"),
        QStringLiteral("Vo, cm³"),
        QStringLiteral("Мнач, г"),
        QStringLiteral("Мнас, г"),
        QStringLiteral("Возраст"),
        QStringLiteral("ΔV, cm³"),
        QStringLiteral("Θx10³"),
        QStringLiteral("N"),
        QStringLiteral("F"),
        QStringLiteral("<Θ>x10³"),
        QStringLiteral("<N>"),
        QStringLiteral("<F>"),
        QStringLiteral("Комментарий"),
        QStringLiteral("Последнее изменение"),
        QStringLiteral("Оператор"),
    };
    return headers;
}

std::vector<SummaryRow> SummaryRows(const std::vector<SummaryMeasure>& measures, const FormatSettings& separators) {
    std::vector<SummaryRow> rows;
    rows.reserve(measures.size());
    // A measure with no Concrete channel adds no row. A measure with several adds one row per
    // channel, so the reserve is only a first estimate.
    for (const SummaryMeasure& summary : measures)
        for (int channel = 0; channel < ChannelCount; ++channel)
            if (RoleOfChannel(summary.Measure, channel) == ChannelRole::Concrete)
                rows.push_back(RowOf(summary, channel, separators));
    return rows;
}

Json SummaryJson(const std::vector<SummaryMeasure>& measures) {
    // The keys fall into four groups: per-measure values copied as they are, kinds, per-channel
    // arrays indexed by channel, and averages.
    static const char* const MeasureKeys[] = {"MeasureDate", "MeasureNumber"};
    static const char* const KindKeys[] = {"ConcreteKind", "GeometryKind"};
    static const char* const SpecimenKeys[] = {
        "PatternDimensions", "PatternVolume", "PatternPrimaryWeight", "PatternSaturatedWeight", "PatternAge",
        "DeltaVolume",       "Tetta",         "FrostCycles",          "FrostResistance",
    };
    static const char* const AverageKeys[] = {"AverageTetta", "AverageFrostCycles", "AverageFrostResistance"};
    Json rows = Json::array();
    for (const SummaryMeasure& summary : measures) {
        // The values of the record's own JSON form, so that they read as `show --json` writes them.
        const Json record = MeasureJsonObject(summary.Measure);
        for (int channel = 0; channel < ChannelCount; ++channel) {
            if (RoleOfChannel(summary.Measure, channel) != ChannelRole::Concrete) continue;
            Json row = Json::object();
            row["MEASURE_RESULT_TABLE_PK"] = summary.Pk;
            for (const char* key : MeasureKeys) row[key] = record.at(key);
            // In the JSON the channel counts from 1, while the array index counts from 0. Channel
            // 0 is written as 1 and reads element 0 of each specimen array.
            row["Channel"] = channel + 1;
            for (const char* key : KindKeys) row[key] = record.at(key);
            for (const char* key : SpecimenKeys) row[key] = record.at(key).at(static_cast<std::size_t>(channel));
            for (const char* key : AverageKeys) row[key] = record.at(key);
            row["MEASURE_COMMENT"] = summary.Comment;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

}  // namespace zemvalkorta
