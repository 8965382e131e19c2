// Stored passwords: AES-256-CBC (zero IV, PKCS#7) under the password key
// setting, written as Base64. The file format is shared with existing
// stores, so the construction stays as it is; the key itself is per user.
#pragma once

#include <optional>
#include <string>

namespace TwPasswordCipher {

std::string encrypt(const std::string& passwordUtf8, const std::string& keyText);
// None when the text cannot be decrypted with this key.
std::optional<std::string> decrypt(const std::string& base64, const std::string& keyText);

std::string base64Encode(const std::string& bytes);
// Characters outside the alphabet are skipped; "=" ends the data.
std::string base64Decode(const std::string& text);

}  // namespace TwPasswordCipher
