// history: the amendments of one measurement or of the whole project, as the
// project keeps them, oldest first. verify: whether the project's records are
// still what its history says they are.

#include <iostream>
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "WaitOption.h"
#include "core/HistoryChain.h"
#include "core/MeasureHistoryText.h"
#include "storage/MainDataModuleUnit.h"
#include "storage/RefusalWords.h"

namespace zemvalkorta::cli {

namespace {

// With a second positional argument, only that measurement's amendments are listed, parsed as a
// 32-bit integer. Without one, pk stays empty and every entry is listed.
int RunHistory(const Arguments& arguments) {
    TMainDataModule module;
    ApplyWaitOption(arguments, module);
    if (!module.OpenProject(arguments.At(0))) throw std::runtime_error(OpenRefusalLine(module.LastError()));
    std::optional<std::int64_t> pk;
    if (arguments.Positional().size() > 1) pk = ParseInteger(arguments.At(1), "PK");
    // The entries are copied out before the project is closed, and the output is written
    // afterwards.
    const std::vector<MeasureAmendment> entries = module.History().Entries(pk);
    module.CloseProject();
    if (arguments.Has("--json"))
        std::cout << AmendmentsToJson(entries) << "\n";
    else
        std::cout << AmendmentsToText(entries);
    return ExitSuccess;
}

// What verify ends with when it found anything: set apart from a project it
// could not read at all (ExitFailure).
constexpr int ExitFindings = 4;

std::string EntryTime(std::int64_t ticks) { return UtcTimeText(static_cast<double>(ticks) / 864'000'000.0); }

// When the digest was not found, only Digest and Found are written. MEASURE_RESULT_TABLE_PK is
// JSON null for entries tied to no measurement.
nlohmann::ordered_json AnchorJson(const std::string& digits, const std::optional<AnchorMatch>& match) {
    nlohmann::ordered_json json;
    json["Digest"] = digits;
    json["Found"] = match.has_value();
    if (!match) return json;
    json["Entry"] = match->EntryPk;
    json["MEASURE_RESULT_TABLE_PK"] = match->MeasurePk ? nlohmann::ordered_json(*match->MeasurePk) : nullptr;
    // ChangedSince keeps the order of match->Since and is empty when nothing changed after the
    // matched entry.
    nlohmann::ordered_json since = nlohmann::ordered_json::array();
    for (const ChainEntry* entry : match->Since)
        since.push_back(
            {{"Entry", entry->EntryPk},
             {"MEASURE_RESULT_TABLE_PK", entry->MeasurePk ? nlohmann::ordered_json(*entry->MeasurePk) : nullptr},
             {"Action", entry->Action},
             {"Time", EntryTime(entry->TimeTicks)}});
    json["ChangedSince"] = std::move(since);
    return json;
}

// Prints the same facts as AnchorJson, in sentences. A match tied to no measurement is described
// as a state the history held.
void PrintAnchor(const std::string& digits, const std::optional<AnchorMatch>& match) {
    if (!match) {
        std::cout << "no entry of the history has the digest " << digits
                  << ": the record it names is not in this project's history\n";
        return;
    }
    if (match->MeasurePk)
        std::cout << "#" << *match->MeasurePk << " held that record as of entry " << match->EntryPk;
    else
        std::cout << "the history held that state at entry " << match->EntryPk;
    if (match->Since.empty()) {
        std::cout << ", and nothing changed since\n";
        return;
    }
    std::cout << "; changed since:\n";
    for (const ChainEntry* entry : match->Since) {
        std::cout << "  entry " << entry->EntryPk << "  " << EntryTime(entry->TimeTicks) << "  " << entry->Action;
        if (entry->MeasurePk) std::cout << "  #" << *entry->MeasurePk;
        std::cout << "\n";
    }
}

// Gathers all results before closing the project and prints afterwards. A project that cannot be
// opened is ExitFailure, while findings give ExitFindings.
int RunVerify(const Arguments& arguments) {
    TMainDataModule module;
    ApplyWaitOption(arguments, module);
    if (!module.OpenProject(arguments.At(0))) throw std::runtime_error(OpenRefusalLine(module.LastError()));
    const IntegrityReport report = module.History().Verify();
    const std::optional<std::string> against = arguments.Value("--against");
    std::optional<AnchorMatch> match;
    // Declared outside the if so that it lives through the printing below, which reads the
    // ChainEntry pointers in match->Since.
    std::vector<ChainEntry> entries;
    if (against) {
        entries = module.History().ChainEntries();
        match = FindAnchor(entries, *against);
    }
    module.CloseProject();
    // An intact report with a digest that was not found still gives ExitFindings, and so does a
    // damaged report even when the digest was found.
    const bool holds = report.Intact() && (!against || match.has_value());
    if (arguments.Has("--json")) {
        // The report's JSON text is parsed back into an object so that the Against key can be
        // added before printing with two-space indentation.
        auto json = nlohmann::ordered_json::parse(IntegrityReportJson(report));
        if (against) json["Against"] = AnchorJson(*against, match);
        std::cout << json.dump(2) << "\n";
        return holds ? ExitSuccess : ExitFindings;
    }
    // Findings come first. The line saying the records agree is printed only when the report is
    // intact, followed by the anchor result if --against was given.
    for (const IntegrityFinding& finding : report.Findings) std::cout << FindingLine(finding) << "\n";
    if (report.Intact())
        std::cout << "the history of changes and the stored records agree"
                  << (report.LastEntryDigest ? "; last entry " + HexText(*report.LastEntryDigest) : std::string())
                  << "\n";
    if (against) PrintAnchor(*against, match);
    return holds ? ExitSuccess : ExitFindings;
}

}  // namespace

// The usage strings make PK optional for history and make --against a value option for verify.
void RegisterHistoryCommands(CommandTable& table) {
    table.Add("history", "PROJECT [PK] [--json] [--wait SECONDS]",
              "the history of amendments of one measurement, or of every measurement, oldest first", RunHistory);
    table.Add("verify", "PROJECT [--json] [--against DIGEST] [--wait SECONDS]",
              "checks that every stored record is what its history of amendments says (exit 4 when not); "
              "--against: whether the history holds the state a report's digest names, and what changed since",
              RunVerify);
}

}  // namespace zemvalkorta::cli
