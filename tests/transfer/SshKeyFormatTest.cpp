// Reading SSH key formats: private key files as ssh-keygen writes them
// (OpenSSH's format and the PEM ones, with and without a passphrase) and
// the fingerprints and type names of public keys in OpenSSH's own words.
#include "TwSshKeyFormat.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;
using Status = TwSshKeyFormat::PrivateKeyFile::Status;

namespace {

fs::path makeKey(const TempDir& dir, const std::string& name, const std::string& arguments) {
    const fs::path key = dir / name;
    const std::string command =
        "ssh-keygen -q -a 2 -C '' " + arguments + " -f '" + key.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return key;
}

// "256 SHA256:... (ED25519)" -> "ED25519 key fingerprint is SHA256:..."
std::string openSshSentence(const fs::path& publicKey) {
    std::string shown;
    if (FILE* pipe = popen(("ssh-keygen -lf '" + publicKey.string() + "'").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) shown += buffer;
        pclose(pipe);
    }
    const size_t start = shown.find(' ') + 1;
    const std::string fingerprint = shown.substr(start, shown.find(' ', start) - start);
    const size_t open = shown.rfind('(');
    return shown.substr(open + 1, shown.rfind(')') - open - 1) + " key fingerprint is " + fingerprint;
}

// The Base64 blob of a public key file ("type blob comment").
std::string blobOf(const fs::path& publicKey) {
    const std::string line = readFile(publicKey);
    const size_t start = line.find(' ') + 1;
    return line.substr(start, line.find_first_of(" \n", start) - start);
}

}  // namespace

TEST(SshKeyFormat, TellsPrivateKeyFilesAndTheirPassphrasesApart) {
    TempDir dir("ssh-key-files");
    struct Row {
        const char* name;
        const char* arguments;  // ssh-keygen's; empty: the file is written by the test
        Status status;
        const char* type;
    };
    const Row rows[] = {
        {"openssh-plain", "-t ed25519 -N ''", Status::Plain, "ssh-ed25519"},
        {"openssh-locked", "-t ecdsa -b 384 -N secret", Status::Encrypted, "ecdsa-sha2-nistp384"},
        {"pem-plain", "-t ecdsa -m PEM -N ''", Status::Plain, ""},
        {"pem-locked", "-t ecdsa -m PEM -N secret", Status::Encrypted, ""},
        {"pkcs8-locked", "-t ecdsa -m PKCS8 -N secret", Status::Encrypted, ""},
        {"openssh-plain.pub", "", Status::NotAPrivateKey, ""},  // the public half chosen by mistake
        {"truncated", "", Status::NotAPrivateKey, ""},
        {"notes.txt", "", Status::NotAPrivateKey, ""},
        {"missing", "", Status::Unreadable, ""},
    };
    for (const Row& row : rows)
        if (*row.arguments) makeKey(dir, row.name, row.arguments);
    writeFile(dir / "truncated", "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n"
                                 "-----END OPENSSH PRIVATE KEY-----\n");
    writeFile(dir / "notes.txt", "my server's password is not here\n");

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto key = TwSshKeyFormat::InspectPrivateKey(dir / row.name);
        EXPECT_EQ(key.status, row.status);
        EXPECT_EQ(key.type, row.type);
    }
}

TEST(SshKeyFormat, NamesHostKeysAsOpenSshDoes) {
    TempDir dir("ssh-key-names");
    struct Row {
        const char* arguments;
        const char* type;
    };
    for (const Row& row : {Row{"-t ed25519", "ssh-ed25519"}, Row{"-t ecdsa -b 256", "ecdsa-sha2-nistp256"},
                           Row{"-t ecdsa -b 384", "ecdsa-sha2-nistp384"}, Row{"-t ecdsa -b 521", "ecdsa-sha2-nistp521"},
                           Row{"-t rsa -b 2048", "ssh-rsa"}}) {
        SCOPED_TRACE(row.arguments);
        const fs::path key = makeKey(dir, "key", std::string(row.arguments) + " -N ''");
        const fs::path publicKey = key.string() + ".pub";
        const std::string blob = blobOf(publicKey);
        EXPECT_EQ(TwSshKeyFormat::BlobType(blob), row.type);
        EXPECT_EQ(TwSshKeyFormat::FingerprintSentence(blob), openSshSentence(publicKey));
        fs::remove(key);
        fs::remove(publicKey);
    }
    // No key blob: no type, whatever the bytes say.
    for (const char* bad : {"", "not base64!", "AAAA", "AAAAB3NzaC1y", "/////wAA"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(TwSshKeyFormat::BlobType(bad), "");
    }
}
