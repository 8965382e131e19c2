// The image library: import batches with their notifications, naming,
// thumbnails, removal, ordering, cancel, reload and first-run seeding.
#include "LibraryFixtures.h"
#include "PhotoMetadataFixtures.h"
#include "PhotoTags.h"

#include "TwDataFolder.h"
#include "TwImageLibrary.h"
#include "TwLibraryFile.h"
#include "TwNotifications.h"
#include "TwPlist.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace library_fixtures;

namespace {

// Each test gets its own data folder. The library lives in "Photo Library" beneath it and the
// sites store in sites.xml beside it.
class ImageLibraryTest : public ::testing::Test {
protected:
    fs::path libraryFolder() const { return m_data.path() / "Photo Library"; }
    fs::path sitesFile() const { return m_data.path() / "sites.xml"; }

    // A library over the data folder, seeded from a small sample of our own.
    std::unique_ptr<TwImageLibrary> open() {
        // The arguments are the library folder, the sample folder seeding copies from, and the
        // sites file seeding may create.
        return std::make_unique<TwImageLibrary>(libraryFolder(), m_sample.path(), sitesFile());
    }
    // A library with the sample folder empty, so nothing is seeded.
    std::unique_ptr<TwImageLibrary> openUnseeded() {
        // The "none" subfolder is never created, so there is nothing to seed from.
        return std::make_unique<TwImageLibrary>(libraryFolder(), m_sample.path() / "none", sitesFile());
    }

    // Two photos go into both sample folders, with a library.xml listing them in this order and a
    // sites.xml holding an empty array. The seeding tests compare the data folder against exactly
    // these files.
    void makeSample() {
        fs::create_directories(m_sample.path() / "fullSize");
        fs::create_directories(m_sample.path() / "thumbnails");
        for (const char* name : {"dunes.jpg", "harbour.jpg"}) {
            writePhoto(m_sample.path() / "fullSize" / name, 400, 300);
            writePhoto(m_sample.path() / "thumbnails" / name, 300, 225);
        }
        std::vector<TwLibraryEntry> entries(2);
        entries[0].fileName = "dunes.jpg";
        entries[1].fileName = "harbour.jpg";
        ASSERT_TRUE(TwPlistWriteFile(m_sample.path() / "library.xml", TwLibraryFileContent(entries)));
        testing_support::writeFile(m_sample.path() / "sites.xml", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");
    }

    // Each request has an empty thumbnail path, so the library makes its own thumbnail.
    // AReadyMadeThumbnailIsUsedInsteadOfThePhoto passes a real one instead.
    static std::vector<TwThumbAndFullPaths> requestsFor(const std::vector<fs::path>& files) {
        std::vector<TwThumbAndFullPaths> requests;
        for (const fs::path& file : files) requests.emplace_back(file, fs::path());
        return requests;
    }

    // Imports the files and waits for the batch to finish.
    std::vector<wxString> importAll(TwImageLibrary& library, const std::vector<fs::path>& files) {
        // The log is created before addImages so it catches the began notification. waitForBatch
        // waits for the batch to finish, and waitForWorker lets the worker end, so the next
        // addImages isn't dropped as a second batch. Returns the stored names in order.
        NotificationLog log;
        EXPECT_TRUE(library.addImages(requestsFor(files)));
        EXPECT_TRUE(waitForBatch(log));
        library.waitForWorker();
        return log.savedNames();
    }

    static std::vector<wxString> namesOf(const std::vector<TwImageLibraryRef>& refs) {
        std::vector<wxString> names;
        for (const TwImageLibraryRef& ref : refs) names.push_back(ref.fileName);
        return names;
    }

    testing_support::ScopedDataFolder m_data;
    testing_support::TempDir m_sample{"folioset-sample"};
    testing_support::TempDir m_in{"folioset-photos"};
};

TEST_F(ImageLibraryTest, MixedBatchStoresTheGoodFilesAndReportsTheBadOnesInOrder) {
    // The batch mixes good sources (JPEG, TIFF, upper-case .JPG, PNG) with text named .jpg, a
    // missing file, a JPEG cut in half, a .txt file and a folder named .jpg. They are interleaved
    // so the test can check that notifications and problems keep request order.
    auto library = openUnseeded();
    writePhoto(m_in / "good.jpg", 800, 600);
    writePhoto(m_in / "scan.tif", 640, 480, 1);
    ASSERT_TRUE(testing_support::writePhotoTags(
        m_in / "scan.tif", {"set Exif.Image.Artist Scan Author", "set Exif.GPSInfo.GPSLatitude 48/1 51/1 24/1"}));
    writePhoto(m_in / "Photo.JPG", 500, 400, 2);
    writePhoto(m_in / "logo.png", 120, 80, 3);
    testing_support::writeFile(m_in / "notes.jpg", "this is not a photo");
    writePhoto(m_in / "whole.jpg", 900, 700, 4);
    const std::string whole = testing_support::readFile(m_in / "whole.jpg");
    testing_support::writeFile(m_in / "truncated.jpg", whole.substr(0, whole.size() / 2));
    testing_support::writeFile(m_in / "readme.txt", "text");
    // A directory with a photo's extension must be refused like a bad file.
    fs::create_directories(m_in / "folder.jpg");

    NotificationLog log;
    const std::vector<fs::path> files{m_in / "good.jpg",       m_in / "notes.jpg",  m_in / "scan.tif",
                                      m_in / "missing.jpg",    m_in / "Photo.JPG",  m_in / "truncated.jpg",
                                      m_in / "readme.txt",     m_in / "folder.jpg", m_in / "logo.png"};
    ASSERT_TRUE(library->addImages(requestsFor(files)));
    ASSERT_TRUE(waitForBatch(log));
    library->waitForWorker();

    // began, then "adding" for every file and "added" for each stored one, then finished.
    std::vector<std::string> expected{TW_BEGAN_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION};
    const std::set<std::string> good{"good.jpg", "scan.tif", "Photo.JPG", "logo.png"};
    // Every request gets an "adding" notification and only stored ones also get "added". A bad
    // file therefore shows only as a missing "added" after its "adding".
    for (const fs::path& file : files) {
        expected.push_back(TW_ADDING_IMAGE_TO_LIBRARY_NOTIFICATION);
        if (good.count(file.filename().string())) expected.push_back(TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION);
    }
    expected.push_back(TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION);
    EXPECT_EQ(log.names(), expected);
    // The began notification carries "Adding images...", the first "adding" carries the file's
    // name, and the finished notification carries empty text.
    EXPECT_EQ(log.received().front().text, "Adding images...");
    EXPECT_EQ(log.received()[1].text, "good.jpg");
    EXPECT_EQ(log.received().back().text, "");

    // scan.tif is stored as scan.jpg, while Photo.JPG keeps its upper-case name and extension.
    const std::vector<wxString> stored{"good.jpg", "scan.jpg", "Photo.JPG", "logo.png"};
    EXPECT_EQ(log.savedNames(), stored);
    EXPECT_EQ(namesOf(library->getArrayOfAllImages()), stored);
    for (const wxString& name : stored) {
        EXPECT_TRUE(fs::is_regular_file(library->folders().fullSize / name.utf8_string())) << name;
        EXPECT_TRUE(fs::is_regular_file(library->folders().thumbnails / name.utf8_string())) << name;
    }
    // Web types are copied byte for byte; the TIFF became a JPEG.
    EXPECT_EQ(testing_support::readFile(library->folders().fullSize / "good.jpg"),
              testing_support::readFile(m_in / "good.jpg"));
    // The converted TIFF starts with the JPEG signature bytes.
    EXPECT_EQ(magic(library->folders().fullSize / "scan.jpg", 2), "\xff\xd8");
    // The converted copy keeps the credit its published files copy, and only that.
    const std::string scanTags = testing_support::readPhotoTags(library->folders().fullSize / "scan.jpg");
    EXPECT_NE(scanTags.find("Artist                          : Scan Author"), std::string::npos) << scanTags;
    EXPECT_EQ(scanTags.find("GPS"), std::string::npos) << scanTags;
    EXPECT_EQ(magic(library->folders().thumbnails / "Photo.JPG", 2), "\xff\xd8");
    EXPECT_EQ(magic(library->folders().thumbnails / "logo.png", 4), "\x89PNG");
    // Nothing is left behind for the bad files, nor in the scratch folder.
    EXPECT_FALSE(fs::exists(library->folders().fullSize / "truncated.jpg"));
    EXPECT_FALSE(fs::exists(library->folders().fullSize / "notes.jpg"));
    // The library's temp folder must be empty once the batch is done, whether files were stored or
    // refused.
    EXPECT_TRUE(fs::is_empty(library->folders().temp));

    // The five problems are notes, missing, truncated, readme and folder, in request order, which
    // puts missing.jpg at index 1.
    const std::vector<TwImportProblem> problems = library->lastBatchProblems();
    ASSERT_EQ(problems.size(), 5u);
    for (const TwImportProblem& problem : problems) EXPECT_FALSE(problem.message.empty()) << problem.file;
    EXPECT_EQ(problems[1].file, m_in / "missing.jpg");
    EXPECT_EQ(problems[1].message, "the file does not exist");

    // library.xml on disk lists the four stored photos in stored order, so logo.png, the last good
    // request, comes fourth.
    const TwLibraryFileRead saved = TwReadLibraryFile(library->folders().xmlFile);
    ASSERT_TRUE(saved.readable);
    ASSERT_EQ(saved.entries.size(), 4u);
    EXPECT_EQ(saved.entries[3].fileName, "logo.png");
}

// Phone photos: converted to JPEG, upright, under their own base name
// (which sites show as the photo's name), made unique.
TEST_F(ImageLibraryTest, PhonePhotosAreStoredUprightAsJpegUnderTheirOwnName) {
    // IMG_0001.jpg is imported first so that the converted IMG_0001.HEIC collides with it and
    // becomes IMG_0001-2.jpg. Orientations 6 and 8 are quarter turns, so a 64×40 source is stored
    // as 40×64; orientation 1 leaves it as it is.
    auto library = openUnseeded();
    writePhoto(m_in / "IMG_0001.jpg", 64, 48);
    importAll(*library, {m_in / "IMG_0001.jpg"});
    const struct {
        const char* file;
        int orientation;
        const char* stored;
        std::pair<int, int> size;  // stored full size, upright
    } cases[] = {
        {"IMG_0001.HEIC", 6, "IMG_0001-2.jpg", {40, 64}},
        {"beach.heif", 1, "beach.jpg", {64, 40}},
        {"street.webp", 6, "street.jpg", {40, 64}},
        {"night.avif", 8, "night.jpg", {40, 64}},
        {"scan.tiff", 6, "scan.jpg", {40, 64}},
    };
    for (const auto& c : cases) {
        writePhoto(m_in / c.file, 64, 40, 1, c.orientation);
        ASSERT_FALSE(TwImageLibrary::checkImportable(m_in / c.file)) << c.file;
        EXPECT_EQ(importAll(*library, {m_in / c.file}), std::vector<wxString>{c.stored}) << c.file;
        const fs::path full = library->folders().fullSize / c.stored;
        EXPECT_EQ(magic(full, 2), "\xff\xd8") << c.file;
        EXPECT_EQ(imageSize(full), c.size) << c.file;
        const std::pair<int, int> thumb = imageSize(library->folders().thumbnails / c.stored);
        // The thumbnail's size isn't fixed here. The test only checks that it is upright the same
        // way as the stored full size.
        EXPECT_EQ(thumb.first < thumb.second, c.size.first < c.size.second) << c.file;
    }
    EXPECT_TRUE(library->lastBatchProblems().empty());
}

TEST_F(ImageLibraryTest, StoredNamesAreUniqueAndNeverReplaceAFile) {
    auto library = openUnseeded();
    writePhoto(m_in / "beach.jpg", 320, 240);
    fs::create_directories(m_in / "other");
    writePhoto(m_in / "other" / "Beach.jpg", 320, 240, 5);

    // Importing the same file three times gives "-2" and "-3" suffixes on the second and third
    // copies.
    EXPECT_EQ(importAll(*library, {m_in / "beach.jpg", m_in / "beach.jpg", m_in / "beach.jpg"}),
              (std::vector<wxString>{"beach.jpg", "beach-2.jpg", "beach-3.jpg"}));

    // A name that differs only in case is its own photo, and both files stay.
    const std::vector<wxString> upper = importAll(*library, {m_in / "other" / "Beach.jpg"});
    ASSERT_EQ(upper.size(), 1u);
    EXPECT_NE(upper[0], "beach.jpg");
    EXPECT_EQ(testing_support::readFile(library->folders().fullSize / "beach.jpg"),
              testing_support::readFile(m_in / "beach.jpg"));
    EXPECT_EQ(testing_support::readFile(library->folders().fullSize / upper[0].utf8_string()),
              testing_support::readFile(m_in / "other" / "Beach.jpg"));

    // A file on disk that the list does not know is never overwritten.
    testing_support::writeFile(library->folders().fullSize / "dunes.jpg", "kept");
    writePhoto(m_in / "dunes.jpg", 320, 240);
    EXPECT_EQ(importAll(*library, {m_in / "dunes.jpg"}), std::vector<wxString>{"dunes-2.jpg"});
    EXPECT_EQ(testing_support::readFile(library->folders().fullSize / "dunes.jpg"), "kept");
}

// The longer side is scaled to 300 and the shorter one is rounded down, but never below 1. For
// example, 1000×333 gives 333×300/1000 = 99.9, so 99, and 3000×2 gives 0.2, so 1. Photos already
// within 300, such as 120×90 and 300×300, are not enlarged.
TEST_F(ImageLibraryTest, ThumbnailsAreAtMost300PixelsOnTheLongerSide) {
    auto library = openUnseeded();
    struct Case {
        const char* name;
        int width, height;
        int thumbWidth, thumbHeight;
    };
    const Case cases[] = {
        {"landscape.jpg", 1200, 900, 300, 225}, {"portrait.jpg", 900, 1200, 225, 300},
        {"wide.jpg", 1000, 333, 300, 99},       {"square.png", 300, 300, 300, 300},
        {"small.jpg", 120, 90, 120, 90},        {"sliver.png", 3000, 2, 300, 1},
    };
    std::vector<fs::path> files;
    for (const Case& c : cases) {
        writePhoto(m_in / c.name, c.width, c.height);
        files.push_back(m_in / c.name);
    }
    // All six cases must be stored before their thumbnails are measured.
    ASSERT_EQ(importAll(*library, files).size(), std::size(cases));
    for (const Case& c : cases) {
        EXPECT_EQ(imageSize(library->folders().thumbnails / c.name), std::make_pair(c.thumbWidth, c.thumbHeight))
            << c.name;
    }
}

// The supplied 200×100 TIFF becomes the thumbnail at its own size, not a 300×300 one scaled from
// the 1000×1000 photo. It is stored under the photo's name.
TEST_F(ImageLibraryTest, AReadyMadeThumbnailIsUsedInsteadOfThePhoto) {
    auto library = openUnseeded();
    writePhoto(m_in / "photo.jpg", 1000, 1000);
    writePhoto(m_in / "thumb.tif", 200, 100);
    NotificationLog log;
    ASSERT_TRUE(library->addImages({TwThumbAndFullPaths(m_in / "photo.jpg", m_in / "thumb.tif")}));
    ASSERT_TRUE(waitForBatch(log));
    library->waitForWorker();
    EXPECT_EQ(imageSize(library->folders().thumbnails / "photo.jpg"), std::make_pair(200, 100));
}

TEST_F(ImageLibraryTest, ReloadAfterRestartKeepsOrderAndEffects) {
    {
        auto library = openUnseeded();
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) writePhoto(m_in / name, 200, 150);
        // The import order c, a, b differs from alphabetical order, so the reload below shows that
        // order comes from the saved list.
        importAll(*library, {m_in / "c.jpg", m_in / "a.jpg", m_in / "b.jpg"});
    }
    // An effect dictionary written by an earlier version is kept as it is.
    auto root = TwPlistReadFile(libraryFolder() / "library.xml");
    ASSERT_TRUE(root);
    TwPlistValue effect = TwPlistValue::dictionary();
    effect.set("sepia", "0.5");
    TwPlistValue images = root->get("images");
    TwPlistValue second = images.get("2");
    second.set("effect", effect);
    images.set("2", second);
    root->set("images", images);
    ASSERT_TRUE(TwPlistWriteFile(libraryFolder() / "library.xml", *root));

    auto reopened = openUnseeded();
    const std::vector<TwImageLibraryRef> refs = reopened->getArrayOfAllImages();
    EXPECT_EQ(namesOf(refs), (std::vector<wxString>{"c.jpg", "a.jpg", "b.jpg"}));
    EXPECT_EQ(refs[1].effect, effect);
    EXPECT_EQ(refs[0].fullSizePath, libraryFolder() / "fullSize" / "c.jpg");
    EXPECT_EQ(refs[0].thumbnailPath, libraryFolder() / "thumbnails" / "c.jpg");
    EXPECT_EQ(refs[0].UID, "2");  // the counter starts at 1 and counts up before each use
    // Results follow the order of the requested names, not library order, and unknown names such
    // as x.jpg are skipped.
    EXPECT_EQ(namesOf(reopened->getArrayOfImagesByFileName({"b.jpg", "x.jpg", "c.jpg"})),
              (std::vector<wxString>{"b.jpg", "c.jpg"}));

    // A save by the library itself must write the effect back unchanged at the same position.
    ASSERT_TRUE(reopened->saveXMLFile());
    EXPECT_EQ(TwReadLibraryFile(libraryFolder() / "library.xml").entries[1].effect, effect);
}

TEST_F(ImageLibraryTest, TheFilesOwnWordsAreKeptInTheRecordAcrossRestarts) {
    // titled.jpg carries an IPTC ObjectName and shooting data, described.jpg only an EXIF
    // ImageDescription, and bare.jpg no metadata at all.
    metadata_fixtures::writeJpegWithMetadata(m_in / "titled.jpg",
                                             {{"Iptc.Application2.ObjectName", "Harbour at dawn"},
                                              {"Exif.Photo.DateTimeOriginal", "2024:03:14 06:10:00"},
                                              {"Exif.Photo.OffsetTimeOriginal", "+01:00"},
                                              {"Exif.Image.Model", "X-T3"},
                                              {"Exif.Photo.FNumber", "28/10"},
                                              {"Exif.Photo.ISOSpeedRatings", "200"}});
    metadata_fixtures::writeJpegWithMetadata(m_in / "described.jpg", {{"Exif.Image.ImageDescription", "Low tide"}});
    writePhoto(m_in / "bare.jpg", 40, 30);
    TwPhotoMetadata imported;
    {
        auto library = openUnseeded();
        importAll(*library, {m_in / "titled.jpg", m_in / "described.jpg", m_in / "bare.jpg"});
        const std::vector<TwThumbAndFullPaths> stored = library->lastBatchStored();
        ASSERT_EQ(stored.size(), 3u);
        // The caption is taken from the ObjectName when present, otherwise from the
        // ImageDescription, and is empty when the file has neither.
        EXPECT_EQ(stored[0].fileCaption, "Harbour at dawn");
        EXPECT_EQ(stored[1].fileCaption, "Low tide");
        EXPECT_EQ(stored[2].fileCaption, "");
        imported = library->getArrayOfAllImages()[0].metadata;
        // DateTimeOriginal has the colons in its date part turned into dashes, a "T" joins date
        // and time, and OffsetTimeOriginal is appended.
        EXPECT_EQ(imported.dateTaken, "2024-03-14T06:10:00+01:00");
        EXPECT_EQ(imported.iso, 200);
    }
    auto reopened = openUnseeded();
    const std::vector<TwImageLibraryRef> refs = reopened->getArrayOfAllImages();
    ASSERT_EQ(refs.size(), 3u);
    // The whole metadata record read back after a restart equals the one held right after import.
    EXPECT_EQ(refs[0].metadata, imported);
    EXPECT_EQ(refs[1].metadata.description, "Low tide");
    EXPECT_TRUE(refs[2].metadata.empty());
    // Photos without metadata are written as before.
    const auto root = TwPlistReadFile(libraryFolder() / "library.xml");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->get("images").get("3").find("metadata"), nullptr);
    EXPECT_NE(root->get("images").get("1").find("metadata"), nullptr);
}

// moveItemsAtIndexes places the moved items before the item that stood at the destination index in
// the list before the move. Moving 0 and 1 to 4 gives 2,3,0,1,4,5; moving index 4 to 0 then brings
// 4.jpg to the front.
TEST_F(ImageLibraryTest, MoveAndDelete) {
    auto library = openUnseeded();
    std::vector<fs::path> files;
    for (const char* name : {"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}) {
        writePhoto(m_in / name, 64, 48);
        files.push_back(m_in / name);
    }
    importAll(*library, files);

    EXPECT_TRUE(library->moveItemsAtIndexes({0, 1}, 4));
    EXPECT_EQ(namesOf(library->getArrayOfAllImages()),
              (std::vector<wxString>{"2.jpg", "3.jpg", "0.jpg", "1.jpg", "4.jpg", "5.jpg"}));
    EXPECT_TRUE(library->moveItemsAtIndexes({4}, 0));
    EXPECT_EQ(namesOf(library->getArrayOfAllImages()),
              (std::vector<wxString>{"4.jpg", "2.jpg", "3.jpg", "0.jpg", "1.jpg", "5.jpg"}));

    // Deleting indexes 1 and 5 removes 2.jpg and 5.jpg, and their files in both folders go with
    // them.
    EXPECT_TRUE(library->deleteImagesAtIndexes({1, 5}));
    EXPECT_EQ(namesOf(library->getArrayOfAllImages()), (std::vector<wxString>{"4.jpg", "3.jpg", "0.jpg", "1.jpg"}));
    EXPECT_FALSE(fs::exists(library->folders().fullSize / "2.jpg"));
    EXPECT_FALSE(fs::exists(library->folders().thumbnails / "5.jpg"));
    EXPECT_TRUE(fs::exists(library->folders().thumbnails / "4.jpg"));
    // A freshly opened library shows the same order, so both moves and the delete were saved.
    EXPECT_EQ(namesOf(openUnseeded()->getArrayOfAllImages()),
              (std::vector<wxString>{"4.jpg", "3.jpg", "0.jpg", "1.jpg"}));
}

TEST_F(ImageLibraryTest, CancelStopsAfterTheCurrentPhotoAndStillFinishes) {
    auto library = openUnseeded();
    std::vector<fs::path> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(m_in / ("p" + std::to_string(i) + ".jpg"));
        writePhoto(files.back(), 64, 48);
    }
    // Cancelled before the worker could look: it still finishes the photo it
    // takes up first, stores it and ends the batch properly.
    NotificationLog log;
    ASSERT_TRUE(library->addImages(requestsFor(files)));
    // cancel() is called straight after addImages. The worker still stores p0, saves library.xml
    // with that one entry, and ends the batch, so isLoading is false afterwards.
    library->cancel();
    ASSERT_TRUE(waitForBatch(log));
    library->waitForWorker();
    EXPECT_EQ(log.savedNames(), std::vector<wxString>{"p0.jpg"});
    EXPECT_EQ(TwReadLibraryFile(library->folders().xmlFile).entries.size(), 1u);
    EXPECT_FALSE(library->isLoading());

    // The next batch runs again from the start.
    EXPECT_EQ(importAll(*library, {files[4]}), std::vector<wxString>{"p4.jpg"});
}

TEST_F(ImageLibraryTest, ALibraryXmlThatCannotBeWrittenIsReported) {
    auto library = openUnseeded();
    writePhoto(m_in / "a.jpg", 64, 48);
    writePhoto(m_in / "b.jpg", 64, 48);
    // A directory at library.xml's path makes every save fail. Both photos are still stored and
    // named, and the one problem points at library.xml.
    fs::create_directories(library->folders().xmlFile / "in the way");
    EXPECT_EQ(importAll(*library, {m_in / "a.jpg", m_in / "b.jpg"}), (std::vector<wxString>{"a.jpg", "b.jpg"}));
    const std::vector<TwImportProblem> problems = library->lastBatchProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, library->folders().xmlFile);
    EXPECT_EQ(library->count(), 2u);  // the list in memory keeps the photos
    // Every change that saves says when the save failed.
    std::string error;
    // With saving still blocked, a move and a delete return false and fill in the error text.
    EXPECT_FALSE(library->moveItemsAtIndexes({0}, 2, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(library->deleteImagesAtIndexes({0}, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ImageLibraryTest, ASecondBatchWhileOneRunsIsDropped) {
    auto library = openUnseeded();
    std::vector<fs::path> files;
    for (int i = 0; i < 3; ++i) {
        files.push_back(m_in / ("s" + std::to_string(i) + ".jpg"));
        writePhoto(files.back(), 640, 480);
    }
    NotificationLog log;
    ASSERT_TRUE(library->addImages(requestsFor(files)));
    EXPECT_TRUE(library->isLoading());
    // While the first batch runs, a second addImages returns false. The first batch's three photos
    // are stored once each, with no extra copy of s0.
    EXPECT_FALSE(library->addImages(requestsFor({files[0]})));
    ASSERT_TRUE(waitForBatch(log));
    library->waitForWorker();
    EXPECT_EQ(log.savedNames(), (std::vector<wxString>{"s0.jpg", "s1.jpg", "s2.jpg"}));
}

TEST_F(ImageLibraryTest, AReadOnlyLibraryLoadsAndImportsNothing) {
    {
        auto library = openUnseeded();
        writePhoto(m_in / "a.jpg", 64, 48);
        importAll(*library, {m_in / "a.jpg"});
    }
    ::chmod(libraryFolder().c_str(), 0555);
    auto library = openUnseeded();
    EXPECT_TRUE(library->isReadOnly());
    EXPECT_EQ(library->count(), 0u);
    EXPECT_FALSE(library->addImages(requestsFor({m_in / "a.jpg"})));
    ::chmod(libraryFolder().c_str(), 0755);
}

// ---- first-run seeding ----

TEST_F(ImageLibraryTest, AnEmptyDataFolderIsSeededWithTheSample) {
    // With an empty data folder, the sample's photos, library.xml order and sites.xml are copied
    // in, and the temp folder is created.
    makeSample();
    auto library = open();
    EXPECT_EQ(namesOf(library->getArrayOfAllImages()), (std::vector<wxString>{"dunes.jpg", "harbour.jpg"}));
    EXPECT_TRUE(fs::is_regular_file(libraryFolder() / "fullSize" / "harbour.jpg"));
    EXPECT_TRUE(fs::is_regular_file(libraryFolder() / "thumbnails" / "dunes.jpg"));
    EXPECT_TRUE(fs::is_directory(libraryFolder() / "temp"));
    EXPECT_EQ(testing_support::readFile(sitesFile()), testing_support::readFile(m_sample / "sites.xml"));
}

TEST_F(ImageLibraryTest, SeedingNeverReplacesAnExistingSitesStore) {
    // The photos are still seeded when sites.xml already exists; only the sites store is left as
    // it was.
    makeSample();
    testing_support::writeFile(sitesFile(), "mine");
    auto library = open();
    EXPECT_EQ(library->count(), 2u);
    EXPECT_EQ(testing_support::readFile(sitesFile()), "mine");
}

TEST_F(ImageLibraryTest, NoSeedingOverPhotosWithoutLibraryXml) {
    makeSample();
    // A single file in either fullSize or thumbnails, with no library.xml, stops seeding entirely:
    // no photos are loaded, nothing is copied and no sites.xml is created. mine.jpg is removed
    // after each pass, so the second pass sees a file only in the other folder.
    for (const char* folder : {"fullSize", "thumbnails"}) {
        fs::create_directories(libraryFolder() / folder);
        testing_support::writeFile(libraryFolder() / folder / "mine.jpg", "photo");
        auto library = open();
        EXPECT_EQ(library->count(), 0u) << folder;
        EXPECT_EQ(testing_support::readFile(libraryFolder() / folder / "mine.jpg"), "photo");
        EXPECT_FALSE(fs::exists(libraryFolder() / "fullSize" / "dunes.jpg"));
        EXPECT_FALSE(fs::exists(sitesFile()));
        fs::remove(libraryFolder() / folder / "mine.jpg");
    }
}

TEST_F(ImageLibraryTest, AnUnreadableLibraryXmlStartsEmptyAndDeletesNothing) {
    makeSample();
    fs::create_directories(libraryFolder() / "fullSize");
    testing_support::writeFile(libraryFolder() / "fullSize" / "mine.jpg", "photo");
    testing_support::writeFile(libraryFolder() / "library.xml", "<plist><dict><key>images");
    testing_support::writeFile(sitesFile(), "mine");

    // An unreadable library.xml loads as an empty list. No photo is deleted, nothing is seeded and
    // the sites store is kept.
    auto library = open();
    EXPECT_EQ(library->count(), 0u);
    EXPECT_EQ(testing_support::readFile(libraryFolder() / "fullSize" / "mine.jpg"), "photo");
    EXPECT_FALSE(fs::exists(libraryFolder() / "fullSize" / "dunes.jpg"));
    EXPECT_EQ(testing_support::readFile(sitesFile()), "mine");
    // The next save writes a clean file; the unreadable one is kept beside it.
    EXPECT_EQ(testing_support::readFile(libraryFolder() / "library.xml.unreadable"), "<plist><dict><key>images");
    // The caller learns of it, not only the trace log.
    const std::vector<std::string> problems = library->loadProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("library.xml cannot be read"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("library.xml.unreadable"), std::string::npos) << problems[0];
}

}  // namespace
