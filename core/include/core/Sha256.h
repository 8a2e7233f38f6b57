#pragma once

// SHA-256 through OpenSSL's libcrypto, for the digests that make a change of
// a stored record visible.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zemvalkorta {

using Sha256 = std::array<std::uint8_t, 32>;

// Feeds pieces one after another; Finish gives the digest of all of them.
class Sha256Builder {
public:
    Sha256Builder();
    ~Sha256Builder();
    Sha256Builder(const Sha256Builder&) = delete;
    Sha256Builder& operator=(const Sha256Builder&) = delete;

    Sha256Builder& Add(std::span<const std::uint8_t> bytes);
    Sha256Builder& Add(std::string_view text);
    // A piece preceded by its length, so that no two sequences of pieces
    // feed the same bytes ("ab","c" and "a","bc" differ).
    Sha256Builder& AddFramed(std::span<const std::uint8_t> bytes);
    Sha256Builder& AddFramed(std::string_view text);
    Sha256 Finish();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

Sha256 Sha256Of(std::span<const std::uint8_t> bytes);
// Lower-case hexadecimal, 64 digits.
std::string HexText(const Sha256& digest);
// Reads HexText's form back; nothing for any other text.
bool ParseHexDigest(std::string_view text, Sha256& digest);

}  // namespace zemvalkorta
