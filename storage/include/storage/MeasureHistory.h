#pragma once

// The history of amendments of a project's measurements, kept in tables of
// its own in the project file beside the two of the project itself (which
// stay as they are, so that a program without the history still opens the
// file and simply ignores them):
//
// - MEASURE_ORIGINAL_TABLE: the first stored record of every amended
//   measurement (image and comment as they first reached the file), never
//   changed. A measurement inserted under the history and never amended since
//   is its own first stored record: its copy is written by the save of its
//   first amendment, so that a download writes every image once;
// - MEASURE_HISTORY_TABLE: one entry per insert, edit or delete with the UTC
//   time, the operator, and every changed field with its old and new value
//   (MeasureChanges.h); a delete keeps the deleted image. An entry without a
//   measurement key ("begin") marks where the history of a project made
//   before it starts.
//
// Triggers refuse any update or delete of both tables. The save collects the
// entries from the cache before it sends the rows and writes them after,
// inside the same savepoint of the same transaction, so rows and history
// commit together or are rolled back together.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/HistoryChain.h"
#include "core/MeasureHistoryText.h"
#include "storage/CachedDataSet.h"
#include "storage/FirebirdSession.h"
#include "storage/StoredRecordDigests.h"

namespace zemvalkorta {

struct OperatorIdentity {
    std::string Login;  // the account the program runs under
    std::string Name;   // the operator's name as set in the program; may be empty
};

// The login name of the account running this process.
std::string CurrentLoginName();

struct OriginalMeasure {
    ByteArray Image;
    std::optional<std::string> Comment;  // UTF-8
    // False for a measurement of a project made before the history: its
    // record as it was when its first amendment here was saved.
    bool AsInserted = true;
    double StoredUtc = 0.0;
};

// One entry a save is about to write, with the first stored record it brings.
struct PendingAmendment {
    std::int64_t MeasurePk = 0;
    AmendmentAction Action = AmendmentAction::Edit;
    FieldChanges Changes;
    FieldValue DeletedImage;                            // the image a delete keeps
    std::optional<StoredRecordDigests> DeletedDigests;  // of the row a delete removes
    bool WritesEntry = true;                            // false: the save only keeps the row's first stored record
    bool StoresOriginal = false;
    bool OriginalAsInserted = true;
    std::optional<TimeStamp> OriginalTime;  // when first stored; unset: now
    FieldValue OriginalImage;
    FieldValue OriginalComment;
};

class MeasureHistory {
public:
    explicit MeasureHistory(FirebirdSession& session);

    // Off, the program behaves as one without the history: it neither makes
    // the tables nor writes or reads them. The probe and older-program tests use it.
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }
    void SetOperator(OperatorIdentity identity) { operator_ = std::move(identity); }
    const OperatorIdentity& Operator() const { return operator_; }

    // The tables of a new project; its history starts with it.
    void CreateTables();
    // On open: makes the tables a project lacks, and for a project that had
    // none writes the begin entry. Commits what it wrote. A history that lost
    // some of its objects, or whose triggers were switched off, is made whole
    // again with a begin entry that says what was found (Repairs).
    // With the start deferred, a project that needs any of it is left as it
    // is and StartPending says so: the begin entry digests every stored
    // image, which the window does beside itself after the open rather than
    // before it. Until CompleteStart the project keeps no history.
    void Prepare();
    void SetStartDeferred(bool deferred) { startDeferred_ = deferred; }
    bool StartPending() const { return pending_.has_value(); }
    // Makes what the open found lacking, with the begin entry listing
    // `digests` (read in another attachment of the same file since the open)
    // or, without them, every row as read now. Commits what it wrote.
    void CompleteStart(const std::optional<RowDigestList>& digests = std::nullopt);
    // What the last Prepare found missing or switched off and made good: a
    // change made behind the program's back, for the operator to be told of.
    const std::vector<std::string>& Repairs() const { return repairs_; }
    // The check of the chain against the file as it is now (HistoryChain.h).
    IntegrityReport Verify();
    // The digest of the chain's last entry: what a printed report names.
    std::optional<Sha256> ChainHead();
    std::vector<ChainEntry> ChainEntries();
    // The digest of the measurement's row as the file holds it now: what a
    // printed report names it by. Nothing for a row that is not stored.
    std::optional<Sha256> RecordDigestOf(std::int64_t pk);
    // Whether the open project keeps a history.
    bool IsKept() const { return kept_; }
    void Forget();

    // The record of a new row as the download inserted and processed it,
    // before any edit: what the history keeps as its original.
    void RememberInserted(std::int64_t pk, const FieldValue& image);

    // Reads what the cached changes of the measurement rows amend; the save
    // calls it before it sends the rows. Rows whose save would change nothing
    // give no entry.
    void Collect(CachedDataSet& results);
    // Writes what Collect read, in the open transaction: the save's step
    // after the rows were sent and before the commit.
    void WriteCollected();

    // Oldest first. With a key: that measurement's entries, preceded by the
    // begin entry when the measurement is older than the history.
    std::vector<MeasureAmendment> Entries(std::optional<std::int64_t> pk = std::nullopt);
    // The latest entry of every measurement that has one, by key, without
    // its changes: what a list of measurements shows of their amendments.
    std::map<std::int64_t, MeasureAmendment> LastChanges();
    std::optional<OriginalMeasure> Original(std::int64_t pk);

private:
    std::optional<std::string> CommentOf(const FieldValue& value);
    std::string BlobText(const FieldValue& value);
    FieldValue ImageOf(const FieldValue& value, std::optional<TMeasureResult>& measure);
    // Gives the entry the row as it was as its first stored record, unless one is kept already.
    void KeepRowAsOriginal(PendingAmendment& entry, const FieldValue& image, const FieldValue& comment);
    // What an open found lacking in the history.
    struct StartNeeds {
        std::vector<std::string> Missing;
        bool KeptBefore = false;         // some objects were there: a damaged history, not an older project
        bool AddsDigestColumns = false;  // a history kept before the chain
        std::vector<std::string> Inactive;
        // Tables made by a start that failed before its begin entry.
        bool BeginOwed = false;
        bool Any() const { return AddsDigestColumns || !Missing.empty() || !Inactive.empty() || BeginOwed; }
    };
    StartNeeds FindStartNeeds();
    void MakeWhole(const StartNeeds& needs, const std::optional<RowDigestList>& digests);
    std::vector<std::string> MissingObjects();
    void CreateMissing(const std::vector<std::string>& missing);
    // Writes the entry after `previous`, and makes `previous` its digest.
    void WriteChainEntry(ChainEntry& entry, TimeStamp time, const FieldValue& image, Sha256& previous);
    // The begin entry that lists every record as found; a note says why.
    void StartChain(const std::optional<std::string>& note, const std::optional<RowDigestList>& digests);
    // The first of `count` keys drawn at once.
    std::int64_t NextEntryKeys(std::int64_t count);
    Sha256 ChainHeadOrZero();
    // The stored record the entry leaves, read back after the rows were sent.
    StoredRecordDigests DigestsAfter(const PendingAmendment& entry);

    FirebirdSession& session_;
    bool enabled_ = true;
    bool kept_ = false;
    OperatorIdentity operator_;
    std::map<std::int64_t, FieldValue> inserted_;
    std::vector<PendingAmendment> collected_;
    std::vector<std::string> repairs_;
    bool startDeferred_ = false;
    std::optional<StartNeeds> pending_;
};

}  // namespace zemvalkorta
