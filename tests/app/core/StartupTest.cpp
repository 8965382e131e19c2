/*
 * Drives the application's start-up and quit path against a scratch data folder and checks what it
 * leaves on disk and in the shared collections. Each test runs applicationDidFinishLaunching on a
 * fresh TwAppDelegate and reads the TwStartupReport it returns. A test that needs an existing
 * library launches once, calls reset(), changes files, then launches again. Because of the reset,
 * the second launch rebuilds the shared singletons from the files instead of reusing the first
 * launch's objects.
 */
#include "TestSupport.h"
#include "TwAppDelegate.h"
#include "TwAppSettings.h"
#include "TwEffectDictionary.h"
#include "TwHostingAccountCollection.h"
#include "TwImageLibrary.h"
#include "TwNotificationCenter.h"
#include "TwResources.h"
#include "TwSiteCollection.h"
#include "TwThemeDictionary.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testing_support::ScopedDataFolder;

namespace {

class StartupTest : public ::testing::Test {
protected:
    // reset runs both before and after each test, so no test sees singletons, settings or queued
    // notifications left by another.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Releases the image library, site and account singletons, delivers queued notifications and
    // reloads settings, so the next launch has to read its state back from the data folder.
    static void reset() {
        TwImageLibrary::releaseSharedInstance();
        TwSiteCollection::releaseSingleton();
        TwHostingAccountCollection::releaseSingleton();
        TwNotificationCenter::defaultCenter().deliverPending();
        TwAppSettings::reloadSharedInstance();
    }
    // Every path checked below is relative to data.path().
    ScopedDataFolder data;
};

}  // namespace

// A launch on an empty data folder creates the folder tree and seeds sample sites, so no "My Site"
// is needed.
TEST_F(StartupTest, FirstRunSeedsTheSampleAndAddsNoMySite) {
    const TwStartupReport report = TwAppDelegate().applicationDidFinishLaunching();
    for (const char* folder : {"Photo Library/fullSize", "Photo Library/thumbnails", "Photo Library/temp", "resources",
                               "resources/logos", "themes", "Sites", "temp"})
        EXPECT_TRUE(fs::is_directory(data.path() / folder)) << folder;
    EXPECT_GE(report.themes, 3);
    EXPECT_GT(report.photos, 0u);
    EXPECT_GT(report.sites, 0u);
    EXPECT_FALSE(report.createdMySite);
    EXPECT_FALSE(TwSiteCollection::sharedSingleton()->getSiteByName("My Site"));
    EXPECT_GE(report.presets, 12u);
    EXPECT_EQ(report.accounts, 0u);
    // Every photo of the sample sites is in the library.
    for (const auto& site : TwSiteCollection::sharedSingleton()->objects()) {
        // The lookup returns only the file names it finds, so equal sizes mean no sample photo is
        // missing from the library.
        const auto photos = TwImageLibrary::sharedInstance().getArrayOfImagesByFileName(site->images());
        EXPECT_EQ(photos.size(), site->images().size()) << site->name();
    }
}

TEST_F(StartupTest, LibraryWithoutSitesGetsMySiteSavedAtOnce) {
    TwAppDelegate().applicationDidFinishLaunching();
    reset();
    // With the library kept but sites.xml gone, the next launch finds photos and no sites.
    fs::remove(data.path() / "sites.xml");
    const TwStartupReport report = TwAppDelegate().applicationDidFinishLaunching();
    EXPECT_TRUE(report.createdMySite);
    EXPECT_EQ(report.sites, 1u);
    // The file must exist straight after launch, which shows "My Site" is saved during start-up
    // rather than at quit.
    ASSERT_TRUE(fs::exists(data.path() / "sites.xml"));
    EXPECT_NE(testing_support::readFile(data.path() / "sites.xml").find("<string>My Site</string>"), std::string::npos);
    // The existing library was neither reseeded nor emptied.
    EXPECT_GT(report.photos, 0u);
}

TEST_F(StartupTest, ResourcesAreRefreshedAndUserThemesListed) {
    TwAppDelegate().applicationDidFinishLaunching();
    reset();
    // A user file inside resources/logos is expected to vanish, because start-up refreshes the
    // resources folder.
    testing_support::writeFile(data.path() / "resources" / "logos" / "mine.png", "user file");
    // A user theme: a copy of a shipped one under another display name.
    const fs::path theme = data.path() / "themes" / "Mine";
    fs::copy(TwResources::path("themes/portfolio"), theme, fs::copy_options::recursive);
    std::string manifest = testing_support::readFile(theme / "manifest.xml");
    const auto at = manifest.find("Portfolio");
    ASSERT_NE(at, std::string::npos);
    // 9 is the length of "Portfolio", so only the title is swapped and the rest of the manifest
    // stays as shipped.
    manifest.replace(at, 9, "My Own Theme");
    testing_support::writeFile(theme / "manifest.xml", manifest);

    TwAppDelegate().applicationDidFinishLaunching();
    EXPECT_FALSE(fs::exists(data.path() / "resources" / "logos" / "mine.png"));
    EXPECT_TRUE(fs::is_directory(data.path() / "resources" / "logos"));
    const auto mine = TwThemeDictionary::getDictionaryByTitle("My Own Theme");
    ASSERT_TRUE(mine);
    // The theme folder is reported with a trailing slash.
    EXPECT_EQ(mine->themeFolder(), fs::path(theme.string() + "/"));
    // The shipped theme stays listed beside its renamed copy.
    EXPECT_TRUE(TwThemeDictionary::getDictionaryByTitle("Portfolio"));
}

TEST_F(StartupTest, QuitSavesTheSites) {
    TwAppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    // This site exists only in memory, so finding it in sites.xml proves
    // applicationShouldTerminate saved it.
    TwSiteCollection::sharedSingleton()->addObject(std::make_shared<TwSite>("Added Before Quit"));
    EXPECT_TRUE(delegate.applicationShouldTerminate());
    EXPECT_NE(testing_support::readFile(data.path() / "sites.xml").find("Added Before Quit"), std::string::npos);
}

// A full or read-only disk: start-up and quit tell their caller that the
// sites were not saved, and what start-up had to work around.
TEST_F(StartupTest, FailedSavesAndUnreadableStoresReachTheCaller) {
    TwAppDelegate().applicationDidFinishLaunching();
    reset();
    fs::remove(data.path() / "sites.xml");
    // A directory where sites.xml should be makes the sites save fail.
    fs::create_directories(data.path() / "sites.xml" / "in the way");
    // An unclosed plist leaves the library file unreadable, which start-up reports as a problem.
    testing_support::writeFile(data.path() / "Photo Library" / "library.xml", "<plist><dict>");

    TwAppDelegate delegate;
    const TwStartupReport report = delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(report.createdMySite);
    EXPECT_FALSE(report.sitesSaveError.empty());
    ASSERT_FALSE(report.problems.empty());
    EXPECT_NE(report.problems[0].find("library.xml cannot be read"), std::string::npos) << report.problems[0];

    std::string error;
    // When the save fails, termination is refused and the error text is filled in.
    EXPECT_FALSE(delegate.applicationShouldTerminate(&error));
    EXPECT_FALSE(error.empty());
}
