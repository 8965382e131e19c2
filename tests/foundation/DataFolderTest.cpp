#include "TestSupport.h"
#include "TwDataFolder.h"
#include "TwRunIds.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using testing_support::ScopedEnv;
using testing_support::TempDir;

TEST(DataFolder, FoldersAreCreatedWithTheirParents) {
    TempDir dir;
    const fs::path base = dir / "deep" / "er" / "Folioset \xC3\xA9";
    TwDataFolder::setLocation(base);
    EXPECT_EQ(TwDataFolder::getApplicationSupportDirectoryAsURL(), base);
    EXPECT_EQ(TwDataFolder::getApplicatioSitesDirectoryAsURL(), base / "Sites");
    EXPECT_EQ(TwDataFolder::getApplicationPhotosDirectoryAsString(), TwPathToString(base / "Photo Library"));
    EXPECT_EQ(TwDataFolder::getApplicationTempDirectoryAsURL(), base / "temp");
    EXPECT_EQ(TwDataFolder::getApplicationResourcesDirectoryAsURL(), base / "resources");
    for (const char* sub : {"Sites", "Photo Library", "temp", "resources"}) EXPECT_TRUE(fs::is_directory(base / sub));
    // Appended only, never created.
    EXPECT_EQ(TwDataFolder::getApplicationResourcesLogosDirectoryAsString(), TwPathToString(base / "resources" / "logos"));
    EXPECT_FALSE(fs::exists(base / "resources" / "logos"));
    TwDataFolder::setLocation({});
}

TEST(DataFolder, EnvironmentAndDefaultLocation) {
    TempDir dir;
    {
        ScopedEnv env("FOLIOSET_DATA_DIR", (dir / "fromenv").string());
        TwDataFolder::setLocation({});
        EXPECT_EQ(TwDataFolder::getApplicationSupportDirectoryAsURL(), dir / "fromenv");
    }
    ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").string());
    EXPECT_EQ(TwDataFolder::defaultLocation(), dir / "xdg" / "Tarnwick Software" / "Folioset");
    TwDataFolder::setLocation({});
}

TEST(DataFolder, UncreatableFolderIsReportedNotFatal) {
    TempDir dir;
    testing_support::writeFile(dir / "blocker", "a file where a folder should be");
    TwDataFolder::setLocation(dir / "blocker" / "Folioset");
    EXPECT_EQ(TwDataFolder::getApplicatioSitesDirectoryAsURL(), dir / "blocker" / "Folioset" / "Sites");
    EXPECT_FALSE(fs::exists(dir / "blocker" / "Folioset"));
    TwDataFolder::setLocation({});
}

TEST(RunIds, CountUpByOne) {
    unsigned long first = 0, second = 0;
    ASSERT_TRUE(getNewUID().ToULong(&first));
    ASSERT_TRUE(getNewUID().ToULong(&second));
    EXPECT_EQ(second, first + 1);
}
