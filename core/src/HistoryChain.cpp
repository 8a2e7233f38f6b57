/*
 * Keeps and checks a hash chain over the history of measurement amendments. ChainEntryDigest
 * hashes each entry together with the digest of the entry before it, so altering, removing or
 * reordering an entry makes a recomputed digest differ from a stored one. CheckIntegrity gives a
 * Checker the trigger lists, then every entry in stored order, then the stored rows and the kept
 * first records. The entries build per-measurement state that the last two passes compare against,
 * and each mismatch becomes a finding. Begin entries carry a text list of row digests, written by
 * RowDigestListText and read by ParseRowDigestList, and FindAnchor locates an entry from a hex
 * prefix.
 */
#include "core/HistoryChain.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "core/StoredDateTime.h"

namespace zemvalkorta {

namespace {

// This is 86,400 seconds of 10,000 ticks each. DayText divides by it to get the day count that
// DateTimeText takes.
constexpr double TicksPerDay = 864'000'000.0;

// An absent text adds "N" and a present one adds "T" plus the framed text, so a missing field and
// an empty one hash differently.
void AddOptional(Sha256Builder& builder, const std::optional<std::string>& text) {
    if (!text) {
        builder.Add(std::string_view("N"));
        return;
    }
    builder.Add(std::string_view("T")).AddFramed(*text);
}

// Absent and unparsable hex both give nullopt, so callers treat them alike.
std::optional<Sha256> ParsedDigest(const std::optional<std::string>& text) {
    Sha256 digest{};
    if (!text || !ParseHexDigest(*text, digest)) return std::nullopt;
    return digest;
}

std::string DayText(std::int64_t ticks) {
    std::string text = DateTimeText(static_cast<double>(ticks) / TicksPerDay);
    // The 'T' between date and time becomes a space in finding texts.
    std::replace(text.begin(), text.end(), 'T', ' ');
    return text;
}

// What the chain tells of one measurement, oldest entry to newest.
struct MeasureState {
    std::optional<Sha256> Record;        // after its last entry
    std::optional<Sha256> FirstContent;  // as first stored: its insert, or the row a begin found
    // The entry that last set Record, named in findings about this measurement.
    std::int64_t LastEntry = 0;
    bool Deleted = false;
    bool Amended = false;  // an edit or delete since the chain began: a first stored record is kept
};

// Holds the running chain digest and the per-measurement state. Entry must see every entry in
// stored order before Rows and Originals are called, since both read what Entry built.
class Checker {
public:
    explicit Checker(IntegrityReport& report) : report_(report) {}

    void Entry(const ChainEntry& entry) {
        // Entries without a digest are tolerated only before the first digested entry; once
        // chained_ is set, each one is a finding.
        if (!entry.EntryDigest) {
            if (chained_)
                Find(entry.MeasurePk, entry.EntryPk, FindingKind::EntryWithoutDigest,
                     "the entry carries no digest: it was not written by this program");
            return;
        }
        const auto stored = ParsedDigest(entry.EntryDigest);
        // A damaged digest leaves previous_ unchanged, so the next entry is checked against the
        // last readable link.
        if (!stored) {
            Find(entry.MeasurePk, entry.EntryPk, FindingKind::EntryDigestDamaged, "the entry's digest is damaged");
            return;
        }
        // On a mismatch the stored digest still becomes previous_, so one altered entry yields one
        // finding instead of failing every entry after it.
        if (ChainEntryDigest(previous_, entry) != *stored)
            Find(entry.MeasurePk, entry.EntryPk, FindingKind::EntryChanged,
                 chained_ ? "the entry differs from what was recorded, or an entry before it was removed or changed"
                          : "the entry differs from what was recorded");
        previous_ = *stored;
        chained_ = true;
        report_.LastEntryDigest = *stored;
        // A note marks a history re-created after damage. The finding names no measurement and
        // keeps the note as its detail.
        if (entry.Note)
            Find(std::nullopt, entry.EntryPk, FindingKind::HistoryRecreated,
                 "the history was found damaged on " + DayText(entry.TimeTicks) + " UTC and re-created: " + *entry.Note,
                 *entry.Note);
        const auto action = ActionFromName(entry.Action);
        // The link of an entry with an unknown action has already been checked, but the entry
        // changes no measurement state.
        if (!action) {
            Find(entry.MeasurePk, entry.EntryPk, FindingKind::UnknownAction,
                 "the entry records an unknown action \"" + entry.Action + "\"", entry.Action);
            return;
        }
        if (*action == AmendmentAction::Begin) {
            Begin(entry);
            return;
        }
        const auto record = ParsedDigest(entry.RecordDigest);
        const auto content = ParsedDigest(entry.ContentDigest);
        // Insert, edit and delete entries must name a measurement and carry both digests;
        // otherwise the state is left as it was.
        if (!entry.MeasurePk || !record || !content) {
            Find(entry.MeasurePk, entry.EntryPk, FindingKind::EntryLacksDigests,
                 "the entry lacks the digests of the record it amended");
            return;
        }
        MeasureState& state = measures_[*entry.MeasurePk];
        state.Record = record;
        state.LastEntry = entry.EntryPk;
        // Any insert or edit after a delete clears Deleted again.
        state.Deleted = *action == AmendmentAction::Delete;
        // Only the first insert fixes FirstContent, and any edit or delete marks the measurement
        // amended.
        if (*action == AmendmentAction::Insert) {
            if (!state.FirstContent) state.FirstContent = content;
        } else {
            state.Amended = true;
        }
    }

    // Each stored row gets the first finding that applies: never recorded, recorded as deleted, or
    // a differing record digest. The second loop catches measurements the chain holds as present
    // but the stored rows lack.
    void Rows(const std::map<std::int64_t, RowDigestPair>& rows) {
        for (const auto& [pk, digests] : rows) {
            const auto found = measures_.find(pk);
            if (found == measures_.end() || !found->second.Record)
                Find(pk, std::nullopt, FindingKind::NoRecordedInsert, "the measurement has no recorded insert");
            else if (found->second.Deleted)
                Find(pk, found->second.LastEntry, FindingKind::DeletedButStored,
                     "the measurement's deletion was recorded, yet its record is stored");
            else if (*found->second.Record != digests.Record)
                Find(pk, std::nullopt, FindingKind::RecordDiffers,
                     "the stored record differs from its last recorded amendment");
        }
        for (const auto& [pk, state] : measures_)
            if (state.Record && !state.Deleted && rows.count(pk) == 0)
                Find(pk, state.LastEntry, FindingKind::RemovedUnrecorded,
                     "the measurement was removed without a recorded deletion");
    }

    // The expected first record comes from a begin list's originals when one named the
    // measurement, else from the content its first insert or begin recorded. The second loop
    // requires a kept first record for each tracked measurement that was amended or named in a
    // begin list's originals.
    void Originals(const std::map<std::int64_t, Sha256>& originals) {
        for (const auto& [pk, content] : originals) {
            std::optional<Sha256> expected;
            if (const auto listed = listedOriginals_.find(pk); listed != listedOriginals_.end())
                expected = listed->second;
            else if (const auto state = measures_.find(pk); state != measures_.end())
                expected = state->second.FirstContent;
            if (!expected)
                Find(pk, std::nullopt, FindingKind::OriginalUnknown,
                     "a first stored record is kept for a measurement the history does not know");
            else if (*expected != content)
                Find(pk, std::nullopt, FindingKind::OriginalDiffers,
                     "the first stored record differs from the one its insert recorded");
        }
        for (const auto& [pk, state] : measures_)
            if ((state.Amended || listedOriginals_.count(pk) != 0) && originals.count(pk) == 0)
                Find(pk, std::nullopt, FindingKind::OriginalMissing,
                     "the first stored record of the amended measurement is missing");
    }

    // Public so that CheckIntegrity can report table and trigger findings before any entry is
    // read.
    void Find(std::optional<std::int64_t> pk, std::optional<std::int64_t> entry, FindingKind kind, std::string text,
              std::string detail = {}) {
        report_.Findings.push_back({pk, entry, kind, std::move(text), std::move(detail)});
    }

private:
    // A begin without a row list changes nothing, and neither does a damaged list, which is
    // reported. Each listed row counts as present with the listed record, and its first content is
    // taken only if none was known.
    void Begin(const ChainEntry& entry) {
        if (!entry.RowDigests) return;
        const auto list = ParseRowDigestList(*entry.RowDigests);
        if (!list) {
            Find(std::nullopt, entry.EntryPk, FindingKind::RowListDamaged,
                 "the entry's list of the records it found is damaged");
            return;
        }
        for (const auto& [pk, digests] : list->Rows) {
            MeasureState& state = measures_[pk];
            state.Record = digests.Record;
            state.Deleted = false;
            state.LastEntry = entry.EntryPk;
            if (!state.FirstContent) state.FirstContent = digests.Content;
        }
        // A later begin list overwrites originals listed by an earlier one.
        for (const auto& [pk, content] : list->Originals) listedOriginals_[pk] = content;
    }

    IntegrityReport& report_;
    Sha256 previous_{};
    bool chained_ = false;
    std::map<std::int64_t, MeasureState> measures_;
    std::map<std::int64_t, Sha256> listedOriginals_;
};

}  // namespace

// The versioned prefix and the previous digest come first, then each field in a fixed order.
// Reordering, adding or reframing a field changes every digest, and stored chains would then no
// longer check. The entry's own digest is not part of the input.
Sha256 ChainEntryDigest(const Sha256& previous, const ChainEntry& entry) {
    Sha256Builder builder;
    builder.Add(std::string_view("zemvalkorta history entry 1\n")).Add(std::span<const std::uint8_t>(previous));
    builder.AddFramed(std::to_string(entry.EntryPk));
    AddOptional(builder, entry.MeasurePk ? std::optional<std::string>(std::to_string(*entry.MeasurePk)) : std::nullopt);
    builder.AddFramed(std::to_string(entry.TimeTicks));
    AddOptional(builder, entry.Login);
    AddOptional(builder, entry.OperatorName);
    builder.AddFramed(entry.Action);
    AddOptional(builder, entry.Changes);
    // The kept image is hashed as its hex text.
    AddOptional(builder, entry.KeptImage ? std::optional<std::string>(HexText(*entry.KeptImage)) : std::nullopt);
    AddOptional(builder, entry.RecordDigest);
    AddOptional(builder, entry.ContentDigest);
    AddOptional(builder, entry.RowDigests);
    AddOptional(builder, entry.Note);
    return builder.Finish();
}

// Writes one line per row, "R pk record content", then one line per kept original, "O pk content",
// with digests in hex.
std::string RowDigestListText(const RowDigestList& list) {
    std::string text;
    for (const auto& [pk, digests] : list.Rows)
        text += "R " + std::to_string(pk) + " " + HexText(digests.Record) + " " + HexText(digests.Content) + "\n";
    for (const auto& [pk, content] : list.Originals) text += "O " + std::to_string(pk) + " " + HexText(content) + "\n";
    return text;
}

// Any line that is not a well-formed R or O line, an empty line included, fails the whole list,
// and text with no lines gives an empty list. A repeated pk keeps its last line, and fields after
// the expected ones are ignored.
std::optional<RowDigestList> ParseRowDigestList(std::string_view text) {
    RowDigestList list;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind, first, second;
        std::int64_t pk = 0;
        if (!(fields >> kind >> pk >> first)) return std::nullopt;
        Sha256 a{}, b{};
        if (!ParseHexDigest(first, a)) return std::nullopt;
        if (kind == "R") {
            if (!(fields >> second) || !ParseHexDigest(second, b)) return std::nullopt;
            list.Rows[pk] = {a, b};
        } else if (kind == "O") {
            list.Originals[pk] = a;
        } else {
            return std::nullopt;
        }
    }
    return list;
}

// Without the history tables, only that one finding is given. Otherwise findings follow the pass
// order: missing triggers, inactive triggers, entries, stored rows, kept first records.
IntegrityReport CheckIntegrity(const StoredState& state) {
    IntegrityReport report;
    Checker checker(report);
    if (!state.HistoryTablesPresent) {
        checker.Find(std::nullopt, std::nullopt, FindingKind::HistoryMissing,
                     "the history of changes is missing from the project");
        return report;
    }
    for (const std::string& name : state.MissingTriggers)
        checker.Find(std::nullopt, std::nullopt, FindingKind::TriggerMissing,
                     "the trigger " + name + " that keeps the history unchanged is missing", name);
    for (const std::string& name : state.InactiveTriggers)
        checker.Find(std::nullopt, std::nullopt, FindingKind::TriggerInactive,
                     "the trigger " + name + " that keeps the history unchanged is inactive", name);
    // The entry passes must precede Rows and Originals, which read the state they leave.
    for (const ChainEntry& entry : state.Entries) checker.Entry(entry);
    checker.Rows(state.Rows);
    checker.Originals(state.Originals);
    return report;
}

// A finding is headed by its measurement when it has one, else by its entry, as in "#12: ..." or
// "entry 40: ...".
std::string FindingLine(const IntegrityFinding& finding) {
    if (finding.MeasurePk) return "#" + std::to_string(*finding.MeasurePk) + ": " + finding.Text;
    if (finding.EntryPk) return "entry " + std::to_string(*finding.EntryPk) + ": " + finding.Text;
    return finding.Text;
}

// Detail texts are left out. LastEntryDigest is the last readable entry digest in hex, or null
// when no entry carried one.
std::string IntegrityReportJson(const IntegrityReport& report) {
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const IntegrityFinding& finding : report.Findings) {
        nlohmann::ordered_json item;
        item["MEASURE_RESULT_TABLE_PK"] = finding.MeasurePk ? nlohmann::ordered_json(*finding.MeasurePk) : nullptr;
        item["Entry"] = finding.EntryPk ? nlohmann::ordered_json(*finding.EntryPk) : nullptr;
        item["Finding"] = finding.Text;
        findings.push_back(std::move(item));
    }
    nlohmann::ordered_json json;
    json["Intact"] = report.Intact();
    json["Findings"] = std::move(findings);
    json["LastEntryDigest"] =
        report.LastEntryDigest ? nlohmann::ordered_json(HexText(*report.LastEntryDigest)) : nullptr;
    return json.dump(2);
}

// Takes 16 to 64 hex digits in either case and compares them, lowercased, as a prefix of stored
// hex text. The Since pointers point into entries, which must outlive the match.
std::optional<AnchorMatch> FindAnchor(const std::vector<ChainEntry>& entries, std::string_view digits) {
    if (digits.size() < 16 || digits.size() > 64) return std::nullopt;
    std::string wanted;
    for (const char c : digits) {
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
        wanted.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    const auto begins = [&](const std::optional<std::string>& text) {
        return text && text->compare(0, wanted.size(), wanted) == 0;
    };
    // The chain's own digest first: it names the whole record at that moment.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!begins(entries[i].EntryDigest)) continue;
        AnchorMatch match{entries[i].EntryPk, std::nullopt, {}};
        for (std::size_t j = i + 1; j < entries.size(); ++j) match.Since.push_back(&entries[j]);
        return match;
    }
    // A measurement's record: the last entry that left it so, and that
    // measurement's entries after it.
    std::optional<AnchorMatch> match;
    // Here the last match wins, so the anchor is the latest entry that left a measurement with
    // that record. Delete entries are skipped, and begin entries match through each row of their
    // list.
    std::size_t at = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ChainEntry& entry = entries[i];
        if (entry.MeasurePk && begins(entry.RecordDigest) && entry.Action != "delete") {
            match = AnchorMatch{entry.EntryPk, entry.MeasurePk, {}};
            at = i;
        } else if (!entry.MeasurePk && entry.RowDigests) {
            if (const auto list = ParseRowDigestList(*entry.RowDigests))
                for (const auto& [pk, digests] : list->Rows)
                    if (HexText(digests.Record).compare(0, wanted.size(), wanted) == 0) {
                        match = AnchorMatch{entry.EntryPk, pk, {}};
                        at = i;
                    }
        }
    }
    if (!match) return std::nullopt;
    // Only that measurement's later entries follow the anchor.
    for (std::size_t j = at + 1; j < entries.size(); ++j)
        if (entries[j].MeasurePk == match->MeasurePk) match->Since.push_back(&entries[j]);
    return match;
}

}  // namespace zemvalkorta
