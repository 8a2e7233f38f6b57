/*
 * Chooses the file format from the path, then reads the measures, builds the rows and writes them
 * in that format.
 */
#include "report/SummaryFiles.h"

namespace zemvalkorta {

SummaryFormat SummaryFormatOfPath(const QString& path) {
    // The match ignores case, so "out.XLSX" gives Xlsx. Every other ending gives CSV.
    return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? SummaryFormat::Xlsx : SummaryFormat::Csv;
}

std::size_t WriteSummaryFile(TMainDataModule& module, const QString& path, const FormatSettings& separators) {
    const std::vector<SummaryMeasure> measures = ReadSummaryMeasures(module);
    const std::vector<SummaryRow> rows = SummaryRows(measures, separators);
    if (SummaryFormatOfPath(path) == SummaryFormat::Xlsx)
        WriteSummaryXlsx(rows, path);
    else
        WriteSummaryCsv(rows, path, separators);
    // The count is of measures read, not of rows written.
    return measures.size();
}

}  // namespace zemvalkorta
