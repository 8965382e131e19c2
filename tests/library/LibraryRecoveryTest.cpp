// Start-up when the lists are gone or unreadable: the library is rebuilt
// from the photos in its folder, and an unreadable list is kept under a
// name the user is told, never over a copy kept earlier.
#include "LibraryFixtures.h"

#include "TwImageLibrary.h"
#include "TwLibraryFile.h"
#include "TwSiteStore.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace library_fixtures;

namespace {

// Each test gets its own data folder and input folder. The library lives in "Photo Library" beside
// sites.xml, with a sample path that nothing here creates.
class LibraryRecoveryTest : public ::testing::Test {
protected:
    fs::path libraryFolder() const { return m_data.path() / "Photo Library"; }
    std::unique_ptr<TwImageLibrary> open() {
        return std::make_unique<TwImageLibrary>(libraryFolder(), m_data.path() / "no-sample", m_data.path() / "sites.xml");
    }
    // File names in the library's own order.
    static std::vector<wxString> namesOf(const TwImageLibrary& library) {
        std::vector<wxString> names;
        for (const TwImageLibraryRef& ref : library.getArrayOfAllImages()) names.push_back(ref.fileName);
        return names;
    }
    // Three imported photos, the oldest first on disk too.
    void importThree() {
        writePhoto(m_in / "b.png", 400, 300, 1);
        writePhoto(m_in / "a.jpg", 400, 300, 2);
        // The HEIC import is stored in fullSize as c.jpg, the name the time-setting loop below
        // expects.
        writePhoto(m_in / "c.heic", 64, 40, 3);
        auto library = open();
        ASSERT_TRUE(runBatch(*library, {TwThumbAndFullPaths(m_in / "b.png", {}), TwThumbAndFullPaths(m_in / "a.jpg", {}),
                                        TwThumbAndFullPaths(m_in / "c.heic", {})}));
        ASSERT_EQ(library->count(), 3u);
        // Sets the modification times an hour apart, oldest first in import order. The rebuild
        // test expects b, a, c, which is not alphabetical.
        const auto start = fs::file_time_type::clock::now() - std::chrono::hours(3);
        int hour = 0;
        for (const char* name : {"b.png", "a.jpg", "c.jpg"})
            fs::last_write_time(libraryFolder() / "fullSize" / name, start + std::chrono::hours(hour++));
    }

    testing_support::ScopedDataFolder m_data;
    testing_support::TempDir m_in{"folioset-recovery"};
};

// The library file and one thumbnail are removed, and two non-photos are added to fullSize.
TEST_F(LibraryRecoveryTest, AMissingLibraryXmlBesidePhotosRebuildsTheLibrary) {
    importThree();
    fs::remove(libraryFolder() / "library.xml");
    fs::remove(libraryFolder() / "thumbnails" / "b.png");
    testing_support::writeFile(libraryFolder() / "fullSize" / "notes.jpg", "not a photo");
    testing_support::writeFile(libraryFolder() / "fullSize" / "readme.txt", "not a photo type");

    auto library = open();
    EXPECT_EQ(namesOf(*library), (std::vector<wxString>{"b.png", "a.jpg", "c.jpg"}));
    // The lost thumbnail is made again as PNG, and its 400x300 source scales to 300x225.
    EXPECT_EQ(magic(libraryFolder() / "thumbnails" / "b.png", 4), "\x89PNG");
    EXPECT_EQ(imageSize(libraryFolder() / "thumbnails" / "b.png"), std::make_pair(300, 225));
    const std::vector<std::string> problems = library->loadProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("library.xml is missing; the library was rebuilt from the 3 photos in " +
                               (libraryFolder() / "fullSize").string()),
              std::string::npos)
        << problems[0];
    // Only notes.jpg counts as unreadable; readme.txt is not a photo type and is not counted at
    // all.
    EXPECT_NE(problems[0].find("1 files there cannot be read"), std::string::npos) << problems[0];
    // Saved at once, and nothing was deleted.
    EXPECT_EQ(TwReadLibraryFile(libraryFolder() / "library.xml").entries.size(), 3u);
    EXPECT_EQ(testing_support::readFile(libraryFolder() / "fullSize" / "notes.jpg"), "not a photo");
    // The second open reads the list saved by the first, so it reports nothing.
    EXPECT_TRUE(open()->loadProblems().empty());
}

// Two passes with different damage: the first copy takes the plain name, and the second takes "-2"
// because that name is already used.
TEST_F(LibraryRecoveryTest, AnUnreadableLibraryXmlIsKeptUnderANewNameEachTime) {
    importThree();
    const fs::path xml = libraryFolder() / "library.xml";
    for (const char* kept : {"library.xml.unreadable", "library.xml.unreadable-2"}) {
        SCOPED_TRACE(kept);
        // Each pass's content includes the kept name, so the last check can show the first copy
        // was never overwritten.
        const std::string damaged = std::string("<plist><dict><key>images ") + kept;
        testing_support::writeFile(xml, damaged);
        auto library = open();
        EXPECT_EQ(library->count(), 3u);
        EXPECT_EQ(testing_support::readFile(libraryFolder() / kept), damaged);
        const std::vector<std::string> problems = library->loadProblems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("library.xml cannot be read"), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find("the file is kept as " + (libraryFolder() / kept).string() + ";"),
                  std::string::npos)
            << problems[0];
        EXPECT_NE(problems[0].find("rebuilt from the 3 photos"), std::string::npos) << problems[0];
    }
    EXPECT_EQ(testing_support::readFile(libraryFolder() / "library.xml.unreadable"),
              "<plist><dict><key>images library.xml.unreadable");
}

// An earlier kept copy already holds the plain .unreadable name, so the new copy goes to "-2" and
// the old one keeps its content.
TEST_F(LibraryRecoveryTest, AnUnreadableSitesXmlIsKeptBesideAnEarlierCopy) {
    testing_support::writeFile(m_data.path() / "sites.xml.unreadable", "kept last time");
    testing_support::writeFile(m_data.path() / "sites.xml", "not a property list");
    const TwSiteStoreLoad loaded = TwLoadSites();
    EXPECT_FALSE(loaded.sitesRead);
    EXPECT_FALSE(loaded.problem.empty());
    EXPECT_EQ(loaded.keptCopy, m_data.path() / "sites.xml.unreadable-2");
    EXPECT_EQ(testing_support::readFile(loaded.keptCopy), "not a property list");
    EXPECT_EQ(testing_support::readFile(m_data.path() / "sites.xml.unreadable"), "kept last time");
}

}  // namespace
