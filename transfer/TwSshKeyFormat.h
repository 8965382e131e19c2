// TwSshKeyFormat: what SSH's own formats say about a key: the type named
// inside a key blob (host keys as the server sends them, public halves of
// private key files), the names OpenSSH shows for the types, the SHA256
// fingerprint, and whether a private key file is one and is protected by
// a passphrase. Reads only; never decrypts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace TwSshKeyFormat {

std::string Base64(const unsigned char* data, std::size_t length);
// Empty when `text` is not Base64.
std::vector<unsigned char> Unbase64(const std::string& text);

// "ssh-ed25519", "ecdsa-sha2-nistp384", "ssh-rsa"...: the type a key blob
// (Base64, as in known_hosts) starts with; empty when it is no key blob.
std::string BlobType(const std::string& base64Blob);
// The type as OpenSSH names it to people: "ED25519", "ECDSA", "RSA", "DSA";
// else the type itself.
std::string DisplayName(const std::string& blobType);
// "SHA256:..." of a key blob (Base64), as ssh-keygen -l shows it.
std::string Fingerprint(const std::string& base64Blob);
// "ED25519 key fingerprint is SHA256:...", OpenSSH's words for a host key.
std::string FingerprintSentence(const std::string& base64Blob);

struct PrivateKeyFile {
    enum class Status { Unreadable, NotAPrivateKey, Plain, Encrypted };
    Status status = Status::Unreadable;
    // The key's type as a blob names it ("ssh-ed25519"); empty where the
    // file does not say it without being decrypted.
    std::string type;
};
// What the file at `path` holds: OpenSSH's own private key format, or the
// PEM formats (PKCS#1, SEC1, PKCS#8).
PrivateKeyFile InspectPrivateKey(const std::filesystem::path& path);

}  // namespace TwSshKeyFormat
