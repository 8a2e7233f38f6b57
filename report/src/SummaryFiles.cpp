#include "report/SummaryFiles.h"

namespace zemvalkorta {

SummaryFormat SummaryFormatOfPath(const QString& path) {
    return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? SummaryFormat::Xlsx : SummaryFormat::Csv;
}

void WriteSummaryFile(TMainDataModule& module, const QString& path, const FormatSettings& separators) {
    const std::vector<SummaryRow> rows = SummaryRows(ReadSummaryMeasures(module), separators);
    if (SummaryFormatOfPath(path) == SummaryFormat::Xlsx)
        WriteSummaryXlsx(rows, path);
    else
        WriteSummaryCsv(rows, path, separators);
}

}  // namespace zemvalkorta
