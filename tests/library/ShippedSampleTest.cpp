// The shipped sample seeds an empty data folder into a usable library and
// sites store: every photo named is there with its thumbnail, and every
// site photo is a library photo.
#include "TwDataFolder.h"
#include "TwImageLibrary.h"
#include "TwSiteCollection.h"
#include "TwSiteStore.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;

namespace {

// Releasing the shared library first makes the next sharedInstance call build one for the scoped
// data folder, not reuse one from an earlier test; the path check below confirms this.
TEST(ShippedSample, SeedsAnEmptyDataFolderWithCompleteSites) {
    testing_support::ScopedDataFolder data;
    TwImageLibrary::releaseSharedInstance();
    const TwImageLibrary& library = TwImageLibrary::sharedInstance();
    EXPECT_EQ(library.folders().library, data.path() / "Photo Library");

    // The names are gathered so that each site photo can be checked against the library.
    std::set<wxString> names;
    for (const TwImageLibraryRef& photo : library.getArrayOfAllImages()) {
        names.insert(photo.fileName);
        EXPECT_TRUE(fs::is_regular_file(photo.fullSizePath)) << photo.fileName;
        EXPECT_TRUE(fs::is_regular_file(photo.thumbnailPath)) << photo.fileName;
    }
    EXPECT_GE(names.size(), 3u);

    // Sites are loaded only after the library exists, because each site's photos are looked up in
    // the library's names.
    TwLoadThemesAndSites();
    const TwSiteCollection& sites = *TwSiteCollection::sharedSingleton();
    ASSERT_GE(sites.count(), 1u);
    const TwSite& first = *sites.objects().front();
    EXPECT_FALSE(first.settings().imageEffect.empty());
    EXPECT_TRUE(first.settings().page1Block1.has_value());
    EXPECT_TRUE(first.settings().showPage3 && first.settings().showPage4);
    for (const auto& site : sites.objects()) {
        EXPECT_GE(site->numImages(), 1u) << site->name();
        EXPECT_LE(site->numImages(), TwSite::kMaxImages);
        for (const wxString& name : site->images()) {
            EXPECT_TRUE(names.count(name)) << name;
            EXPECT_TRUE(site->getCaptionForImageName(name).has_value()) << name;
        }
    }
    // Both shared objects are released, sites first, so no later test sees objects built on this
    // test's temporary data folder.
    TwSiteCollection::releaseSingleton();
    TwImageLibrary::releaseSharedInstance();
}

}  // namespace
