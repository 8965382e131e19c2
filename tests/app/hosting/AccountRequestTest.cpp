/*
 * Exercises the hosting account requests against a local Skybin server started for each test, with
 * its own temporary root and one user. SetUp points the service host setting at that server's base
 * URL, so every request in the tests goes to it. TearDown stops the server first, then delivers
 * queued notifications and reloads settings. The tests cover logging in and saving the account,
 * failure answers, account creation, and posting, editing and deleting a post.
 */
#include "SkybinLocalHarness.h"
#include "TestSupport.h"
#include "TwAppSettings.h"
#include "TwHostingAccountCollection.h"
#include "TwHostingAccountRequests.h"

#include <gtest/gtest.h>

using testing_support::ScopedDataFolder;
using testing_support::TempDir;

namespace {

class AccountRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        TwAppSettings::reloadSharedInstance();
        server = std::make_unique<skybin_test::SkybinLocal>(std::vector<std::string>{
            "--root", root.path().string(), "--user", "ann@example.com:pa:ss@1"});
        // An ASSERT in SetUp ends the test when the server did not start.
        ASSERT_TRUE(server->Started());
        TwAppSettings::sharedInstance()->set(TwAppSettings::kServiceAccountHostURL, server->BaseUrl());
    }
    void TearDown() override {
        server.reset();
        TwNotificationCenter::defaultCenter().deliverPending();
        TwAppSettings::reloadSharedInstance();
    }
    ScopedDataFolder data;
    TempDir root;
    std::unique_ptr<skybin_test::SkybinLocal> server;
};

}  // namespace

TEST_F(AccountRequestTest, LoginFetchesPostLocationsAndStoresTheAccount) {
    TwHostingAccountCollection accounts;
    accounts.setSaveDir(TwPathToString(data.path()));
    accounts.setSaveFileName("accounts.xml");
    wxString error;
    // refreshAccountData answers with a status word; "success" means the account was fetched and
    // added to the collection.
    ASSERT_EQ(accounts.refreshAccountData("ann@example.com", "pa:ss@1", &error), "success") << error;
    auto ann = accounts.getAccountByEmail("ann@example.com");
    ASSERT_TRUE(ann);
    ASSERT_FALSE(ann->getActiveSitePostLocations().empty());
    const TwPostLocation* location = ann->getActivePostLocationByIndex(0);
    // The post location URL has to come from the local server, which shows the location list was
    // fetched from it.
    EXPECT_TRUE(location->url.StartsWith(server->BaseUrl())) << location->url;
    EXPECT_TRUE(accounts.saveXMLFile());
    // Stop returns the server's log, and the password must not appear anywhere in it.
    const std::string log = server->Stop();
    EXPECT_EQ(log.find("pa:ss@1"), std::string::npos);
}

TEST_F(AccountRequestTest, WrongPasswordAndNoServerAreErrors) {
    TwHostingAccountCollection accounts;
    wxString error;
    // A wrong password gives "refused" and leaves the collection empty.
    EXPECT_EQ(accounts.refreshAccountData("ann@example.com", "wrong", &error), "refused");
    EXPECT_EQ(accounts.count(), 0u);
    server->Stop();
    // Once the server is stopped, the same login gives "unreachable" with error text and still
    // adds nothing.
    EXPECT_EQ(accounts.refreshAccountData("ann@example.com", "pa:ss@1", &error), "unreachable");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(accounts.count(), 0u);
}

TEST_F(AccountRequestTest, CreateAccountAndStreamPosts) {
    TwCreateAccountRequest create;
    EXPECT_EQ(create.createNewAccount("new@example.com", "n3w pass", "newsite"), "success") << create.errorString();
    // Creating the same account again must fail with a specific answer, not "success" and not the
    // generic "ERROR".
    const wxString again = create.createNewAccount("new@example.com", "n3w pass", "newsite");
    EXPECT_NE(again, "success");
    EXPECT_NE(again, "ERROR");

    TwHostingAccountCollection accounts;
    ASSERT_EQ(accounts.refreshAccountData("new@example.com", "n3w pass"), "success");
    // The UID of the first active post location is the target for the posts below.
    const long location = accounts.getFirstAccount()->getActivePostLocationUIDByIndex(0);
    TwPostRequest poster;
    const wxString url = poster.postText("Hello", "First post", "new@example.com", "n3w pass", location);
    EXPECT_FALSE(url.empty()) << poster.errorString();
    // An edit with the wrong password yields an empty string instead of a URL.
    EXPECT_TRUE(poster.postEditText("Hello", "Edited", "new@example.com", "wrong", location, poster.getPostID()).empty());
    TwDeletePostRequest remover;
    EXPECT_EQ(remover.deletePost(poster.getPostID(), "new@example.com", "n3w pass", location), "success");
    server->Stop();
    // With no server, deletePost falls back to "ERROR".
    EXPECT_EQ(remover.deletePost(poster.getPostID(), "new@example.com", "n3w pass", location), "ERROR");
}
