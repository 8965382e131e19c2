// The hosting settings sheet without a display: logging in, the remembered
// default account, choosing the post location, unbinding, creating an
// account; the service is scripted.
#include "AppSettings.h"
#include "SkybinGallerySettingsController.h"
#include "TestSupport.h"
#include "TwGallery.h"

#include <gtest/gtest.h>

#include <json/value.h>

namespace {

class ScriptedSheet : public SkybinGallerySettingsView {
public:
    void settingsChanged() override { ++changes; }
    void alert(const wxString& title, const wxString& message) override { alerts.push_back(title + ": " + message); }
    void endSheet(int code) override { ended = code; }
    void openWebAddress(const wxString& address) override { opened.push_back(address); }
    int changes = 0;
    std::vector<wxString> alerts;
    std::optional<int> ended;
    std::vector<wxString> opened;
};

// Answers at once, as the service would: "ann" with the right password has
// two post locations, one of them active.
class ScriptedService : public SkybinAccountService {
public:
    explicit ScriptedService(SkybinAccountArray& accounts) : m_accounts(accounts) {}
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
    SkybinAccountArray& m_accounts;
};

class HostingSettingsSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppSettings::reloadSharedInstance();
        accounts.setSaveDir(wxString::FromUTF8(data.path().string()));
        accounts.setSaveFileName("accounts.xml");
    }
    void TearDown() override { AppSettings::reloadSharedInstance(); }
    std::unique_ptr<SkybinGallerySettingsController> open() {
        return std::make_unique<SkybinGallerySettingsController>(
            SkybinGallerySettingsController::Services{sheet, service, [this] {
                                                          ++saves;
                                                          return true;
                                                      }},
            site, accounts);
    }

    testing_support::ScopedDataFolder data;
    SkybinAccountArray accounts;
    ScriptedSheet sheet;
    ScriptedService service{accounts};
    TwGallery site{"Walks"};
    int saves = 0;
};

}  // namespace

TEST_F(HostingSettingsSheetTest, LogsInChoosesTheLocationAndBindsTheSite) {
    auto controller = open();
    EXPECT_EQ(controller->mode(), SkybinGallerySettingsController::Mode::Login);
    EXPECT_FALSE(controller->passwordNote().empty());

    controller->email = "ann@example.com";
    controller->password = "wrong";
    controller->loginClick();
    ASSERT_EQ(sheet.alerts.size(), 1u);
    EXPECT_EQ(sheet.alerts[0], wxString("Oops!: ") + SkybinGallerySettingsController::kLoginFailed);
    EXPECT_EQ(controller->mode(), SkybinGallerySettingsController::Mode::Login);
    service.unreachable = true;
    controller->loginClick();
    ASSERT_EQ(sheet.alerts.size(), 2u);
    EXPECT_NE(sheet.alerts[1].Find("cannot be reached"), wxNOT_FOUND) << sheet.alerts[1];
    service.unreachable = false;

    controller->password = "pa55word";
    controller->loginClick();
    ASSERT_EQ(controller->mode(), SkybinGallerySettingsController::Mode::Locations);
    EXPECT_TRUE(controller->password.empty());  // the field lets go of it
    EXPECT_EQ(controller->locationNames(), std::vector<wxString>{"http://127.0.0.1:8787/sites/s7/"});
    EXPECT_EQ(controller->selectedLocation(), 0);  // the only active one
    EXPECT_EQ(AppSettings::sharedInstance()->defaultAccount(), "ann@example.com");
    EXPECT_TRUE(std::filesystem::exists(data.path() / "accounts.xml"));

    controller->closeClick();
    EXPECT_EQ(sheet.ended, 1);
    EXPECT_EQ(site.skybinUserName(), "ann@example.com");
    EXPECT_EQ(site.slug(), 7);
    EXPECT_EQ(saves, 1);

    // The next time the sheet opens on the site's location; a second site
    // opens on the remembered default account.
    EXPECT_EQ(open()->mode(), SkybinGallerySettingsController::Mode::Locations);
    TwGallery other("Other");
    SkybinGallerySettingsController second({sheet, service, nullptr}, other, accounts);
    EXPECT_EQ(second.mode(), SkybinGallerySettingsController::Mode::Locations);
    EXPECT_EQ(second.accountEmail(), "ann@example.com");
}

TEST_F(HostingSettingsSheetTest, EmptyFieldsUnbindAndNewAccountsLogIn) {
    site.setSkybinUserName("gone@example.com");
    auto controller = open();
    ASSERT_EQ(controller->mode(), SkybinGallerySettingsController::Mode::Login);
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
    EXPECT_EQ(controller->mode(), SkybinGallerySettingsController::Mode::CreateAccount);
    service.createResult = "success";
    controller->createAccountClick();
    EXPECT_EQ(controller->mode(), SkybinGallerySettingsController::Mode::Locations);
    EXPECT_TRUE(AppSettings::sharedInstance()->defaultAccount().empty());
}
