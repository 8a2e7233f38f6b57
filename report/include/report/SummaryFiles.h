#pragma once

// The results summary as files for spreadsheets: CSV that a spreadsheet
// opens by a double click in the user's locale, and an XLSX workbook.

#include <QString>
#include <cstddef>
#include <vector>

#include "core/NumberFormat.h"
#include "report/ResultsSummary.h"

namespace zemvalkorta {

enum class SummaryFormat { Csv, Xlsx };

// ".xlsx" (in any case) is a workbook; any other name is CSV.
SummaryFormat SummaryFormatOfPath(const QString& path);

// UTF-8 with a byte-order mark, CR LF line ends, RFC 4180 quoting; fields
// separated by ";" where the decimal separator is a comma, by "," otherwise.
// Replaces the file only once it is written whole; throws std::runtime_error
// with the reason when it cannot.
void WriteSummaryCsv(const std::vector<SummaryRow>& rows, const QString& path, const FormatSettings& separators);

// Numbers as numbers with their shown decimals, dates as dates, the header
// row frozen, columns as wide as their texts. Replaces the file only once it
// is written whole; throws std::runtime_error with the reason when it cannot.
void WriteSummaryXlsx(const std::vector<SummaryRow>& rows, const QString& path);

// The summary of the open project in the format of the file's name, with the
// given separators for the CSV. Returns how many measurements it holds.
std::size_t WriteSummaryFile(TMainDataModule& module, const QString& path, const FormatSettings& separators);

}  // namespace zemvalkorta
