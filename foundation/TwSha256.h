// SHA-256 digests and HMAC-SHA256, for request signing.
#pragma once

#include <string>
#include <string_view>

// 64 lower-case hex digits.
std::string TwSha256Hex(std::string_view bytes);
// The 32 raw bytes of HMAC-SHA256(key, data).
std::string TwHmacSha256(std::string_view key, std::string_view data);
// Raw bytes as lower-case hex digits.
std::string TwHexOf(std::string_view bytes);
