/*
 * Checks the shared settings instance against a throwaway data folder. It covers what first use
 * writes, what survives a reload, when the file is written again, how a malformed file and bad
 * upload numbers are handled, and how the service page addresses follow the API address. Each test
 * makes its ScopedDataFolder before calling reloadSharedInstance, so the instance reads from that
 * folder. Each test reloads once more before the folder goes out of scope.
 */
#include "TestSupport.h"
#include "TwAppSettings.h"
#include "TwPlist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::ScopedDataFolder;

TEST(TwAppSettings, FirstUseMakesAPrivateFileWithARandomKey) {
    ScopedDataFolder data;
    TwAppSettings::reloadSharedInstance();
    TwAppSettings* settings = TwAppSettings::sharedInstance();
    const wxString key = settings->passwordKey();
    // The key is made on first use and is 30 characters long.
    EXPECT_EQ(key.length(), 30u);
    const auto path = data.path() / "settings.xml";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the owner may read or write the file: the permission bits, masked with 0777, are
    // exactly 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(settings->get(TwAppSettings::kServiceAPIBaseURL), "http://127.0.0.1:8787/api/skybin/");

    // Values survive a restart; the key is not made again.
    settings->setDefaultAccount("me@example.com");
    settings->setDefaultSlug(42);
    // The pointer taken before the reload is still used afterwards, so the test relies on
    // reloadSharedInstance refreshing the same instance rather than handing out a new one.
    TwAppSettings::reloadSharedInstance();
    EXPECT_EQ(settings->defaultAccount(), "me@example.com");
    EXPECT_EQ(settings->defaultSlug(), 42);
    // An equal key after the reload means it was read back from the file, not generated again.
    EXPECT_EQ(settings->passwordKey(), key);

    // Another data folder gets its own key.
    {
        ScopedDataFolder other;
        TwAppSettings::reloadSharedInstance();
        EXPECT_NE(TwAppSettings::sharedInstance()->passwordKey(), key);
    }
    // Reload only after the inner folder's scope has ended, so the instance no longer reads from
    // that folder.
    TwAppSettings::reloadSharedInstance();
}

TEST(TwAppSettings, SavesOnlyWhenAValueChanges) {
    ScopedDataFolder data;
    TwAppSettings::reloadSharedInstance();
    TwAppSettings* settings = TwAppSettings::sharedInstance();
    const auto path = data.path() / "settings.xml";
    settings->set(TwAppSettings::kCaFile, "/tmp/ca.pem");
    const std::string before = testing_support::readFile(path);
    // With the file deleted, any later save shows up as the file existing again.
    std::filesystem::remove(path);
    settings->set(TwAppSettings::kCaFile, "/tmp/ca.pem");  // same text: no write
    EXPECT_FALSE(std::filesystem::exists(path));
    // A different value does save, and the content differs from the first save.
    settings->set(TwAppSettings::kCaFile, "/tmp/other.pem");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(testing_support::readFile(path), before);
    TwAppSettings::reloadSharedInstance();
}

TEST(TwAppSettings, BrokenFileKeepsDefaults) {
    ScopedDataFolder data;
    // This parses as a plist, but its root is an array rather than keyed values, so nothing is
    // taken from it.
    testing_support::writeFile(data.path() / "settings.xml", "<plist><array/></plist>");
    TwAppSettings::reloadSharedInstance();
    EXPECT_EQ(TwAppSettings::sharedInstance()->defaultAccount(), "");
    // A key is still made when the file supplies none.
    EXPECT_EQ(TwAppSettings::sharedInstance()->passwordKey().length(), 30u);
    TwAppSettings::reloadSharedInstance();
}

TEST(TwAppSettings, UploadSettingsKeepToTheirRanges) {
    ScopedDataFolder data;
    TwAppSettings::reloadSharedInstance();
    TwAppSettings* settings = TwAppSettings::sharedInstance();
    EXPECT_EQ(settings->uploadConnections(), 4);
    EXPECT_EQ(settings->uploadJobPauseMs(), 0);
    // The inputs are out of range on both sides (0 and 9), not a number, empty, and not whole.
    // Each is refused with the same message written to why.
    for (const char* bad : {"0", "9", "four", "", "2.5"}) {
        std::string why;
        EXPECT_FALSE(settings->set(TwAppSettings::kUploadConnections, bad, &why)) << bad;
        EXPECT_EQ(why, "uploadConnections must be a whole number from 1 to 8") << bad;
    }
    // The pause is refused below zero, and refused values leave the stored ones as they were.
    EXPECT_FALSE(settings->set(TwAppSettings::kUploadJobPause, "-1"));
    EXPECT_EQ(settings->uploadConnections(), 4);
    EXPECT_TRUE(settings->set(TwAppSettings::kUploadConnections, "8"));
    EXPECT_TRUE(settings->set(TwAppSettings::kUploadJobPause, "250"));
    // Accepted values were saved: they are still there after a reload.
    TwAppSettings::reloadSharedInstance();
    EXPECT_EQ(settings->uploadConnections(), 8);
    EXPECT_EQ(settings->uploadJobPauseMs(), 250);
}

TEST(TwAppSettings, TheServicePagesFollowTheServiceAddressUnlessSetApart) {
    ScopedDataFolder data;
    TwAppSettings::reloadSharedInstance();
    TwAppSettings* settings = TwAppSettings::sharedInstance();
    EXPECT_EQ(settings->get(TwAppSettings::kServiceLoginURL), "http://127.0.0.1:8787/skybin/login");
    ASSERT_TRUE(settings->set(TwAppSettings::kServiceAPIBaseURL, "https://skybin.example:9443/api/skybin/"));
    // The account host is the scheme, host and port of the API address with its path dropped. Each
    // page adds its own path to that host.
    EXPECT_EQ(settings->get(TwAppSettings::kServiceAccountHostURL), "https://skybin.example:9443");
    EXPECT_EQ(settings->get(TwAppSettings::kServiceLoginURL), "https://skybin.example:9443/skybin/login");
    EXPECT_EQ(settings->get(TwAppSettings::kServiceDashboardURL), "https://skybin.example:9443/skybin/dashboard");
    EXPECT_EQ(settings->get(TwAppSettings::kServicePlansURL), "https://skybin.example:9443/skybin/plans");
    // An address set on its own stays where it was set.
    ASSERT_TRUE(settings->set(TwAppSettings::kServicePlansURL, "https://shop.example/plans"));
    EXPECT_EQ(settings->get(TwAppSettings::kServicePlansURL), "https://shop.example/plans");
    // Setting one page apart leaves the others derived from the API address.
    EXPECT_EQ(settings->get(TwAppSettings::kServiceLoginURL), "https://skybin.example:9443/skybin/login");
    TwAppSettings::reloadSharedInstance();
}
