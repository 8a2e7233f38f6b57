// summary: one row per concrete specimen of every measurement, for
// spreadsheets (CSV, XLSX) and for other programs (JSON).

#include <QString>
#include <iostream>

#include "Commands.h"
#include "WaitOption.h"
#include "core/JsonText.h"
#include "report/LocaleFormat.h"
#include "report/ResultsSummary.h"
#include "report/SummaryFiles.h"
#include "storage/MainDataModuleUnit.h"
#include "storage/RefusalWords.h"

namespace zemvalkorta::cli {

namespace {

// All measures are read while the project is open, and the project is closed before any formatting
// or file writing.
int RunSummary(const Arguments& arguments) {
    const std::string& project = arguments.At(0);
    const auto csv = arguments.Value("--csv");
    const auto xlsx = arguments.Value("--xlsx");
    const bool json = arguments.Has("--json");
    // The three choices are summed as integers, so giving none or two of them is a usage error.
    if (int(csv.has_value()) + int(xlsx.has_value()) + int(json) != 1)
        throw UsageError("summary: give one of --csv OUT.csv, --xlsx OUT.xlsx, --json");

    TMainDataModule module;
    ApplyWaitOption(arguments, module);
    // Unlike the report command, this refusal line carries no project path.
    if (!module.OpenProject(project)) throw std::runtime_error(OpenRefusalLine(module.LastError()));
    const std::vector<SummaryMeasure> measures = ReadSummaryMeasures(module);
    module.CloseProject();

    // JSON goes to standard output without locale separators; only the CSV and XLSX forms use the
    // user's decimal separator.
    if (json) {
        std::cout << JsonText(SummaryJson(measures), {.ItemPerLine = true}) << "\n";
        return ExitSuccess;
    }
    // For people and spreadsheets: the user's decimal separator, as the report writes it.
    const FormatSettings separators = LocaleFormatSettings();
    const std::vector<SummaryRow> rows = SummaryRows(measures, separators);
    if (csv)
        WriteSummaryCsv(rows, QString::fromLocal8Bit(*csv), separators);
    else
        WriteSummaryXlsx(rows, QString::fromLocal8Bit(*xlsx));
    return ExitSuccess;
}

}  // namespace

void RegisterSummaryCommands(CommandTable& table) {
    table.Add("summary", "PROJECT (--csv OUT.csv | --xlsx OUT.xlsx | --json) [--wait SECONDS]",
              "one row per concrete specimen of every measurement, for spreadsheets (numbers as the report "
              "prints them) or as JSON (values as show gives them)",
              RunSummary);
}

}  // namespace zemvalkorta::cli
