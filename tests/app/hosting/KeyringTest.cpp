// Passwords in the desktop keyring, with a real gnome-keyring-daemon on a
// private D-Bus session: the outer test starts dbus-run-session, unlocks a
// fresh keyring under a temporary HOME and runs the inner test in there;
// the session (and with it the daemon) ends with the inner test.
#include "TestSupport.h"
#include "TwAppSettings.h"
#include "TwHostingAccountCollection.h"
#include "TwPasswordStore.h"
#include "TwServerLogins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::ScopedDataFolder;

namespace {

constexpr const char* kInner = "FOLIOSET_KEYRING_SESSION";
constexpr const char* kUser = "ann@example.com";

bool onPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool fileMentions(const fs::path& file, const std::string& text) {
    return testing_support::readFile(file).find(text) != std::string::npos;
}

}  // namespace

TEST(KeyringTest, PasswordsMoveIntoARunningKeyringAndStayOutOfTheFile) {
    if (std::getenv(kInner)) GTEST_SKIP() << "inside the keyring session";
    for (const char* program : {"dbus-run-session", "gnome-keyring-daemon", "dbus-send", "timeout"})
        if (!onPath(program)) GTEST_SKIP() << program << " is not installed";
    testing_support::TempDir home("folioset-keyring");
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    // The daemon is up once its name is on the bus; the inner test then runs.
    const std::string script =
        "printf test-keyring-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 10; "
        "for i in $(seq 100); do dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
        "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && break; "
        "sleep 0.1; done; exec \"$0\" --gtest_filter=KeyringSession.*";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command = "env -u DBUS_SESSION_BUS_ADDRESS HOME='" + home.path().string() +
                                "' XDG_DATA_HOME='" + (home / "data").string() + "' XDG_CONFIG_HOME='" +
                                (home / "config").string() + "' XDG_RUNTIME_DIR='" + (home / "run").string() + "' " +
                                kInner + "=1 timeout -k 5 60 dbus-run-session -- sh -c '" + script + "' '" + self +
                                "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 2 tests"), std::string::npos) << output;
}

TEST(KeyringSession, AccountPasswordsLiveInTheKeyring) {
    if (!std::getenv(kInner)) GTEST_SKIP() << "runs inside the keyring session only";
    ScopedDataFolder data;
    TwAppSettings::reloadSharedInstance();
    ASSERT_TRUE(TwPasswordStore::usesKeyring());
    const fs::path file = data.path() / "accounts.xml";

    // A store of the kind written where no keyring runs: the password in the file.
    {
        TwHostingAccountCollection plain;
        plain.setSaveDir(wxString::FromUTF8(data.path().string()));
        plain.setSaveFileName("accounts.xml");
        auto account = std::make_shared<TwHostingAccount>();
        account->username = kUser;
        account->password = "pa55word";
        plain.addObject(account);
        ASSERT_TRUE(plain.saveXMLFile());
    }
    ASSERT_TRUE(fileMentions(file, "<key>password</key>"));

    // Start-up asks the keyring nothing; the first password needed moves
    // the stored ones there.
    TwHostingAccountCollection* accounts = TwHostingAccountCollection::loadSharedFromDataFolder();
    EXPECT_TRUE(fileMentions(file, "<key>password</key>"));
    const wxString service = TwAppSettings::sharedInstance()->get(TwAppSettings::kServiceAccountHostURL);
    EXPECT_FALSE(TwPasswordStore::load(service, kUser));
    EXPECT_EQ(accounts->passwordFor(*accounts->getAccountByEmail(kUser)), "pa55word");
    EXPECT_TRUE(accounts->usesKeyring());
    EXPECT_FALSE(fileMentions(file, "<key>password</key>"));
    EXPECT_EQ(TwPasswordStore::load(service, kUser).value_or("none"), "pa55word");

    // The next start reads it from the keyring when it is needed, not
    // before; a new password replaces it.
    TwHostingAccountCollection::releaseSingleton();
    accounts = TwHostingAccountCollection::loadSharedFromDataFolder();
    ASSERT_TRUE(accounts->getAccountByEmail(kUser));
    EXPECT_EQ(accounts->getAccountByEmail(kUser)->password, "");
    EXPECT_EQ(accounts->passwordFor(*accounts->getAccountByEmail(kUser)), "pa55word");
    accounts->getAccountByEmail(kUser)->password = "n3w-pa55";
    ASSERT_TRUE(accounts->saveXMLFile());
    EXPECT_FALSE(fileMentions(file, "n3w"));
    EXPECT_EQ(TwPasswordStore::load(service, kUser).value_or("none"), "n3w-pa55");
    // Another service address is another item.
    EXPECT_FALSE(TwPasswordStore::load("http://other.example", kUser));
    EXPECT_TRUE(TwPasswordStore::remove(service, kUser));
    TwHostingAccountCollection::releaseSingleton();
}

TEST(KeyringSession, ServerPasswordsLiveInTheKeyring) {
    if (!std::getenv(kInner)) GTEST_SKIP() << "runs inside the keyring session only";
    ScopedDataFolder data;
    TwAppSettings::reloadSharedInstance();
    const fs::path file = data.path() / "servers.xml";
    const auto address = TwServerAddress::parse("sftp://ann@127.0.0.1:2222/www/");
    ASSERT_TRUE(address);
    {
        TwServerLogins logins(file, true);
        wxString error;
        ASSERT_TRUE(logins.remember({*address, "", "", "srv-pa55"}, &error)) << error;
        EXPECT_EQ(logins.passwordPlace(*address), TwServerLogins::PasswordPlace::Keyring);
    }
    EXPECT_FALSE(fileMentions(file, "<key>password</key>"));
    EXPECT_EQ(TwPasswordStore::load("sftp://127.0.0.1:2222", "ann").value_or("none"), "srv-pa55");
    TwServerLogins logins(file, true);
    EXPECT_EQ(logins.find(*address)->password, "srv-pa55");

    // A key file in place of the password: the keyring item goes.
    const fs::path key = data.path() / "id_ed25519";
    const std::string keygen = "ssh-keygen -q -t ed25519 -C '' -N '' -f '" + key.string() + "' >/dev/null";
    ASSERT_EQ(std::system(keygen.c_str()), 0);
    wxString error;
    ASSERT_TRUE(logins.remember({*address, wxString::FromUTF8(key.string()), "", ""}, &error)) << error;
    EXPECT_FALSE(TwPasswordStore::load("sftp://127.0.0.1:2222", "ann"));
    ASSERT_TRUE(logins.remember({*address, "", "", "again"}, &error)) << error;
    ASSERT_TRUE(logins.forget(*address, &error)) << error;
    EXPECT_FALSE(TwPasswordStore::load("sftp://127.0.0.1:2222", "ann"));
}
