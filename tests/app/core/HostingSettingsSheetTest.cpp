// The hosting settings sheet without a display: logging in, the remembered
// default account, choosing the post location, unbinding, creating an
// account, binding to the user's own server; the service and the
// remembered server logins are scripted.
#include "ScriptedServerLogins.h"
#include "TestSupport.h"
#include "TwAppSettings.h"
#include "TwHostingSettingsController.h"
#include "TwSite.h"
#include "TwSiteCollection.h"

#include <gtest/gtest.h>

#include <json/value.h>

#include <cstdlib>

namespace {

class ScriptedSheet : public TwHostingSettingsView {
public:
    void settingsChanged() override { ++changes; }
    void alert(const wxString& title, const wxString& message) override { alerts.push_back(title + ": " + message); }
    bool confirm(const wxString& message, const wxString&, const wxString& action) override {
        questions.push_back(message + " [" + action + "]");
        return agree;
    }
    void endSheet(int code) override { ended = code; }
    void openWebAddress(const wxString& address) override { opened.push_back(address); }
    int changes = 0;
    std::vector<wxString> alerts;
    std::optional<int> ended;
    std::vector<wxString> opened;
    std::vector<wxString> questions;
    bool agree = false;
};

// Answers at once, as the service would: "ann" with the right password has
// two post locations, one of them active.
class ScriptedService : public TwHostingAccountService {
public:
    explicit ScriptedService(TwHostingAccountCollection& accounts) : m_accounts(accounts) {}
    void logIn(const wxString& email, const wxString& password, Done done) override {
        ++logins;
        if (unreachable) return done("unreachable", "Connection refused");
        if (email != "ann@example.com" || password != "pa55word") return done("refused", "");
        Json::Value user;
        user["name_first"] = "Ann";
        Json::Value locations(Json::arrayValue);
        for (int id : {7, 8}) {
            Json::Value location;
            location["id"] = id;
            location["site_url"] = "http://127.0.0.1:8787/sites/s" + std::to_string(id) + "/";
            location["site_activated"] = id == 7;
            locations.append(location);
        }
        m_accounts.applyAccountData(email, password, user, locations);
        done("success", "");
    }
    void createAccount(const wxString&, const wxString&, const wxString&, Done done) override {
        done(createResult, "");
    }
    int logins = 0;
    bool unreachable = false;
    wxString createResult = "success";

private:
    TwHostingAccountCollection& m_accounts;
};

class HostingSettingsSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        TwAppSettings::reloadSharedInstance();
        accounts.setSaveDir(wxString::FromUTF8(data.path().string()));
        accounts.setSaveFileName("accounts.xml");
    }
    void TearDown() override { TwAppSettings::reloadSharedInstance(); }
    std::unique_ptr<TwHostingSettingsController> open(bool sshAgent = false) {
        return std::make_unique<TwHostingSettingsController>(
            TwHostingSettingsController::Services{sheet, service, logins,
                                                      [this] {
                                                          ++saves;
                                                          return true;
                                                      },
                                                      false, sshAgent},
            site, accounts);
    }

    testing_support::ScopedDataFolder data;
    TwHostingAccountCollection accounts;
    ScriptedSheet sheet;
    ScriptedService service{accounts};
    ScriptedLogins logins;
    TwSite site{"Walks"};
    int saves = 0;
};

}  // namespace

TEST_F(HostingSettingsSheetTest, LogsInChoosesTheLocationAndBindsTheSite) {
    auto controller = open();
    EXPECT_EQ(controller->mode(), TwHostingSettingsController::Mode::Login);
    EXPECT_FALSE(controller->passwordNote().empty());

    controller->email = "ann@example.com";
    controller->password = "wrong";
    controller->loginClick();
    ASSERT_EQ(sheet.alerts.size(), 1u);
    EXPECT_EQ(sheet.alerts[0], wxString("Oops!: ") + TwHostingSettingsController::kLoginFailed);
    EXPECT_EQ(controller->mode(), TwHostingSettingsController::Mode::Login);
    service.unreachable = true;
    controller->loginClick();
    ASSERT_EQ(sheet.alerts.size(), 2u);
    EXPECT_NE(sheet.alerts[1].Find("cannot be reached"), wxNOT_FOUND) << sheet.alerts[1];
    service.unreachable = false;

    controller->password = "pa55word";
    controller->loginClick();
    ASSERT_EQ(controller->mode(), TwHostingSettingsController::Mode::Locations);
    EXPECT_TRUE(controller->password.empty());  // the field lets go of it
    EXPECT_EQ(controller->locationNames(), std::vector<wxString>{"http://127.0.0.1:8787/sites/s7/"});
    EXPECT_EQ(controller->selectedLocation(), 0);  // the only active one
    EXPECT_EQ(TwAppSettings::sharedInstance()->defaultAccount(), "ann@example.com");
    EXPECT_TRUE(std::filesystem::exists(data.path() / "accounts.xml"));

    controller->closeClick();
    EXPECT_EQ(sheet.ended, 1);
    EXPECT_EQ(site.skybinUserName(), "ann@example.com");
    EXPECT_EQ(site.slug(), 7);
    EXPECT_EQ(saves, 1);

    // The next time the sheet opens on the site's location; a second site
    // opens on the remembered default account.
    EXPECT_EQ(open()->mode(), TwHostingSettingsController::Mode::Locations);
    TwSite other("Other");
    TwHostingSettingsController second({sheet, service, logins, nullptr}, other, accounts);
    EXPECT_EQ(second.mode(), TwHostingSettingsController::Mode::Locations);
    EXPECT_EQ(second.accountEmail(), "ann@example.com");
}

TEST_F(HostingSettingsSheetTest, EmptyFieldsUnbindAndNewAccountsLogIn) {
    site.setSkybinUserName("gone@example.com");
    auto controller = open();
    ASSERT_EQ(controller->mode(), TwHostingSettingsController::Mode::Login);
    EXPECT_EQ(controller->email, "gone@example.com");
    controller->email.clear();
    controller->loginClick();
    EXPECT_EQ(sheet.ended, -1);
    EXPECT_TRUE(site.skybinUserName().empty());
    EXPECT_EQ(service.logins, 0);

    // Creating an account: refusals in words, then a success that logs in.
    sheet.ended.reset();
    controller = open();
    controller->showCreateAccount();
    controller->email = "ann@example.com";
    controller->password = "pa55word";
    controller->siteName = "walks";
    controller->remember = false;
    service.createResult = "1001,1005";
    controller->createAccountClick();
    ASSERT_EQ(sheet.alerts.size(), 1u);
    EXPECT_NE(sheet.alerts[0].Find("exists already"), wxNOT_FOUND);
    EXPECT_NE(sheet.alerts[0].Find("at least 6"), wxNOT_FOUND);
    EXPECT_EQ(controller->mode(), TwHostingSettingsController::Mode::CreateAccount);
    service.createResult = "success";
    controller->createAccountClick();
    EXPECT_EQ(controller->mode(), TwHostingSettingsController::Mode::Locations);
    EXPECT_TRUE(TwAppSettings::sharedInstance()->defaultAccount().empty());
}

TEST_F(HostingSettingsSheetTest, BindsTheSiteToTheUsersOwnServer) {
    using Target = TwHostingSettingsController::Target;
    site.setSkybinUserName("ann@example.com");
    auto controller = open();
    EXPECT_EQ(controller->target(), Target::Service);
    controller->chooseTarget(Target::Server);
    EXPECT_NE(controller->passwordNote().Find("encrypted"), wxNOT_FOUND);

    // Bad addresses: the reason under the field, nothing kept or bound.
    struct Bad {
        const char* address;
        const char* web;
        bool addressWrong;
    };
    for (const Bad& bad : {Bad{"", "", true}, Bad{"http://example.com/", "", true},
                           Bad{"sftp://ann:secret@example.com/", "", true},
                           Bad{"sftp://ann@example.com/www/", "javascript:alert(1)", false}}) {
        SCOPED_TRACE(bad.address);
        controller->serverAddress = bad.address;
        controller->webAddress = bad.web;
        controller->serverPassword = "pw";
        controller->useServerClick();
        EXPECT_EQ(controller->serverAddressError().empty(), !bad.addressWrong);
        EXPECT_EQ(controller->webAddressError().empty(), bad.addressWrong);
        EXPECT_TRUE(logins.kept.empty());
        EXPECT_TRUE(site.publishTo().empty());
        EXPECT_FALSE(sheet.ended);
    }
    // Without a password or key file it asks; a key file is only for SFTP.
    controller->serverAddress = "ftps://ann@127.0.0.1:2121/www/";
    EXPECT_FALSE(controller->offersKeyFile());
    controller->webAddress.clear();
    controller->serverPassword.clear();
    controller->useServerClick();
    ASSERT_EQ(sheet.alerts.size(), 1u);
    EXPECT_EQ(sheet.alerts[0], "Oops!: Please enter the server's password.");
    // The login store refuses: said, nothing bound.
    controller->serverPassword = "pw";
    logins.refusal = "disk full";
    controller->useServerClick();
    ASSERT_EQ(sheet.alerts.size(), 2u);
    EXPECT_NE(sheet.alerts[1].Find("disk full"), wxNOT_FOUND);
    EXPECT_TRUE(site.publishTo().empty());
    logins.refusal.clear();

    // A good one: the login remembered (the folder canonical), the site bound.
    controller->serverAddress = " SFTP://ann@127.0.0.1:2222/www/my site/ ";
    EXPECT_TRUE(controller->offersKeyFile());
    controller->webAddress = "https://example.com/";
    controller->serverPassword = "pw";
    controller->useServerClick();
    EXPECT_TRUE(controller->serverAddressError().empty());
    EXPECT_EQ(sheet.ended, 1);
    ASSERT_EQ(logins.kept.size(), 1u);
    EXPECT_EQ(logins.kept[0].password, "pw");
    EXPECT_EQ(logins.kept[0].webAddress, "https://example.com/");
    EXPECT_EQ(site.publishTo(), "sftp://ann@127.0.0.1:2222/www/my%20site/");
    EXPECT_TRUE(controller->serverPassword.empty());  // the field lets go of it

    // Opened again: on the server; an empty password keeps the remembered one.
    sheet.ended.reset();
    controller = open();
    EXPECT_EQ(controller->target(), Target::Server);
    EXPECT_EQ(controller->serverAddress, site.publishTo());
    EXPECT_EQ(controller->webAddress, "https://example.com/");
    EXPECT_TRUE(controller->passwordRemembered());
    controller->useServerClick();
    EXPECT_EQ(sheet.ended, 1);
    EXPECT_EQ(logins.kept.at(0).password, "pw");

    // The number of connections goes with the login and comes back with it.
    sheet.ended.reset();
    controller = open();
    EXPECT_EQ(controller->connections, TwServerLogin::kDefaultConnections);
    controller->connections = 2;
    controller->useServerClick();
    EXPECT_EQ(logins.kept.at(0).connections, 2);
    EXPECT_EQ(open()->connections, 2);

    // Plain FTP is said under the address and used only once agreed to.
    sheet.ended.reset();
    controller = open();
    EXPECT_TRUE(controller->serverAddressWarning().empty());
    controller->serverAddress = "ftp://ann@127.0.0.1/www/";
    controller->serverPassword = "pw";
    EXPECT_NE(controller->serverAddressWarning().Find("unencrypted"), wxNOT_FOUND);
    sheet.agree = false;
    controller->useServerClick();
    ASSERT_EQ(sheet.questions.size(), 1u);
    EXPECT_EQ(sheet.questions[0], "Use plain FTP? [Use Plain FTP]");
    EXPECT_FALSE(sheet.ended);
    EXPECT_EQ(site.publishTo(), "sftp://ann@127.0.0.1:2222/www/my%20site/");
    sheet.agree = true;
    controller->useServerClick();
    EXPECT_EQ(sheet.ended, 1);
    EXPECT_EQ(site.publishTo(), "ftp://ann@127.0.0.1/www/");

    // The address emptied: the site no longer goes to the server.
    sheet.ended.reset();
    controller = open();
    controller->serverAddress.clear();
    controller->useServerClick();
    EXPECT_EQ(sheet.ended, -1);
    EXPECT_TRUE(site.publishTo().empty());
}

// An SFTP server takes a password, a key file (with its passphrase where
// it has one) or the SSH agent's keys, the agent by default when one runs.
TEST_F(HostingSettingsSheetTest, LogsInToAnSftpServerWithAPasswordAKeyFileOrTheAgent) {
    using Login = TwHostingSettingsController::ServerLogin;
    const auto makeKey = [this](const char* name, const char* passphrase) {
        const std::string key = (data.path() / name).string();
        EXPECT_EQ(std::system(("ssh-keygen -q -a 2 -t ed25519 -C '' -N '" + std::string(passphrase) + "' -f '" + key +
                               "' >/dev/null")
                                  .c_str()),
                  0);
        return wxString::FromUTF8(key);
    };
    const wxString locked = makeKey("locked", "secret");
    const wxString plain = makeKey("plain", "");

    EXPECT_EQ(open()->serverLogin, Login::Password);
    auto controller = open(true);
    controller->chooseTarget(TwHostingSettingsController::Target::Server);
    EXPECT_EQ(controller->serverLogin, Login::Agent);
    controller->serverAddress = "ftps://ann@example.org/www/";
    EXPECT_EQ(controller->effectiveServerLogin(), Login::Password) << "FTP takes a password";
    EXPECT_EQ(controller->serverPasswordLabel(), "&Password:");
    controller->serverAddress = "sftp://ann@example.org/www/";
    EXPECT_EQ(controller->serverPasswordLabel(), "");
    EXPECT_NE(controller->passwordNote().Find("SSH agent"), wxNOT_FOUND);

    struct Row {
        Login login;
        wxString keyFile;
        const char* password;
        const char* alert;  // nullptr: remembered as below
        bool agent;
        const char* kept;  // the password or passphrase remembered
    };
    const Row rows[] = {
        {Login::Agent, "", "typed", nullptr, true, ""},
        {Login::KeyFile, "", "", "choose your private key file", false, ""},
        {Login::KeyFile, locked + ".pub", "secret", "holds no private key", false, ""},
        {Login::KeyFile, locked, "", "protected by a passphrase", false, ""},
        {Login::KeyFile, locked, "secret", nullptr, false, "secret"},
        {Login::KeyFile, plain, "", nullptr, false, ""},
        {Login::Password, plain, "pw", nullptr, false, "pw"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keyFile + " " + row.password);
        logins.kept.clear();
        sheet.alerts.clear();
        sheet.ended.reset();
        controller->serverLogin = row.login;
        controller->keyFile = row.keyFile;
        controller->serverPassword = row.password;
        if (row.login == Login::KeyFile) {
            EXPECT_EQ(controller->serverPasswordLabel(), "Pass&phrase:");
        }
        controller->useServerClick();
        if (row.alert) {
            ASSERT_EQ(sheet.alerts.size(), 1u);
            EXPECT_NE(sheet.alerts[0].Find(row.alert), wxNOT_FOUND) << sheet.alerts[0];
            EXPECT_TRUE(logins.kept.empty());
            continue;
        }
        EXPECT_TRUE(sheet.alerts.empty()) << sheet.alerts.at(0);
        EXPECT_EQ(sheet.ended, 1);
        ASSERT_EQ(logins.kept.size(), 1u);
        EXPECT_EQ(logins.kept[0].sshAgent, row.agent);
        EXPECT_EQ(logins.kept[0].keyFile, row.login == Login::KeyFile ? row.keyFile : wxString());
        EXPECT_EQ(logins.kept[0].password, row.kept);
    }

    // Opened again on a key login: the key file, its passphrase remembered.
    controller->serverLogin = Login::KeyFile;
    controller->keyFile = locked;
    controller->serverPassword = "secret";
    controller->useServerClick();
    controller = open(true);
    EXPECT_EQ(controller->serverLogin, Login::KeyFile);
    EXPECT_EQ(controller->keyFile, locked);
    EXPECT_TRUE(controller->passwordRemembered());
    controller->serverLogin = Login::Password;
    EXPECT_FALSE(controller->passwordRemembered()) << "a passphrase is no password";
    controller->serverLogin = Login::KeyFile;
    sheet.ended.reset();
    controller->useServerClick();
    EXPECT_EQ(sheet.ended, 1);
    EXPECT_EQ(logins.kept.at(0).password, "secret");
}

TEST_F(HostingSettingsSheetTest, BindingToWhereAnotherSiteIsPublishedAsksFirst) {
    struct Row {
        const char* why;
        int otherLocation;        // where "Morning Light" is bound (0: nowhere)
        bool otherOnServer;       // it publishes to a server instead
        bool agree;               // the answer to the question
        bool asked;
        bool bound;               // "Walks" ends bound to location 7
    } rows[] = {
        {"published there, cancelled", 7, false, false, true, false},
        {"published there, replaced", 7, false, true, true, true},
        {"published at another location", 8, false, false, false, true},
        {"publishes to a server", 7, true, false, false, true},
        {"bound nowhere", 0, false, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        TwSiteCollection::initializeSingletonInstance();
        auto morning = std::make_shared<TwSite>("Morning Light");
        if (row.otherLocation) {
            morning->setSkybinUserName("ann@example.com");
            morning->setSlug(row.otherLocation);
        }
        if (row.otherOnServer) morning->setPublishTo("sftp://ann@example.org/www/");
        TwSiteCollection::sharedSingleton()->addObject(morning);
        site.setSkybinUserName("");
        site.setSlug(0);
        sheet = ScriptedSheet();
        sheet.agree = row.agree;

        auto controller = open();
        controller->email = "ann@example.com";
        controller->password = "pa55word";
        controller->loginClick();
        controller->closeClick();
        if (row.asked) {
            EXPECT_EQ(sheet.questions,
                      std::vector<wxString>{"'Morning Light' is published there. Replace it with 'Walks'? [Replace]"});
        } else {
            EXPECT_TRUE(sheet.questions.empty());
        }
        EXPECT_EQ(site.slug() == 7 && site.skybinUserName() == "ann@example.com", row.bound);
        EXPECT_EQ(sheet.ended.has_value(), row.bound);
        // The site that gave way no longer publishes there; one that was
        // kept still does.
        EXPECT_EQ(morning->skybinUserName().empty(), row.otherLocation == 0 || (row.asked && row.agree));
        TwSiteCollection::releaseSingleton();
    }
}
