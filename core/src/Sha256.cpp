/*
 * Computes SHA-256 digests through OpenSSL's EVP interface and converts them to and from
 * hexadecimal text. A builder owns one digest context, created in its constructor. Add feeds raw
 * bytes or text, and AddFramed prefixes each piece with its length. Finish yields the digest and
 * restarts the context, so the same builder can hash again.
 */
#include "core/Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace zemvalkorta {

struct Sha256Builder::Context {
    EVP_MD_CTX* Md = nullptr;
};

Sha256Builder::Sha256Builder() : context_(std::make_unique<Context>()) {
    context_->Md = EVP_MD_CTX_new();
    if (context_->Md == nullptr || EVP_DigestInit_ex(context_->Md, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(context_->Md);
        throw std::runtime_error("SHA-256 is not available from libcrypto");
    }
}

Sha256Builder::~Sha256Builder() { EVP_MD_CTX_free(context_->Md); }

Sha256Builder& Sha256Builder::Add(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) EVP_DigestUpdate(context_->Md, bytes.data(), bytes.size());
    return *this;
}

Sha256Builder& Sha256Builder::Add(std::string_view text) {
    if (!text.empty()) EVP_DigestUpdate(context_->Md, text.data(), text.size());
    return *this;
}

namespace {
// Encodes the length as eight little-endian bytes: 300 gives 2C 01 followed by six zeros.
std::array<std::uint8_t, 8> LengthBytes(std::size_t size) {
    std::array<std::uint8_t, 8> bytes{};
    auto value = static_cast<std::uint64_t>(size);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(value & 0xFFU);
        value >>= 8U;
    }
    return bytes;
}
}  // namespace

// The length prefix keeps piece boundaries in the hash, so framed "ab","c" and framed "a","bc"
// give different digests.
Sha256Builder& Sha256Builder::AddFramed(std::span<const std::uint8_t> bytes) {
    const auto length = LengthBytes(bytes.size());
    return Add(std::span<const std::uint8_t>(length)).Add(bytes);
}

Sha256Builder& Sha256Builder::AddFramed(std::string_view text) {
    const auto length = LengthBytes(text.size());
    return Add(std::span<const std::uint8_t>(length)).Add(text);
}

Sha256 Sha256Builder::Finish() {
    Sha256 digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(context_->Md, digest.data(), &size);
    // Restarting here lets a builder be reused; without it a later Add would go to a finished
    // context.
    EVP_DigestInit_ex(context_->Md, EVP_sha256(), nullptr);
    return digest;
}

Sha256 Sha256Of(std::span<const std::uint8_t> bytes) { return Sha256Builder().Add(bytes).Finish(); }

std::string HexText(const Sha256& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const auto byte : digest) {
        text.push_back(digits[byte >> 4U]);
        text.push_back(digits[byte & 0x0FU]);
    }
    return text;
}

// Accepts exactly two digits per digest byte, in either case, so "FF" and "ff" both give 255. On a
// wrong length or any bad digit it returns false and leaves digest untouched, because parsing goes
// into a local copy first.
bool ParseHexDigest(std::string_view text, Sha256& digest) {
    if (text.size() != digest.size() * 2) return false;
    const auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    Sha256 parsed{};
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        const int high = nibble(text[2 * i]);
        const int low = nibble(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        parsed[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    digest = parsed;
    return true;
}

}  // namespace zemvalkorta
