#include "AppSettings.h"
#include "SkybinAccountArray.h"
#include "SkybinLocalHarness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using testing_support::ScopedDataFolder;
using testing_support::TempDir;

namespace {

class AccountRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppSettings::reloadSharedInstance();
        server = std::make_unique<skybin_test::SkybinLocal>(std::vector<std::string>{
            "--root", root.path().string(), "--user", "ann@example.com:pa:ss@1"});
        ASSERT_TRUE(server->Started());
        AppSettings::sharedInstance()->set(AppSettings::kServiceAccountHostURL, server->BaseUrl());
    }
    void TearDown() override {
        server.reset();
        TwNotificationCenter::defaultCenter().deliverPending();
        AppSettings::reloadSharedInstance();
    }
    ScopedDataFolder data;
    TempDir root;
    std::unique_ptr<skybin_test::SkybinLocal> server;
};

}  // namespace

TEST_F(AccountRequestTest, LoginFetchesPostLocationsAndStoresTheAccount) {
    SkybinAccountArray accounts;
    accounts.setSaveDir(TwPathToString(data.path()));
    accounts.setSaveFileName("accounts.xml");
    wxString error;
    ASSERT_EQ(accounts.refreshAccountData("ann@example.com", "pa:ss@1", &error), "success") << error;
    auto ann = accounts.getAccountByEmail("ann@example.com");
    ASSERT_TRUE(ann);
    ASSERT_FALSE(ann->getActiveSitePostLocations().empty());
    const SkybinPostLocation* location = ann->getActivePostLocationByIndex(0);
    EXPECT_TRUE(location->url.StartsWith(server->BaseUrl())) << location->url;
    EXPECT_TRUE(accounts.saveXMLFile());
    const std::string log = server->Stop();
    EXPECT_EQ(log.find("pa:ss@1"), std::string::npos);
}

TEST_F(AccountRequestTest, WrongPasswordAndNoServerAreErrors) {
    SkybinAccountArray accounts;
    wxString error;
    EXPECT_EQ(accounts.refreshAccountData("ann@example.com", "wrong", &error), "error");
    EXPECT_EQ(accounts.count(), 0u);
    server->Stop();
    EXPECT_EQ(accounts.refreshAccountData("ann@example.com", "pa:ss@1", &error), "error");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(accounts.count(), 0u);
}
