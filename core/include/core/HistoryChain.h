#pragma once

// The chain that makes every change of a project's history and records
// visible. Each entry of the history carries a digest of the entry before it,
// of its own content, and of the measurement's stored record after the change
// (for a delete, of the deleted record); an entry that starts the chain (the
// begin of a project made before the history, or of one whose history was
// kept before the chain) lists the digests of every row as found. Checking is
// pure: the caller reads the file, IntegrityFindings tells what disagrees.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/MeasureHistoryText.h"
#include "core/Sha256.h"

namespace zemvalkorta {

// One entry as the file holds it.
struct ChainEntry {
    std::int64_t EntryPk = 0;
    std::optional<std::int64_t> MeasurePk;
    std::int64_t TimeTicks = 0;  // the engine's timestamp, 1/10000 s
    std::optional<std::string> Login;
    std::optional<std::string> OperatorName;
    std::string Action;  // as stored: "begin", "insert", "edit", "delete", or anything found
    std::optional<std::string> Changes;
    std::optional<Sha256> KeptImage;           // the digest of the image a delete keeps
    std::optional<std::string> RecordDigest;   // hexadecimal, as stored
    std::optional<std::string> ContentDigest;  // hexadecimal, as stored
    std::optional<std::string> RowDigests;     // RowDigestList's text, on an entry that starts the chain
    std::optional<std::string> Note;           // why the history was re-created; UTF-8
    std::optional<std::string> EntryDigest;    // hexadecimal, as stored; none before the chain began
};

// The digest an entry carries after the one before (zeros for the first).
Sha256 ChainEntryDigest(const Sha256& previous, const ChainEntry& entry);

struct RowDigestPair {
    Sha256 Record;
    Sha256 Content;
};

// A begin entry's list: every current row with its two digests, every first
// stored record with its content digest. Lines "R pk record content" and
// "O pk content"; ParseRowDigestList returns nothing for a damaged list.
struct RowDigestList {
    std::map<std::int64_t, RowDigestPair> Rows;
    std::map<std::int64_t, Sha256> Originals;
};
std::string RowDigestListText(const RowDigestList& list);
std::optional<RowDigestList> ParseRowDigestList(std::string_view text);

// The state of the file that the chain is checked against.
struct StoredState {
    std::vector<ChainEntry> Entries;  // by key, oldest first
    std::map<std::int64_t, RowDigestPair> Rows;
    std::map<std::int64_t, Sha256> Originals;  // content digests of the first stored records
    bool HistoryTablesPresent = true;
    // Triggers that keep the history's tables from change: missing or inactive ones by name.
    std::vector<std::string> MissingTriggers;
    std::vector<std::string> InactiveTriggers;
};

enum class FindingKind {
    HistoryMissing,
    TriggerMissing,
    TriggerInactive,
    EntryWithoutDigest,
    EntryDigestDamaged,
    EntryChanged,
    HistoryRecreated,
    UnknownAction,
    EntryLacksDigests,
    RowListDamaged,
    NoRecordedInsert,
    DeletedButStored,
    RecordDiffers,
    RemovedUnrecorded,
    OriginalUnknown,
    OriginalDiffers,
    OriginalMissing,
};

struct IntegrityFinding {
    std::optional<std::int64_t> MeasurePk;
    std::optional<std::int64_t> EntryPk;
    FindingKind Kind = FindingKind::RecordDiffers;
    std::string Text;    // English, as the command line's other findings
    std::string Detail;  // what a kind names: a trigger, the note of a re-created history
};

struct IntegrityReport {
    std::vector<IntegrityFinding> Findings;
    std::optional<Sha256> LastEntryDigest;  // the chain's head, when there is a chain
    bool Intact() const { return Findings.empty(); }
};

IntegrityReport CheckIntegrity(const StoredState& state);

// "#12: text", "entry 40: text", or the text alone.
std::string FindingLine(const IntegrityFinding& finding);
std::string IntegrityReportJson(const IntegrityReport& report);

// Where a digest printed on a report stands in the chain: the entry whose
// digest (or, for a measurement, whose record digest) begins with the given
// hexadecimal digits, and the entries written since.
struct AnchorMatch {
    std::int64_t EntryPk = 0;
    std::optional<std::int64_t> MeasurePk;  // set when the digest named a measurement's record
    std::vector<const ChainEntry*> Since;   // entries after it; for a record, that measurement's only
};
// Nothing when no entry matches or the digits are fewer than 16 or not hexadecimal.
std::optional<AnchorMatch> FindAnchor(const std::vector<ChainEntry>& entries, std::string_view digits);

}  // namespace zemvalkorta
