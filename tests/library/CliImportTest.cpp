// folioset-cli import and library, run as the user runs them.
#include "LibraryFixtures.h"
#include "PhotoMetadataFixtures.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// code stays -1 when the process did not exit normally, for example when a signal ended it.
struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

class CliImportTest : public ::testing::Test {
protected:
    // Runs the CLI binary through the shell against this test's own data folder. stdout and stderr
    // are redirected into files in the input folder, and stdin is /dev/null so nothing can wait
    // for input. The two files are overwritten on every call, so each CliRun holds only that run's
    // output.
    CliRun cli(const std::string& arguments) {
        const fs::path cliPath = FOLIOSET_CLI_PATH;
        const std::string command = "'" + cliPath.string() + "' --data-dir '" + m_data.path().string() + "' " +
                                    arguments + " >'" + (m_in / "out").string() + "' 2>'" + (m_in / "err").string() +
                                    "' </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing_support::readFile(m_in / "out"),
                testing_support::readFile(m_in / "err")};
    }
    // Returns a list of quoted paths prefix0.jpg … prefix<count-1>.jpg, each preceded by a space.
    // A file is written only if it is absent, so a second call with the same prefix reuses the
    // same files; photo i is always written with seed i.
    std::string photos(int count, const std::string& prefix) {
        std::string list;
        for (int i = 0; i < count; ++i) {
            const fs::path file = m_in / (prefix + std::to_string(i) + ".jpg");
            if (!fs::exists(file)) library_fixtures::writePhoto(file, 48, 32, i);
            list += " '" + file.string() + "'";
        }
        return list;
    }

    testing_support::TempDir m_data{"folioset-cli-data"};
    testing_support::TempDir m_in{"folioset-cli-in"};
};

// A missing file among two good ones gives exit code 1 while both good photos are still imported.
// library then prints name, full-size path and thumbnail path, separated by tabs.
TEST_F(CliImportTest, ImportsOntoTheSiteAndListsTheLibrary) {
    ASSERT_EQ(cli("site new Trip").code, 0);
    const CliRun run = cli("import --site Trip" + photos(2, "p") + " '" + (m_in / "gone.jpg").string() + "'");
    EXPECT_EQ(run.code, 1);  // one file was skipped
    EXPECT_NE(run.out.find("as p0.jpg"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("gone.jpg: the file does not exist"), std::string::npos) << run.err;
    EXPECT_NE(cli("sites").out.find("Trip\t2 photos"), std::string::npos);

    const CliRun listed = cli("library");
    EXPECT_EQ(listed.code, 0);
    EXPECT_NE(listed.out.find("p1.jpg\t" + (m_data.path() / "Photo Library" / "fullSize" / "p1.jpg").string() + "\t" +
                              (m_data.path() / "Photo Library" / "thumbnails" / "p1.jpg").string() + "\n"),
              std::string::npos)
        << listed.out;

    // An unknown site exits 1, and an import with no files exits 2, a code distinct from the 1
    // used for skipped files.
    EXPECT_EQ(cli("import --site Nowhere" + photos(1, "p")).code, 1);
    EXPECT_EQ(cli("import --site Trip").code, 2);
}

// late.jpg takes its caption from the XMP title. early.jpg has an IPTC ObjectName but is imported
// with --no-captions, and undated.jpg has no caption and no date.
TEST_F(CliImportTest, CaptionsFromTheFilesAndSortByDate) {
    using metadata_fixtures::writeJpegWithMetadata;
    ASSERT_EQ(cli("site new Trip").code, 0);
    writeJpegWithMetadata(m_in / "late.jpg", {{"Exif.Photo.DateTimeOriginal", "2024:05:02 10:00:00"},
                                              {"Xmp.dc.title", "lang=x-default Late light"}});
    writeJpegWithMetadata(m_in / "early.jpg", {{"Exif.Photo.DateTimeOriginal", "2024:05:01 07:00:00"},
                                               {"Iptc.Application2.ObjectName", "Early"}});
    writeJpegWithMetadata(m_in / "undated.jpg", {});
    const std::string in = m_in.path().string() + "/";
    ASSERT_EQ(cli("import --site Trip '" + in + "late.jpg' '" + in + "undated.jpg'").code, 0);
    ASSERT_EQ(cli("import --no-captions --site Trip '" + in + "early.jpg'").code, 0);
    // Photos are listed in import order as name, tab, caption. The XMP title comes back
    // upper-cased, and the --no-captions import left early.jpg's caption empty.
    EXPECT_EQ(cli("site photos Trip").out, "late.jpg\tLATE LIGHT\nundated.jpg\t\nearly.jpg\t\n");

    // A date sort orders the dated photos by DateTimeOriginal and puts the undated one last. It
    // changes only the order, not the captions.
    const CliRun sorted = cli("site sort Trip date");
    EXPECT_EQ(sorted.code, 0) << sorted.err;
    EXPECT_EQ(sorted.out, "early.jpg\nlate.jpg\nundated.jpg\n");
    EXPECT_EQ(cli("site photos Trip").out, "early.jpg\t\nlate.jpg\tLATE LIGHT\nundated.jpg\t\n");
    // An unknown sort key exits 2, while an unknown site exits 1.
    EXPECT_EQ(cli("site sort Trip size").code, 2);
    EXPECT_EQ(cli("site sort Nowhere date").code, 1);
    EXPECT_EQ(cli("site set Trip showPhotoDetails yes").code, 0);
}

// 18 photos are already on the site, so only 2 of the next 5 fit. The import reaches 20, exits 1
// and prints the limit message. Once the site is full, even a single photo is refused and nothing
// is reported as imported.
TEST_F(CliImportTest, TwentyPhotosPerSite) {
    ASSERT_EQ(cli("site new Full").code, 0);
    ASSERT_EQ(cli("import --site Full" + photos(18, "a")).code, 0);

    const CliRun cut = cli("import --site Full" + photos(5, "b"));
    EXPECT_EQ(cut.code, 1);
    EXPECT_NE(cut.err.find("Oops! Your site can't have more than 20 images."), std::string::npos) << cut.err;
    EXPECT_NE(cut.out.find("Full: 20 photos"), std::string::npos) << cut.out;

    const CliRun refused = cli("import --site Full" + photos(1, "c"));
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("Oops! Your site can't have more than 20 images."), std::string::npos);
    EXPECT_EQ(refused.out.find("imported"), std::string::npos);
}

// 20 good files and 2 damaged ones (one cut off mid-file, which passes a
// look at its header), plus a missing one: the site gets 20 photos, each
// file that was not imported is named with its reason, and a good file
// after the twentieth is refused with the limit's message.
TEST_F(CliImportTest, FilesThatCannotBeReadTakeNoPlaceUnderTheLimit) {
    ASSERT_EQ(cli("site new Mixed").code, 0);
    testing_support::writeFile(m_in / "notes.jpg", "this is not a photo");
    library_fixtures::writePhoto(m_in / "whole.jpg", 400, 300, 7);
    const std::string whole = testing_support::readFile(m_in / "whole.jpg");
    testing_support::writeFile(m_in / "cut.jpg", whole.substr(0, whole.size() / 2));
    // The twenty good files come after the three bad ones on the command line. All twenty still
    // fit, which shows that the bad files used up no places.
    const std::string twenty = photos(20, "m");
    const CliRun run = cli("import --site Mixed '" + (m_in / "notes.jpg").string() + "' '" +
                           (m_in / "cut.jpg").string() + "' '" + (m_in / "gone.jpg").string() + "'" + twenty);
    EXPECT_EQ(run.code, 1);  // three files were skipped
    EXPECT_NE(run.out.find("Mixed: 20 photos"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("more than 20 images"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("notes.jpg: the file is damaged or incomplete"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("cut.jpg: the file is damaged or incomplete"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("gone.jpg: the file does not exist"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(m_data.path() / "Photo Library" / "fullSize" / "cut.jpg"));

    ASSERT_EQ(cli("site new Second").code, 0);
    // cut.jpg takes no place, the twenty good files fill the site, and x0.jpg, the twenty-first
    // good file, is refused with the limit message.
    const CliRun over = cli("import --site Second '" + (m_in / "cut.jpg").string() + "'" + twenty + photos(1, "x"));
    EXPECT_EQ(over.code, 1);
    EXPECT_NE(over.out.find("Second: 20 photos"), std::string::npos) << over.out;
    EXPECT_NE(over.err.find("Oops! Your site can't have more than 20 images."), std::string::npos) << over.err;
    EXPECT_EQ(over.out.find("x0.jpg"), std::string::npos) << over.out;
}

// A photo whose library file is gone: generate says so and exits 1; the
// rest of the site is still written.
TEST_F(CliImportTest, GenerateWarnsAboutAPhotoItCannotReadAndFails) {
    // The first generate succeeds. Removing g1's library file makes the next one warn about g1 and
    // exit 1, while g0's thumbnail is still written.
    ASSERT_EQ(cli("site new Gaps").code, 0);
    ASSERT_EQ(cli("import --site Gaps" + photos(2, "g")).code, 0);
    ASSERT_EQ(cli("generate Gaps").code, 0);
    fs::remove(m_data.path() / "Photo Library" / "fullSize" / "g1.jpg");
    const CliRun run = cli("generate Gaps");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("warning: The photo \"g1.jpg\""), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(m_data.path() / "Sites" / "Gaps" / "thumbnails" / "g0.jpg"));
    EXPECT_FALSE(fs::exists(m_data.path() / "Sites" / "Gaps" / "thumbnails" / "g1.jpg"));
}

}  // namespace
