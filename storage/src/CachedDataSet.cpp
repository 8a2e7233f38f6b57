/*
 * Reads every row of a select into memory, lets the caller browse, edit, append and delete rows
 * there, and later writes the changes as insert, update and delete statements. Each row in rows_
 * keeps its values as read (Original), its values as changed (Current), a state and a change
 * stamp. visible_ maps the positions the caller sees onto rows_ and leaves out deleted rows;
 * current_ is a position in visible_, and editBuffer_ holds an edit until Post copies it into the
 * row. Saving takes two steps: SendUpdates executes the statements in the session's transaction,
 * and MarkUpdatesApplied forgets the changes once that transaction has committed. Observers hear
 * of every change through Notify, which DisableControls can hold back.
 */
#include "storage/CachedDataSet.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace zemvalkorta {

namespace {

// Values of different alternatives never match, so a 64-bit integer 5 is not the double 5.0;
// Locate relies on this test.
bool SameValue(const FieldValue& left, const FieldValue& right) {
    if (left.index() != right.index()) return false;
    if (std::holds_alternative<BlobField>(left)) return false;  // blobs are never keys
    return left == right;
}

}  // namespace

CachedDataSet::CachedDataSet(FirebirdSession& session, DataSetStatements statements, std::string keyField,
                             std::string generator)
    : session_(session),
      statements_(std::move(statements)),
      refresh_(Bind(statements_.Refresh)),
      insert_(Bind(statements_.Insert)),
      update_(Bind(statements_.Update)),
      delete_(Bind(statements_.Delete)),
      keyField_(std::move(keyField)),
      generator_(std::move(generator)) {}

// Turns "?NAME" placeholders into plain "?" and records each name in order. For example, "UPDATE T
// SET A = ?A WHERE K = ?OLD_K" becomes "UPDATE T SET A = ? WHERE K = ?" with the names {"A",
// "OLD_K"}.
CachedDataSet::BoundStatement CachedDataSet::Bind(const std::string& text) {
    BoundStatement bound;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bound.Text += text[i];
        if (text[i] != '?') continue;
        std::string name;
        while (i + 1 < text.size() && (std::isalnum(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_'))
            name += text[++i];
        bound.Parameters.push_back(name);
    }
    return bound;
}

// A name starting with OLD_ takes the field's value as read, so a WHERE clause finds the row in
// the file even after its key was edited; any other name takes the changed value. Throws
// DatabaseError for a name that is not a column.
std::vector<FieldValue> CachedDataSet::ParametersFor(const BoundStatement& statement, const Row& row) const {
    std::vector<FieldValue> parameters;
    for (const auto& name : statement.Parameters) {
        bool old = name.rfind("OLD_", 0) == 0;
        int index = RequireField(old ? name.substr(4) : name);
        parameters.push_back(old ? row.Original[index] : row.Current[index]);
    }
    return parameters;
}

int CachedDataSet::FieldIndex(const std::string& field) const {
    auto found = std::find(fields_.begin(), fields_.end(), field);
    return found == fields_.end() ? -1 : static_cast<int>(found - fields_.begin());
}

int CachedDataSet::RequireField(const std::string& field) const {
    int index = FieldIndex(field);
    if (index < 0) throw DatabaseError("Field " + field + " not found");
    return index;
}

// Throws when there is no current row; otherwise maps the visible position onto its place in
// rows_.
CachedDataSet::Row& CachedDataSet::CurrentRow() {
    if (current_ < 0) throw DatabaseError("No current row");
    return rows_[visible_[current_]];
}

const CachedDataSet::Row& CachedDataSet::CurrentRow() const {
    if (current_ < 0) throw DatabaseError("No current row");
    return rows_[visible_[current_]];
}

// During Edit or Insert the unposted buffer is what readers see, not the row.
const CachedDataSet::Values& CachedDataSet::CurrentValues() const {
    if (IsEditing()) return editBuffer_;
    return CurrentRow().Current;
}

// A second Open on an active set returns without querying again. The new rows start Unchanged,
// with Original equal to Current, and the first row becomes current.
void CachedDataSet::Open() {
    if (IsActive()) return;
    QueryResult result = session_.Select(statements_.Select);
    fields_ = std::move(result.Columns);
    rows_.clear();
    rows_.reserve(result.Rows.size());
    for (auto& values : result.Rows) rows_.push_back(Row{values, values, RowState::Unchanged, 0});
    visible_.resize(rows_.size());
    std::iota(visible_.begin(), visible_.end(), std::size_t{0});
    state_ = DataSetState::Browse;
    current_ = visible_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = visible_.empty();
    Notify(DataSetEvent::StateChanged);
    Notify(DataSetEvent::DataChanged);
    Notify(DataSetEvent::CurrentChanged);
}

// The keys are reset even when the set is inactive. With next 0 and last -1 the next Append must
// draw a fresh key from the generator, so keys drawn for one file are never used for another.
void CachedDataSet::Close() {
    // Keys drawn ahead belong to this file only.
    keysAhead_ = 1;
    nextDrawnKey_ = 0;
    lastDrawnKey_ = -1;
    if (!IsActive()) return;
    rows_.clear();
    visible_.clear();
    editBuffer_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    editorModified_ = false;
    SetState(DataSetState::Inactive);
    Notify(DataSetEvent::DataChanged);
}

// Posts a pending edit before moving. The index is clamped to the visible rows, or set to -1 when
// there are none. CurrentChanged is sent only on a real move, unless announceAlways asks for it on
// any row.
void CachedDataSet::MoveTo(int index, bool announceAlways) {
    if (IsEditing()) Post();
    int last = RecordCount() - 1;
    int target = last < 0 ? -1 : std::clamp(index, 0, last);
    bool moved = target != current_;
    current_ = target;
    if (moved || (announceAlways && target >= 0)) Notify(DataSetEvent::CurrentChanged);
}

// The record number is 1-based; 1 selects position 0.
void CachedDataSet::SetRecNo(int recordNumber) {
    MoveTo(recordNumber - 1);
    bof_ = eof_ = visible_.empty();
}

// Returns how far it actually moved, while bof_ and eof_ follow the wanted position. For example,
// at position 3 of 5 rows, MoveBy(4) wants 7, lands on 4, sets eof_ and returns 1.
int CachedDataSet::MoveBy(int distance) {
    int before = current_;
    if (distance == 0 || current_ < 0) return 0;
    int wanted = current_ + distance;
    MoveTo(wanted);
    bof_ = wanted < 0;
    eof_ = wanted >= RecordCount();
    return current_ - before;
}

// First, Last and a successful Locate announce the current row even when it
// does not change, as a caller that moves to the first row expects it shown.
void CachedDataSet::First() {
    MoveTo(0, true);
    bof_ = true;
    eof_ = visible_.empty();
}

void CachedDataSet::Last() {
    MoveTo(RecordCount() - 1, true);
    bof_ = visible_.empty();
    eof_ = true;
}

// At the last row a pending edit is posted and eof_ is set, but the position stays where it is.
void CachedDataSet::Next() {
    if (current_ < 0) return;
    if (current_ + 1 >= RecordCount()) {
        if (state_ != DataSetState::Browse) Post();
        eof_ = true;
        return;
    }
    MoveTo(current_ + 1);
    bof_ = eof_ = false;
}

// Mirrors Next: at the first row it posts a pending edit and sets bof_ without moving.
void CachedDataSet::Prior() {
    if (current_ < 0) return;
    if (current_ == 0) {
        if (state_ != DataSetState::Browse) Post();
        bof_ = true;
        return;
    }
    MoveTo(current_ - 1);
    bof_ = eof_ = false;
}

// Searches the posted values of the visible rows in their shown order and moves to the first
// match. An unposted edit is not searched. Returns false without moving when nothing matches.
bool CachedDataSet::Locate(const std::string& field, const FieldValue& value) {
    int index = RequireField(field);
    for (int i = 0; i < RecordCount(); ++i) {
        if (SameValue(rows_[visible_[i]].Current[index], value)) {
            MoveTo(i, true);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

FieldValue CachedDataSet::Value(const std::string& field) const { return CurrentValues()[RequireField(field)]; }

// Takes a 1-based record number. For the row being edited it returns the edit buffer, as Value
// does.
FieldValue CachedDataSet::ValueAt(int recordNumber, const std::string& field) const {
    if (recordNumber < 1 || recordNumber > RecordCount()) throw DatabaseError("Row out of range");
    if (recordNumber - 1 == current_ && IsEditing()) return editBuffer_[RequireField(field)];
    return rows_[visible_[recordNumber - 1]].Current[RequireField(field)];
}

ByteArray CachedDataSet::BlobBytes(const std::string& field) const { return BlobBytes(field, SIZE_MAX); }

// In-memory bytes (set by an edit) come first, then a stored blob read through the session up to
// limit, then nothing for a null blob. A text value is returned as its bytes, also cut to limit.
ByteArray CachedDataSet::BlobBytes(const std::string& field, std::size_t limit) const {
    const FieldValue& value = CurrentValues()[RequireField(field)];
    if (const auto* blob = std::get_if<BlobField>(&value)) {
        if (blob->Data)
            return ByteArray(blob->Data->begin(),
                             blob->Data->begin() + static_cast<std::ptrdiff_t>(std::min(limit, blob->Data->size())));
        if (blob->Stored) return session_.ReadBlob(*blob->Stored, limit);
        return {};
    }
    if (const auto* text = std::get_if<std::string>(&value))
        return ByteArray(text->begin(), text->begin() + static_cast<std::ptrdiff_t>(std::min(limit, text->size())));
    return {};
}

std::string CachedDataSet::BlobText(const std::string& field) const {
    ByteArray bytes = BlobBytes(field);
    return std::string(bytes.begin(), bytes.end());
}

// Text assigned to a column that is a blob in the row as read is stored as blob bytes, so the
// column keeps its blob alternative and BlobBytes reads it back.
void CachedDataSet::SetValue(const std::string& field, FieldValue value) {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw DatabaseError("Data set is not in edit or insert state");
    int index = RequireField(field);
    if (auto* text = std::get_if<std::string>(&value);
        text != nullptr && std::holds_alternative<BlobField>(rows_[visible_[current_]].Original[index])) {
        value = BlobField::FromBytes(ByteArray(text->begin(), text->end()));
    }
    editBuffer_[index] = std::move(value);
}

void CachedDataSet::RequireBrowse(const char* operation) {
    if (!IsActive()) throw DatabaseError(std::string("Data set is closed: ") + operation);
}

// Does nothing if an edit or insert is already open. Otherwise the buffer starts as a copy of the
// row's current values.
void CachedDataSet::Edit() {
    RequireBrowse("Edit");
    if (state_ != DataSetState::Browse) return;
    if (current_ < 0) throw DatabaseError("No row to edit");
    editBuffer_ = CurrentRow().Current;
    SetState(DataSetState::Edit);
}

// Any count below 1 is taken as 1. The count applies only to the next draw, after which Append
// goes back to one key at a time.
void CachedDataSet::DrawKeysAhead(int count) { keysAhead_ = std::max(count, 1); }

// Adds a row at the end and puts it in Insert state, posting any pending edit first. Whether a
// column is a blob is learnt from the first row as read, so in an empty set every column starts
// null.
void CachedDataSet::Append() {
    RequireBrowse("Append");
    if (state_ != DataSetState::Browse) Post();
    Values values(fields_.size());
    // A blob column starts null but must stay a blob when text is assigned.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (!rows_.empty() && std::holds_alternative<BlobField>(rows_.front().Original[i])) values[i] = BlobField{};
    int key = RequireField(keyField_);
    // Keys come from the generator in blocks. With keysAhead_ 10 the generator is advanced by 10,
    // to 110 for example, giving keys 101..110; the next nine Appends use 102..110 without asking
    // the engine again.
    if (nextDrawnKey_ > lastDrawnKey_) {
        lastDrawnKey_ = session_.NextGeneratorValue(generator_, keysAhead_);
        nextDrawnKey_ = lastDrawnKey_ - keysAhead_ + 1;
        keysAhead_ = 1;
    }
    values[key] = nextDrawnKey_++;
    rows_.push_back(Row{values, values, RowState::Inserted, 0});
    visible_.push_back(rows_.size() - 1);
    editBuffer_ = values;
    current_ = RecordCount() - 1;
    bof_ = false;
    eof_ = true;
    SetState(DataSetState::Insert);
    Notify(DataSetEvent::DataChanged);
    Notify(DataSetEvent::CurrentChanged);
}

// A row keeps the stamp of its first change, so SendUpdates sends it in that order. A deletion
// always takes a new stamp: if row A is modified (1), then B inserted (2), then A deleted, A gets
// 3 and its delete goes after B's insert.
void CachedDataSet::MarkChanged(Row& row, RowState state) {
    if (row.ChangeOrder == 0 || state == RowState::Deleted) row.ChangeOrder = ++changeCounter_;
    row.State = state;
}

// BeforePost reaches observers even while controls are disabled, so they can still copy edits into
// the buffer. An inserted row stays Inserted, however often it is posted.
void CachedDataSet::Post() {
    if (!IsEditing()) return;
    Notify(DataSetEvent::BeforePost);
    Row& row = CurrentRow();
    row.Current = editBuffer_;
    MarkChanged(row, row.State == RowState::Inserted ? RowState::Inserted : RowState::Modified);
    editorModified_ = false;
    SetState(DataSetState::Browse);
    Notify(DataSetEvent::RowChanged);
}

// Cancelling an insert removes the appended row completely; passing rows_.size() keeps current_,
// which is then clamped to the last remaining row. Cancelling an edit only returns to Browse: from
// then on values come from the row, and the buffer is ignored.
void CachedDataSet::Cancel() {
    if (state_ == DataSetState::Insert) {
        std::size_t removed = visible_[current_];
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(removed));
        RebuildVisible(rows_.size());
        current_ = std::min(current_, RecordCount() - 1);
        editorModified_ = false;
        SetState(DataSetState::Browse);
        Notify(DataSetEvent::DataChanged);
        Notify(DataSetEvent::CurrentChanged);
        return;
    }
    if (state_ != DataSetState::Edit) return;
    editorModified_ = false;
    SetState(DataSetState::Browse);
    Notify(DataSetEvent::RowChanged);
}

// Deleting during an insert is the same as cancelling it, and a pending edit is cancelled before
// deleting.
void CachedDataSet::Delete() {
    RequireBrowse("Delete");
    if (state_ == DataSetState::Insert) return Cancel();
    if (state_ == DataSetState::Edit) Cancel();
    if (current_ < 0) throw DatabaseError("No row to delete");
    std::size_t index = visible_[current_];
    // A row that was never in the file is simply dropped. Any other row stays in rows_ as Deleted
    // so SendUpdates can delete it, but it is left out of visible_.
    if (rows_[index].State == RowState::Inserted) {
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
        MarkChanged(rows_[index], RowState::Deleted);
    }
    RebuildVisible(rows_.size());
    current_ = std::min(current_, RecordCount() - 1);
    eof_ = visible_.empty();
    Notify(DataSetEvent::DataChanged);
    Notify(DataSetEvent::CurrentChanged);
}

// Lists the rows that are not deleted. If keepRow is one of them, current_ follows it to its new
// position; with keepRow equal to rows_.size(), or a deleted row, current_ is left as it was.
void CachedDataSet::RebuildVisible(std::size_t keepRow) {
    visible_.clear();
    int keep = -1;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].State == RowState::Deleted) continue;
        if (i == keepRow) keep = static_cast<int>(visible_.size());
        visible_.push_back(i);
    }
    if (keep >= 0) current_ = keep;
}

bool CachedDataSet::HasCachedChanges() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const Row& row) { return row.State != RowState::Unchanged; });
}

RowState CachedDataSet::CurrentRowState() const { return CurrentRow().State; }

// The pointers refer into rows_ and stay valid only until rows_ is changed again (by Append,
// Delete, a sort or applying or cancelling updates).
std::vector<CachedDataSet::CachedChange> CachedDataSet::CachedChanges() const {
    std::vector<CachedChange> changes;
    for (std::size_t index : ChangedRowsInOrder())
        changes.push_back({rows_[index].State, &rows_[index].Original, &rows_[index].Current});
    return changes;
}

std::vector<std::size_t> CachedDataSet::ChangedRowsInOrder() const {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].State != RowState::Unchanged) order.push_back(i);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return rows_[a].ChangeOrder < rows_[b].ChangeOrder; });
    return order;
}

// Sends one statement per changed row in change order: insert, update or delete according to the
// row's state. An exception from the session stops the loop, and every row keeps its cached state.
void CachedDataSet::SendUpdates() {
    if (IsEditing()) Post();
    // Nothing is marked here: until the caller's transaction has committed,
    // every change stays cached as it was, so that a failed save can be tried
    // again or cancelled whole.
    for (std::size_t index : ChangedRowsInOrder()) {
        const Row& row = rows_[index];
        const BoundStatement& statement = row.State == RowState::Inserted   ? insert_
                                          : row.State == RowState::Modified ? update_
                                                                            : delete_;
        session_.Execute(statement.Text, ParametersFor(statement, row));
    }
}

// Run after the commit. Deleted rows are dropped; every other row becomes Unchanged, with Original
// taking the current values and the stamp cleared. The current row keeps its place.
void CachedDataSet::MarkUpdatesApplied() {
    std::size_t currentRow = current_ < 0 ? rows_.size() : visible_[current_];
    std::vector<Row> kept;
    kept.reserve(rows_.size());
    std::size_t newCurrent = 0;
    bool found = false;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (row.State == RowState::Deleted) continue;
        row.Original = row.Current;
        row.ChangeOrder = 0;
        row.State = RowState::Unchanged;
        if (i == currentRow) newCurrent = kept.size(), found = true;
        kept.push_back(std::move(row));
    }
    rows_ = std::move(kept);
    RebuildVisible(found ? newCurrent : rows_.size());
    Notify(DataSetEvent::DataChanged);
}

// Sends and marks in one step, with no commit between them; it suits only a caller that commits
// right after or gives up the cache along with the transaction.
void CachedDataSet::ApplyUpdates() {
    SendUpdates();
    MarkUpdatesApplied();
}

// Drops the inserted rows and restores every other row to its values as read; deleted rows show
// again.
void CachedDataSet::CancelUpdates() {
    if (IsEditing()) Cancel();
    std::size_t currentRow = current_ < 0 ? rows_.size() : visible_[current_];
    std::vector<Row> kept;
    kept.reserve(rows_.size());
    std::size_t newCurrent = rows_.size();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (row.State == RowState::Inserted) continue;
        row.Current = row.Original;
        row.State = RowState::Unchanged;
        row.ChangeOrder = 0;
        if (i == currentRow) newCurrent = kept.size();
        kept.push_back(std::move(row));
    }
    rows_ = std::move(kept);
    int previous = current_;
    // The sentinel is the size before the inserted rows were dropped.
    const bool currentKept = newCurrent < rows_.size();
    RebuildVisible(currentKept ? newCurrent : rows_.size());
    // The current row was an inserted one that was dropped, so the old position is clamped. For
    // example, with five rows and the appended fifth row current, four rows remain and current_
    // goes from 4 to 3.
    if (!currentKept) current_ = std::clamp(previous, visible_.empty() ? -1 : 0, RecordCount() - 1);
    eof_ = visible_.empty();
    Notify(DataSetEvent::DataChanged);
    Notify(DataSetEvent::CurrentChanged);
}

// Only a posted, unchanged row in Browse is read again; the OLD_ parameters find it by its values
// as read. If the query returns nothing, the row is left as it is.
void CachedDataSet::RefreshCurrentRow() {
    if (current_ < 0 || state_ != DataSetState::Browse) return;
    Row& row = CurrentRow();
    if (row.State != RowState::Unchanged) return;  // a cached change is not overwritten
    QueryResult result = session_.Select(refresh_.Text, ParametersFor(refresh_, row));
    if (result.Rows.empty()) return;
    row.Current = result.Rows.front();
    row.Original = row.Current;
    Notify(DataSetEvent::RowChanged);
}

// A stable sort by the caller's ordering of current values, so rows that compare equal keep their
// order. Deleted rows are sorted too but stay hidden, and the current row is followed to its new
// place.
void CachedDataSet::SortRows(const RowOrder& before) {
    if (IsEditing()) Post();
    std::size_t currentRow = current_ < 0 ? rows_.size() : visible_[current_];
    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return before(rows_[a].Current, rows_[b].Current); });
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    std::size_t newCurrent = rows_.size();
    for (std::size_t index : order) {
        if (index == currentRow) newCurrent = sorted.size();
        sorted.push_back(std::move(rows_[index]));
    }
    rows_ = std::move(sorted);
    RebuildVisible(newCurrent);
    Notify(DataSetEvent::DataChanged);
}

// Calls nest: only the EnableControls that matches the first DisableControls sends one
// DataChanged, which stands for every event dropped in between.
void CachedDataSet::DisableControls() { ++disabledLevel_; }

void CachedDataSet::EnableControls() {
    if (disabledLevel_ == 0) return;
    if (--disabledLevel_ == 0) Notify(DataSetEvent::DataChanged);
}

// Ids only grow and are never given out twice, so a stale id passed to RemoveObserver cannot
// remove a newer observer.
int CachedDataSet::AddObserver(Observer observer) {
    observers_.emplace(nextObserverId_, std::move(observer));
    return nextObserverId_++;
}

void CachedDataSet::RemoveObserver(int id) { observers_.erase(id); }

// Setting the same state again sends nothing.
void CachedDataSet::SetState(DataSetState state) {
    if (state_ == state) return;
    state_ = state;
    Notify(DataSetEvent::StateChanged);
}

void CachedDataSet::Notify(DataSetEvent event) {
    if (disabledLevel_ > 0 && event != DataSetEvent::BeforePost) return;
    // Observers may add or remove observers while being told: one removed
    // meanwhile is not told any more (its owner may be gone), one added is
    // told from the next event on.
    auto snapshot = observers_;
    for (auto& [id, observer] : snapshot)
        if (observers_.count(id) != 0) observer(event);
}

}  // namespace zemvalkorta
