/*
 * Encrypts and decrypts stored passwords with OpenSSL's AES-256-CBC and wraps the ciphertext in
 * Base64. encrypt and decrypt both go through run, which derives the key from keyText and applies
 * the cipher with a fixed IV. decrypt also rejects decoded input that is not a whole number of
 * 16-byte blocks, and plaintext that is not well-formed UTF-8, so a wrong key usually gives
 * nullopt instead of garbage.
 */
#include "TwPasswordCipher.h"

#include "TwAccountRequests.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace TwPasswordCipher {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The key is the first 32 bytes of keyText: a 10-byte text fills bytes 0 to 9 and leaves bytes 10
// to 31 zero, and a longer text is cut at 32.
std::array<unsigned char, 32> keyBytes(const std::string& keyText) {
    std::array<unsigned char, 32> key{};
    for (std::size_t i = 0; i < key.size() && i < keyText.size(); ++i) key[i] = static_cast<unsigned char>(keyText[i]);
    return key;
}

std::optional<std::string> run(const std::string& input, const std::string& keyText, bool encrypting) {
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    const auto key = keyBytes(keyText);
    const std::array<unsigned char, 16> iv{};
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypting ? 1 : 0) != 1)
        return std::nullopt;
    // The buffer leaves room for the extra block that padding may add in the final step; it is
    // then cut to the bytes actually written.
    std::string out(input.size() + 32, '\0');
    int written = 0, last = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return std::nullopt;
    // When decrypting, the final step fails on bad padding, which is where a wrong key is most
    // often caught.
    if (EVP_CipherFinal_ex(ctx.get(), outBytes + written, &last) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

// Checks each lead byte's pattern and that it is followed by the right number of 10xxxxxx
// continuation bytes: 0xC3 0xA9 passes (one extra byte), and a lone 0xC3 at the end fails.
bool validUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (c < 0x80) extra = 0;
        else if ((c >> 5) == 0x6) extra = 1;
        else if ((c >> 4) == 0xe) extra = 2;
        else if ((c >> 3) == 0x1e) extra = 3;
        else return false;
        // A multi-byte sequence cut off by the end of the text.
        if (i + extra >= text.size() && extra > 0) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::string base64Encode(const std::string& bytes) { return TwAccountRequests::Base64(bytes); }

// Collects 6 bits per character and emits a byte whenever 8 are available: three characters give
// 18 bits, which is two bytes, and the 2 leftover bits are dropped.
std::string base64Decode(const std::string& text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=') break;
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else continue;
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    return out;
}

std::string encrypt(const std::string& passwordUtf8, const std::string& keyText) {
    const auto cipher = run(passwordUtf8, keyText, true);
    return cipher ? base64Encode(*cipher) : std::string();
}

std::optional<std::string> decrypt(const std::string& base64, const std::string& keyText) {
    const std::string cipher = base64Decode(base64);
    // Empty input, or input that is not a whole number of 16-byte cipher blocks, cannot be valid
    // ciphertext.
    if (cipher.empty() || cipher.size() % 16 != 0) return std::nullopt;
    auto plain = run(cipher, keyText, false);
    if (!plain || !validUtf8(*plain)) return std::nullopt;
    return plain;
}

}  // namespace TwPasswordCipher
