#pragma once

// The digests of the measurement rows as the project file holds them now,
// read past every cache: what a check of the history and the register of
// issued protocols compare their recorded digests with.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/RecordDigest.h"
#include "storage/FirebirdSession.h"

namespace zemvalkorta {

struct StoredRecordDigests {
    Sha256 Record;   // StoredRecordDigest: the whole row
    Sha256 Content;  // StoredContentDigest: image and comment
};

// The row's columns in the order of StoredRecordColumnsQuery, with its
// blobs' bytes read through the session.
StoredRecordDigests DigestsOfRow(FirebirdSession& session, const std::vector<FieldValue>& columns);

// MEASURE_DATE, MEASURE_TIME, MEASURE_NUMBER, MEASURE_DATA, MEASURE_COMMENT
// after the key; with the key given as its one parameter or for every row.
const char* StoredRecordColumnsQuery(bool oneRow);

// Every row by key, or only the one asked for (none when it is not stored).
std::map<std::int64_t, StoredRecordDigests> ReadStoredRecordDigests(FirebirdSession& session,
                                                                    std::optional<std::int64_t> pk = std::nullopt);

}  // namespace zemvalkorta
