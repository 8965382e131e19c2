// Remembered server logins in their stored form (no keyring: passwords
// encrypted in servers.xml), as a later start reads them back.
#include "TestSupport.h"
#include "TwAppSettings.h"
#include "TwDataFolder.h"
#include "TwServerLogins.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::ScopedDataFolder;
using testing_support::writeFile;

namespace {

class ServerLogins : public ::testing::Test {
protected:
    void SetUp() override { TwAppSettings::reloadSharedInstance(); }

    fs::path file() const { return m_data.path() / "servers.xml"; }
    TwServerLogins reopened() const { return TwServerLogins(file(), false); }

    // A private key made by ssh-keygen; `passphrase` empty for none.
    fs::path makeKey(const char* name, const char* passphrase) const {
        const fs::path key = m_data.path() / name;
        const std::string command = std::string("ssh-keygen -q -a 2 -t ed25519 -C '' -N '") + passphrase + "' -f '" +
                                    key.string() + "' >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return key;
    }

    static TwServerAddress address(const char* text) {
        const auto parsed = TwServerAddress::parse(text);
        EXPECT_TRUE(parsed) << text;
        return parsed.value_or(TwServerAddress{});
    }

    ScopedDataFolder m_data;
};

}  // namespace

TEST_F(ServerLogins, RememberFindReplaceAndForget) {
    const fs::path key = makeKey("id_ed25519", "");
    {
        TwServerLogins logins(file(), false);
        wxString error;
        ASSERT_TRUE(logins.remember({address("sftp://ann@example.org/www/"), "", "https://example.org/photos/",
                                     wxString::FromUTF8("s\xC3\xA9kret")},
                                    &error))
            << error;
        ASSERT_TRUE(logins.remember({address("ftps://web@[::1]:2121/site/"), "", "", "ftp-pass"}, &error)) << error;
        ASSERT_TRUE(logins.remember({address("sftp://bob@example.org/home/"), TwPathToString(key), "", ""}, &error))
            << error;
    }
    // Private to the user, and no password in the clear.
    struct stat info{};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string stored = readFile(file());
    EXPECT_EQ(stored.find("kret"), std::string::npos);
    EXPECT_EQ(stored.find("ftp-pass"), std::string::npos);

    TwServerLogins logins = reopened();
    EXPECT_TRUE(logins.loadError().empty());
    ASSERT_EQ(logins.all().size(), 3u);
    for (const TwServerLogin& login : logins.all()) EXPECT_TRUE(login.password.empty());

    // Found by origin and user, whatever folder the site uses.
    const auto ann = logins.find(address("sftp://ann@EXAMPLE.org:22/other/"));
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->password, wxString::FromUTF8("s\xC3\xA9kret"));
    EXPECT_EQ(ann->webAddress, "https://example.org/photos/");
    EXPECT_EQ(ann->address.folder, "/www/");
    EXPECT_EQ(logins.passwordPlace(ann->address), TwServerLogins::PasswordPlace::File);
    const auto bob = logins.find(address("sftp://bob@example.org/"));
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->keyFile, TwPathToString(key));
    EXPECT_TRUE(bob->password.empty());
    EXPECT_EQ(logins.passwordPlace(bob->address), TwServerLogins::PasswordPlace::None);
    EXPECT_FALSE(logins.find(address("sftp://ann@example.org:2222/www/")));
    EXPECT_FALSE(logins.find(address("sftp://carl@example.org/www/")));
    EXPECT_FALSE(logins.find(address("ftp://web@[::1]:2121/site/")));  // another scheme

    // Replacing keeps one entry per origin + user.
    wxString error;
    ASSERT_TRUE(logins.remember({address("sftp://ann@example.org/new/"), "", "", "other"}, &error)) << error;
    ASSERT_TRUE(logins.forget(address("ftps://web@[::1]:2121/"), &error)) << error;
    EXPECT_FALSE(logins.forget(address("ftps://web@[::1]:2121/"), &error));
    const TwServerLogins again = reopened();
    ASSERT_EQ(again.all().size(), 2u);
    EXPECT_EQ(again.find(address("sftp://ann@example.org/"))->password, "other");
    EXPECT_EQ(again.find(address("sftp://ann@example.org/"))->address.folder, "/new/");
    EXPECT_EQ(again.find(address("sftp://ann@example.org/"))->webAddress, "");

    // Another password key (a copied servers.xml): the password cannot be read.
    TwAppSettings::sharedInstance()->set(TwAppSettings::kPasswordKey, "another key");
    EXPECT_EQ(again.passwordPlace(address("sftp://ann@example.org/")), TwServerLogins::PasswordPlace::Unreadable);
    EXPECT_EQ(again.find(address("sftp://ann@example.org/"))->password, "");
}

TEST_F(ServerLogins, RefusesWhatCannotLogIn) {
    TwServerLogins logins(file(), false);
    const wxString locked = TwPathToString(makeKey("locked", "secret"));
    auto agent = [](TwServerLogin login) {
        login.sshAgent = true;
        return login;
    };
    struct Case {
        const char* what;
        TwServerLogin login;
        const char* reason;
    };
    const Case cases[] = {
        {"no password", {address("sftp://ann@example.org/"), "", "", ""}, "password"},
        {"missing key file", {address("sftp://ann@example.org/"), "/nonexistent/key", "", ""}, "key file"},
        {"key file for FTP", {address("ftp://ann@example.org/"), "/etc/hostname", "", ""}, "SFTP"},
        {"web address not http", {address("ftp://ann@example.org/"), "", "javascript:alert(1)", "pw"}, "http"},
        {"web address without host", {address("ftp://ann@example.org/"), "", "https:///x", "pw"}, "http"},
        {"web address with spaces", {address("ftp://ann@example.org/"), "", "https://a b/", "pw"}, "http"},
        {"the public half", {address("sftp://ann@example.org/"), locked + ".pub", "", ""}, "holds no private key"},
        {"no key at all", {address("sftp://ann@example.org/"), "/etc/hostname", "", "pw"}, "holds no private key"},
        {"a locked key without its passphrase", {address("sftp://ann@example.org/"), locked, "", ""}, "passphrase"},
        {"the agent for FTP", agent({address("ftp://ann@example.org/"), "", "", ""}), "SFTP servers only"},
        {"no connection", {address("ftp://ann@example.org/"), "", "", "pw", false, 0}, "1 to 8"},
        {"nine connections", {address("ftp://ann@example.org/"), "", "", "pw", false, 9}, "1 to 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxString error;
        EXPECT_FALSE(logins.remember(c.login, &error));
        EXPECT_TRUE(error.Contains(c.reason)) << error;
    }
    EXPECT_TRUE(logins.all().empty());
    EXPECT_FALSE(fs::exists(file()));
}

// A key's passphrase is kept where a password would be; a key without one
// and the agent keep nothing secret.
TEST_F(ServerLogins, KeepsAKeysPassphraseLikeAPasswordAndNothingForTheAgent) {
    const wxString locked = TwPathToString(makeKey("locked", "secret"));
    const wxString plain = TwPathToString(makeKey("plain", ""));
    {
        TwServerLogins logins(file(), false);
        wxString error;
        ASSERT_TRUE(logins.remember({address("sftp://ann@example.org/"), locked, "", "pass phrase"}, &error)) << error;
        ASSERT_TRUE(logins.remember({address("sftp://bob@example.org/"), plain, "", "typed anyway"}, &error)) << error;
        TwServerLogin agent{address("sftp://carl@example.org/"), "", "", ""};
        agent.sshAgent = true;
        ASSERT_TRUE(logins.remember(agent, &error)) << error;
    }
    EXPECT_EQ(readFile(file()).find("pass phrase"), std::string::npos);
    const TwServerLogins logins = reopened();
    using Place = TwServerLogins::PasswordPlace;
    const auto ann = logins.find(address("sftp://ann@example.org/"));
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->keyFile, locked);
    EXPECT_EQ(ann->password, "pass phrase");
    EXPECT_EQ(logins.passwordPlace(ann->address), Place::File);
    const auto bob = logins.find(address("sftp://bob@example.org/"));
    ASSERT_TRUE(bob);
    EXPECT_TRUE(bob->password.empty());
    EXPECT_EQ(logins.passwordPlace(bob->address), Place::None);
    const auto carl = logins.find(address("sftp://carl@example.org/"));
    ASSERT_TRUE(carl);
    EXPECT_TRUE(carl->sshAgent);
    EXPECT_TRUE(carl->keyFile.empty() && carl->password.empty());
    EXPECT_EQ(logins.passwordPlace(carl->address), Place::None);
}

TEST_F(ServerLogins, ADamagedFileIsKeptAndNotOverwritten) {
    const std::string damaged = "<?xml version=\"1.0\"?><plist><array><dict><key>address";
    writeFile(file(), damaged);
    TwServerLogins logins = reopened();
    EXPECT_TRUE(logins.loadError().Contains("servers.xml")) << logins.loadError();
    EXPECT_TRUE(logins.all().empty());
    wxString error;
    EXPECT_FALSE(logins.remember({address("sftp://ann@example.org/"), "", "", "pw"}, &error));
    EXPECT_EQ(error, logins.loadError());
    EXPECT_EQ(readFile(file()), damaged);

    // An entry that is not a login is carried along unchanged.
    writeFile(file(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
              "<dict><key>address</key><string>gopher://x/</string></dict></array></plist>\n");
    TwServerLogins partly = reopened();
    EXPECT_TRUE(partly.loadError().empty());
    ASSERT_TRUE(partly.remember({address("sftp://ann@example.org/"), "", "", "pw"}, &error)) << error;
    EXPECT_NE(readFile(file()).find("gopher://x/"), std::string::npos);
    EXPECT_EQ(reopened().all().size(), 1u);
}

TEST(ServerWebAddress, OnlyHttpAddressesWithAHost) {
    for (const char* good : {"http://example.org", "HTTPS://example.org/photos/", "https://[::1]:8443/x"})
        EXPECT_TRUE(TwServerLogins::isWebAddress(good)) << good;
    for (const char* bad : {"", "example.org", "ftp://example.org/", "http://", "https:///x", "http://a\tb/",
                            "http://@evil/", "https://x\\y"})
        EXPECT_FALSE(TwServerLogins::isWebAddress(bad)) << bad;
}

TEST_F(ServerLogins, TheNumberOfConnectionsIsKeptAndChangedAlone) {
    {
        TwServerLogins logins(file(), false);
        wxString error;
        ASSERT_TRUE(logins.remember({address("ftps://web@example.org/"), "", "", "pw"}, &error)) << error;
        ASSERT_TRUE(logins.remember({address("sftp://ann@example.org/"), "", "", "pw", false, 6}, &error)) << error;
        // Only a number other than the default is written.
        EXPECT_EQ(readFile(file()).find("connections"), readFile(file()).rfind("connections"));
        logins.rememberSessionLimit(address("ftps://web@example.org/"), 2);
        EXPECT_FALSE(logins.setConnections(address("ftps://web@example.org/"), 9, &error));
        EXPECT_FALSE(logins.setConnections(address("ftps://nobody@example.org/"), 2, &error));
    }
    const TwServerLogins logins = reopened();
    EXPECT_EQ(logins.find(address("ftps://web@example.org/"))->connections, 2);
    EXPECT_EQ(logins.find(address("ftps://web@example.org/"))->password, "pw");
    EXPECT_EQ(logins.find(address("sftp://ann@example.org/"))->connections, 6);

    // A number out of range in the file is not used.
    writeFile(file(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><dict>"
                      "<key>address</key><string>sftp://old@example.org/</string><key>keyFile</key>"
                      "<string>/etc/hostname</string><key>connections</key><integer>40</integer></dict></array></plist>\n");
    EXPECT_EQ(reopened().find(address("sftp://old@example.org/"))->connections, TwServerLogin::kDefaultConnections);
}
