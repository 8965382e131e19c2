// The hosting settings sheet's S3-compatible storage form without a
// display: each field checked as typed, the login remembered (the secret
// never in the clear) and the site bound, the sheet opening on the
// remembered bucket, and unbinding by emptying the address.
#include "ScriptedServerLogins.h"
#include "TestSupport.h"
#include "TwAppSettings.h"
#include "TwHostingSettingsController.h"
#include "TwSite.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the settings sheet. It records each alert as "title: message" and the code passed
// when the sheet ends. confirm always answers no, so any question the controller asks is declined.
class QuietSheet : public TwHostingSettingsView {
public:
    void settingsChanged() override {}
    void alert(const wxString& title, const wxString& message) override { alerts.push_back(title + ": " + message); }
    bool confirm(const wxString&, const wxString&, const wxString&) override { return false; }
    // ended stays empty until the controller closes the sheet. The tests expect 1 when the form is
    // accepted and -1 when the address is emptied, so an empty value means the sheet is still
    // open.
    void endSheet(int code) override { ended = code; }
    void openWebAddress(const wxString&) override {}
    std::vector<wxString> alerts;
    std::optional<int> ended;
};

// Every hosting-account call fails ("unreachable" for log in, "ERROR" for a new account). The
// object-store path under test must work without a hosting account.
class NoService : public TwHostingAccountService {
public:
    void logIn(const wxString&, const wxString&, Done done) override { done("unreachable", ""); }
    void createAccount(const wxString&, const wxString&, const wxString&, Done done) override { done("ERROR", ""); }
};

class ObjectStoreSheetForm : public ::testing::Test {
protected:
    // Shared app settings are reloaded so nothing from an earlier test reaches this one. Accounts
    // are saved inside the temporary data folder rather than the user's.
    void SetUp() override {
        TwAppSettings::reloadSharedInstance();
        accounts.setSaveDir(wxString::FromUTF8(data.path().string()));
        accounts.setSaveFileName("accounts.xml");
    }
    void TearDown() override { TwAppSettings::reloadSharedInstance(); }
    // Each call resets the recorded alerts and end code, then builds a new controller over the
    // same site, accounts and store list. That is how a later controller sees what an earlier one
    // remembered and bound. Setting objectStores is what makes the ObjectStore target available.
    std::unique_ptr<TwHostingSettingsController> open() {
        sheet = QuietSheet{};
        TwHostingSettingsController::Services services{sheet, service, serverLogins, [] { return true; }};
        services.objectStores = &stores;
        auto controller = std::make_unique<TwHostingSettingsController>(services, site, accounts);
        return controller;
    }
    // A form that passes every check. Each case then spoils one field, so the error it expects can
    // only come from that change.
    static void fill(TwObjectStoreSettings& form) {
        form.address = "s3://photos/walks/";
        form.endpoint = "https://storage.example.org";
        form.region = "eu-1";
        form.accessKeyId = "KEYID";
        form.secret = "s3cr3t-value";
    }

    // data must be declared before stores, because stores builds its file path from data.path()
    // and members are initialised in declaration order.
    testing_support::ScopedDataFolder data;
    TwHostingAccountCollection accounts;
    QuietSheet sheet;
    NoService service;
    ScriptedLogins serverLogins;
    TwObjectStoreLogins stores{data.path() / "objectstores.xml", false};
    TwSite site{"Walks"};
};

TEST_F(ObjectStoreSheetForm, ChecksEachFieldAsTyped) {
    auto sheetController = open();
    sheetController->chooseTarget(TwHostingSettingsController::Target::ObjectStore);
    TwObjectStoreSettings& form = sheetController->objectStore();
    // error is a pointer to the TwObjectStoreSettings member that must be non-empty after the
    // click. One table can then check a different field per case.
    struct Case {
        const char* why;
        std::function<void(TwObjectStoreSettings&)> change;
        wxString TwObjectStoreSettings::*error;
    } const cases[] = {
        {"no address", [](auto& f) { f.address = ""; }, &TwObjectStoreSettings::addressError},
        {"bucket name", [](auto& f) { f.address = "s3://My_Photos/"; }, &TwObjectStoreSettings::addressError},
        {"not s3", [](auto& f) { f.address = "sftp://host/"; }, &TwObjectStoreSettings::addressError},
        {"endpoint scheme", [](auto& f) { f.endpoint = "ftp://storage"; }, &TwObjectStoreSettings::endpointError},
        {"endpoint path", [](auto& f) { f.endpoint = "https://h/b"; }, &TwObjectStoreSettings::endpointError},
        {"Amazon needs a region", [](auto& f) { f.endpoint = ""; f.region = ""; }, &TwObjectStoreSettings::regionError},
        {"region spelling", [](auto& f) { f.region = "EU West"; }, &TwObjectStoreSettings::regionError},
        {"no key", [](auto& f) { f.accessKeyId = " "; }, &TwObjectStoreSettings::accessKeyError},
        {"web address", [](auto& f) { f.webAddress = "photos.example.org"; }, &TwObjectStoreSettings::webAddressError},
    };
    // The form is refilled before every case, so each click judges only the current change. A
    // rejected click must leave the sheet open and the site unbound.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fill(form);
        c.change(form);
        sheetController->useObjectStoreClick();
        EXPECT_FALSE((form.*c.error).empty());
        EXPECT_FALSE(sheet.ended);
        EXPECT_TRUE(site.publishTo().empty());
    }
    // A login is remembered only on success, so none of the rejected clicks may have stored one.
    EXPECT_TRUE(stores.all().empty());
}

TEST_F(ObjectStoreSheetForm, RemembersBindsReopensAndUnbinds) {
    auto first = open();
    first->chooseTarget(TwHostingSettingsController::Target::ObjectStore);
    fill(first->objectStore());
    first->objectStore().makePublic = true;
    first->useObjectStoreClick();
    // On failure, the first alert is shown to explain why the sheet did not end with 1.
    ASSERT_EQ(sheet.ended, 1) << (sheet.alerts.empty() ? "" : sheet.alerts.front());
    EXPECT_EQ(site.publishTo(), "s3://photos/walks/");
    // The remembered secret must not appear in the raw text of the stores file, even though the
    // lookup below returns it.
    EXPECT_EQ(testing_support::readFile(data.path() / "objectstores.xml").find("s3cr3t-value"), std::string::npos);
    // Logins are found by the parsed bucket address, the same value the site is bound to.
    const auto login = stores.find(*TwObjectStoreAddress::parse("s3://photos/walks/"));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->secret, "s3cr3t-value");
    EXPECT_TRUE(login->address.pathStyle);
    EXPECT_TRUE(login->makePublic);

    // Opens on the bucket; an empty secret keeps the remembered one, but not for another key.
    auto again = open();
    // No target is chosen here. The new controller opens on the object store because the site is
    // bound to an s3 address, and it refills the endpoint from the remembered login.
    EXPECT_EQ(again->target(), TwHostingSettingsController::Target::ObjectStore);
    EXPECT_EQ(again->objectStore().endpoint, "https://storage.example.org");
    EXPECT_TRUE(again->objectStore().secretRemembered());
    // The secret field is empty with a different key id, so the remembered secret is not reused.
    // The single alert names the secret access key and the sheet stays open.
    again->objectStore().accessKeyId = "OTHERKEY";
    again->useObjectStoreClick();
    EXPECT_FALSE(sheet.ended);
    ASSERT_EQ(sheet.alerts.size(), 1u);
    EXPECT_NE(sheet.alerts.front().Find("secret access key"), wxNOT_FOUND);
    // Back on the remembered key id, the empty secret falls back to the stored one and the sheet
    // ends with 1.
    again->objectStore().accessKeyId = "KEYID";
    again->useObjectStoreClick();
    EXPECT_EQ(sheet.ended, 1);

    auto last = open();
    // Emptying the address of the bound store ends the sheet with -1 and clears the site's
    // binding.
    last->objectStore().address = "";
    last->useObjectStoreClick();
    EXPECT_EQ(sheet.ended, -1);
    EXPECT_TRUE(site.publishTo().empty());
}

}  // namespace
