/*
 * Wraps OpenSSL for hex digests, random tokens and passwords, PBKDF2 password hashes and a Base64
 * decoder. Every random value comes from RandomBytes, which throws when the generator fails, and
 * every digest is turned into lower-case hex by Hex. HashPassword and VerifyPassword share Pbkdf2,
 * and a stored record is checked with its own salt and iteration count.
 */
#include "Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace skybin_local {

namespace {

constexpr int kIterations = 20000;

// Two characters per byte, high nibble first: 0xAB becomes "ab".
std::string Hex(const unsigned char* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0xF]);
    }
    return out;
}

std::vector<unsigned char> RandomBytes(size_t count) {
    std::vector<unsigned char> bytes(count);
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) throw std::runtime_error("no random bytes");
    return bytes;
}

std::string Pbkdf2(const std::string& password, const std::string& salt, int iterations) {
    std::array<unsigned char, 32> out{};
    // The salt is used as its hex text and is not decoded back to bytes. The 32 output bytes
    // become 64 hex characters, and a failure gives an empty string.
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1)
        return {};
    return Hex(out.data(), out.size());
}

}  // namespace

std::string Md5Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), md.data(), &length, EVP_md5(), nullptr) != 1) return {};
    return Hex(md.data(), length);
}

std::string RandomToken(size_t bytes) {
    const auto random = RandomBytes(bytes);
    return Hex(random.data(), random.size());
}

std::string RandomPassword(size_t length) {
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    const auto random = RandomBytes(length);
    std::string out;
    // sizeof counts the closing NUL, so the divisor is the 56 usable characters. A byte of 200
    // picks index 32, which is 'J'.
    for (const unsigned char b : random) out.push_back(alphabet[b % (sizeof alphabet - 1)]);
    return out;
}

PasswordHash HashPassword(const std::string& password) {
    PasswordHash result;
    result.salt = RandomToken(16);
    result.iterations = kIterations;
    result.hash = Pbkdf2(password, result.salt, result.iterations);
    return result;
}

bool VerifyPassword(const std::string& password, const PasswordHash& stored) {
    // The upper bound caps the work a stored record can demand, and an empty stored hash never
    // matches.
    if (stored.iterations <= 0 || stored.iterations > 10'000'000 || stored.hash.empty()) return false;
    const std::string computed = Pbkdf2(password, stored.salt, stored.iterations);
    // CRYPTO_memcmp takes the same time wherever the digests differ. The length check comes first
    // because the comparison reads computed.size() bytes of both strings.
    return computed.size() == stored.hash.size() &&
           CRYPTO_memcmp(computed.data(), stored.hash.data(), computed.size()) == 0;
}

std::string Base64Decode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    // Each character adds six bits, and a byte is emitted once eight are held. For example, "TWE="
    // yields "Ma": the '=' ends the loop and the two leftover bits are dropped. Bits shifted past
    // the top of buffer are never read, because at most seven stay pending.
    for (const char c : text) {
        const int v = value(c);
        if (v < 0) break;
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

}  // namespace skybin_local
