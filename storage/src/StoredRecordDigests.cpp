/*
 * Computes two digests for each stored measurement record, one of the whole record and one of its
 * image and comment, for one record by key or for all of them. Every column is turned into a
 * nullable number or a nullable byte span before digesting, whatever form the row delivers it in.
 */
#include "storage/StoredRecordDigests.h"

namespace zemvalkorta {

namespace {

// A timestamp counts by its tick count, NULL gives nullopt, and anything else is read as an
// integer.
std::optional<std::int64_t> NumberOf(const FieldValue& value) {
    if (IsNull(value)) return std::nullopt;
    if (const auto* stamp = std::get_if<TimeStamp>(&value)) return stamp->Ticks;
    return AsInteger(value);
}

// Takes text fields as their bytes and uses blob data that came with the row before reading the
// stored blob. A NULL or missing field gives nullopt.
std::optional<ByteArray> BytesOf(FirebirdSession& session, const FieldValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return ByteArray(text->begin(), text->end());
    const auto* blob = std::get_if<BlobField>(&value);
    if (blob == nullptr || blob->IsNull()) return std::nullopt;
    if (blob->Data) return *blob->Data;
    return session.ReadBlob(*blob->Stored);
}

// The span only borrows the bytes, so the ByteArray must outlive it.
std::optional<std::span<const std::uint8_t>> View(const std::optional<ByteArray>& bytes) {
    if (!bytes) return std::nullopt;
    return std::span<const std::uint8_t>(*bytes);
}

}  // namespace

const char* StoredRecordColumnsQuery(bool oneRow) {
    return oneRow ? "SELECT MEASURE_RESULT_TABLE_PK, MEASURE_DATE, MEASURE_TIME, MEASURE_NUMBER, MEASURE_DATA,\n"
                    "  MEASURE_COMMENT FROM MEASURE_RESULT_TABLE WHERE MEASURE_RESULT_TABLE_PK = ?"
                  : "SELECT MEASURE_RESULT_TABLE_PK, MEASURE_DATE, MEASURE_TIME, MEASURE_NUMBER, MEASURE_DATA,\n"
                    "  MEASURE_COMMENT FROM MEASURE_RESULT_TABLE ORDER BY MEASURE_RESULT_TABLE_PK";
}

// Columns come in the query's order: key, date, time, number, data, comment. The image and comment
// locals hold the bytes the spans point into until both digests are done.
StoredRecordDigests DigestsOfRow(FirebirdSession& session, const std::vector<FieldValue>& columns) {
    const std::optional<ByteArray> image = BytesOf(session, columns.at(4));
    const std::optional<ByteArray> comment = BytesOf(session, columns.at(5));
    StoredRecordColumns record{NumberOf(columns.at(1)), NumberOf(columns.at(2)), NumberOf(columns.at(3)), View(image),
                               View(comment)};
    return {StoredRecordDigest(record), StoredContentDigest(record.Image, record.Comment)};
}

// Keyed by measurement key. A key with no row gives an empty map, which callers treat as "not
// stored".
std::map<std::int64_t, StoredRecordDigests> ReadStoredRecordDigests(FirebirdSession& session,
                                                                    std::optional<std::int64_t> pk) {
    std::map<std::int64_t, StoredRecordDigests> digests;
    const QueryResult rows =
        pk ? session.Select(StoredRecordColumnsQuery(true), {*pk}) : session.Select(StoredRecordColumnsQuery(false));
    for (const auto& row : rows.Rows) digests.emplace(AsInteger(row.at(0)), DigestsOfRow(session, row));
    return digests;
}

}  // namespace zemvalkorta
