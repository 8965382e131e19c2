// Publishing to OpenSSH's sshd on loopback with SSH keys as people have
// them: host keys of every ECDSA curve asked about in OpenSSH's words and
// remembered under their own type, client keys protected by a passphrase,
// the same key held by an ssh-agent, and the clear errors when the
// passphrase is wrong, the key is refused or no agent runs.
#include "TwDataFolder.h"
#include "TwServerUpload.h"
#include "TwSshKeyFormat.h"

#include "FileServers.h"
#include "TestSupport.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::SftpServer;
using testing_support::SftpServerOptions;
using testing_support::SshAgent;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

constexpr const char* kPassphrase = "correct horse battery";

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// What ssh-keygen -l says of a public key line, e.g. "SHA256:...".
std::string openSshFingerprint(const std::string& knownHostsLine, const fs::path& scratch) {
    writeFile(scratch / "key.pub", knownHostsLine + "\n");
    std::string shown;
    if (FILE* pipe = popen(("ssh-keygen -lf '" + (scratch / "key.pub").string() + "'").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) shown += buffer;
        pclose(pipe);
    }
    const size_t start = shown.find(' ') + 1;
    return shown.substr(start, shown.find(' ', start) - start);
}

// SSH_AUTH_SOCK for one test, put back at its end.
class ScopedAgentSocket {
public:
    explicit ScopedAgentSocket(const std::optional<std::string>& socket) {
        if (const char* old = std::getenv("SSH_AUTH_SOCK")) m_old = old;
        if (socket)
            ::setenv("SSH_AUTH_SOCK", socket->c_str(), 1);
        else
            ::unsetenv("SSH_AUTH_SOCK");
    }
    ~ScopedAgentSocket() {
        if (m_old)
            ::setenv("SSH_AUTH_SOCK", m_old->c_str(), 1);
        else
            ::unsetenv("SSH_AUTH_SOCK");
    }

private:
    std::optional<std::string> m_old;
};

class ServerSshKeys : public ::testing::Test {
protected:
    ServerSshKeys() {
        writeFile(m_local / "site/index.html", "<p>home</p>");
        writeFile(m_local / "site/images/a.jpg", std::string(20000, 'a'));
    }

    // A key made with ssh-keygen; `passphrase` empty for none. Few KDF
    // rounds: libssh2 unlocks the key once per connection.
    fs::path makeKey(const std::string& name, const std::string& type, const std::string& passphrase) {
        const fs::path key = m_local / name;
        EXPECT_TRUE(run("ssh-keygen -q -a 2 -t " + type + " -N '" + passphrase + "' -C '' -f '" + key.string() + "'"));
        return key;
    }

    TwServerLogin loginFor(const SftpServer& server, const std::string& folder) {
        const std::string url = "sftp://" + server.user() + "@127.0.0.1:" + std::to_string(server.port()) +
                                server.root().string() + "/" + folder + "/";
        TwServerLogin login;
        login.address = *TwServerAddress::parse(wxString::FromUTF8(url));
        login.connections = 2;
        return login;
    }

    TwServerUpload::Options options() const {
        TwServerUpload::Options options;
        options.knownHostsFile = TwPathToString(m_local / "known_hosts");
        return options;
    }

    struct Attempt {
        bool finished = false;
        std::string lines;
    };
    static Attempt attempt(TwServerUpload& upload) {
        upload.start();
        EXPECT_TRUE(testing_support::runUntil([&] { return upload.isAttemptOver(); }, std::chrono::seconds(60)));
        Attempt result{upload.isDone() && !upload.errorOccurred(), {}};
        for (const wxString& line : upload.statusLines()) result.lines += std::string(line.utf8_str()) + "\n";
        return result;
    }
    Attempt publish(const TwServerLogin& login) {
        TwServerUpload upload(login, login.address, TwPathToString(m_local / "site"), options());
        return attempt(upload);
    }
    void trust(const SftpServer& server) { writeFile(m_local / "known_hosts", server.KnownHostsLine() + "\n"); }

    testing_support::ScopedDataFolder m_data;
    TempDir m_local{"ssh-keys"};
};

}  // namespace

// Stock OpenSSH offers an ECDSA key first; P-384 and P-521 keys must be
// stored under their own type, or they are never found again.
TEST_F(ServerSshKeys, AnEcdsaHostKeyOfEachCurveIsAskedAboutOnceThenRemembered) {
    struct Row {
        const char* keygenType;
        const char* storedType;
    };
    for (const Row& row : {Row{"ecdsa -b 384", "ecdsa-sha2-nistp384"}, Row{"ecdsa -b 521", "ecdsa-sha2-nistp521"}}) {
        SCOPED_TRACE(row.keygenType);
        SftpServerOptions options;
        options.hostKeyType = row.keygenType;
        SftpServer server(options);
        ASSERT_TRUE(server.Started()) << server.Log();
        writeFile(m_local / "known_hosts", "");
        TwServerLogin login = loginFor(server, "site");
        login.password = wxString::FromUTF8(server.password());

        TwServerUpload upload(login, login.address, TwPathToString(m_local / "site"), this->options());
        const Attempt asked = attempt(upload);
        EXPECT_FALSE(asked.finished);
        const std::string sentence =
            "ECDSA key fingerprint is " + openSshFingerprint(server.KnownHostsLine(), m_local.path());
        EXPECT_EQ(upload.offeredHostKeySentence(), wxString::FromUTF8(sentence));
        EXPECT_NE(asked.lines.find(sentence), std::string::npos) << asked.lines;
        EXPECT_FALSE(fs::exists(server.root() / "site"));

        wxString error;
        ASSERT_TRUE(upload.acceptOfferedHostKey(&error)) << error;
        EXPECT_NE(readFile(m_local / "known_hosts").find(std::string(" ") + row.storedType + " "), std::string::npos)
            << readFile(m_local / "known_hosts");
        const Attempt accepted = attempt(upload);
        EXPECT_TRUE(accepted.finished) << accepted.lines << server.Log();

        // A later publish finds the key without asking.
        const Attempt later = publish(login);
        EXPECT_TRUE(later.finished) << later.lines;
        EXPECT_EQ(readFile(server.root() / "site/index.html"), "<p>home</p>");
    }
}

TEST_F(ServerSshKeys, KeysWithAPassphraseLogInAndWrongOnesSayWhy) {
    struct Row {
        const char* name;
        const char* type;
        const char* passphrase;  // the one given to the login
        const char* error;       // nullptr: the publish finishes
    };
    const Row rows[] = {
        {"ed25519", "ed25519", kPassphrase, nullptr},
        {"ecdsa256", "ecdsa -b 256", kPassphrase, nullptr},
        {"ecdsa384", "ecdsa -b 384", kPassphrase, nullptr},
        {"ecdsa521", "ecdsa -b 521", kPassphrase, nullptr},
        {"wrong", "ed25519", "not the passphrase", "could not be unlocked: its passphrase is wrong"},
        {"none", "ed25519", "", "could not be unlocked: its passphrase is wrong"},
        // libssh2 1.10 signs RSA keys with SHA-1 only, which sshd refuses.
        {"rsa", "rsa -b 2048", kPassphrase, "SHA-1"},
    };
    TraceCapture trace(true);
    SftpServerOptions options;
    for (const Row& row : rows) {
        makeKey(row.name, row.type, kPassphrase);
        options.authorizedKeys.push_back(m_local / (std::string(row.name) + ".pub"));
    }
    const fs::path stranger = makeKey("stranger", "ed25519", "");
    SftpServer server(options);
    ASSERT_TRUE(server.Started()) << server.Log();
    trust(server);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TwServerLogin login = loginFor(server, row.name);
        login.keyFile = TwPathToString(m_local / row.name);
        login.password = row.passphrase;
        const Attempt result = publish(login);
        EXPECT_EQ(result.finished, row.error == nullptr) << result.lines;
        if (row.error) {
            EXPECT_NE(result.lines.find(row.error), std::string::npos) << result.lines;
            if (row.passphrase[0]) {
                EXPECT_EQ(result.lines.find(row.passphrase), std::string::npos);
            }
        } else {
            EXPECT_EQ(readFile(server.root() / row.name / "index.html"), "<p>home</p>");
        }
    }
    // A key file that went away: said so.
    TwServerLogin gone = loginFor(server, "gone");
    gone.keyFile = TwPathToString(m_local / "gone");
    const Attempt missing = publish(gone);
    EXPECT_FALSE(missing.finished);
    EXPECT_NE(missing.lines.find("cannot be read"), std::string::npos) << missing.lines;
    // A key the server does not know: refused, and said so.
    TwServerLogin login = loginFor(server, "stranger");
    login.keyFile = TwPathToString(stranger);
    const Attempt refused = publish(login);
    EXPECT_FALSE(refused.finished);
    EXPECT_NE(refused.lines.find("authorized_keys"), std::string::npos) << refused.lines;
    // Passphrases, right or wrong, are never traced.
    EXPECT_FALSE(trace.All().empty());
    EXPECT_FALSE(trace.Contains(kPassphrase));
    EXPECT_FALSE(trace.Contains("not the passphrase"));
}

TEST_F(ServerSshKeys, TheSameKeyLogsInThroughTheAgent) {
    const fs::path key = makeKey("id_ecdsa", "ecdsa -b 384", kPassphrase);
    SftpServerOptions options;
    options.authorizedKeys = {m_local / "id_ecdsa.pub"};
    // A shared host's limit: keys offered first would use up the tries.
    options.extraConfig = "MaxAuthTries 2\n";
    SftpServer server(options);
    ASSERT_TRUE(server.Started()) << server.Log();
    trust(server);
    SshAgent agent;
    ASSERT_TRUE(agent.Started());
    TwServerLogin login = loginFor(server, "site");
    login.sshAgent = true;

    {
        // The agent runs but holds only keys the server does not know.
        ScopedAgentSocket socket(agent.socket());
        for (const char* name : {"other1", "other2", "other3"}) ASSERT_TRUE(agent.Add(makeKey(name, "ed25519", "")));
        const Attempt strangers = publish(login);
        EXPECT_FALSE(strangers.finished);
        EXPECT_NE(strangers.lines.find("accepted none of the keys the SSH agent holds"), std::string::npos)
            << strangers.lines;
        // A password login still gets in: the agent's keys are not offered
        // before the password (they would use up the tries).
        TwServerLogin byPassword = loginFor(server, "by-password");
        byPassword.password = wxString::FromUTF8(server.password());
        const Attempt password = publish(byPassword);
        EXPECT_TRUE(password.finished) << password.lines << server.Log();

        // The key, unlocked once, as ssh-add does.
        fs::copy_file(key, m_local / "unlocked");
        ASSERT_TRUE(run("ssh-keygen -q -p -P '" + std::string(kPassphrase) + "' -N '' -f '" +
                        (m_local / "unlocked").string() + "' >/dev/null"));
        ASSERT_TRUE(run("SSH_AUTH_SOCK='" + agent.socket() + "' ssh-add -q -D 2>/dev/null"));
        ASSERT_TRUE(agent.Add(m_local / "unlocked"));
        const Attempt published = publish(login);
        EXPECT_TRUE(published.finished) << published.lines << server.Log();
        EXPECT_EQ(readFile(server.root() / "site/index.html"), "<p>home</p>");
        EXPECT_NE(server.Log().find("Accepted publickey"), std::string::npos);
    }
    ScopedAgentSocket none(std::nullopt);
    const Attempt noAgent = publish(login);
    EXPECT_FALSE(noAgent.finished);
    EXPECT_NE(noAgent.lines.find("No SSH agent runs"), std::string::npos) << noAgent.lines;
}
