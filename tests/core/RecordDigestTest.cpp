/*
 * Checks the SHA-256 builder against a fixed digest and the round trip between a digest and its
 * 64-digit hex text. It also checks that a stored record's digest changes with every column and
 * with where one byte field ends and the next begins.
 */
#include "core/RecordDigest.h"

#include <gtest/gtest.h>

#include <vector>

namespace zemvalkorta {
namespace {

TEST(Sha256Test, KnownDigestAndItsTextRoundTrip) {
    const std::string abc = "abc";
    const Sha256 digest = Sha256Builder().Add(abc).Finish();
    EXPECT_EQ(HexText(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha256 parsed{};
    ASSERT_TRUE(ParseHexDigest(HexText(digest), parsed));
    EXPECT_EQ(parsed, digest);
    // Text of the wrong length, or with digits that are not hex, is refused.
    EXPECT_FALSE(ParseHexDigest("ba78", parsed));
    EXPECT_FALSE(ParseHexDigest(std::string(64, 'g'), parsed));
}

// Every column counts, and no two different rows share their bytes once
// framed: a null comment, an empty one, and bytes moved between image and
// comment all give other digests.
TEST(RecordDigestTest, EveryColumnAndEveryBoundaryChangesTheDigest) {
    const std::vector<std::uint8_t> image{1, 2, 3};
    const std::vector<std::uint8_t> shorter{1, 2};
    const std::vector<std::uint8_t> empty;
    const std::vector<std::uint8_t> three{3};
    const StoredRecordColumns base{10, 20, 7, std::span<const std::uint8_t>(image), std::nullopt};
    const Sha256 digest = StoredRecordDigest(base);
    // The digest depends only on the columns: the same input gives the same digest.
    EXPECT_EQ(StoredRecordDigest(base), digest);

    auto changed = base;
    changed.MeasureNumber = 999;
    EXPECT_NE(StoredRecordDigest(changed), digest);
    changed = base;
    changed.MeasureDate = std::nullopt;
    EXPECT_NE(StoredRecordDigest(changed), digest);
    changed = base;
    changed.Comment = std::span<const std::uint8_t>(empty);
    EXPECT_NE(StoredRecordDigest(changed), digest);
    changed = base;
    // Image {1, 2, 3} with no comment against image {1, 2} with comment {3}: the bytes run the
    // same in sequence, so only the framing tells the two apart.
    changed.Image = std::span<const std::uint8_t>(shorter);
    changed.Comment = std::span<const std::uint8_t>(three);
    EXPECT_NE(StoredRecordDigest(changed), digest);

    EXPECT_NE(StoredContentDigest(base.Image, std::nullopt),
              StoredContentDigest(base.Image, std::span<const std::uint8_t>(empty)));
    // The short form is the first 16 hex digits, that is the first 8 bytes.
    EXPECT_EQ(ShortDigestText(digest), HexText(digest).substr(0, 16));
}

}  // namespace
}  // namespace zemvalkorta
