// folioset-cli import and library, run as the user runs them.
#include "LibraryFixtures.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

class CliImportTest : public ::testing::Test {
protected:
    CliRun cli(const std::string& arguments) {
        const fs::path cliPath = FOLIOSET_CLI_PATH;
        const std::string command = "'" + cliPath.string() + "' --data-dir '" + m_data.path().string() + "' " +
                                    arguments + " >'" + (m_in / "out").string() + "' 2>'" + (m_in / "err").string() +
                                    "' </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing_support::readFile(m_in / "out"),
                testing_support::readFile(m_in / "err")};
    }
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

    EXPECT_EQ(cli("import --site Nowhere" + photos(1, "p")).code, 1);
    EXPECT_EQ(cli("import --site Trip").code, 2);
}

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

// 22 files of which 2 cannot be read: the 2 are set aside with their
// reasons before the cut, so the site still gets 20 photos.
TEST_F(CliImportTest, UnreadableFilesTakeNoPlaceUnderTheLimit) {
    ASSERT_EQ(cli("site new Mixed").code, 0);
    testing_support::writeFile(m_in / "notes.jpg", "this is not a photo");
    const CliRun run = cli("import --site Mixed '" + (m_in / "notes.jpg").string() + "' '" +
                           (m_in / "gone.jpg").string() + "'" + photos(20, "m"));
    EXPECT_EQ(run.code, 1);  // two files were skipped
    EXPECT_NE(run.out.find("Mixed: 20 photos"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("more than 20 images"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("notes.jpg: not a readable image"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("gone.jpg: the file does not exist"), std::string::npos) << run.err;
}

}  // namespace
