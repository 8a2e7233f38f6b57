#pragma once

// The digests that name a measurement's stored record. The history's
// entries, the printed report and the register of issued protocols all name
// a record by them, so that any change made to it afterwards, by this
// program or behind its back, shows.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/Sha256.h"

namespace zemvalkorta {

// A row of the measurement table exactly as the project file holds it. The
// two dates are the engine's timestamps in ticks of 1/10000 s; a null
// column is nothing; the comment is its bytes as stored (code page 1251).
struct StoredRecordColumns {
    std::optional<std::int64_t> MeasureDate;
    std::optional<std::int64_t> MeasureTime;
    std::optional<std::int64_t> MeasureNumber;
    std::optional<std::span<const std::uint8_t>> Image;
    std::optional<std::span<const std::uint8_t>> Comment;
};

// The whole row: what the list, the grids and the report show of it.
Sha256 StoredRecordDigest(const StoredRecordColumns& record);

// Image and comment only: what the first stored record and a delete entry
// keep of a measurement.
Sha256 StoredContentDigest(std::optional<std::span<const std::uint8_t>> image,
                           std::optional<std::span<const std::uint8_t>> comment);

// The first 16 hexadecimal digits: what a printed page shows of a digest.
std::string ShortDigestText(const Sha256& digest);

}  // namespace zemvalkorta
