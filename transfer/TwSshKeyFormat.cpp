#include "TwSshKeyFormat.h"

#include <openssl/evp.h>

#include <cstdint>
#include <fstream>

namespace {

// The SSH wire format's "string": a 32-bit big-endian length and the bytes.
bool ReadString(const std::vector<unsigned char>& data, std::size_t& at, std::string& out) {
    if (at > data.size() || data.size() - at < 4) return false;
    const std::uint32_t length = (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
                                 (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
    at += 4;
    if (length > data.size() - at) return false;
    out.assign(reinterpret_cast<const char*>(data.data() + at), length);
    at += length;
    return true;
}

bool IsTypeName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '@' || c == '.')) return false;
    return true;
}

// The Base64 body between a PEM-style begin line and its end line.
std::string ArmouredBody(const std::string& text, std::size_t begin) {
    const std::size_t start = text.find('\n', begin);
    const std::size_t end = text.find("-----END", begin);
    if (start == std::string::npos || end == std::string::npos || end < start) return {};
    std::string body;
    for (std::size_t i = start; i < end; ++i)
        if (text[i] != '\n' && text[i] != '\r' && text[i] != ' ') body += text[i];
    return body;
}

using TwSshKeyFormat::PrivateKeyFile;

// openssh-key-v1: magic, cipher name, KDF name, KDF options, key count,
// then the public keys.
PrivateKeyFile InspectOpenSsh(const std::string& body) {
    static constexpr char kMagic[] = "openssh-key-v1";
    const std::vector<unsigned char> data = TwSshKeyFormat::Unbase64(body);
    PrivateKeyFile result{PrivateKeyFile::Status::NotAPrivateKey, {}};
    if (data.size() < sizeof kMagic || std::string(data.begin(), data.begin() + sizeof kMagic) !=
                                           std::string(kMagic, sizeof kMagic))
        return result;
    std::size_t at = sizeof kMagic;
    std::string cipher, kdf, kdfOptions, count, publicKey;
    if (!ReadString(data, at, cipher) || !ReadString(data, at, kdf) || !ReadString(data, at, kdfOptions) ||
        data.size() - at < 4)
        return result;
    at += 4;
    if (!ReadString(data, at, publicKey)) return result;
    std::size_t inside = 0;
    std::string type;
    const std::vector<unsigned char> blob(publicKey.begin(), publicKey.end());
    if (ReadString(blob, inside, type) && IsTypeName(type)) result.type = type;
    result.status = cipher == "none" ? PrivateKeyFile::Status::Plain : PrivateKeyFile::Status::Encrypted;
    return result;
}

}  // namespace

namespace TwSshKeyFormat {

std::string Base64(const unsigned char* data, std::size_t length) {
    std::vector<unsigned char> out(4 * ((length + 2) / 3) + 1);
    const int written = EVP_EncodeBlock(out.data(), data, static_cast<int>(length));
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(written));
}

std::vector<unsigned char> Unbase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return {};
    std::vector<unsigned char> out(3 * (text.size() / 4) + 3);
    const int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (written < 0) return {};
    std::size_t length = static_cast<std::size_t>(written);
    // EVP_DecodeBlock counts the padding as zero bytes.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && length > 0; --i) --length;
    out.resize(length);
    return out;
}

std::string BlobType(const std::string& base64Blob) {
    const std::vector<unsigned char> blob = Unbase64(base64Blob);
    std::size_t at = 0;
    std::string type;
    return ReadString(blob, at, type) && IsTypeName(type) ? type : std::string();
}

std::string DisplayName(const std::string& blobType) {
    if (blobType == "ssh-ed25519") return "ED25519";
    if (blobType.starts_with("ecdsa-sha2-")) return "ECDSA";
    if (blobType == "ssh-rsa") return "RSA";
    if (blobType == "ssh-dss") return "DSA";
    return blobType;
}

std::string Fingerprint(const std::string& base64Blob) {
    const std::vector<unsigned char> raw = Unbase64(base64Blob);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(raw.data(), raw.size(), digest, &digestLength, EVP_sha256(), nullptr);
    std::string text = Base64(digest, digestLength);
    while (!text.empty() && text.back() == '=') text.pop_back();
    return "SHA256:" + text;
}

std::string FingerprintSentence(const std::string& base64Blob) {
    const std::string type = DisplayName(BlobType(base64Blob));
    return (type.empty() ? std::string("The") : type) + " key fingerprint is " + Fingerprint(base64Blob);
}

PrivateKeyFile InspectPrivateKey(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // A key file is a few kilobytes; more is no key.
    constexpr std::size_t kMaxBytes = 64 * 1024;
    std::string text(kMaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) return {};
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxBytes) return {PrivateKeyFile::Status::NotAPrivateKey, {}};

    if (const std::size_t at = text.find("-----BEGIN OPENSSH PRIVATE KEY-----"); at != std::string::npos)
        return InspectOpenSsh(ArmouredBody(text, at));
    if (text.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos)
        return {PrivateKeyFile::Status::Encrypted, {}};
    struct Pem {
        const char* begin;
        const char* type;
    };
    static constexpr Pem kPem[] = {{"-----BEGIN RSA PRIVATE KEY-----", "ssh-rsa"},
                                   {"-----BEGIN EC PRIVATE KEY-----", ""},
                                   {"-----BEGIN DSA PRIVATE KEY-----", "ssh-dss"},
                                   {"-----BEGIN PRIVATE KEY-----", ""}};
    for (const Pem& pem : kPem) {
        const std::size_t at = text.find(pem.begin);
        if (at == std::string::npos) continue;
        const bool encrypted = text.find("Proc-Type: 4,ENCRYPTED", at) != std::string::npos;
        return {encrypted ? PrivateKeyFile::Status::Encrypted : PrivateKeyFile::Status::Plain, pem.type};
    }
    return {PrivateKeyFile::Status::NotAPrivateKey, {}};
}

}  // namespace TwSshKeyFormat
