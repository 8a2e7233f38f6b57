/*
 * Computes SHA-256 digests of a stored record's columns and of its content alone. Each digest
 * starts with its own versioned prefix and adds framed fields in a fixed order, so changing either
 * the order or the prefix changes every digest.
 */
#include "core/RecordDigest.h"

#include <string_view>

namespace zemvalkorta {

namespace {

void AddNumber(Sha256Builder& builder, const std::optional<std::int64_t>& value) {
    // Null becomes the framed text "null", which no number's text can equal.
    builder.AddFramed(value ? std::to_string(*value) : std::string("null"));
}

// Null and empty are told apart: an emptied comment is a change.
void AddBytes(Sha256Builder& builder, const std::optional<std::span<const std::uint8_t>>& bytes) {
    if (!bytes) {
        builder.Add(std::string_view("N"));
        return;
    }
    builder.Add(std::string_view("B")).AddFramed(*bytes);
}

}  // namespace

Sha256 StoredContentDigest(std::optional<std::span<const std::uint8_t>> image,
                           std::optional<std::span<const std::uint8_t>> comment) {
    Sha256Builder builder;
    builder.Add(std::string_view("zemvalkorta stored content 1\n"));
    AddBytes(builder, image);
    AddBytes(builder, comment);
    return builder.Finish();
}

// Unlike the content digest, this one also covers the date, time and number.
Sha256 StoredRecordDigest(const StoredRecordColumns& record) {
    Sha256Builder builder;
    builder.Add(std::string_view("zemvalkorta stored record 1\n"));
    AddNumber(builder, record.MeasureDate);
    AddNumber(builder, record.MeasureTime);
    AddNumber(builder, record.MeasureNumber);
    AddBytes(builder, record.Image);
    AddBytes(builder, record.Comment);
    return builder.Finish();
}

// Takes the first 16 hex characters, which are 8 of the digest's 32 bytes.
std::string ShortDigestText(const Sha256& digest) { return HexText(digest).substr(0, 16); }

}  // namespace zemvalkorta
