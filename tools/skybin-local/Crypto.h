// Digests, random tokens, password hashes and Base64 for the stand-in.
#pragma once

#include <string>
#include <string_view>

namespace skybin_local {

std::string Md5Hex(std::string_view bytes);
// Lower-case hex of `bytes` random bytes from the system's generator.
std::string RandomToken(size_t bytes = 16);
// A random password of letters and digits.
std::string RandomPassword(size_t length = 16);

// PBKDF2-HMAC-SHA256; stored as salt and hash in hex.
struct PasswordHash {
    std::string salt;
    std::string hash;
    int iterations = 0;
    bool operator==(const PasswordHash&) const = default;
};
PasswordHash HashPassword(const std::string& password);
bool VerifyPassword(const std::string& password, const PasswordHash& stored);

// RFC 4648 Base64; characters outside the alphabet end the data.
std::string Base64Decode(std::string_view text);

}  // namespace skybin_local
