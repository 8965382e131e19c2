// The desktop photo manager's catalogue: events, tags, titles, missing
// files, and that the catalogue is only read.
#include "SourceFixtures.h"

#include "TwShotwellReader.h"

#include "TestSupport.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace source_fixtures;
using testing_support::TempDir;

namespace {

// Every read that should run to its end gets this check, which never asks it to stop.
const TwCancelCheck kNeverCancelled = [] { return false; };
// Noon, so the date is the same in every time zone within twelve hours.
constexpr std::int64_t kMay17 = 1715947200;  // 2024-05-17 12:00 UTC
// Seconds in a day; exposure times below are kMay17 plus whole days, so each photo falls on a date
// of its own.
constexpr std::int64_t kDay = 86400;

// Each test starts from a fresh temporary folder with four photo files, one thumbnail file and a
// catalogue of five photos, three events and two tags.
class ShotwellReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No file named gone.jpg is made, so photo 3 in the catalogue points at nothing on disk.
        for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"}) touch(m_dir / "photos" / name);
        // Only photo 2 gets a thumbnail file, so a test can tell a photo that has one from a photo
        // that has none.
        touch(m_dir / "thumbs" / (thumbId(2) + ".jpg"));
        // By taken time the order is gone.jpg, p3, p2, p1, p4; without the missing one that is
        // shotwell0 p3 up to shotwell3 p4. Event 10 holds p1 and p2, event 20 holds the missing
        // photo and p3, and photo 5 has no event.
        const std::vector<ShotwellPhoto> photos = {
            {1, photo("p1.jpg"), 10, "Harbour at dawn", kMay17 + 2 * kDay},
            {2, photo("p2.jpg"), 10, "", kMay17 + kDay},
            {3, photo("gone.jpg"), 20, "", kMay17 - kDay},  // file no longer there
            {4, photo("p3.jpg"), 20, "", kMay17},
            {5, photo("p4.jpg"), -1, "", kMay17 + 3 * kDay},
        };
        // Event 30 has no photos and yields no album; event 20 has no name.
        const std::vector<ShotwellEvent> events = {{10, "Sailing"}, {20, ""}, {30, "No photos"}};
        // Family lists photos 4, 1, 3 and 77 plus a video; photo 3 is missing and 77 does not
        // exist, so only p3 and p1 remain. Only videos names no photo and yields no album.
        const std::vector<ShotwellTag> tags = {
            {"Family", thumbId(4) + ",video-0000000000000001," + thumbId(1) + "," + thumbId(3) + "," + thumbId(77) +
                           ","},
            {"Only videos", "video-0000000000000002,"},
        };
        writeShotwellDatabase(m_database, photos, events, tags);
    }

    std::string photo(const char* name) const { return (m_dir / "photos" / name).string(); }

    TempDir m_dir;
    // The database sits alone in its own nested folder, so a test can list that folder and expect
    // nothing else in it.
    fs::path m_database = m_dir / "shotwell/data/photo.db";
};

TEST_F(ShotwellReaderTest, EventsAndTagsBecomeAlbums) {
    TwSourceReadReport report;
    // The second argument is the folder searched for thumbnail files.
    const TwPhotoSourceTree tree = TwShotwellReader(m_database, m_dir / "thumbs").read(kNeverCancelled, report);
    // A failed read returns a tree that tests false, with the cause in report.detail.
    ASSERT_TRUE(tree) << report.detail;
    // Photos in the order they were taken; the unnamed event goes by its
    // first photo's date (the missing photo does not count).
    const std::vector<std::string> expected = {
        "SHOTWELL: shotwell0 p3.jpg, shotwell1 p2.jpg, shotwell2 p1.jpg, shotwell3 p4.jpg",
        "  2024-05-17 [photo.tiff]: shotwell0 p3.jpg",
        "  Family [photo.tiff]: shotwell0 p3.jpg, shotwell2 p1.jpg",
        "  Sailing [photo.tiff]: shotwell1 p2.jpg, shotwell2 p1.jpg",
    };
    EXPECT_EQ(describe(*tree), expected);
    // Sailing holds p2 then p1 in taken order, so index 1 is p1, the one photo with a title.
    const TwPhotoList& sailing = album(*tree, "Sailing")->dataPointer;
    EXPECT_EQ(sailing[1].title, "Harbour at dawn");
    EXPECT_EQ(sailing[0].thumbnailPath, (m_dir / "thumbs" / (thumbId(2) + ".jpg")).string());
    EXPECT_TRUE(sailing[1].thumbnailPath.empty());
    EXPECT_FALSE(tree->canShowSubMenu);
}

TEST_F(ShotwellReaderTest, CatalogueIsNeverWritten) {
    const std::string before = testing_support::readFile(m_database);
    const auto modified = fs::last_write_time(m_database);
    // With the file read-only and the folder without write permission, any attempt to write the
    // database or to create a journal beside it fails.
    fs::permissions(m_database, fs::perms::owner_read, fs::perm_options::replace);
    fs::permissions(m_database.parent_path(), fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
    TwSourceReadReport report;
    EXPECT_TRUE(TwShotwellReader(m_database, {}).read(kNeverCancelled, report)) << report.detail;
    // Write permission is given back before the checks, so the folder can be listed and later
    // removed.
    fs::permissions(m_database.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_EQ(testing_support::readFile(m_database), before);
    EXPECT_EQ(fs::last_write_time(m_database), modified);
    for (const auto& entry : fs::directory_iterator(m_database.parent_path()))
        EXPECT_EQ(entry.path().filename(), "photo.db");  // no journal, no write-ahead log
}

TEST_F(ShotwellReaderTest, UnreadableCataloguesGiveNoTree) {
    // why labels a case in failure messages; reason is the report reason the case must give.
    struct Case {
        const char* why;
        std::string content;
        const char* reason;
    } cases[] = {
        {"not a database", "hello, this is not a database, only some text long enough to be looked at", "Catalogue damaged"},
        {"no tables", "", "Unknown catalogue version"},
    };
    for (const Case& c : cases) {
        const fs::path file = m_dir / "other.db";
        // Empty content makes a zero-byte file, which SQLite opens as an empty database with no
        // tables.
        testing_support::writeFile(file, c.content);
        TwSourceReadReport report;
        EXPECT_FALSE(TwShotwellReader(file, {}).read(kNeverCancelled, report)) << c.why;
        EXPECT_EQ(report.reason, c.reason) << c.why << ": " << report.detail;
        EXPECT_NE(report.detail.find(file.string()), std::string::npos) << c.why;
        // Even a failed read reports the catalogue file as one to watch.
        EXPECT_EQ(report.watchedFiles, std::vector<fs::path>{file}) << c.why;
    }
    TwSourceReadReport report;
    // A path with no file behind it gives no tree.
    EXPECT_FALSE(TwShotwellReader(m_dir / "none.db", {}).read(kNeverCancelled, report));
    EXPECT_EQ(report.reason, "");  // no catalogue is not a problem
}

// The manager may be writing while the list reads: a read waits for the
// write's lock, says so when it lasts, and reads once it is over.
TEST_F(ShotwellReaderTest, CatalogueInUseSaysSoAndIsReadOnceFree) {
    // A second connection that acts as the photo manager.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(m_database.c_str(), &writer), SQLITE_OK);
    // An exclusive transaction keeps other connections from reading until it ends.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    TwSourceReadReport report;
    EXPECT_FALSE(TwShotwellReader(m_database, {}).read(kNeverCancelled, report));
    EXPECT_EQ(report.reason, "Catalogue in use") << report.detail;
    // Rolling back releases the lock without changing the database.
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    // Cleared so the second read's report holds nothing left over from the first.
    report = {};
    EXPECT_TRUE(TwShotwellReader(m_database, {}).read(kNeverCancelled, report)) << report.detail;
}

// Two events of one name, or two unnamed ones of one day, are two albums.
TEST_F(ShotwellReaderTest, EventsOfOneNameOrOneDayStayApart) {
    for (const char* name : {"q1.jpg", "q2.jpg", "q3.jpg", "q4.jpg", "q5.jpg", "q6.jpg"}) touch(m_dir / "photos" / name);
    const fs::path database = m_dir / "apart.db";
    // Events 1 and 2 share the name Trip on May 17 and 18; events 3 and 4 are unnamed and both
    // fall on May 22; events 5 and 6 share Walk on May 24. So same names on different days gain
    // the date, same name and same day also gain " (2)", and the tag Trip keeps its bare name.
    writeShotwellDatabase(database,
                          {{1, photo("q1.jpg"), 1, "", kMay17},
                           {2, photo("q2.jpg"), 2, "", kMay17 + kDay},
                           {3, photo("q3.jpg"), 3, "", kMay17 + 5 * kDay},
                           {4, photo("q4.jpg"), 4, "", kMay17 + 5 * kDay + 3600},
                           {5, photo("q5.jpg"), 5, "", kMay17 + 7 * kDay},
                           {6, photo("q6.jpg"), 6, "", kMay17 + 7 * kDay + 60}},
                          {{1, "Trip"}, {2, "Trip"}, {3, ""}, {4, ""}, {5, "Walk"}, {6, "Walk"}},
                          {{"Trip", thumbId(1) + ","}});
    TwSourceReadReport report;
    const TwPhotoSourceTree tree = TwShotwellReader(database, {}).read(kNeverCancelled, report);
    ASSERT_TRUE(tree) << report.detail;
    const std::vector<std::string> expected = {
        "SHOTWELL: shotwell0 q1.jpg, shotwell1 q2.jpg, shotwell2 q3.jpg, shotwell3 q4.jpg, shotwell4 q5.jpg, "
        "shotwell5 q6.jpg",
        "  2024-05-22 [photo.tiff]: shotwell2 q3.jpg",
        "  2024-05-22 (2) [photo.tiff]: shotwell3 q4.jpg",
        "  Trip [photo.tiff]: shotwell0 q1.jpg",  // the tag
        "  Trip (2024-05-17) [photo.tiff]: shotwell0 q1.jpg",
        "  Trip (2024-05-18) [photo.tiff]: shotwell1 q2.jpg",
        "  Walk (2024-05-24) [photo.tiff]: shotwell4 q5.jpg",
        "  Walk (2024-05-24) (2) [photo.tiff]: shotwell5 q6.jpg",
    };
    EXPECT_EQ(describe(*tree), expected);
}

TEST_F(ShotwellReaderTest, CancelledAfterTheFirstPhotoGivesNoTree) {
    int asked = 0;
    TwSourceReadReport report;
    // The check returns false on its first call and true from then on, so the read stops the
    // second time it asks.
    EXPECT_FALSE(TwShotwellReader(m_database, {}).read([&asked] { return ++asked > 1; }, report));
}

TEST(ShotwellTagListTest, OnlyPhotoIdsAreTaken) {
    // Only entries of "thumb" plus 16 hex digits count: 0xa is 10 and 0xff is 255, and the video
    // entry is skipped.
    EXPECT_EQ(TwShotwellTagPhotoIds("thumb000000000000000a,video-0000000000000003,thumb00000000000000ff,"),
              (std::vector<std::int64_t>{10, 255}));
    // Too few digits, non-hex digits and an empty entry are skipped, as is the all-f id, which
    // does not fit a signed 64-bit value; the last entry, with a leading space and no trailing
    // comma, still gives 1.
    EXPECT_EQ(TwShotwellTagPhotoIds("thumb0a,thumbzzzzzzzzzzzzzzzz,,thumbffffffffffffffff, thumb0000000000000001"),
              (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(TwShotwellTagPhotoIds("").empty());
}

TEST(ShotwellTagListTest, DatabaseUriEscapesReservedCharacters) {
    // Space, percent, question mark and hash become %20, %25, %3F and %23; passing true adds
    // immutable=1 after mode=ro.
    EXPECT_EQ(TwSqliteReadOnlyUri("/home/a b/50%?#.db", true), "file:/home/a%20b/50%25%3F%23.db?mode=ro&immutable=1");
    EXPECT_EQ(TwSqliteReadOnlyUri("/home/a b/50%?#.db", false), "file:/home/a%20b/50%25%3F%23.db?mode=ro");
}

}  // namespace
