// Publishing to the user's own server from a terminal, against real servers
// on loopback: a login remembered with the password on standard input, the
// site bound to an SFTP folder, the server's unknown key refused until its
// fingerprint is given, an unchanged republish that sends nothing, a file of
// the user's own that every run leaves alone, and one run to an FTPS server
// with --to.
#include "CliRunner.h"
#include "FileServers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace fs = std::filesystem;
using cli_testing::CliRun;
using cli_testing::quote;
using testing_support::lastLine;
using testing_support::readFile;

namespace {

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// "SHA256:..." of a known_hosts line, as ssh-keygen -l shows it.
std::string fingerprintOf(const std::string& knownHostsLine, const fs::path& scratch) {
    const fs::path file = scratch / "key.pub";
    testing_support::writeFile(file, knownHostsLine + "\n");
    FILE* pipe = ::popen(("ssh-keygen -l -f " + quote(file.string()) + " 2>/dev/null").c_str(), "r");
    if (!pipe) return {};
    char buffer[512] = {};
    const std::string line = std::fgets(buffer, sizeof buffer, pipe) ? buffer : "";
    ::pclose(pipe);
    const auto start = line.find("SHA256:");
    return start == std::string::npos ? std::string() : line.substr(start, line.find(' ', start) - start);
}

// Every file of the generated folder is on the server, byte for byte.
int expectSameFiles(const fs::path& site, const fs::path& published) {
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(site)) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), site);
        EXPECT_TRUE(fs::exists(published / rel) && readFile(published / rel) == readFile(entry.path())) << rel;
        ++compared;
    }
    return compared;
}

int filesIn(const fs::path& folder) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
    return files;
}

class ServerPublish : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(cli({"init"}).code, 0);
        ASSERT_EQ(cli({"site", "new", "Trip"}).code, 0);
    }

    void importPhotos() const {
        std::vector<std::string> importArgs{"import", "--site", "Trip"};
        for (int i = 0; i < 3; ++i) {
            const fs::path photo = m_in / ("photo" + std::to_string(i) + ".jpg");
            ASSERT_EQ(std::system(("vips gaussnoise " + quote(photo.string()) + " 320 " + std::to_string(200 + 20 * i) +
                                   " >/dev/null 2>&1").c_str()),
                      0);
            importArgs.push_back(photo.string());
        }
        const CliRun imported = cli(importArgs);
        ASSERT_EQ(imported.code, 0) << imported.err;
    }

    CliRun cli(const std::vector<std::string>& args, const std::string& input = {}) const {
        return m_runner.run(args, input);
    }
    fs::path siteFolder() const { return m_data.path() / "Sites" / "Trip"; }

    testing_support::TempDir m_data{"folioset-cli-data"};
    testing_support::TempDir m_in{"folioset-cli-in"};
    cli_testing::CliRunner m_runner{m_data.path(), m_in.path()};
};

}  // namespace

TEST_F(ServerPublish, ToAnSftpFolderOnceItsKeyIsAcceptedThenNothingWhenUnchanged) {
    importPhotos();
    testing_support::SftpServer server;
    ASSERT_TRUE(server.Started());
    const fs::path www = server.root() / "www";
    server.Put("www/mine.txt", "not Folioset's");
    const std::string url =
        "sftp://" + server.user() + "@127.0.0.1:" + std::to_string(server.port()) + www.string() + "/";

    const CliRun added = cli({"server", "add", url}, server.password() + "\n");
    ASSERT_EQ(added.code, 0) << added.err;
    EXPECT_EQ(readFile(m_data.path() / "servers.xml").find(server.password()), std::string::npos);
    const CliRun listed = cli({"servers"});
    EXPECT_EQ(listed.out.rfind(url + "\tpassword in ", 0), 0u) << listed.out;
    EXPECT_EQ(listed.out.find(server.password()), std::string::npos);
    // A number of connections other than the default is shown.
    ASSERT_EQ(cli({"server", "set", url, "connections", "3"}).code, 0);
    const std::string withThree = cli({"servers"}).out;
    EXPECT_NE(withThree.find(url + "\tpassword in "), std::string::npos) << withThree;
    EXPECT_NE(withThree.find("\t3 connections\n"), std::string::npos) << withThree;
    ASSERT_EQ(cli({"site", "set", "Trip", "publishTo", url}).code, 0);

    // The first connection meets a key that is not known yet: nothing is sent.
    const std::string fingerprint = fingerprintOf(server.KnownHostsLine(), m_in.path());
    ASSERT_EQ(fingerprint.size(), 50u) << fingerprint;
    const CliRun unknown = cli({"publish", "Trip"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.err.find("--accept-host-key " + fingerprint), std::string::npos) << unknown.err;
    EXPECT_NE(unknown.err.find("\nED25519 key fingerprint is " + fingerprint + "\n"), std::string::npos) << unknown.err;
    const std::string otherFingerprint = fingerprintOf(server.OtherKnownHostsLine(), m_in.path());
    const CliRun wrong = cli({"publish", "Trip", "--accept-host-key", otherFingerprint});
    EXPECT_EQ(wrong.code, 1);
    EXPECT_NE(wrong.err.find("offers the key " + fingerprint), std::string::npos) << wrong.err;
    EXPECT_FALSE(fs::exists(www / "index.html"));

    const CliRun published = cli({"publish", "Trip", "--accept-host-key", fingerprint});
    ASSERT_EQ(published.code, 0) << published.out << published.err;
    EXPECT_NE(published.out.find("Uploading to " + url + "\n"), std::string::npos) << published.out;
    EXPECT_NE(published.out.find("Uploaded file: index.html\n"), std::string::npos) << published.out;
    EXPECT_EQ(lastLine(published.out), url);
    EXPECT_GT(expectSameFiles(siteFolder(), www), 8);
    EXPECT_EQ(readFile(www / "mine.txt"), "not Folioset's");

    // The key is known now; an unchanged site sends nothing.
    const CliRun again = cli({"publish", "Trip"});
    ASSERT_EQ(again.code, 0) << again.out << again.err;
    EXPECT_EQ(count(again.out, "Uploaded file:"), 0u) << again.out;
    EXPECT_EQ(lastLine(again.out), url);

    // A photo that left the site leaves the server; the user's own file stays.
    ASSERT_EQ(cli({"site", "remove", "Trip", "photo2.jpg"}).code, 0);
    const CliRun smaller = cli({"publish", "Trip"});
    ASSERT_EQ(smaller.code, 0) << smaller.out << smaller.err;
    EXPECT_GE(count(smaller.out, "Removed file: "), 1u) << smaller.out;
    EXPECT_EQ(expectSameFiles(siteFolder(), www), filesIn(www) - 2);  // besides the manifest and mine.txt
    EXPECT_EQ(readFile(www / "mine.txt"), "not Folioset's");
}

TEST_F(ServerPublish, ToAnFtpsFolderForOneRunWithoutChangingTheBinding) {
    importPhotos();
    testing_support::VsftpdServer server(testing_support::FtpSecurity::ExplicitTls);
    ASSERT_TRUE(server.Started());
    ASSERT_EQ(cli({"settings", "caFile", server.caFile()}).code, 0);
    const std::string url = "ftps://" + server.user() + "@127.0.0.1:" + std::to_string(server.port()) + "/photos/";
    const std::string web = "https://photos.example.org/trip/";
    ASSERT_EQ(cli({"server", "add", url, "--web-address", web}, server.password() + "\n").code, 0);
    ASSERT_EQ(cli({"site", "set", "Trip", "publishTo", "sftp://nobody@127.0.0.1:1/elsewhere/"}).code, 0);

    const CliRun published = cli({"publish", "Trip", "--to", url});
    ASSERT_EQ(published.code, 0) << published.out << published.err;
    EXPECT_NE(published.out.find("Uploaded file: index.html\n"), std::string::npos) << published.out;
    EXPECT_EQ(lastLine(published.out).rfind(web, 0), 0u) << published.out;
    EXPECT_GT(expectSameFiles(siteFolder(), server.root() / "photos"), 8);
    EXPECT_NE(readFile(m_data.path() / "sites.xml").find("sftp://nobody@127.0.0.1:1/elsewhere/"), std::string::npos);
}

TEST_F(ServerPublish, FilesOfTheSameNamesNeedOverwriteAndVerifyBringsBackWhatWasDeleted) {
    importPhotos();
    testing_support::VsftpdServer server(testing_support::FtpSecurity::ExplicitTls);
    ASSERT_TRUE(server.Started());
    ASSERT_EQ(cli({"settings", "caFile", server.caFile()}).code, 0);
    const std::string url = "ftps://" + server.user() + "@127.0.0.1:" + std::to_string(server.port()) + "/photos/";
    ASSERT_EQ(cli({"server", "add", url}, server.password() + "\n").code, 0);
    server.Put("photos/index.html", "<p>their page</p>");
    const fs::path www = server.root() / "photos";

    const CliRun refused = cli({"publish", "Trip", "--to", url});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find(":\nindex.html\nNothing was uploaded"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--overwrite"), std::string::npos) << refused.err;
    EXPECT_EQ(readFile(www / "index.html"), "<p>their page</p>");
    EXPECT_EQ(filesIn(www), 1);

    const CliRun published = cli({"publish", "Trip", "--to", url, "--overwrite"});
    ASSERT_EQ(published.code, 0) << published.out << published.err;
    EXPECT_GT(expectSameFiles(siteFolder(), www), 8);

    // Deleted on the server by hand: the manifest is checked and it comes back.
    fs::remove(www / "index.html");
    const CliRun checked = cli({"publish", "Trip", "--to", url, "--verify"});
    ASSERT_EQ(checked.code, 0) << checked.out << checked.err;
    EXPECT_NE(checked.out.find("Missing on the server: index.html\n"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("Finished: 1 uploaded"), std::string::npos) << checked.out;
    expectSameFiles(siteFolder(), www);
}

TEST_F(ServerPublish, UsageErrorsAndMissingLogins) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{"server", "add", "https://example.org/"}, 2, "not a server address"},
        {{"server", "add", "sftp://ann:secret@example.org/www/"}, 2, "password"},
        {{"server", "add"}, 2, "usage: folioset-cli server add URL"},
        {{"server", "add", "ftp://ann@example.org/", "--key", "/etc/hostname"}, 2, "--key is for sftp://"},
        {{"server", "add", "sftp://ann@example.org/", "--web-address", "ftp://x/"}, 2, "http://"},
        {{"publish", "Trip", "--to", "sftp://ann:pw@example.org/"}, 2, "password"},
        {{"publish", "Trip", "--to", "example.org"}, 2, "not a server address"},
        {{"publish", "Trip", "--to"}, 2, "usage: folioset-cli publish"},
        {{"publish", "Trip", "--accept-host-key", "MD5:ab:cd"}, 2, "SHA256:"},
        {{"publish", "Trip", "--to", "sftp://ann@example.org/", "--account", "a@example.org"}, 2, "--account"},
        {{"publish", "Trip", "--accept-host-key", "SHA256:" + std::string(43, 'A')}, 2, "sftp://"},
        {{"publish", "Trip", "--to", "sftp://ann@127.0.0.1:1/www/"}, 1, "folioset-cli server add sftp://ann@127.0.0.1:1/www/"},
        {{"server", "remove", "sftp://ann@127.0.0.1:1/"}, 1, "no login"},
        {{"publish", "Trip", "--overwrite"}, 2, "for a site published to a server"},
        {{"publish", "Trip", "--verify"}, 2, "for a site published to a server"},
        {{"server", "add", "ftp://ann@example.org/"}, 2, "unencrypted"},
        {{"server", "add", "sftp://ann@example.org/", "--connections", "9"}, 2, "1 to 8"},
        {{"server", "set", "sftp://ann@example.org/", "connections", "0"}, 2, "1 to 8"},
        {{"server", "set", "sftp://ann@example.org/", "speed", "2"}, 2, "usage: folioset-cli server set"},
        {{"server", "set", "sftp://ann@127.0.0.1:1/", "connections", "2"}, 1, "no login"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // Nothing was generated for a run that could not go anywhere.
    EXPECT_FALSE(fs::exists(siteFolder() / "index.html"));
    for (const char* command : {"server add", "server set", "servers", "server remove", "publish"}) {
        std::vector<std::string> args;
        std::istringstream words(command);
        for (std::string word; words >> word;) args.push_back(word);
        args.push_back("--help");
        const CliRun help = cli(args);
        EXPECT_EQ(help.code, 0);
        EXPECT_EQ(help.out.rfind(std::string("usage: folioset-cli ") + command, 0), 0u) << help.out;
    }
}

TEST_F(ServerPublish, AnInterruptCancelsTheUploadAndPublishesNothingHalf) {
    importPhotos();
    // Every command waits, so the interrupt meets a running upload.
    testing_support::FaultFtpServer server({"slow"});
    ASSERT_TRUE(server.Started());
    const std::string url = "ftp://" + server.user() + "@127.0.0.1:" + std::to_string(server.port()) + "/site/";
    ASSERT_EQ(cli({"server", "add", url, "--allow-plain-ftp"}, server.password() + "\n").code, 0);

    // The interrupt goes to folioset-cli itself: `timeout` would pass one it
    // gets on twice (to its child and to its process group), and a second
    // interrupt ends the program at once.
    const std::string script =
        m_runner.commandLine({"publish", "Trip", "--to", url}, "interrupted") + " & pid=$!; " +
        "for i in $(seq 600); do grep -q 'Uploading to' " + quote((m_in / "interrupted.out").string()) +
        " && break; sleep 0.05; done; sleep 0.5; kill -INT $(cat /proc/$pid/task/$pid/children); wait $pid";
    const int status = std::system(("sh -c " + quote(script)).c_str());
    const std::string err = readFile(m_in / "interrupted.err");
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_NE(err.find("publishing was interrupted"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(server.root() / "site" / "index.html"));
}

// Key logins as people have them: a key's passphrase asked on standard
// input and kept like a password, the SSH agent named or, when one runs and
// no password is typed, taken by default.
TEST_F(ServerPublish, RemembersKeyPassphrasesAndAgentLogins) {
    const auto makeKey = [this](const char* name, const char* passphrase) {
        const std::string key = (m_in / name).string();
        EXPECT_EQ(std::system(("ssh-keygen -q -a 2 -t ed25519 -C '' -N " + quote(passphrase) + " -f " + quote(key) +
                               " >/dev/null")
                                  .c_str()),
                  0);
        return key;
    };
    const std::string locked = makeKey("locked", "pass phrase");
    const std::string plain = makeKey("plain", "");
    testing_support::SshAgent agent;
    ASSERT_TRUE(agent.Started());

    struct Case {
        std::vector<std::string> args;
        const char* input;
        bool agentRuns;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{"sftp://ann@example.org/", "--key", locked}, "pass phrase\n", false, 0, "passphrase in servers.xml"},
        {{"sftp://bob@example.org/", "--key", locked}, "", false, 2, "protected by a passphrase"},
        {{"sftp://cy@example.org/", "--key", plain}, "", false, 0, "plain"},
        {{"sftp://dan@example.org/", "--agent"}, "", false, 0, "keys of the SSH agent"},
        {{"sftp://eve@example.org/", "--agent", "--key", plain}, "", false, 2, "usage:"},
        {{"ftp://fay@example.org/", "--agent"}, "", false, 2, "--agent is for sftp://"},
        {{"sftp://gil@example.org/"}, "", true, 0, "keys of the SSH agent"},
        {{"sftp://hal@example.org/"}, "", false, 2, "a password is needed"},
        {{"sftp://ivy@example.org/", "--key", locked + ".pub"}, "", false, 1, "holds no private key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        m_runner.setEnvironment({"SSH_AUTH_SOCK=" + (c.agentRuns ? agent.socket() : std::string())});
        std::vector<std::string> args{"server", "add"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = cli(args, c.input);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
    }
    const CliRun servers = cli({"servers"});
    EXPECT_NE(servers.out.find("sftp://ann@example.org/\tkey " + locked + ", passphrase in servers.xml, encrypted"),
              std::string::npos)
        << servers.out;
    EXPECT_EQ(readFile(m_data / "servers.xml").find("pass phrase"), std::string::npos);
}
