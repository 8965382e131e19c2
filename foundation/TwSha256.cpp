/*
 * Computes SHA-256 digests as lower-case hex and raw HMAC-SHA256 bytes through OpenSSL.
 */
#include "TwSha256.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

std::string TwHexOf(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // High nibble first: the byte 0xA5 becomes "a5".
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0xF]);
    }
    return out;
}

std::string TwSha256Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned length = 0;
    // A failed digest gives an empty string rather than a partial hex text.
    if (EVP_Digest(bytes.data(), bytes.size(), md.data(), &length, EVP_sha256(), nullptr) != 1) return {};
    return TwHexOf(std::string_view(reinterpret_cast<const char*>(md.data()), length));
}

std::string TwHmacSha256(std::string_view key, std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned length = 0;
    // HMAC returns null on failure, which yields an empty string; the key length is narrowed to
    // int.
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
              data.size(), md.data(), &length))
        return {};
    return std::string(reinterpret_cast<const char*>(md.data()), length);
}
