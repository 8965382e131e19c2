// The catalogue readers: master album, albums and their order, media types,
// missing keys, unreadable files, cancelling.
#include "SourceFixtures.h"

#include "TwCatalogueReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace source_fixtures;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// A check that never cancels, so each read runs to the end.
const TwCancelCheck kNeverCancelled = [] { return false; };

TwPhotoSourceTree readCatalogue(TwPhotoSourceKind kind, const fs::path& file, TwSourceReadReport& report) {
    return TwCatalogueReader(kind, file).read(kNeverCancelled, report);
}

class CatalogueReaderTest : public ::testing::Test {
protected:
    // Absolute paths inside the temporary folder; photo 15 alone uses a relative path, which the
    // reader leaves out.
    std::string path(const std::string& name) const { return (m_dir.path() / name).string(); }

    // Ids 11 to 15: 12 is a movie, 15 has a relative path, and only 11 has a thumbnail, so only
    // 11, 13 and 14 can appear, as a, b and c.
    std::vector<CataloguePhoto> photos() const {
        return {{"11", "Image", path("a.jpg"), path("thumbs/a.jpg")},
                {"12", "Movie", path("clip.mov"), ""},
                {"13", "Image", path("b.jpg"), ""},
                {"14", "Image", path("c.jpg"), ""},
                {"15", "Image", "relative/d.jpg", ""}};
    }

    TempDir m_dir;
};

// "Photos" carries the master id 999000, so its list, minus 12 and 15, fills the root as iphoto0
// to iphoto2. "Birthday" keeps only a.jpg because 99 is not in the master list and 12 is a movie.
TEST_F(CatalogueReaderTest, PhotoLibraryTreeFollowsTheAlbumRules) {
    const fs::path file = m_dir / "AlbumData.xml";
    writeFile(file, catalogueXml(photos(), {
                                               {"trips", "<integer>5</integer>", {"13", "11"}},
                                               {"Photos", "<integer>999000</integer>", {"11", "12", "13", "14", "15"}},
                                               {"Empty", "<integer>6</integer>", {}},
                                               {"Last Import", "<integer>7</integer>", {"14"}},
                                               {"Birthday", "<integer>8</integer>", {"11", "99", "12"}},
                                               {"Trips", "<integer>9</integer>", {"14"}},
                                               {"Trips", "<integer>10</integer>", {"13"}},
                                               {"Last 12 Months", "<integer>11</integer>", {"11", "14"}},
                                           }));
    TwSourceReadReport report;
    const TwPhotoSourceTree tree = readCatalogue(TwPhotoSourceKind::IPhoto, file, report);
    ASSERT_TRUE(tree) << report.detail;
    // The master album fills the root and has no row; a movie, a key the
    // master list lacks and a relative path are left out; "Empty" has no
    // row; the later "Trips" replaces the earlier; the special albums stand
    // above the others, which are sorted without regard to case.
    const std::vector<std::string> expected = {
        "IPHOTO: iphoto0 a.jpg, iphoto1 b.jpg, iphoto2 c.jpg",
        "  Last Import [lastImport.tiff]: iphoto2 c.jpg",
        "  Last 12 Months [last12months.tiff]: iphoto0 a.jpg, iphoto2 c.jpg",
        "  Birthday [photo.tiff]: iphoto0 a.jpg",
        "  Trips [photo.tiff]: iphoto1 b.jpg",
        "  trips [photo.tiff]: iphoto1 b.jpg, iphoto0 a.jpg",
    };
    EXPECT_EQ(describe(*tree), expected);
    // Row 0 is a.jpg, the only photo given a thumbnail; row 1 is b.jpg, which has none.
    EXPECT_EQ(tree->dataPointer[0].thumbnailPath, (m_dir / "thumbs/a.jpg").string());
    EXPECT_TRUE(tree->dataPointer[1].thumbnailPath.empty());
    // The root cannot be edited, take drops or offer a submenu, yet it holds album rows, each of
    // which offers a submenu but holds nothing.
    EXPECT_FALSE(tree->editable);
    EXPECT_FALSE(tree->acceptsDragDrop);
    EXPECT_FALSE(tree->canShowSubMenu);
    EXPECT_TRUE(tree->container);
    const TwPhotoLibraryTreeNode& row = *tree->children.front();
    EXPECT_FALSE(row.container || row.expandable || row.editable || row.acceptsDragDrop);
    EXPECT_TRUE(row.canShowSubMenu);
}

// The master album is found by its id as a number. A string holding the number, even with spaces
// around it, counts. Trailing characters or another number make it an ordinary album.
TEST_F(CatalogueReaderTest, MasterAlbumIdMayBeAStringHoldingTheNumber) {
    struct Case {
        const char* idElement;
        bool master;
    } cases[] = {
        {"<integer>999000</integer>", true},
        {"<string>999000</string>", true},
        {"<string> 999000 </string>", true},
        {"<string>999000x</string>", false},
        {"<integer>999001</integer>", false},
    };
    for (const Case& c : cases) {
        const fs::path file = m_dir / "AlbumData.xml";
        writeFile(file, catalogueXml(photos(), {{"Photos", c.idElement, {"13"}}}));
        TwSourceReadReport report;
        const TwPhotoSourceTree tree = readCatalogue(TwPhotoSourceKind::IPhoto, file, report);
        ASSERT_TRUE(tree) << report.detail;
        // As master, the album puts b.jpg in the root and gets no row. Otherwise the root is empty
        // and a "Photos" row appears.
        EXPECT_EQ(tree->dataPointer.size(), c.master ? 1u : 0u) << c.idElement;
        EXPECT_EQ(album(*tree, "Photos") != nullptr, !c.master) << c.idElement;
    }
}

// In this catalogue the album named "Aperture Library" fills the root, and the one with id 999000
// is an ordinary row. "In the Last Week" and "In the Last Month" take the special icons and stand
// first. Ordinary rows use photos.tiff here, not photo.tiff.
TEST_F(CatalogueReaderTest, ProfessionalLibraryUsesItsOwnMasterAndSpecialAlbums) {
    const fs::path pictures = m_dir / "Pictures";
    // A library folder without ApertureData.xml is passed over, so the search returns the
    // catalogue in Work.aplibrary.
    fs::create_directories(pictures / "Empty.aplibrary");  // no catalogue: passed over
    fs::create_directories(pictures / "Work.aplibrary");
    const fs::path file = pictures / "Work.aplibrary" / "ApertureData.xml";
    writeFile(file, catalogueXml(photos(), {
                                               {"Zoo", "<integer>1</integer>", {"14"}},
                                               {"Aperture Library", "<integer>2</integer>", {"11", "13"}},
                                               {"In the Last Week", "<integer>3</integer>", {"13"}},
                                               {"Photos", "<integer>999000</integer>", {"14"}},
                                               {"In the Last Month", "<integer>4</integer>", {"11"}},
                                           }));
    ASSERT_EQ(TwFindApertureCatalogue(pictures), file);
    TwSourceReadReport report;
    const TwPhotoSourceTree tree = readCatalogue(TwPhotoSourceKind::Aperture, file, report);
    ASSERT_TRUE(tree) << report.detail;
    const std::vector<std::string> expected = {
        "APERTURE: Aperture0 a.jpg, Aperture1 b.jpg",
        "  In the Last Week [lastImport.tiff]: Aperture1 b.jpg",
        "  In the Last Month [last12months.tiff]: Aperture0 a.jpg",
        "  Photos [photos.tiff]: Aperture2 c.jpg",
        "  Zoo [photos.tiff]: Aperture2 c.jpg",
    };
    EXPECT_EQ(describe(*tree), expected);
}

// A missing file gives no tree and no reason. Each other failure gives a reason for the row and a
// detail naming the problem. In every case the catalogue file is watched.
TEST_F(CatalogueReaderTest, UnreadableCataloguesGiveNoTreeAndSayWhy) {
    // It has a master list but no album list.
    const std::string withoutAlbums =
        "<plist><dict><key>Master Image List</key><dict><key>1</key><dict><key>MediaType</key>"
        "<string>Image</string><key>ImagePath</key><string>/x.jpg</string></dict></dict></dict></plist>";
    struct Case {
        const char* why;
        std::string content;  // "-" for no file at all
        const char* problem;  // in the detail
        const char* reason;   // the row's words
    } cases[] = {
        {"missing", "-", "", ""},
        {"not XML", "this is not a catalogue", "not a property list", "Catalogue damaged"},
        {"cut off", catalogueXml(photos(), {}).substr(0, 300), "not a property list", "Catalogue damaged"},
        {"no master list", "<plist><dict><key>List of Albums</key><array/></dict></plist>", "Master Image List",
         "Unknown catalogue version"},
        {"no album list", withoutAlbums, "List of Albums", "Unknown catalogue version"},
        {"entities", "<!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><dict/></plist>", "entities",
         "Catalogue damaged"},
    };
    for (const Case& c : cases) {
        const fs::path file = m_dir / "AlbumData.xml";
        // The file is removed before each case, so the "missing" case does not read one left by an
        // earlier case.
        fs::remove(file);
        if (c.content != "-") writeFile(file, c.content);
        TwSourceReadReport report;
        EXPECT_FALSE(readCatalogue(TwPhotoSourceKind::IPhoto, file, report)) << c.why;
        EXPECT_EQ(report.reason, c.reason) << c.why;
        EXPECT_NE(report.detail.find(c.problem), std::string::npos) << c.why << ": " << report.detail;
        EXPECT_EQ(report.watchedFiles, std::vector<fs::path>{file}) << c.why;  // back by itself once repaired
    }
}

// The check returns false on its first call and true from the second on. The reader therefore
// stops after the first photo and returns no tree, with no reason, since cancelling is not a
// fault.
TEST_F(CatalogueReaderTest, CancelledAfterTheFirstPhotoGivesNoTree) {
    const fs::path file = m_dir / "AlbumData.xml";
    writeFile(file, catalogueXml(photos(), {{"Photos", "<integer>999000</integer>", {"11", "13"}}}));
    int asked = 0;
    TwSourceReadReport report;
    const TwCancelCheck afterFirstPhoto = [&asked] { return ++asked > 1; };
    EXPECT_FALSE(TwCatalogueReader(TwPhotoSourceKind::IPhoto, file).read(afterFirstPhoto, report));
    EXPECT_TRUE(report.reason.empty());
    EXPECT_EQ(asked, 2);  // the check before reading, then one photo
}

}  // namespace
