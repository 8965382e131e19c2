// From a photo-source album to a site: the site named after the album, its
// first 20 photos through the library's import checks, titles as captions.
#include "LibraryFixtures.h"
#include "PhotoMetadataFixtures.h"

#include "TwFolderSourceReader.h"
#include "TwImageLibrary.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwSourcePhotosToSite.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Each test gets new temporary folders for the data and for Pictures, so sites, library files and
// problems never carry over from one test to the next.
class AlbumToSiteTest : public ::testing::Test {
protected:
    // Sites are saved into the data folder, so the first test can find sites.xml there right after
    // a site is made.
    AlbumToSiteTest() {
        m_sites.setSaveDir(TwPathToString(m_data.path()));
        m_sites.setSaveFileName("sites.xml");
    }

    // An album of count photos in a Pictures sub-folder.
    TwPhotoSourceTree album(int count, const std::string& name) {
        // Writes count photos into Pictures/name, reads the whole Pictures tree and returns the
        // child named name, or nullptr when the read gives no root or no such child.
        const fs::path folder = m_pictures.path() / name;
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            char file[32];
            // Two digits keep the names in sorting order, so with 22 photos p00 to p21 sort in
            // sequence and p19 is the twentieth.
            std::snprintf(file, sizeof file, "p%02d.jpg", i);
            library_fixtures::writePhoto(folder / file, 24 + i, 16, i);  // no two alike
        }
        TwSourceReadReport report;
        const TwPhotoSourceTree root =
            TwFolderSourceReader::pictures(m_pictures.path()).read([] { return false; }, report);
        // With no root the loop runs over an empty list and the helper returns nullptr.
        for (const TwPhotoSourceTree& child : root ? root->children : decltype(root->children){})
            if (child->name == wxString::FromUTF8(name)) return child;
        return nullptr;
    }

    // Imports the requests as the main window does, placing each stored photo.
    void import(std::vector<TwThumbAndFullPaths> requests) {
        // The library keeps stored photos under the data folder's "Photo Library"; the last test
        // counts the files in its fullSize folder.
        TwImageLibrary library(m_data.path() / "Photo Library", m_data.path() / "no-sample", m_data.path() / "x.xml");
        bool finished = false;
        TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
        // Each photo the library stores is placed through its request; in these tests this is what
        // adds the file to the request's target site and sets its caption.
        center.addObserver(this, TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION, [](const TwNotification& n) {
            if (const auto* request = n.payloadAs<TwThumbAndFullPaths>()) TwPlaceImportedPhoto(*request);
        });
        // The finish notification sets the flag that runUntil polls, with a bound of one minute.
        center.addObserver(this, TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION,
                           [&finished](const TwNotification&) { finished = true; });
        ASSERT_TRUE(library.addImages(std::move(requests)));
        EXPECT_TRUE(testing_support::runUntil([&finished] { return finished; }, std::chrono::seconds(60)));
        // Observers go before the lambdas' captures (the local flag) go out of scope.
        center.removeObserver(this);
        // The worker has ended before the batch's problems are read, so the list is complete.
        library.waitForWorker();
        m_problems = library.lastBatchProblems();
    }

    // m_problems is replaced by each call to import, so it holds only the last batch's problems.
    testing_support::TempDir m_data;
    testing_support::TempDir m_pictures;
    TwSiteCollection m_sites;
    std::vector<TwImportProblem> m_problems;
};

TEST_F(AlbumToSiteTest, SiteTakesTheFirstTwentyPhotosOfTheAlbum) {
    // 22 photos is two more than a site takes, so the plan must be cut.
    const TwPhotoSourceTree holiday = album(22, "Holiday");
    ASSERT_TRUE(holiday);
    EXPECT_EQ(TwSiteNameForAlbum(*holiday), "Holiday");
    TwAlbumSite made = TwMakeSiteFromAlbum(*holiday, TwSiteNameForAlbum(*holiday), m_sites);
    ASSERT_TRUE(made.check);
    EXPECT_TRUE(made.saveError.empty());
    ASSERT_TRUE(made.site);
    // The lookup by "holiday" finds the site named "Holiday": names are compared without regard to
    // case.
    EXPECT_EQ(m_sites.getSiteByName("holiday"), made.site);
    EXPECT_TRUE(fs::exists(m_data.path() / "sites.xml"));  // saved when made
    // 22 offered, 20 planned: overLimit is set and the requests are p00 to p19 in order.
    EXPECT_TRUE(made.plan.overLimit);
    ASSERT_EQ(made.plan.requests.size(), 20u);

    import(std::move(made.plan.requests));
    EXPECT_TRUE(m_problems.empty());
    ASSERT_EQ(made.site->numImages(), 20u);
    EXPECT_EQ(made.site->images().front(), "p00.jpg");
    EXPECT_EQ(made.site->images().back(), "p19.jpg");

    // The album's name is taken now, in any case.
    const TwAlbumSite again = TwMakeSiteFromAlbum(*holiday, "HOLIDAY", m_sites);
    // "HOLIDAY" clashes with "Holiday", so the check fails and, as the count shows, no second site
    // is added.
    EXPECT_FALSE(again.check);
    EXPECT_EQ(again.check.message, "A site with this name already exists, please choose a different name.");
    EXPECT_EQ(m_sites.objects().size(), 1u);
}

TEST_F(AlbumToSiteTest, TitlesBecomeCaptionsAndBadFilesAreRefusedByTheLibrary) {
    const fs::path good = m_pictures.path() / "good.jpg";
    const fs::path fake = m_pictures.path() / "fake.jpg";
    library_fixtures::writePhoto(good, 24, 16);
    testing_support::writeFile(fake, "not a photo at all");
    // Three refs: a real photo, a text file named as a JPEG, and a path with no file; the third
    // has no title.
    std::vector<TwPhotoLibraryRef> photos(3);
    photos[0].fullSizePath = good.string();
    // 130 'a' and " harbour" make 138 characters; the expected caption is 125 'A', so the title is
    // upper-cased and cut to 125 characters, losing " harbour".
    photos[0].title = std::string(130, 'a') + " harbour";
    photos[1].fullSizePath = fake.string();
    photos[1].title = "fake";
    photos[2].fullSizePath = (m_pictures.path() / "gone.jpg").string();

    const auto site = std::make_shared<TwSite>("Harbour");
    // The site already holds two images; the planned photos go after them.
    site->setAllImages({"keep-1.jpg", "keep-2.jpg"});
    const TwSourceImportPlan plan = TwPlanSourceImport(photos, site);
    // Two held plus three offered is within twenty, so nothing is cut.
    EXPECT_FALSE(plan.overLimit);
    ASSERT_EQ(plan.requests.size(), 3u);
    import(plan.requests);

    // Only the real photo is placed; the two refused files add nothing to the site.
    EXPECT_EQ(site->images(), (std::vector<wxString>{"keep-1.jpg", "keep-2.jpg", "good.jpg"}));
    // value_or gives a readable value when good.jpg has no caption.
    EXPECT_EQ(site->getCaptionForImageName("good.jpg").value_or("none"), wxString(std::string(125, 'A')));
    ASSERT_EQ(m_problems.size(), 2u);  // not an image, no file
    EXPECT_EQ(m_problems[0].file, fake);
}

// Files dropped or opened (plain requests) and photos of a source alike.
TEST_F(AlbumToSiteTest, TheFilesOwnTitleBecomesTheCaptionUnlessTurnedOffOrTyped) {
    using metadata_fixtures::writeJpegWithMetadata;
    const fs::path titled = m_pictures.path() / "titled.jpg";
    const fs::path described = m_pictures.path() / "described.jpg";
    const fs::path bare = m_pictures.path() / "bare.jpg";
    // The XMP title is the one used; the description does not appear in the expected caption.
    writeJpegWithMetadata(titled, {{"Xmp.dc.title", "lang=x-default Harbour at dawn"},
                                   {"Xmp.dc.description", "lang=x-default Boats"}}, 24, 16);
    // This file has only an IPTC caption, which is used when there is no title.
    writeJpegWithMetadata(described, {{"Iptc.Application2.Caption", "Low tide"}}, 26, 16);
    // No metadata at all, so bare.jpg gets no caption entry.
    library_fixtures::writePhoto(bare, 28, 16);

    const auto dropped = std::make_shared<TwSite>("Dropped");
    std::vector<TwThumbAndFullPaths> requests;
    // Plain requests as for dropped files: an empty thumbnail path and the site as target.
    for (const fs::path& file : {titled, described, bare}) {
        requests.emplace_back(file, fs::path());
        requests.back().targetObject = dropped;
    }
    import(requests);
    EXPECT_EQ(dropped->imageCaptions(),
              (std::map<wxString, wxString>{{"titled.jpg", "HARBOUR AT DAWN"}, {"described.jpg", "LOW TIDE"}}));

    // A source's own title wins over the file's; a caption already typed stays.
    std::vector<TwPhotoLibraryRef> photos(2);
    photos[0].fullSizePath = titled.string();
    photos[0].title = "From the manager";
    // No title from the source, and the site already has a typed caption for this file.
    photos[1].fullSizePath = described.string();
    const auto fromSource = std::make_shared<TwSite>("Source");
    fromSource->setCaptionForImageName("described.jpg", wxString("MY OWN WORDS"));
    import(TwPlanSourceImport(photos, fromSource).requests);
    EXPECT_EQ(fromSource->imageCaptions(), (std::map<wxString, wxString>{{"titled.jpg", "FROM THE MANAGER"},
                                                                         {"described.jpg", "MY OWN WORDS"}}));

    // Turned off for the request (import --no-captions) or by the site.
    const auto notAsked = std::make_shared<TwSite>("NotAsked");
    const auto settingOff = std::make_shared<TwSite>("Off");
    settingOff->settings().captionsFromPhotos = false;
    // The plan's request has captions from the file switched off on the request itself.
    std::vector<TwThumbAndFullPaths> again = TwPlanSourceImport({photos[1]}, notAsked).requests;
    again.front().captionFromFile = false;
    // Requests for the second site go into the same batch, so both cases run in one import.
    for (TwThumbAndFullPaths request : TwPlanSourceImport({photos[1]}, settingOff).requests) again.push_back(request);
    import(again);
    EXPECT_EQ(notAsked->images(), (std::vector<wxString>{"described.jpg"}));
    EXPECT_TRUE(notAsked->imageCaptions().empty());
    EXPECT_EQ(settingOff->images(), (std::vector<wxString>{"described.jpg"}));
    EXPECT_TRUE(settingOff->imageCaptions().empty());
}

TEST_F(AlbumToSiteTest, AnAlbumOfferedAgainBringsNoSecondCopy) {
    const TwPhotoSourceTree summer = album(3, "Summer");
    ASSERT_TRUE(summer);
    const auto first = std::make_shared<TwSite>("First");
    const auto second = std::make_shared<TwSite>("Second");
    import(TwPlanSourceImport(summer->dataPointer.first(3), first).requests);
    import(TwPlanSourceImport(summer->dataPointer.first(3), second).requests);
    EXPECT_TRUE(m_problems.empty());
    EXPECT_EQ(second->images(), first->images()) << "the second site gets the photos already stored";
    std::size_t copies = 0;
    // Entries in fullSize are counted; three means each photo was stored once, not twice.
    for (const auto& entry : fs::directory_iterator(m_data.path() / "Photo Library" / "fullSize")) {
        (void)entry;
        ++copies;
    }
    EXPECT_EQ(copies, 3u);
}

TEST_F(AlbumToSiteTest, FullSiteTakesNothing) {
    const auto site = std::make_shared<TwSite>("Full");
    std::vector<wxString> names;
    for (int i = 0; i < 20; ++i) names.push_back(wxString::Format("p%d.jpg", i));
    site->setAllImages(names);
    // One default ref offered to a site already holding twenty: over the limit with nothing
    // planned.
    const TwSourceImportPlan plan = TwPlanSourceImport(std::vector<TwPhotoLibraryRef>(1), site);
    EXPECT_TRUE(plan.overLimit);
    EXPECT_TRUE(plan.requests.empty());
}

}  // namespace
