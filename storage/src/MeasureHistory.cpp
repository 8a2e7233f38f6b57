/*
 * Keeps a history of amendments to measurement rows in a Firebird database, with each entry's
 * digest linked to the previous one. Schema objects are created or repaired at start, and a begin
 * entry notes any repair; the insert, update and delete triggers that raise
 * MEASURE_HISTORY_IS_KEPT guard the two history tables. Before a save, Collect turns the dataset's
 * cached inserts, edits and deletes into pending amendments. After the rows are stored,
 * WriteCollected writes them as first-record copies and chain entries. The kept_ flag gates
 * recording and reading; inserted_, collected_ and pending_ carry state between those calls.
 */
#include "storage/MeasureHistory.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "core/MeasureImage.h"
#include "core/StoredDateTime.h"
#include "core/TextCodec.h"
#include "core/UserAccount.h"
#include "storage/HistoryIntegrity.h"
#include "storage/MainDataModuleUnit.h"
#include "storage/StoredRecordDigests.h"

namespace zemvalkorta {

namespace {

// Name must equal the object its Statement creates, since MissingObjects finds absent objects by
// comparing Name with the names read back from the system tables.
struct SchemaObject {
    const char* Name;
    const char* Statement;
};

// In the order they depend on each other.
constexpr SchemaObject HistorySchema[] = {
    {"MEASURE_HISTORY_TABLE_GEN", "CREATE GENERATOR MEASURE_HISTORY_TABLE_GEN;"},
    {"MEASURE_HISTORY_TABLE",
     "CREATE TABLE MEASURE_HISTORY_TABLE(MEASURE_HISTORY_TABLE_PK INTEGER NOT NULL,MEASURE_RESULT_TABLE_PK "
     "INTEGER,CHANGE_TIME TIMESTAMP NOT NULL,LOGIN_NAME BLOB SUB_TYPE 0 SEGMENT SIZE 256,OPERATOR_NAME BLOB SUB_TYPE "
     "0 SEGMENT SIZE 256,ACTION_KIND VARCHAR(8) NOT NULL,CHANGES BLOB SUB_TYPE 0 SEGMENT SIZE 256,MEASURE_DATA BLOB "
     "SUB_TYPE 0 SEGMENT SIZE 256,RECORD_DIGEST CHAR(64),CONTENT_DIGEST CHAR(64),ROW_DIGESTS BLOB SUB_TYPE 0 SEGMENT "
     "SIZE 256,NOTE BLOB SUB_TYPE 0 SEGMENT SIZE 256,ENTRY_DIGEST CHAR(64),PRIMARY KEY (MEASURE_HISTORY_TABLE_PK));"},
    {"MEASURE_HISTORY_MEASURE",
     "CREATE INDEX MEASURE_HISTORY_MEASURE ON MEASURE_HISTORY_TABLE (MEASURE_RESULT_TABLE_PK);"},
    {"MEASURE_ORIGINAL_TABLE",
     "CREATE TABLE MEASURE_ORIGINAL_TABLE(MEASURE_RESULT_TABLE_PK INTEGER NOT NULL,STORED_TIME TIMESTAMP NOT "
     "NULL,AS_INSERTED SMALLINT NOT NULL,MEASURE_DATA BLOB SUB_TYPE 0 SEGMENT SIZE 256,MEASURE_COMMENT BLOB SUB_TYPE 0 "
     "SEGMENT SIZE 256,PRIMARY KEY (MEASURE_RESULT_TABLE_PK));"},
    {"MEASURE_HISTORY_IS_KEPT",
     "CREATE EXCEPTION MEASURE_HISTORY_IS_KEPT 'Entries of the history of changes are never changed or removed';"},
    {"MEASURE_HISTORY_KEEP",
     "CREATE TRIGGER MEASURE_HISTORY_KEEP FOR MEASURE_HISTORY_TABLE ACTIVE BEFORE UPDATE OR DELETE POSITION 0 AS "
     "BEGIN EXCEPTION MEASURE_HISTORY_IS_KEPT; END;"},
    {"MEASURE_ORIGINAL_KEEP",
     "CREATE TRIGGER MEASURE_ORIGINAL_KEEP FOR MEASURE_ORIGINAL_TABLE ACTIVE BEFORE UPDATE OR DELETE POSITION 0 AS "
     "BEGIN EXCEPTION MEASURE_HISTORY_IS_KEPT; END;"},
};

// Returns every relation, generator, index, exception and trigger whose name begins with MEASURE_.
// Names outside HistorySchema, such as MEASURE_RESULT_TABLE, are read too but only ever compared
// against, never acted on.
const char* const SchemaObjectsQuery =
    "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'MEASURE_'\n"
    "UNION ALL SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME STARTING WITH 'MEASURE_'\n"
    "UNION ALL SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$INDEX_NAME STARTING WITH 'MEASURE_'\n"
    "UNION ALL SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME STARTING WITH 'MEASURE_'\n"
    "UNION ALL SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH 'MEASURE_'";

// The key is bound by the caller from NextEntryKeys rather than drawn inside the insert. The
// parameter order matches the value list built in WriteChainEntry.
const char* const InsertKeyedEntry =
    "INSERT INTO MEASURE_HISTORY_TABLE(MEASURE_HISTORY_TABLE_PK, MEASURE_RESULT_TABLE_PK, CHANGE_TIME, LOGIN_NAME,\n"
    "  OPERATOR_NAME, ACTION_KIND, CHANGES, MEASURE_DATA, RECORD_DIGEST, CONTENT_DIGEST, ROW_DIGESTS, NOTE,\n"
    "  ENTRY_DIGEST)\n"
    "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// The digests came with the chain; a history kept before has the entries without them.
const char* const DigestColumnsQuery =
    "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'MEASURE_HISTORY_TABLE'\n"
    "  AND RDB$FIELD_NAME = 'ENTRY_DIGEST'";

// Adds the five columns that the full CREATE TABLE already contains. Rows kept before get nulls in
// them, which is why ChainHeadQuery skips entries without ENTRY_DIGEST.
const char* const AddDigestColumns =
    "ALTER TABLE MEASURE_HISTORY_TABLE ADD RECORD_DIGEST CHAR(64), ADD CONTENT_DIGEST CHAR(64),\n"
    "  ADD ROW_DIGESTS BLOB SUB_TYPE 0 SEGMENT SIZE 256, ADD NOTE BLOB SUB_TYPE 0 SEGMENT SIZE 256,\n"
    "  ADD ENTRY_DIGEST CHAR(64)";

// The newest entry that has a digest is the head. With no such entry, ChainHead returns nullopt
// and the chain starts from the zero digest.
const char* const ChainHeadQuery =
    "SELECT FIRST 1 ENTRY_DIGEST FROM MEASURE_HISTORY_TABLE WHERE ENTRY_DIGEST IS NOT NULL\n"
    "ORDER BY MEASURE_HISTORY_TABLE_PK DESC";

// The two triggers that keep the history's tables from change, when inactive.
const char* const InactiveTriggersQuery =
    "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN ('MEASURE_HISTORY_KEEP',\n"
    "  'MEASURE_ORIGINAL_KEEP') AND RDB$TRIGGER_INACTIVE = 1";

// MEASURE_RESULT_TABLE_PK is the primary key, so each measurement gets one original at most.
// KeepRowAsOriginal checks that none exists before asking for one.
const char* const InsertOriginal =
    "INSERT INTO MEASURE_ORIGINAL_TABLE(MEASURE_RESULT_TABLE_PK, STORED_TIME, AS_INSERTED, MEASURE_DATA,\n"
    "  MEASURE_COMMENT)\n"
    "VALUES(?, ?, ?, ?, ?)";

// Reads all entries in key order, which is the order the chain links them.
const char* const SelectEntries =
    "SELECT MEASURE_RESULT_TABLE_PK, CHANGE_TIME, LOGIN_NAME, OPERATOR_NAME, ACTION_KIND, CHANGES, NOTE,\n"
    "  RECORD_DIGEST, ENTRY_DIGEST\n"
    "FROM MEASURE_HISTORY_TABLE\n"
    "ORDER BY MEASURE_HISTORY_TABLE_PK";

// Rows with a null measurement key are the project-wide entries, such as begin entries. They are
// interleaved by key with the measurement's own entries.
const char* const SelectMeasureEntries =
    "SELECT MEASURE_RESULT_TABLE_PK, CHANGE_TIME, LOGIN_NAME, OPERATOR_NAME, ACTION_KIND, CHANGES, NOTE,\n"
    "  RECORD_DIGEST, ENTRY_DIGEST\n"
    "FROM MEASURE_HISTORY_TABLE\n"
    "WHERE MEASURE_RESULT_TABLE_PK = ? OR MEASURE_RESULT_TABLE_PK IS NULL\n"
    "ORDER BY MEASURE_HISTORY_TABLE_PK";

// The last entry of every measurement, without its changes.
const char* const SelectLastEntries =
    "SELECT h.MEASURE_RESULT_TABLE_PK, h.CHANGE_TIME, h.LOGIN_NAME, h.OPERATOR_NAME, h.ACTION_KIND\n"
    "FROM MEASURE_HISTORY_TABLE h JOIN (\n"
    "  SELECT MAX(MEASURE_HISTORY_TABLE_PK) AS LAST_PK FROM MEASURE_HISTORY_TABLE\n"
    "  WHERE MEASURE_RESULT_TABLE_PK IS NOT NULL GROUP BY MEASURE_RESULT_TABLE_PK) l\n"
    "ON h.MEASURE_HISTORY_TABLE_PK = l.LAST_PK";

// AS_INSERTED sits second here, and Original removes it so the row takes the same layout as
// SelectUnamendedRow.
const char* const SelectOriginal =
    "SELECT STORED_TIME, AS_INSERTED, MEASURE_DATA, MEASURE_COMMENT FROM MEASURE_ORIGINAL_TABLE\n"
    "WHERE MEASURE_RESULT_TABLE_PK = ?";

// A row inserted under the history and never amended since is its own first
// stored record, kept from the time of its insert.
const char* const SelectUnamendedRow =
    "SELECT h.CHANGE_TIME, r.MEASURE_DATA, r.MEASURE_COMMENT\n"
    "FROM MEASURE_HISTORY_TABLE h JOIN MEASURE_RESULT_TABLE r\n"
    "  ON r.MEASURE_RESULT_TABLE_PK = h.MEASURE_RESULT_TABLE_PK\n"
    "WHERE h.MEASURE_RESULT_TABLE_PK = ? AND h.ACTION_KIND = 'insert'";

// Always yields a single row from RDB$DATABASE. It holds the count of kept originals for the key
// and the earliest insert time, which is null when the row was not inserted under the history.
// Both parameters take the same key.
const char* const SelectFirstRecordState =
    "SELECT (SELECT COUNT(*) FROM MEASURE_ORIGINAL_TABLE WHERE MEASURE_RESULT_TABLE_PK = ?),\n"
    "  (SELECT MIN(CHANGE_TIME) FROM MEASURE_HISTORY_TABLE WHERE MEASURE_RESULT_TABLE_PK = ?\n"
    "     AND ACTION_KIND = 'insert')\n"
    "FROM RDB$DATABASE";

// CHAR columns and system-table names come back padded with spaces, so every name and digest read
// is passed through this before use.
std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Whole seconds: the history shows no finer time.
TimeStamp NowUtc() {
    // Flooring drops the sub-second part before the conversion to ticks.
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // Ticks per second is TicksPerDay / 86400, so 90 seconds after the origin becomes 90 times
    // that value.
    return TimeStamp{SecondsSinceOrigin(now).count() * (TicksPerDay / 86400)};
}

// Assigned blobs are shared, so the same bytes are the same value; stored
// blobs are the same when their ids are.
// The bytes of two images as ImageOf gives them.
bool SameBytes(const FieldValue& left, const FieldValue& right) {
    // Only blobs with loaded bytes are compared by content. A value that is not a blob, or a blob
    // without Data, equals only another non-blob. For example, two monostate images from ImageOf
    // compare equal, but a monostate and a blob do not.
    const auto* a = std::get_if<BlobField>(&left);
    const auto* b = std::get_if<BlobField>(&right);
    if (a == nullptr || b == nullptr || !a->Data || !b->Data) return a == nullptr && b == nullptr;
    return *a->Data == *b->Data;
}

// Assigned data is compared by pointer, not content. Two separate buffers with equal bytes count
// as different here, so Collect follows up with SameBytes before treating an image as rewritten.
bool SameBlob(const FieldValue& left, const FieldValue& right) {
    const auto* a = std::get_if<BlobField>(&left);
    const auto* b = std::get_if<BlobField>(&right);
    if (a == nullptr || b == nullptr) return IsNull(left) && IsNull(right);
    if (a->IsNull() || b->IsNull()) return a->IsNull() && b->IsNull();
    if (a->Data || b->Data) return a->Data == b->Data;
    return a->Stored == b->Stored;
}

// An empty login or operator name is written as SQL null rather than as an empty blob.
std::optional<std::string> NullIfEmpty(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// Joins names with a comma and a space, for example {"A", "B"} gives "A, B".
std::string JoinedNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

// Falls back in order: the account name, then the USER environment variable, then the numeric id.
// For example, uid 1000 with neither gives "uid 1000".
std::string CurrentLoginName() {
    if (auto account = FindUserAccount(geteuid()); account && !account->Name.empty()) return account->Name;
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
    return "uid " + std::to_string(geteuid());
}

// The operator's login is fixed at construction and the name starts empty. The session is held by
// reference and must outlive this object.
MeasureHistory::MeasureHistory(FirebirdSession& session) : session_(session), operator_{CurrentLoginName(), {}} {}

// Returns the absent names in HistorySchema order, and returns an empty list when everything
// exists.
std::vector<std::string> MeasureHistory::MissingObjects() {
    QueryResult found = session_.Select(SchemaObjectsQuery);
    std::vector<std::string> names;
    for (const auto& row : found.Rows) names.push_back(TrimRight(AsText(row.at(0))));
    std::vector<std::string> missing;
    for (const SchemaObject& object : HistorySchema)
        if (std::find(names.begin(), names.end(), object.Name) == names.end()) missing.emplace_back(object.Name);
    return missing;
}

// Runs the statements in HistorySchema order, whatever the order of missing, so a table and its
// generator exist before the index and triggers that refer to them.
void MeasureHistory::CreateMissing(const std::vector<std::string>& missing) {
    session_.StartTransaction();
    // One commit for all: each commit of a change of the schema writes the
    // system tables' pages anew, synchronously.
    for (const SchemaObject& object : HistorySchema) {
        if (std::find(missing.begin(), missing.end(), object.Name) == missing.end()) continue;
        session_.Execute(object.Statement);
    }
    session_.CommitRetaining();
}

// Creates absent objects without the checks, repairs or begin entry that Prepare makes, and leaves
// kept_ false, so nothing is recorded or read until Prepare runs.
void MeasureHistory::CreateTables() {
    kept_ = false;
    inserted_.clear();
    if (!enabled_) return;
    CreateMissing(MissingObjects());
}

// When start is deferred and something needs doing, the needs wait in pending_ for CompleteStart
// while kept_ stays false, so no amendment is collected in the meantime. Otherwise MakeWhole runs
// at once and sets kept_.
void MeasureHistory::Prepare() {
    Forget();
    repairs_.clear();
    pending_.reset();
    if (!enabled_) return;
    StartNeeds needs = FindStartNeeds();
    if (needs.Any() && startDeferred_) {
        pending_ = std::move(needs);
        return;
    }
    MakeWhole(needs, std::nullopt);
}

// Does nothing unless Prepare deferred the start. On success pending_ is cleared, and kept_ has
// already been set by MakeWhole.
void MeasureHistory::CompleteStart(const std::optional<RowDigestList>& digests) {
    if (!pending_) return;
    try {
        MakeWhole(*pending_, digests);
    } catch (...) {
        // Part of it may be committed: what still lacks is found again, and
        // the begin entry stays owed.
        try {
            // If this search fails as well, pending_ keeps the earlier needs, and the error
            // rethrown is the first one.
            StartNeeds again = FindStartNeeds();
            again.BeginOwed = true;
            pending_ = std::move(again);
        } catch (const std::exception&) {
        }
        throw;
    }
    pending_.reset();
}

MeasureHistory::StartNeeds MeasureHistory::FindStartNeeds() {
    StartNeeds needs;
    needs.Missing = MissingObjects();
    // Some of its objects left: the project kept a history that lost the
    // rest, which is never made good silently.
    needs.KeptBefore = needs.Missing.size() < std::size(HistorySchema);
    const bool tableKept =
        std::find(needs.Missing.begin(), needs.Missing.end(), "MEASURE_HISTORY_TABLE") == needs.Missing.end();
    // A history kept before the chain: its entries stay as they are, the
    // chain starts after them.
    needs.AddsDigestColumns = tableKept && AsInteger(session_.Select(DigestColumnsQuery).Rows.at(0).at(0)) == 0;
    // Lists only the two guarding triggers, and only those marked inactive.
    for (const auto& row : session_.Select(InactiveTriggersQuery).Rows)
        needs.Inactive.push_back(TrimRight(AsText(row.at(0))));
    return needs;
}

// Steps run in this order: the columns come first so the begin entry can be stored with digests,
// then the missing objects, then the triggers are made active again. The begin entry is written
// last so it links after everything the history already holds.
void MeasureHistory::MakeWhole(const StartNeeds& needs, const std::optional<RowDigestList>& digests) {
    if (needs.AddsDigestColumns) {
        session_.StartTransaction();
        session_.Execute(AddDigestColumns);
        session_.CommitRetaining();
    }
    std::vector<std::string> reasons;
    if (!needs.Missing.empty()) {
        CreateMissing(needs.Missing);
        // A fresh project's objects are created without a reason, since nothing was lost.
        if (needs.KeptBefore) reasons.push_back(JoinedNames(needs.Missing) + " missing");
    }
    if (!needs.Inactive.empty()) {
        session_.StartTransaction();
        // The names come only from InactiveTriggersQuery, which can return just the two fixed
        // trigger names.
        for (const std::string& name : needs.Inactive) session_.Execute("ALTER TRIGGER " + name + " ACTIVE");
        session_.CommitRetaining();
        reasons.push_back(JoinedNames(needs.Inactive) + " inactive");
    }
    if (needs.Any()) {
        std::string note;
        for (const std::string& reason : reasons) note += (note.empty() ? "" : "; ") + reason;
        // A begin entry is written even with an empty note, for example after a column upgrade
        // alone. Only a non-empty note is also kept in repairs_ for the caller.
        StartChain(note.empty() ? std::nullopt : std::optional<std::string>(note), digests);
        session_.CommitRetaining();
        if (!note.empty()) repairs_.push_back(note);
    }
    kept_ = true;
}

// A begin entry carries no measurement key and no image. Its row digests come from the caller when
// given, and are otherwise read from the database now.
void MeasureHistory::StartChain(const std::optional<std::string>& note, const std::optional<RowDigestList>& digests) {
    ChainEntry entry;
    entry.EntryPk = NextEntryKeys(1);
    entry.Action = ActionName(AmendmentAction::Begin);
    entry.RowDigests = RowDigestListText(digests ? *digests : ReadRowDigestList(session_));
    entry.Note = note;
    Sha256 previous = ChainHeadOrZero();
    WriteChainEntry(entry, NowUtc(), std::monostate{}, previous);
}

// GEN_ID advances the generator by count and returns the new value, so the block starts at value −
// count + 1. For example, with the generator at 10 and count 3, it returns 13 and the keys are 11,
// 12 and 13.
std::int64_t MeasureHistory::NextEntryKeys(std::int64_t count) {
    const QueryResult drawn =
        session_.Select("SELECT GEN_ID(MEASURE_HISTORY_TABLE_GEN, " + std::to_string(count) + ") FROM RDB$DATABASE");
    return AsInteger(drawn.Rows.at(0).at(0)) - count + 1;
}

// The zero digest is what the first entry of a chain links to.
Sha256 MeasureHistory::ChainHeadOrZero() { return ChainHead().value_or(Sha256{}); }

// Returns nullopt both when no entry has a digest and when the stored text does not parse as a hex
// digest.
std::optional<Sha256> MeasureHistory::ChainHead() {
    const QueryResult head = session_.Select(ChainHeadQuery);
    Sha256 digest{};
    if (head.Rows.empty() || !ParseHexDigest(TrimRight(AsText(head.Rows.front().at(0))), digest)) return std::nullopt;
    return digest;
}

IntegrityReport MeasureHistory::Verify() { return VerifyHistory(session_); }

std::vector<ChainEntry> MeasureHistory::ChainEntries() { return ReadChainEntries(session_); }

// Takes the record digest of the first element the read returns, and nullopt when the row yields
// none.
std::optional<Sha256> MeasureHistory::RecordDigestOf(std::int64_t pk) {
    const auto digests = ReadStoredRecordDigests(session_, pk);
    if (digests.empty()) return std::nullopt;
    return digests.begin()->second.Record;
}

// Clears everything tied to the current session state, so Collect, Entries, LastChanges and
// Original do nothing until kept_ is set again. The repairs_ list is left as it is.
void MeasureHistory::Forget() {
    kept_ = false;
    pending_.reset();
    inserted_.clear();
    collected_.clear();
}

// Must be called when the row is inserted, before any later edit, because Collect takes this image
// as the insert's first record. It is ignored while the history is not kept.
void MeasureHistory::RememberInserted(std::int64_t pk, const FieldValue& image) {
    if (kept_) inserted_[pk] = image;
}

// Bytes come from assigned data, a stored blob read now, or a string. A null blob yields no bytes.
// The text is converted from CP1251 to UTF-8.
std::optional<std::string> MeasureHistory::CommentOf(const FieldValue& value) {
    ByteArray bytes;
    if (const auto* blob = std::get_if<BlobField>(&value)) {
        if (blob->Data)
            bytes = *blob->Data;
        else if (blob->Stored)
            bytes = session_.ReadBlob(*blob->Stored);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        bytes.assign(text->begin(), text->end());
    }
    // An emptied comment reads as no comment, as the window shows both alike.
    if (bytes.empty()) return std::nullopt;
    return Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Always returns either monostate or a blob holding bytes with no stored id, so later comparisons
// and writes never depend on the row still existing. A string value or an empty blob yields
// monostate, and measure stays empty.
FieldValue MeasureHistory::ImageOf(const FieldValue& value, std::optional<TMeasureResult>& measure) {
    measure.reset();
    std::shared_ptr<const ByteArray> bytes;
    if (const auto* blob = std::get_if<BlobField>(&value)) {
        if (blob->Data)
            bytes = blob->Data;
        else if (blob->Stored)
            bytes = std::make_shared<const ByteArray>(session_.ReadBlob(*blob->Stored));
    }
    if (!bytes || bytes->empty()) return std::monostate{};
    try {
        measure = DecodeMeasure(*bytes);
    } catch (const ImageError&) {
        // A damaged image is kept as it is but has no fields to compare.
    }
    return BlobField{std::nullopt, bytes};
}

// Only the first amendment or delete of a measurement stores an original, since a count above zero
// returns early. Without an insert time, OriginalTime stays empty and WriteCollected uses the
// save's time.
void MeasureHistory::KeepRowAsOriginal(PendingAmendment& entry, const FieldValue& image, const FieldValue& comment) {
    const QueryResult found = session_.Select(SelectFirstRecordState, {entry.MeasurePk, entry.MeasurePk});
    const auto& row = found.Rows.at(0);
    if (AsInteger(row.at(0)) != 0) return;
    entry.StoresOriginal = true;
    entry.OriginalImage = image;
    entry.OriginalComment = comment;
    // Inserted under the history: the row was still as its insert stored it.
    // Otherwise a measurement older than the history: what it was before this
    // first amendment.
    entry.OriginalAsInserted = !IsNull(row.at(1));
    if (entry.OriginalAsInserted) entry.OriginalTime = AsTimeStamp(row.at(1));
}

void MeasureHistory::Collect(CachedDataSet& results) {
    collected_.clear();
    std::vector<PendingAmendment> pending;
    // collected_ is already cleared here, so an early return leaves nothing for WriteCollected.
    if (!kept_ || !results.IsActive() || !results.HasCachedChanges()) return;
    // The save posts an edit in progress before it sends the rows; so does this.
    if (results.IsEditing()) results.Post();
    const int key = results.FieldIndex(MeasureResultTablePk);
    const int data = results.FieldIndex(MeasureDataField);
    const int comment = results.FieldIndex(MeasureCommentField);
    const int date = results.FieldIndex(MeasureDateField);
    const int time = results.FieldIndex(MeasureTimeField);
    const int number = results.FieldIndex(MeasureNumberField);
    // All six columns are needed: the image and comment for the diffs, and the rest for a deleted
    // row's digests.
    if (key < 0 || data < 0 || comment < 0 || date < 0 || time < 0 || number < 0)
        throw DatabaseError("The measurement rows lack a column of the history");
    std::map<std::int64_t, FieldValue> stillInserted;
    for (const CachedDataSet::CachedChange& change : results.CachedChanges()) {
        const CachedDataSet::Values& original = *change.Original;
        const CachedDataSet::Values& current = *change.Current;
        PendingAmendment entry;
        if (change.State == RowState::Inserted) {
            entry.MeasurePk = AsInteger(current[key]);
            entry.Action = AmendmentAction::Insert;
            const auto captured = inserted_.find(entry.MeasurePk);
            // Uses the image captured at insert time, or the current image when none was captured.
            const FieldValue& first = captured != inserted_.end() ? captured->second : current[data];
            if (captured != inserted_.end()) stillInserted.insert(*captured);
            std::optional<TMeasureResult> firstRecord;
            entry.OriginalImage = ImageOf(first, firstRecord);
            entry.Changes = DiffMeasures(std::nullopt, firstRecord);
            if (auto note = DiffComment(std::nullopt, CommentOf(current[comment]))) entry.Changes.push_back(*note);
            entry.OriginalComment = current[comment];
            // A row stored as it was inserted is its own first stored record
            // until its first amendment, which keeps a copy of it; one edited
            // before its first save needs the copy now.
            PendingAmendment edit;
            if (!SameBlob(first, current[data])) {
                std::optional<TMeasureResult> now;
                const FieldValue stored = ImageOf(current[data], now);
                // Example: image A was captured at insert, then edited to B before the save.
                // SameBlob and SameBytes both fail, so A is stored as the original and an edit
                // entry records the diff from A to B. If identical bytes were written again, no
                // original is stored.
                entry.StoresOriginal = !SameBytes(entry.OriginalImage, stored);
                // Edits made before the first save follow the insert as an edit of their own.
                edit.MeasurePk = entry.MeasurePk;
                edit.Changes = DiffMeasures(firstRecord, now);
            }
            pending.push_back(std::move(entry));
            if (!edit.Changes.empty()) pending.push_back(std::move(edit));
        } else if (change.State == RowState::Modified) {
            entry.MeasurePk = AsInteger(original[key]);
            // This is a cheap identity check. The images are decoded only when it fails.
            const bool sameImage = SameBlob(original[data], current[data]);
            std::optional<TMeasureResult> before, after;
            FieldValue beforeImage, afterImage;
            if (!sameImage) {
                beforeImage = ImageOf(original[data], before);
                afterImage = ImageOf(current[data], after);
                entry.Changes = DiffMeasures(before, after);
            }
            if (!SameBlob(original[comment], current[comment]))
                if (auto note = DiffComment(CommentOf(original[comment]), CommentOf(current[comment])))
                    entry.Changes.push_back(*note);
            // An image rewritten with the same fields is no amendment, but a
            // row that was its own first stored record no longer is.
            const bool rewritten = !sameImage && !SameBytes(beforeImage, afterImage);
            if (entry.Changes.empty() && !rewritten) continue;
            // When only the comment changed, the image was not loaded above, but the original copy
            // needs it.
            if (sameImage) beforeImage = ImageOf(original[data], before);
            KeepRowAsOriginal(entry, beforeImage, original[comment]);
            // A rewritten image changes the stored record: the chain records it.
            entry.WritesEntry = !entry.Changes.empty() || rewritten;
            if (entry.WritesEntry || entry.StoresOriginal) pending.push_back(std::move(entry));
        } else if (change.State == RowState::Deleted) {
            entry.MeasurePk = AsInteger(original[key]);
            entry.Action = AmendmentAction::Delete;
            std::optional<TMeasureResult> before;
            // The image and digests are taken now because the row is gone by the time
            // WriteCollected runs. The columns are in the order pk, date, time, number, image,
            // comment, the same positions DigestsAfter overwrites at 4 and 5.
            entry.DeletedImage = ImageOf(original[data], before);
            entry.DeletedDigests = DigestsOfRow(session_, {original[key], original[date], original[time],
                                                           original[number], original[data], original[comment]});
            KeepRowAsOriginal(entry, entry.DeletedImage, original[comment]);
            entry.Changes = DiffMeasures(before, std::nullopt);
            if (auto note = DiffComment(CommentOf(original[comment]), std::nullopt)) entry.Changes.push_back(*note);
            pending.push_back(std::move(entry));
        }
    }
    inserted_ = std::move(stillInserted);
    // Stored blobs travel as their bytes: the rows they belong to may be gone
    // by the time the entries are written.
    for (PendingAmendment& entry : pending) {
        // Images need no such step, since ImageOf already returns their bytes.
        if (const auto* blob = std::get_if<BlobField>(&entry.OriginalComment); blob != nullptr && blob->Stored) {
            ByteArray bytes = session_.ReadBlob(*blob->Stored);
            entry.OriginalComment = BlobField::FromBytes(std::move(bytes));
        }
    }
    collected_ = std::move(pending);
}

// Every field that enters ChainEntryDigest is set before it is computed. previous is updated in
// place, so calls in sequence link each entry to the one before.
void MeasureHistory::WriteChainEntry(ChainEntry& entry, TimeStamp time, const FieldValue& image, Sha256& previous) {
    entry.TimeTicks = time.Ticks;
    entry.Login = NullIfEmpty(operator_.Login);
    entry.OperatorName = NullIfEmpty(operator_.Name);
    // Only an image with bytes gets a kept-image digest: a deleted row's image, not the monostate
    // of begin or edit entries.
    if (const auto* blob = std::get_if<BlobField>(&image); blob != nullptr && blob->Data)
        entry.KeptImage = Sha256Of(*blob->Data);
    previous = ChainEntryDigest(previous, entry);
    entry.EntryDigest = HexText(previous);
    const auto value = [](const std::optional<std::string>& text) {
        return text ? FieldValue{*text} : FieldValue{std::monostate{}};
    };
    session_.Execute(InsertKeyedEntry,
                     {entry.EntryPk, entry.MeasurePk ? FieldValue{*entry.MeasurePk} : FieldValue{std::monostate{}},
                      time, value(entry.Login), value(entry.OperatorName), entry.Action, value(entry.Changes), image,
                      value(entry.RecordDigest), value(entry.ContentDigest), value(entry.RowDigests), value(entry.Note),
                      value(entry.EntryDigest)});
}

// A delete uses the digests computed in Collect. Every other action reads the row as stored after
// the save, so this must run after the rows are sent, and it throws when the row is absent.
StoredRecordDigests MeasureHistory::DigestsAfter(const PendingAmendment& entry) {
    if (entry.Action == AmendmentAction::Delete) return entry.DeletedDigests.value();
    QueryResult row = session_.Select(StoredRecordColumnsQuery(true), {entry.MeasurePk});
    if (row.Rows.empty())
        throw DatabaseError("The measurement " + std::to_string(entry.MeasurePk) + " is not stored after its save");
    std::vector<FieldValue>& columns = row.Rows.front();
    // Edited before its first save: the insert entry names the record as inserted.
    if (entry.Action == AmendmentAction::Insert && entry.StoresOriginal) {
        columns.at(4) = entry.OriginalImage;
        columns.at(5) = entry.OriginalComment;
    }
    return DigestsOfRow(session_, columns);
}

void MeasureHistory::WriteCollected() {
    // Taken out first: a save that fails from here on collects afresh.
    const std::vector<PendingAmendment> amendments = std::move(collected_);
    collected_.clear();
    // The amendments were moved out above, so an early return here still leaves collected_ empty.
    if (!kept_ || amendments.empty()) return;
    const TimeStamp now = NowUtc();
    // Every change of the generator is written to the file at once, so the
    // save's entries take their keys in one step.
    const auto entries = std::count_if(amendments.begin(), amendments.end(),
                                       [](const PendingAmendment& entry) { return entry.WritesEntry; });
    // Example: three amendments, two of them writing entries, draw keys with NextEntryKeys(2). A
    // save with only originals to store draws no key and reads no head.
    std::int64_t entryKey = entries > 0 ? NextEntryKeys(entries) : 0;
    Sha256 previous = entries > 0 ? ChainHeadOrZero() : Sha256{};
    for (const PendingAmendment& entry : amendments) {
        // The original is inserted before the amendment's entry, so each first record is kept by
        // the time its chain entry is written.
        if (entry.StoresOriginal)
            session_.Execute(InsertOriginal, {entry.MeasurePk, entry.OriginalTime.value_or(now),
                                              std::int64_t{entry.OriginalAsInserted ? 1 : 0}, entry.OriginalImage,
                                              entry.OriginalComment});
        if (!entry.WritesEntry) continue;
        const StoredRecordDigests digests = DigestsAfter(entry);
        ChainEntry written;
        written.EntryPk = entryKey++;
        written.MeasurePk = entry.MeasurePk;
        written.Action = ActionName(entry.Action);
        // An empty change list is stored as null rather than as an empty blob.
        if (std::string changes = EncodeChanges(entry.Changes); !changes.empty()) written.Changes = std::move(changes);
        written.RecordDigest = HexText(digests.Record);
        written.ContentDigest = HexText(digests.Content);
        WriteChainEntry(written, now, entry.DeletedImage, previous);
    }
}

// Returns the raw bytes of a stored blob without any codepage conversion. A null, non-blob or
// assigned value gives an empty string.
std::string MeasureHistory::BlobText(const FieldValue& value) {
    const auto* blob = std::get_if<BlobField>(&value);
    if (blob == nullptr || blob->Stored == std::nullopt) return {};
    const ByteArray bytes = session_.ReadBlob(*blob->Stored);
    return {bytes.begin(), bytes.end()};
}

// Without pk, every entry is returned. With pk, the project-wide entries are included as well.
// Throws on an unknown action or undecodable changes rather than skipping the row.
std::vector<MeasureAmendment> MeasureHistory::Entries(std::optional<std::int64_t> pk) {
    std::vector<MeasureAmendment> entries;
    if (!kept_) return entries;
    const QueryResult found = pk ? session_.Select(SelectMeasureEntries, {*pk}) : session_.Select(SelectEntries);
    auto text = [&](const FieldValue& value) { return BlobText(value); };
    bool inserted = false;
    for (const auto& row : found.Rows) {
        MeasureAmendment entry;
        if (!IsNull(row.at(0))) entry.MeasurePk = AsInteger(row[0]);
        entry.TimeUtc = DateTimeFromTimeStamp(AsTimeStamp(row.at(1)));
        entry.Login = text(row.at(2));
        entry.OperatorName = text(row.at(3));
        const std::string action = TrimRight(AsText(row.at(4)));
        const auto kind = ActionFromName(action);
        if (!kind) throw DatabaseError("Unknown action \"" + action + "\" in the history of changes");
        entry.Action = *kind;
        try {
            entry.Changes = DecodeChanges(text(row.at(5)));
        } catch (const ChangesError& error) {
            throw DatabaseError(std::string("Damaged entry in the history of changes: ") + error.what());
        }
        entry.Note = text(row.at(6));
        if (!IsNull(row.at(7))) entry.RecordDigest = TrimRight(AsText(row[7]));
        if (!IsNull(row.at(8))) entry.EntryDigest = TrimRight(AsText(row[8]));
        inserted = inserted || entry.Action == AmendmentAction::Insert;
        entries.push_back(std::move(entry));
    }
    // A measurement inserted under the history has no use for the start of
    // the history of its project.
    if (pk && inserted)
        std::erase_if(entries, [](const MeasureAmendment& entry) { return !entry.MeasurePk.has_value(); });
    return entries;
}

// Gives one entry per measurement, keyed by its key, from that measurement's highest history key.
// The changes, note and digests are not read.
std::map<std::int64_t, MeasureAmendment> MeasureHistory::LastChanges() {
    std::map<std::int64_t, MeasureAmendment> last;
    if (!kept_) return last;
    for (const auto& row : session_.Select(SelectLastEntries).Rows) {
        MeasureAmendment entry;
        entry.MeasurePk = AsInteger(row.at(0));
        entry.TimeUtc = DateTimeFromTimeStamp(AsTimeStamp(row.at(1)));
        entry.Login = BlobText(row.at(2));
        entry.OperatorName = BlobText(row.at(3));
        const std::string action = TrimRight(AsText(row.at(4)));
        const auto kind = ActionFromName(action);
        if (!kind) throw DatabaseError("Unknown action \"" + action + "\" in the history of changes");
        entry.Action = *kind;
        last.emplace(*entry.MeasurePk, std::move(entry));
    }
    return last;
}

std::optional<OriginalMeasure> MeasureHistory::Original(std::int64_t pk) {
    if (!kept_) return std::nullopt;
    OriginalMeasure original;
    QueryResult found = session_.Select(SelectOriginal, {pk});
    // The originals table is checked first. A measurement without an original falls back to its
    // insert entry and the row as it is now.
    if (!found.Rows.empty()) {
        const auto& row = found.Rows.front();
        original.AsInserted = AsInteger(row.at(1)) != 0;
        // Removing AS_INSERTED leaves time, image and comment at 0, 1 and 2, as in
        // SelectUnamendedRow.
        found.Rows.front().erase(found.Rows.front().begin() + 1);
    } else {
        found = session_.Select(SelectUnamendedRow, {pk});
        // A measurement older than the history that has never been amended has neither, and gets
        // nullopt.
        if (found.Rows.empty()) return std::nullopt;
    }
    // Stored time, image, comment.
    const auto& row = found.Rows.front();
    original.StoredUtc = DateTimeFromTimeStamp(AsTimeStamp(row.at(0)));
    if (const auto* blob = std::get_if<BlobField>(&row.at(1)); blob != nullptr && blob->Stored)
        original.Image = session_.ReadBlob(*blob->Stored);
    original.Comment = CommentOf(row.at(2));
    return original;
}

}  // namespace zemvalkorta
