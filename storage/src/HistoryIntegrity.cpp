/*
 * Reads the audit history of measurement results from a Firebird project database and passes it to
 * CheckIntegrity. ReadHistoryObjects first queries the system tables to learn whether the history
 * and original tables, the ENTRY_DIGEST column and the two keep triggers exist and are active. The
 * other readers then load history entries, per-row digests of the live results and content digests
 * of kept originals. An optional atomic stop flag is polled once per row and ends the read by
 * throwing CheckStopped. The path-based entry points run each read on a separate attachment and
 * read-only transaction.
 */
#include "storage/HistoryIntegrity.h"

#include <algorithm>

#include "storage/MainDataModuleUnit.h"
#include "storage/StoredRecordDigests.h"

namespace zemvalkorta {

namespace {

// Ordering by the history key makes ReadEntries return entries in key order, since it appends them
// as they arrive.
const char* const EntriesQuery =
    "SELECT MEASURE_HISTORY_TABLE_PK, MEASURE_RESULT_TABLE_PK, CHANGE_TIME, LOGIN_NAME, OPERATOR_NAME,\n"
    "  ACTION_KIND, CHANGES, MEASURE_DATA, RECORD_DIGEST, CONTENT_DIGEST, ROW_DIGESTS, NOTE, ENTRY_DIGEST\n"
    "FROM MEASURE_HISTORY_TABLE ORDER BY MEASURE_HISTORY_TABLE_PK";

const char* const OriginalsQuery =
    "SELECT MEASURE_RESULT_TABLE_PK, MEASURE_DATA, MEASURE_COMMENT FROM MEASURE_ORIGINAL_TABLE";

// Each branch tags its rows: 'T' for a table, 'G' for a trigger with its inactive flag, 'C' for
// the digest column. Non-trigger rows get 0 in the third column, so every row has the same shape.
const char* const HistoryObjectsQuery =
    "SELECT RDB$RELATION_NAME, 'T', 0 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('MEASURE_HISTORY_TABLE',\n"
    "  'MEASURE_ORIGINAL_TABLE')\n"
    "UNION ALL SELECT RDB$TRIGGER_NAME, 'G', RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN\n"
    "  ('MEASURE_HISTORY_KEEP', 'MEASURE_ORIGINAL_KEEP')\n"
    "UNION ALL SELECT RDB$FIELD_NAME, 'C', 0 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME =\n"
    "  'MEASURE_HISTORY_TABLE' AND RDB$FIELD_NAME = 'ENTRY_DIGEST'";

constexpr const char* KeepTriggers[] = {"MEASURE_HISTORY_KEEP", "MEASURE_ORIGINAL_KEEP"};

// Firebird pads system-table names with trailing spaces, so "MEASURE_HISTORY_KEEP   " must become
// "MEASURE_HISTORY_KEEP" before it can equal the plain literals. Only spaces are removed.
std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A SQL NULL or a non-blob field gives nullopt. Inline data is copied as it is; otherwise the
// stored blob is fetched through the session.
std::optional<ByteArray> BlobBytes(FirebirdSession& session, const FieldValue& value) {
    const auto* blob = std::get_if<BlobField>(&value);
    if (blob == nullptr || blob->IsNull()) return std::nullopt;
    if (blob->Data) return *blob->Data;
    return session.ReadBlob(*blob->Stored);
}

std::optional<std::string> BlobText(FirebirdSession& session, const FieldValue& value) {
    auto bytes = BlobBytes(session, value);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// NULL stays nullopt, so a missing digest stays distinct from an empty one.
std::optional<std::string> TextOf(const FieldValue& value) {
    if (IsNull(value)) return std::nullopt;
    return TrimRight(AsText(value));
}

// Keeps an absent value distinct from an empty span. The span points into the optional, so that
// optional must outlive it; in ReadOriginals both live until the loop iteration ends.
std::optional<std::span<const std::uint8_t>> View(const std::optional<ByteArray>& bytes) {
    if (!bytes) return std::nullopt;
    return std::span<const std::uint8_t>(*bytes);
}

struct HistoryObjects {
    bool HistoryTable = false;
    bool OriginalTable = false;
    bool DigestColumns = false;
    std::vector<std::string> MissingTriggers;
    std::vector<std::string> InactiveTriggers;
};

HistoryObjects ReadHistoryObjects(FirebirdSession& session) {
    HistoryObjects objects;
    std::vector<std::string> triggers;
    for (const auto& row : session.Select(HistoryObjectsQuery).Rows) {
        const std::string name = TrimRight(AsText(row.at(0)));
        const std::string kind = AsText(row.at(1));
        // 'T' rows can only name the two tables in the IN list, so any name other than the history
        // table marks the original table.
        if (kind == "T") {
            (name == "MEASURE_HISTORY_TABLE" ? objects.HistoryTable : objects.OriginalTable) = true;
        } else if (kind == "C") {
            objects.DigestColumns = true;
        } else {
            triggers.push_back(name);
            // A NULL inactive flag counts as active.
            if (!IsNull(row.at(2)) && AsInteger(row.at(2)) != 0) objects.InactiveTriggers.push_back(name);
        }
    }
    // A keep trigger counts as missing when no 'G' row carried its name.
    for (const char* name : KeepTriggers)
        if (std::find(triggers.begin(), triggers.end(), name) == triggers.end())
            objects.MissingTriggers.emplace_back(name);
    return objects;
}

// The exception unwinds through the readers, so partial maps and vectors are discarded.
void StopPoint(const std::atomic<bool>* stop) {
    if (stop != nullptr && stop->load()) throw CheckStopped();
}

std::map<std::int64_t, Sha256> ReadOriginals(FirebirdSession& session, const std::atomic<bool>* stop = nullptr) {
    std::map<std::int64_t, Sha256> originals;
    for (const auto& row : session.Select(OriginalsQuery).Rows) {
        StopPoint(stop);
        const auto image = BlobBytes(session, row.at(1));
        const auto comment = BlobBytes(session, row.at(2));
        // Keyed by the result key; emplace keeps the first row if a key repeats.
        originals.emplace(AsInteger(row.at(0)), StoredContentDigest(View(image), View(comment)));
    }
    return originals;
}

std::map<std::int64_t, RowDigestPair> ReadRows(FirebirdSession& session, const std::atomic<bool>* stop = nullptr) {
    std::map<std::int64_t, RowDigestPair> rows;
    // Column 0 of each row is the key the digest pair is stored under.
    for (const auto& row : session.Select(StoredRecordColumnsQuery(false)).Rows) {
        StopPoint(stop);
        const StoredRecordDigests digests = DigestsOfRow(session, row);
        rows.emplace(AsInteger(row.at(0)), RowDigestPair{digests.Record, digests.Content});
    }
    return rows;
}

}  // namespace

RowDigestList ReadRowDigestList(FirebirdSession& session, const std::atomic<bool>* stop) {
    RowDigestList list;
    list.Rows = ReadRows(session, stop);
    // Originals are read only when their table exists; otherwise the map stays empty. The history
    // table and triggers are not required here.
    if (ReadHistoryObjects(session).OriginalTable) list.Originals = ReadOriginals(session, stop);
    return list;
}

namespace {

std::vector<ChainEntry> ReadEntries(FirebirdSession& session, const std::atomic<bool>* stop) {
    std::vector<ChainEntry> entries;
    const HistoryObjects objects = ReadHistoryObjects(session);
    // Returns an empty list instead of querying columns that are not there when the history table
    // or its ENTRY_DIGEST column is absent.
    if (!objects.HistoryTable || !objects.DigestColumns) return entries;
    for (const auto& row : session.Select(EntriesQuery).Rows) {
        StopPoint(stop);
        ChainEntry entry;
        entry.EntryPk = AsInteger(row.at(0));
        // A NULL result key leaves MeasurePk unset.
        if (!IsNull(row.at(1))) entry.MeasurePk = AsInteger(row[1]);
        entry.TimeTicks = AsTimeStamp(row.at(2)).Ticks;
        entry.Login = BlobText(session, row.at(3));
        entry.OperatorName = BlobText(session, row.at(4));
        entry.Action = TrimRight(AsText(row.at(5)));
        entry.Changes = BlobText(session, row.at(6));
        // Only the hash of the kept image is held, not its bytes.
        if (const auto image = BlobBytes(session, row.at(7))) entry.KeptImage = Sha256Of(*image);
        entry.RecordDigest = TextOf(row.at(8));
        entry.ContentDigest = TextOf(row.at(9));
        entry.RowDigests = BlobText(session, row.at(10));
        entry.Note = BlobText(session, row.at(11));
        entry.EntryDigest = TextOf(row.at(12));
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

// Without a stop flag, this read cannot be cancelled.
std::vector<ChainEntry> ReadChainEntries(FirebirdSession& session) { return ReadEntries(session, nullptr); }

StoredState ReadStoredState(FirebirdSession& session, const std::atomic<bool>* stop) {
    StoredState state;
    const HistoryObjects objects = ReadHistoryObjects(session);
    // All three objects must exist. Otherwise the state reports absence, and its trigger lists,
    // entries, rows and originals stay empty.
    state.HistoryTablesPresent = objects.HistoryTable && objects.OriginalTable && objects.DigestColumns;
    if (!state.HistoryTablesPresent) return state;
    state.MissingTriggers = objects.MissingTriggers;
    state.InactiveTriggers = objects.InactiveTriggers;
    state.Entries = ReadEntries(session, stop);
    state.Rows = ReadRows(session, stop);
    state.Originals = ReadOriginals(session, stop);
    return state;
}

IntegrityReport VerifyHistory(FirebirdSession& session, const std::atomic<bool>* stop) {
    return CheckIntegrity(ReadStoredState(session, stop));
}

namespace {

// An attachment and a read-only transaction of their own, beside whatever
// else holds the file in this process.
template <typename Read>
auto ReadProjectFile(const std::string& path, Read read) {
    FirebirdSession session;
    ConnectionParameters parameters{path, "SYSDBA", ProjectPassword, "ASCII", 3};
    // A check writes nothing, not even the cleaning up of old record versions.
    parameters.WithoutGarbageCollection = true;
    session.Attach(parameters);
    session.StartTransaction(true);
    auto result = read(session);
    // Nothing was written, so the transaction is rolled back rather than committed.
    session.Rollback();
    session.Detach();
    return result;
}

}  // namespace

// Only the pointer is captured, so the flag must stay alive until the verification returns.
IntegrityReport VerifyProjectFile(const std::string& path, const std::atomic<bool>* stop) {
    return ReadProjectFile(path, [stop](FirebirdSession& session) { return VerifyHistory(session, stop); });
}

RowDigestList ReadRowDigestListOfFile(const std::string& path, const std::atomic<bool>* stop) {
    return ReadProjectFile(path, [stop](FirebirdSession& session) { return ReadRowDigestList(session, stop); });
}

}  // namespace zemvalkorta
