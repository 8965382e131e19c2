#include "AppSettings.h"
#include "TestSupport.h"
#include "TwPlist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::ScopedDataFolder;

TEST(AppSettings, FirstUseMakesAPrivateFileWithARandomKey) {
    ScopedDataFolder data;
    AppSettings::reloadSharedInstance();
    AppSettings* settings = AppSettings::sharedInstance();
    const wxString key = settings->passwordKey();
    EXPECT_EQ(key.length(), 30u);
    const auto path = data.path() / "settings.xml";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(settings->get(AppSettings::kServiceAPIBaseURL), "http://127.0.0.1:8787/api/skybin/");

    // Values survive a restart; the key is not made again.
    settings->setDefaultAccount("me@example.com");
    settings->setDefaultSlug(42);
    AppSettings::reloadSharedInstance();
    EXPECT_EQ(settings->defaultAccount(), "me@example.com");
    EXPECT_EQ(settings->defaultSlug(), 42);
    EXPECT_EQ(settings->passwordKey(), key);

    // Another data folder gets its own key.
    {
        ScopedDataFolder other;
        AppSettings::reloadSharedInstance();
        EXPECT_NE(AppSettings::sharedInstance()->passwordKey(), key);
    }
    AppSettings::reloadSharedInstance();
}

TEST(AppSettings, SavesOnlyWhenAValueChanges) {
    ScopedDataFolder data;
    AppSettings::reloadSharedInstance();
    AppSettings* settings = AppSettings::sharedInstance();
    const auto path = data.path() / "settings.xml";
    settings->set(AppSettings::kCaFile, "/tmp/ca.pem");
    const std::string before = testing_support::readFile(path);
    std::filesystem::remove(path);
    settings->set(AppSettings::kCaFile, "/tmp/ca.pem");  // same text: no write
    EXPECT_FALSE(std::filesystem::exists(path));
    settings->set(AppSettings::kCaFile, "/tmp/other.pem");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(testing_support::readFile(path), before);
    AppSettings::reloadSharedInstance();
}

TEST(AppSettings, BrokenFileKeepsDefaults) {
    ScopedDataFolder data;
    testing_support::writeFile(data.path() / "settings.xml", "<plist><array/></plist>");
    AppSettings::reloadSharedInstance();
    EXPECT_EQ(AppSettings::sharedInstance()->defaultAccount(), "");
    EXPECT_EQ(AppSettings::sharedInstance()->passwordKey().length(), 30u);
    AppSettings::reloadSharedInstance();
}

TEST(AppSettings, UploadSettingsKeepToTheirRanges) {
    ScopedDataFolder data;
    AppSettings::reloadSharedInstance();
    AppSettings* settings = AppSettings::sharedInstance();
    EXPECT_EQ(settings->uploadConnections(), 4);
    EXPECT_EQ(settings->uploadJobPauseMs(), 0);
    for (const char* bad : {"0", "9", "four", "", "2.5"}) {
        std::string why;
        EXPECT_FALSE(settings->set(AppSettings::kUploadConnections, bad, &why)) << bad;
        EXPECT_EQ(why, "uploadConnections must be a whole number from 1 to 8") << bad;
    }
    EXPECT_FALSE(settings->set(AppSettings::kUploadJobPause, "-1"));
    EXPECT_EQ(settings->uploadConnections(), 4);
    EXPECT_TRUE(settings->set(AppSettings::kUploadConnections, "8"));
    EXPECT_TRUE(settings->set(AppSettings::kUploadJobPause, "250"));
    AppSettings::reloadSharedInstance();
    EXPECT_EQ(settings->uploadConnections(), 8);
    EXPECT_EQ(settings->uploadJobPauseMs(), 250);
}
