// The results summary of the large project of bench/storage/LargeProject.h
// (2,000 measurements, 6,000 specimens): reading the records and the history,
// building the rows, and writing them as CSV, XLSX and JSON. Target: each
// format <= 1 s from the open project.

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "LargeProject.h"
#include "report/ResultsSummary.h"
#include "report/SummaryFiles.h"

using namespace zemvalkorta;
using Clock = std::chrono::steady_clock;

namespace {

// Converts a clock duration to seconds as a fraction, e.g. 250 ms gives 0.250.
double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

}  // namespace

int main() {
    try {
        const std::filesystem::path project = bench::CachedProject();
        TMainDataModule module;
        if (!module.OpenProject(project.string())) throw std::runtime_error(module.LastError());
        QTemporaryDir folder;
        // Fixed comma and space separators keep the CSV rows the same whatever the machine's
        // locale.
        const FormatSettings comma{",", " "};
        bool pass = true;
        // Each run times reading the measures together with building and writing its format, so
        // the time is measured from the open project; the reading share is printed as well.
        const auto run = [&](const char* name, const auto& write) {
            const auto start = Clock::now();
            const std::vector<SummaryMeasure> measures = ReadSummaryMeasures(module);
            const double read = Seconds(Clock::now() - start);
            const std::size_t rows = write(measures);
            const double took = Seconds(Clock::now() - start);
            std::printf("%s: %.3f s for %zu measurements, %zu rows (target <= 1 s; reading the project %.3f s)\n", name,
                        took, measures.size(), rows, read);
            // A run passes only within one second and only when every project row was read; a
            // failing format fails the whole bench, but the later formats still run.
            pass = pass && took <= 1.0 && measures.size() == bench::ProjectRows;
        };
        {
            // Building the rows is timed alone, without reading or writing, and this time does not
            // count towards passing.
            const std::vector<SummaryMeasure> measures = ReadSummaryMeasures(module);
            const auto start = Clock::now();
            const std::size_t rows = SummaryRows(measures, comma).size();
            std::printf("rows alone: %.3f s for %zu rows\n", Seconds(Clock::now() - start), rows);
        }
        run("csv", [&](const std::vector<SummaryMeasure>& measures) {
            const std::vector<SummaryRow> rows = SummaryRows(measures, comma);
            WriteSummaryCsv(rows, folder.filePath(QStringLiteral("summary.csv")), comma);
            return rows.size();
        });
        run("xlsx", [&](const std::vector<SummaryMeasure>& measures) {
            const std::vector<SummaryRow> rows = SummaryRows(measures, comma);
            WriteSummaryXlsx(rows, folder.filePath(QStringLiteral("summary.xlsx")));
            return rows.size();
        });
        run("json", [&](const std::vector<SummaryMeasure>& measures) {
            const std::string text = JsonText(SummaryJson(measures), {.ItemPerLine = true});
            // JSON is only built in memory; its size is given as its line count, which is the
            // number of newlines plus one for the last line.
            return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        });
        module.CloseProject();
        std::cout << (pass ? "PASS" : "FAIL") << "\n";
        return pass ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "summary_bench: " << error.what() << "\n";
        return 1;
    }
}
