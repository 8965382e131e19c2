// Every photo type the library takes is decoded and stored as a JPEG when
// a browser cannot show it; every file it refuses comes back with a reason
// a window can group; files that cannot be read take no place under a
// batch's limit; and a file already in the library is not copied twice.
#include "LibraryFixtures.h"

#include "TwImageLibrary.h"
#include "TwLibraryFile.h"
#include "TwPlist.h"
#include "TwVipsRuntime.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <vips/vips8>

namespace fs = std::filesystem;
using namespace library_fixtures;

namespace {

class PhotoTypesTest : public ::testing::Test {
protected:
    std::unique_ptr<TwImageLibrary> open() {
        return std::make_unique<TwImageLibrary>(m_data.path() / "Photo Library", m_data.path() / "no-sample",
                                                m_data.path() / "sites.xml");
    }
    std::vector<TwThumbAndFullPaths> requestsFor(const std::vector<fs::path>& files, bool reuse = false) {
        std::vector<TwThumbAndFullPaths> requests;
        for (const fs::path& file : files) {
            requests.emplace_back(file, fs::path());
            requests.back().reuseStoredCopy = reuse;
        }
        return requests;
    }
    static std::vector<wxString> storedNames(const TwImageLibrary& library) {
        std::vector<wxString> names;
        for (const TwThumbAndFullPaths& request : library.lastBatchStored()) names.push_back(request.savedImageName);
        return names;
    }
    // The average colour of a region of an image file, in 0..255 per band.
    static std::vector<double> averageOf(const fs::path& file, int left, int top, int width, int height) {
        const vips::VImage image = vips::VImage::new_from_file(file.c_str()).extract_area(left, top, width, height);
        std::vector<double> bands;
        for (int band = 0; band < 3; ++band) bands.push_back(image[band].avg());
        return bands;
    }
    void cutOff(const fs::path& from, const fs::path& to) {
        const std::string whole = testing_support::readFile(from);
        testing_support::writeFile(to, whole.substr(0, whole.size() * 2 / 3));
    }

    testing_support::ScopedDataFolder m_data;
    testing_support::TempDir m_in{"folioset-types"};
};

TEST_F(PhotoTypesTest, BmpJpegXlAndCameraRawFilesAreStoredUprightAsJpeg) {
    writePhoto(m_in / "scan.bmp", 90, 60);
    writePhoto(m_in / "web.jxl", 80, 50, 2);
    writeDng(m_in / "mosaic.dng", 64, 48, 6);                  // no preview: demosaiced
    writeDng(m_in / "camera.DNG", 64, 48, 6, 1800);            // a full-size preview: taken
    writeDng(m_in / "small-preview.dng", 64, 48, 1, 400);      // a preview too small for a site
    const struct {
        const char* file;
        const char* stored;
        std::pair<int, int> size;
    } cases[] = {
        {"scan.bmp", "scan.jpg", {90, 60}},
        {"web.jxl", "web.jpg", {80, 50}},
        {"mosaic.dng", "mosaic.jpg", {48, 64}},
        {"camera.DNG", "camera.jpg", {1200, 1800}},
        {"small-preview.dng", "small-preview.jpg", {64, 48}},
    };
    auto library = open();
    std::vector<fs::path> files;
    for (const auto& c : cases) files.push_back(m_in / c.file);
    ASSERT_TRUE(runBatch(*library, requestsFor(files)));
    EXPECT_TRUE(library->lastBatchProblems().empty());
    ASSERT_EQ(storedNames(*library).size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path full = library->folders().fullSize / c.stored;
        EXPECT_EQ(magic(full, 2), "\xff\xd8");
        EXPECT_EQ(imageSize(full), c.size);
        EXPECT_TRUE(fs::is_regular_file(library->folders().thumbnails / c.stored));
    }
    // The mosaic's bright top-left quarter is at the top right once the
    // photo is turned upright (orientation 6: a quarter turn clockwise).
    const fs::path mosaic = library->folders().fullSize / "mosaic.jpg";
    EXPECT_GT(averageOf(mosaic, 30, 4, 12, 20)[1], 200.0);
    EXPECT_LT(averageOf(mosaic, 4, 4, 12, 20)[1], 150.0);
    // The camera's red preview, not the grey mosaic.
    const std::vector<double> preview = averageOf(library->folders().fullSize / "camera.jpg", 100, 100, 50, 50);
    EXPECT_GT(preview[0], 150.0);
    EXPECT_LT(preview[1], 80.0);
}

// What the user is told for each file that cannot be imported; the kind
// groups them in the window.
TEST_F(PhotoTypesTest, EveryRefusedFileHasAKindAndAReason) {
    writePhoto(m_in / "whole.jpg", 400, 300);
    cutOff(m_in / "whole.jpg", m_in / "cut.jpg");
    writePhoto(m_in / "whole.png", 400, 300);
    cutOff(m_in / "whole.png", m_in / "cut.png");
    writePhoto(m_in / "whole.bmp", 40, 30);
    cutOff(m_in / "whole.bmp", m_in / "cut.bmp");
    writeDng(m_in / "whole.dng", 64, 48, 1);
    cutOff(m_in / "whole.dng", m_in / "cut.dng");
    testing_support::writeFile(m_in / "notes.jpg", "this is not a photo");
    testing_support::writeFile(m_in / "notes.txt", "text");
    testing_support::writeFile(m_in / "garbage.nef", "not a raw file at all, only words");
    // A TIFF that is no camera's raw file, under a raw file's name.
    writePhoto(m_in / "plain.tif", 40, 30);
    fs::copy_file(m_in / "plain.tif", m_in / "plain.nef");
    // A bitmap holding a JPEG, and one whose header promises 400 megapixels.
    const std::string bmp = testing_support::readFile(m_in / "whole.bmp");
    std::string jpegInside = bmp;
    jpegInside[30] = 4;
    testing_support::writeFile(m_in / "jpeg-inside.bmp", jpegInside);
    std::string huge = bmp;
    for (const std::size_t at : {18u, 22u}) huge.replace(at, 4, std::string("\x20\x4e\0\0", 4));  // 20000
    testing_support::writeFile(m_in / "huge.bmp", huge);

    using Kind = TwImportProblemKind;
    const struct {
        const char* file;
        Kind kind;
        const char* message;
    } cases[] = {
        {"cut.jpg", Kind::Damaged, "the file is damaged or incomplete"},
        {"cut.png", Kind::Damaged, "the file is damaged or incomplete"},
        {"cut.bmp", Kind::Damaged, "the file is damaged or incomplete"},
        {"cut.dng", Kind::Damaged, "the file is damaged or incomplete"},
        {"notes.jpg", Kind::Damaged, "the file is damaged or incomplete"},
        {"garbage.nef", Kind::Damaged, "the file is damaged or incomplete"},
        {"notes.txt", Kind::NotPhotoType, "not a photo type the library accepts"},
        {"plain.nef", Kind::CannotDecodeType, "the library cannot read this kind of NEF file"},
        {"jpeg-inside.bmp", Kind::CannotDecodeType, "the library cannot read this kind of BMP file"},
        {"huge.bmp", Kind::TooLarge, "the photo is too large (20000 × 20000 pixels; at most 150 megapixels)"},
        {"gone.jpg", Kind::Unreadable, "the file does not exist"},
    };
    std::vector<fs::path> files;
    for (const auto& c : cases) files.push_back(m_in / c.file);
    auto library = open();
    ASSERT_TRUE(runBatch(*library, requestsFor(files)));
    EXPECT_EQ(library->count(), 0u);
    const std::vector<TwImportProblem> problems = library->lastBatchProblems();
    ASSERT_EQ(problems.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].file);
        EXPECT_EQ(problems[i].file, m_in / cases[i].file);
        EXPECT_EQ(problems[i].kind, cases[i].kind);
        EXPECT_EQ(problems[i].message, cases[i].message);
    }
    // Nothing of theirs is left in the library.
    EXPECT_TRUE(fs::is_empty(library->folders().fullSize));
    EXPECT_TRUE(fs::is_empty(library->folders().thumbnails));
}

// 20 good files and 2 damaged ones (one cut off mid-file) under a limit of
// 20 give 20 photos; a file after the limit is reported, not imported.
TEST_F(PhotoTypesTest, FilesThatCannotBeReadTakeNoPlaceUnderTheLimit) {
    std::vector<fs::path> files;
    for (int i = 0; i < 21; ++i) {
        files.push_back(m_in / ("p" + std::to_string(i) + ".jpg"));
        writePhoto(files.back(), 48, 32, i);
    }
    cutOff(files[0], m_in / "cut.jpg");
    testing_support::writeFile(m_in / "damaged.jpg", "\xff\xd8\xff\xe0 not really a photo");
    files.insert(files.begin() + 2, m_in / "cut.jpg");
    files.insert(files.begin() + 9, m_in / "damaged.jpg");

    auto library = open();
    ASSERT_TRUE(runBatch(*library, requestsFor(files), 20));
    const std::vector<wxString> stored = storedNames(*library);
    ASSERT_EQ(stored.size(), 20u);
    EXPECT_EQ(stored.front(), "p0.jpg");
    EXPECT_EQ(stored.back(), "p19.jpg");
    EXPECT_EQ(library->count(), 20u);
    const std::vector<TwImportProblem> problems = library->lastBatchProblems();
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].kind, TwImportProblemKind::Damaged);
    EXPECT_EQ(problems[0].file, m_in / "cut.jpg");
    EXPECT_EQ(problems[1].kind, TwImportProblemKind::Damaged);
    EXPECT_EQ(problems[2].kind, TwImportProblemKind::OverLimit);
    EXPECT_EQ(problems[2].file, m_in / "p20.jpg");
    EXPECT_FALSE(fs::exists(library->folders().fullSize / "p20.jpg"));
}

// A file whose content the library holds already gives that photo's name
// when the request asks for it (photos of an album), whatever the file is
// called and whether the library's copy is the file itself, a conversion,
// or a record of an older version that kept no digest.
TEST_F(PhotoTypesTest, AFileAlreadyInTheLibraryIsNotCopiedAgain) {
    writePhoto(m_in / "beach.jpg", 120, 80);
    writePhoto(m_in / "phone.heic", 64, 40, 3);
    writePhoto(m_in / "other.jpg", 120, 80, 9);
    fs::create_directories(m_in / "album");
    fs::copy_file(m_in / "beach.jpg", m_in / "album" / "IMG_1.jpg");
    fs::copy_file(m_in / "phone.heic", m_in / "album" / "IMG_2.heic");
    {
        auto library = open();
        ASSERT_TRUE(runBatch(*library, requestsFor({m_in / "beach.jpg", m_in / "phone.heic"})));
        ASSERT_EQ(library->count(), 2u);
        const std::vector<fs::path> album{m_in / "album" / "IMG_1.jpg", m_in / "album" / "IMG_2.heic",
                                          m_in / "other.jpg"};
        ASSERT_TRUE(runBatch(*library, requestsFor(album, true)));
        EXPECT_EQ(storedNames(*library), (std::vector<wxString>{"beach.jpg", "phone.jpg", "other.jpg"}));
        EXPECT_EQ(library->count(), 3u);
        // Without the request asking, a second copy is made as before.
        ASSERT_TRUE(runBatch(*library, requestsFor({m_in / "beach.jpg"})));
        EXPECT_EQ(storedNames(*library), std::vector<wxString>{"beach-2.jpg"});
    }
    // library.xml as an older version wrote it: no digests. The stored copy
    // of a JPEG is the file itself, so it is still found.
    const fs::path xml = m_data.path() / "Photo Library" / "library.xml";
    TwLibraryFileRead read = TwReadLibraryFile(xml);
    ASSERT_EQ(read.entries.size(), 4u);
    EXPECT_EQ(read.entries[0].sourceMD5.size(), 32u);
    for (TwLibraryEntry& entry : read.entries) entry.sourceMD5.clear();
    ASSERT_TRUE(TwPlistWriteFile(xml, TwLibraryFileContent(read.entries)));
    auto library = open();
    ASSERT_TRUE(runBatch(*library, requestsFor({m_in / "album" / "IMG_1.jpg"}, true)));
    EXPECT_EQ(storedNames(*library), std::vector<wxString>{"beach.jpg"});
    EXPECT_EQ(library->count(), 4u);
}

}  // namespace
